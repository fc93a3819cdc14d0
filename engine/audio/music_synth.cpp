/*
 * Composes short pieces of music as lists of timed notes and turns them into stereo samples on
 * demand. A looping theme goes through `arrange`, which builds drums, bass, chords and melody from
 * a table of sections; a stinger places its notes by hand. Both use a `Composer`, whose `finish`
 * returns a sorted `Song`. `make_music` picks the piece by name and hands the song to a
 * `SongStream`, whose `render` works block by block: due events become voices, the voices are
 * added to the output, then the echo and the gain follow. Times are stored in frames, so composing
 * and playing need the same rate.
 */
#include "engine/audio/music_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// ---------------------------------------------------------------------------------------------
// The notes.

enum class Instr : std::uint8_t {
  // The order carries meaning: `SongStream::start` takes everything up to and including CRASH as a
  // drum, which rings for a fixed time. A new drum belongs before CRASH and a new pitched
  // instrument after it.
  KICK,
  SNARE,
  CLAP,
  HAT,
  OPEN_HAT,
  CRASH,
  BASS,
  STAB,
  PAD,
  LEAD,
  BELL,
  BRASS,
  BLIP,
};

// Both times are already converted from beats, so an event is right only at the sample rate its
// `Composer` was given.
struct Event {
  std::int64_t start;   // frame within one pass
  std::int64_t length;  // frames the note is held (drums: ignored, they ring their own length)
  Instr instr;
  float note;      // MIDI note number
  float velocity;  // 0 to 1
  float pan;       // -1 left to 1 right
  float send;      // share sent to the echo
};

// `Composer::finish` fills in the length, tail, looping, gain and echo time. The echo's feedback
// and wet level keep these defaults; feedback has to stay below 1 or the echo would never die
// away.
struct Song {
  std::vector<Event> events;  // by start
  std::int64_t length = 0;
  std::int64_t tail = 0;
  bool loops = true;
  float gain = 1;
  double echo_seconds = 0.3;
  float echo_feedback = 0.35f;
  float echo_wet = 0.3f;
};

// The song's own fixed random source (never the game's): the same song always has the same notes.
struct Rng {
  // A linear congruential generator that relies on unsigned arithmetic wrapping at 32 bits. The
  // low bits of such a generator repeat quickly, so `next` drops eight of them and returns 24
  // bits.
  std::uint32_t state;
  std::uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  // Needs `hi >= lo`: with `hi` one below `lo` the modulus would be zero.
  int range(int lo, int hi) {  // [lo, hi]
    return lo + static_cast<int>(next() % static_cast<std::uint32_t>(hi - lo + 1));
  }
  bool chance(int percent) { return range(0, 99) < percent; }
};

// Semitones above the tonic for the seven degrees of a major scale.
constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};

// Rounds towards minus infinity, where plain integer division rounds towards zero; `b` must be
// positive. Degrees below the tonic depend on it: -3 over 7 gives -1, not 0.
int floor_div(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

/// The pitch of scale degree `degree` (0 = the tonic, 7 = an octave up) in the major key `key`.
int degree_pitch(int key, int degree) {
  // The octave is taken out first so that the table index stays within 0 to 6. In key 55, degree
  // -3 gives octave -1 and index 4, so 55 - 12 + 7 = 50.
  const int octave = floor_div(degree, 7);
  return key + 12 * octave + kMajor[static_cast<std::size_t>(degree - 7 * octave)];
}

/// The three notes of the triad on `degree`, each put in the octave nearest `centre`.
std::array<int, 3> voiced_triad(int key, int degree, int centre) {
  // The chord is every other scale degree from its root, folded by octaves to within six semitones
  // of `centre`, which keeps successive chords close together. Key 55, degree 4, centre 62 gives
  // 62, 66 and 69; 69 is above 68 and drops to 57, so the result is 57, 62, 66.
  std::array<int, 3> notes{};
  for (int i = 0; i < 3; ++i) {
    int p = degree_pitch(key, degree + 2 * i);
    while (p > centre + 6) p -= 12;
    while (p < centre - 6) p += 12;
    notes[static_cast<std::size_t>(i)] = p;
  }
  // Folding can put the root above the other notes. Callers pan by index and the arpeggio climbs
  // by index, so both count on ascending order.
  std::sort(notes.begin(), notes.end());
  return notes;
}

// Collects notes given in beats and stores them in frames. Notes may be added in any order,
// because `finish` sorts them.
class Composer {
 public:
  Composer(int rate, double bpm) : rate_(rate), bpm_(bpm) {}

  /// Frame of `beat` (a quarter note) from the top of the song.
  std::int64_t at(double beat) const { return std::llround(beat * 60.0 / bpm_ * rate_); }
  /// A note at `beat` held for `beats`.
  void note(Instr instr, double beat, double beats, float midi, float velocity, float pan = 0,
            float send = 0) {
    // The end is rounded from the top of the song just as the start is, and the length is their
    // difference, so rounding errors do not build up from note to note. A very short note still
    // gets one frame.
    const std::int64_t start = at(beat);
    song.events.push_back({start, std::max<std::int64_t>(1, at(beat + beats) - start), instr, midi,
                           velocity, pan, send});
  }
  /// Ends the song after `beats`; the last notes may ring on for `tail_seconds`.
  Song finish(double beats, bool loops, float gain, double tail_seconds = 0) {
    // A loop has no tail, since its ringing notes run on into the next pass; for a one-off piece
    // the tail is counted on top of the length.
    song.length = at(beats);
    song.loops = loops;
    song.gain = gain;
    song.tail = loops ? 0 : static_cast<std::int64_t>(tail_seconds * rate_);
    // Tied to the tempo so that the repeats fall in rhythm: at 120 beats a minute this is 0.375
    // seconds.
    song.echo_seconds = 0.75 * 60.0 / bpm_;  // a dotted eighth
    // The stream walks the events with a single cursor that moves forward, so an event out of
    // order would start late. The stable sort keeps notes on the same frame in the order they were
    // added.
    std::stable_sort(song.events.begin(), song.events.end(),
                     [](const Event& a, const Event& b) { return a.start < b.start; });
    // A loop's notes all start inside it; what rings past its end carries over its top.
    if (loops)
      std::erase_if(song.events, [this](const Event& e) { return e.start >= song.length; });
    // This empties the composer, so `finish` has to be the last call made on it.
    return std::move(song);
  }
  double bpm() const { return bpm_; }

  Song song;

 private:
  int rate_;
  double bpm_;
};

// ---------------------------------------------------------------------------------------------
// A theme: sections of bars, each with its chords and which parts play.

enum Part : unsigned {
  // Each value is a bit of its own, so a section's parts are combined with `|`. Several names also
  // occur in `Instr`, which is a scoped enum, so a bare `KICK` is the part and `Instr::KICK` the
  // instrument.
  KICK = 1,
  SNARE = 2,
  HATS = 4,
  BASS = 8,
  STABS = 16,
  PAD = 32,
  LEAD = 64,
  ARP = 128,
  FILL = 256,        // a snare fill in the last bar
  CRASH = 512,       // a cymbal on the first beat
  BELL_LEAD = 1024,  // the melody on the bell instead of the lead
  LIGHT = 2048,      // drums at half strength (an intro, a break)
};

// The number of chords is also the number of bars. The motif is an index into the three that
// `arrange` makes, and it is used only when LEAD or BELL_LEAD is among the parts.
struct Section {
  std::vector<int> chords;  // the scale degree of each bar's chord (0 = I, 4 = V, 5 = vi)
  unsigned parts;
  int motif;      // which melody (-1: none)
  int variation;  // 0: as written; 1, 2: varied
};

// The seed decides both which rhythms the theme uses and the notes of its motifs, so changing it
// gives a different tune over the same chords.
struct Style {
  double bpm;
  int key;     // the tonic in the chords' register (MIDI)
  int groove;  // 0 bounce (menu), 1 disco (race), 2 drive (final)
  float gain;
  std::uint32_t seed;
};

// A rhythm of two bars in sixteenths: (start step, length in steps).
using Rhythm = std::vector<std::pair<int, int>>;

// Start steps of 16 and above belong to the second bar and must stay below 32, because `arrange`
// uses `step / 16` to find the bar whose chord applies.
const std::vector<Rhythm>& rhythms() {
  static const std::vector<Rhythm> r = {
      {{0, 3}, {3, 3}, {6, 2}, {8, 4}, {12, 2}, {14, 2}, {16, 3}, {19, 3}, {22, 2}, {24, 8}},
      {{0, 2}, {2, 4}, {6, 2}, {8, 2}, {10, 4}, {14, 2}, {16, 2}, {18, 2}, {20, 4}, {24, 6}},
      {{0, 4}, {4, 2}, {6, 2}, {8, 6}, {14, 2}, {16, 2}, {18, 2}, {20, 2}, {22, 2}, {24, 8}},
      {{0, 6}, {6, 2}, {8, 8}, {16, 4}, {20, 4}, {24, 8}},
      {{0, 2},
       {2, 2},
       {4, 2},
       {6, 2},
       {8, 4},
       {12, 4},
       {16, 2},
       {18, 2},
       {20, 2},
       {22, 2},
       {24, 2},
       {26, 2},
       {28, 4}},
      {{2, 2}, {4, 2}, {6, 4}, {10, 2}, {12, 4}, {18, 2}, {20, 2}, {22, 4}, {26, 6}},
  };
  return r;
}

// The pitch is kept relative to the chord, not as a note number, so that `arrange` can lay the
// same motif over different chords.
struct MotifNote {
  int step, length;
  int offset;  // scale steps above the bar's chord root
};
using Motif = std::vector<MotifNote>;

// True for root, third and fifth in any octave. Adding 7 after the first remainder handles
// negative offsets: -3 becomes 4, the fifth of the octave below.
bool chord_tone(int offset) {
  const int o = ((offset % 7) + 7) % 7;
  return o == 0 || o == 2 || o == 4;
}

// A two-bar melody over whatever chords it meets: strong beats land on chord tones, the rest
// moves by step, so the same motif fits every bar it is put over.
Motif make_motif(Rng& rng, const Rhythm& rhythm, int low, int high) {
  Motif m;
  // The walk starts on the chord's third or fifth. Every draw moves the shared generator on, so
  // adding or removing one changes the notes that follow, including those of later motifs.
  int prev = rng.chance(50) ? 2 : 4;
  for (std::size_t i = 0; i < rhythm.size(); ++i) {
    const auto [step, length] = rhythm[i];
    int offset = prev;
    if (i > 0) {
      // Ten equally likely moves, matching `range(0, 9)`. Six of them are single steps, and the
      // average is slightly upwards (+0.3).
      static constexpr int kMoves[] = {-2, -1, -1, 1, 1, 2, 0, 1, -1, 3};
      offset = prev + kMoves[rng.range(0, 9)];
    }
    // Strong notes are those on the first or third beat of a bar, those held for six steps or
    // more, and the last one.
    const bool strong = step % 8 == 0 || length >= 6 || i + 1 == rhythm.size();
    // The nudge goes either way at random, but upwards when the note is already at or below the
    // bottom of the range. One step may not be enough, hence the next line: 5 nudged up is 6, then
    // 7, the octave.
    if (strong && !chord_tone(offset)) offset += (rng.chance(50) || offset <= low) ? 1 : -1;
    if (!chord_tone(offset) && strong) offset += 1;
    // The ranges `arrange` passes, 0 to 7 and 2 to 9, begin and end on chord tones, so a note
    // stopped at a limit fits the chord.
    offset = std::clamp(offset, low, high);
    if (strong && !chord_tone(offset)) offset -= 1;
    m.push_back({step, length, offset});
    prev = offset;
  }
  return m;
}

// A motif varied: `1` lifts its middle notes a third and ends it higher, `2` answers it, with its
// second bar turned to come home on the chord's root.
Motif vary(const Motif& m, int variation, Rng& rng) {
  // Works on a copy, because `arrange` comes back to the same base motif for other pairs of bars.
  Motif v = m;
  if (variation == 1) {
    // The first note is left alone so that the motif can still be recognised, and the last is set
    // separately below.
    for (std::size_t i = 1; i + 1 < v.size(); ++i)
      if (rng.chance(40)) v[i].offset += 2;
    // Ends on the fifth, or on the octave when the motif already ended at the fifth or higher, so
    // that the phrase stays open.
    v.back().offset = v.back().offset >= 4 ? 7 : 4;
  } else if (variation == 2) {
    // Steps from 16 on are the second bar; they sink by two degrees but not below the root.
    for (MotifNote& n : v)
      if (n.step >= 16) n.offset = std::max(0, n.offset - 2);
    v.back().offset = 0;
  }
  // Moving by two degrees can take a strong note off its chord, so it is stepped down: a 7 in the
  // second bar drops to 5 above and to 4, the fifth, here.
  for (MotifNote& n : v)
    if (!chord_tone(n.offset) && (n.step % 8 == 0 || n.length >= 6)) n.offset -= 1;
  return v;
}

// Pan of a chord note or arpeggio note, spread a little.
float spread(int i) {
  // Callers scale this by up to 1.6, which gives 0.4 at most and stays well inside the pan range
  // of -1 to 1.
  return i == 0 ? -0.25f : i == 1 ? 0.0f : 0.25f;
}

void drums(Composer& c, double bar_beat, int groove, unsigned parts, bool last_bar, int bar_index) {
  const float light = (parts & LIGHT) ? 0.55f : 1.0f;
  auto hit = [&](Instr instr, int step, float velocity, float pan = 0) {
    // A step is a sixteenth, a quarter of a beat. Drums take no pitch from note 60; it only goes
    // into the seed of their noise.
    c.note(instr, bar_beat + step / 4.0, 0.25, 60, velocity * light, pan);
  };
  const bool fill = (parts & FILL) && last_bar;
  // The fill takes the second half of the bar in the drive groove and the last beat in the others.
  const int fill_from = groove == 2 ? 8 : 12;
  if (parts & CRASH && bar_index == 0) hit(Instr::CRASH, 0, 0.55f, 0.2f);
  for (int step = 0; step < 16; ++step) {
    const bool in_fill = fill && step >= fill_from;
    if (parts & KICK) {
      bool kick = false;
      // The extra kick on step 11 comes in every other bar, so the bounce repeats over two bars
      // and not one.
      if (groove == 0) kick = step == 0 || step == 6 || step == 8 || (step == 11 && bar_index % 2);
      if (groove == 1) kick = step % 4 == 0;
      if (groove == 2) kick = step % 4 == 0 || (step == 14 && bar_index % 4 == 3);
      // During a fill the kick may sound on its first step and then leaves room for the snare: in
      // the drive groove it plays on step 8 and is dropped on 12.
      if (kick && !(in_fill && step > fill_from)) hit(Instr::KICK, step, 0.95f);
    }
    if (parts & SNARE) {
      if (in_fill) {
        // The fill grows louder: from step 12 it starts at 0.35 and reaches about 0.76 on step 15.
        const float rise = 0.35f + 0.55f * static_cast<float>(step - fill_from) / (16 - fill_from);
        // The drive groove rolls in straight sixteenths; the others play steps 12, 14 and 15,
        // closing up towards the next bar.
        if (groove == 2 || step % 2 == 0 || step >= 14) hit(Instr::SNARE, step, rise);
      } else if (step == 4 || step == 12) {
        if (groove == 0) {
          hit(Instr::SNARE, step, 0.7f);
          if (step == 12) hit(Instr::CLAP, step, 0.45f, 0.1f);
        } else {
          hit(Instr::CLAP, step, 0.8f);
          if (groove == 2) hit(Instr::SNARE, step, 0.55f);
        }
      }
    }
    // The hats stop for the fill so that the snare stands alone.
    if ((parts & HATS) && !in_fill) {
      if (groove == 0) {
        hit(Instr::HAT, step, step % 2 == 0 ? 0.32f : 0.18f, 0.35f);
      } else if (groove == 1) {
        if (step % 4 == 2) {
          if (step == 14 && bar_index % 2 == 1)
            hit(Instr::OPEN_HAT, step, 0.42f, 0.35f);
          else
            hit(Instr::HAT, step, 0.55f, 0.35f);
        } else if (step % 2 == 1) {
          hit(Instr::HAT, step, 0.16f, 0.35f);
        }
      } else {
        if (step % 4 == 2)
          hit(Instr::OPEN_HAT, step, 0.3f, 0.35f);
        else
          hit(Instr::HAT, step, step % 2 == 0 ? 0.42f : 0.26f, 0.35f);
      }
    }
  }
}

void bass(Composer& c, double bar_beat, int groove, int root_pitch, int fifth_pitch) {
  auto play = [&](int step, double steps, int pitch, float velocity) {
    c.note(Instr::BASS, bar_beat + step / 4.0, steps / 4.0, static_cast<float>(pitch), velocity);
  };
  // The bounce mixes root and fifth off the beat; the other grooves alternate root and upper
  // octave in steady eighths. The drive groove adds a fifth on the last sixteenth to lead into the
  // next bar.
  if (groove == 0) {
    play(0, 3.5, root_pitch, 0.85f);
    play(6, 1.5, fifth_pitch, 0.65f);
    play(8, 2.5, root_pitch, 0.8f);
    play(11, 1.5, root_pitch + 12, 0.6f);
    play(14, 1.5, fifth_pitch, 0.65f);
  } else {
    for (int step = 0; step < 16; step += 2)
      play(step, 1.6, step % 4 == 0 ? root_pitch : root_pitch + 12, step % 4 == 0 ? 0.85f : 0.7f);
    if (groove == 2) play(15, 0.8, fifth_pitch, 0.6f);
  }
}

void chords(Composer& c, double bar_beat, int groove, unsigned parts,
            const std::array<int, 3>& tri) {
  if (parts & STABS) {
    // The bounce puts its chords on beats two and four, with the snare; the other grooves put them
    // between the beats, where the kick is silent.
    const std::vector<int> steps =
        groove == 0 ? std::vector<int>{4, 12} : std::vector<int>{2, 6, 10, 14};
    const double length = groove == 0 ? 1.6 : 1.2;
    for (int step : steps)
      for (int i = 0; i < 3; ++i)
        c.note(Instr::STAB, bar_beat + step / 4.0, length / 4.0,
               static_cast<float>(tri[static_cast<std::size_t>(i)]), groove == 0 ? 0.42f : 0.36f,
               spread(i), 0.15f);
  }
  // Held just short of the four-beat bar. The pad's 0.4 second release then fades under the next
  // chord, so the chords blend without a gap.
  if (parts & PAD)
    for (int i = 0; i < 3; ++i)
      c.note(Instr::PAD, bar_beat, 3.9, static_cast<float>(tri[static_cast<std::size_t>(i)]), 0.32f,
             spread(i) * 1.6f, 0.2f);
}

void arpeggio(Composer& c, double bar_beat, int groove, const std::array<int, 3>& tri) {
  // The triad an octave up, with its lowest note repeated above it. This relies on `tri` being
  // sorted.
  const std::array<int, 4> up = {tri[0] + 12, tri[1] + 12, tri[2] + 12, tri[0] + 24};
  // Eight entries cover one bar of eighths; in sixteenths the pattern runs twice a bar.
  static constexpr int kOrder[] = {0, 1, 2, 3, 2, 1, 2, 3};
  const int every = groove == 0 ? 2 : 1;  // eighths in the menu, sixteenths in a race
  for (int step = 0, k = 0; step < 16; step += every, ++k)
    c.note(Instr::BELL, bar_beat + step / 4.0, every / 4.0 * 0.9,
           static_cast<float>(up[static_cast<std::size_t>(kOrder[k % 8])]),
           step % 4 == 0 ? 0.3f : 0.2f, -0.45f, 0.35f);
}

Song arrange(const Style& style, const std::vector<Section>& sections, int rate) {
  Composer c(rate, style.bpm);
  Rng rng{style.seed};
  const std::vector<Rhythm>& rs = rhythms();
  // Three motifs per theme: the verse's, the chorus's (higher, longer notes), the bridge's.
  const int first = static_cast<int>(style.seed % rs.size());
  std::vector<Motif> motifs;
  for (int i = 0; i < 3; ++i) {
    const Rhythm& r = rs[static_cast<std::size_t>((first + i * 2 + (style.groove == 2 ? 1 : 0)) %
                                                  static_cast<int>(rs.size()))];
    motifs.push_back(make_motif(rng, r, i == 1 ? 2 : 0, i == 1 ? 9 : 7));
  }
  // A fifth above the tonic, in the middle of the octave in which the triads are voiced.
  const int chord_centre = style.key + 7;
  const int melody_key = style.key + 12;
  double beat = 0;
  for (const Section& s : sections) {
    const int bars = static_cast<int>(s.chords.size());
    for (int b = 0; b < bars; ++b) {
      const int degree = s.chords[static_cast<std::size_t>(b)];
      const std::array<int, 3> tri = voiced_triad(style.key, degree, chord_centre);
      const int root = degree_pitch(style.key - 24, degree);
      // Low roots go up an octave so that the bass stays in a range that small speakers can carry.
      // In key 55, degree 0 moves from 31 to 43, while degree 3 stays at 36.
      const int bass_root = root < style.key - 19 ? root + 12 : root;
      const int fifth = degree_pitch(style.key - 24, degree + 4) + (bass_root - root);
      drums(c, beat, style.groove, s.parts, b == bars - 1, b);
      if (s.parts & BASS)
        bass(c, beat, style.groove, bass_root, fifth - (fifth > bass_root + 7 ? 12 : 0));
      chords(c, beat, style.groove, s.parts, tri);
      if (s.parts & ARP) arpeggio(c, beat, style.groove, tri);
      beat += 4;
    }
    // This check comes after the bar loop, so `beat` has already moved past the section even when
    // there is no melody.
    if (s.motif < 0 || !(s.parts & (LEAD | BELL_LEAD))) continue;
    // The melody, two bars at a time: the motif, again, again varied, and an ending that comes
    // home; a varied section changes which bars vary.
    const Motif& base = motifs[static_cast<std::size_t>(s.motif)];
    // `beat` is at the section's end by now, so the melody has to go back to its first bar.
    const double top = beat - 4.0 * bars;
    // Zero means no note yet, so a section's first note is not moved. Later notes change octave
    // only if they stay between `melody_key - 5` and `melody_key + 19`; those limits come before
    // the rule about leaps.
    int prev_pitch = 0;
    for (int b = 0; b + 1 < bars; b += 2) {
      const int pair = b / 2;
      int v = 0;
      // Eight bars make four pairs, which come out as 0, 1, 0, 2: the motif, varied, as written,
      // then the ending. With section variation 1 they are 1, 1, 0, 2, and with 2 they are 1, 2,
      // 1, 2.
      if (pair % 2 == 1) v = pair == (bars / 2) - 1 ? 2 : 1;
      if (s.variation == 1 && pair == 0) v = 1;
      if (s.variation == 2) v = pair % 2 == 0 ? 1 : 2;
      // Each pair has its own generator, so editing one section leaves the variations in the
      // others as they were.
      Rng vr{style.seed * 31u + static_cast<std::uint32_t>(s.motif * 7 + pair * 3 + s.variation)};
      const Motif m = vary(base, v, vr);
      for (const MotifNote& n : m) {
        const int bar = b + n.step / 16;
        const int degree = s.chords[static_cast<std::size_t>(bar)];
        // Chords from the fifth degree up are counted from below the tonic: degree 5 becomes -2.
        // Otherwise the tune would jump up with those chords.
        const int root = degree >= 4 ? degree - 7 : degree;  // keep the tune in one register
        // No leap wider than a sixth: a note that would jump further takes the other octave.
        int p = degree_pitch(melody_key, root + n.offset);
        while (prev_pitch > 0 && p - prev_pitch > 9 && p - 12 >= melody_key - 5) p -= 12;
        while (prev_pitch > 0 && prev_pitch - p > 9 && p + 12 <= melody_key + 19) p += 12;
        prev_pitch = p;
        const float pitch = static_cast<float>(p);
        const bool accent = n.step % 4 == 0;
        const Instr instr = (s.parts & BELL_LEAD) ? Instr::BELL : Instr::LEAD;
        // Notes sound for 88 percent of their written length, which separates repeated pitches.
        // The bell is raised a little to match the lead.
        c.note(instr, top + b * 4 + n.step / 4.0, n.length / 4.0 * 0.88, pitch,
               (accent ? 0.62f : 0.52f) * (instr == Instr::BELL ? 1.1f : 1.0f), 0.1f, 0.3f);
      }
    }
  }
  // The length is the sum of all bars, so the sections alone decide how long the loop is. The
  // menu's 36 bars are 144 beats, about 77 seconds at 112 beats a minute.
  return c.finish(beat, true, style.gain);
}

Song menu_theme(int rate) {
  const Style style{112, 55, 0, 0.45f, 0x3e1u};
  const unsigned full = KICK | SNARE | HATS | BASS | STABS;
  // The sections end on the fifth-degree chord and begin on the tonic, so going back to the top
  // sounds like a resolution.
  return arrange(style,
                 {
                     {{0, 3, 0, 4}, PAD | ARP | HATS | BASS | LIGHT, -1, 0},
                     {{0, 4, 5, 3, 0, 4, 5, 3}, full | LEAD | CRASH, 0, 0},
                     {{3, 4, 2, 5, 3, 4, 0, 0}, full | LEAD | ARP | FILL, 1, 0},
                     {{0, 4, 5, 3, 0, 4, 5, 3}, full | LEAD | PAD | CRASH, 0, 1},
                     {{5, 3, 1, 4}, PAD | HATS | BASS | BELL_LEAD | LIGHT, 2, 0},
                     {{0, 3, 4, 4}, full | ARP | FILL, -1, 0},
                 },
                 rate);
}

Song race_theme(int rate) {
  const Style style{128, 53, 1, 0.45f, 0x9a7u};
  const unsigned full = KICK | SNARE | HATS | BASS | STABS;
  // Thirty-six bars, 67.5 seconds a pass. The fourth section drops the kick and plays lightly,
  // which makes the full band after it hit harder.
  return arrange(style,
                 {
                     {{0, 4, 5, 3}, KICK | HATS | BASS | FILL | LIGHT, -1, 0},
                     {{0, 4, 5, 3, 0, 4, 5, 3}, full | LEAD | CRASH, 0, 0},
                     {{5, 3, 0, 4, 5, 3, 1, 4}, full | LEAD | ARP | CRASH | FILL, 1, 0},
                     {{3, 4, 3, 4}, SNARE | HATS | PAD | BASS | BELL_LEAD | FILL | LIGHT, 2, 0},
                     {{0, 4, 5, 3, 0, 4, 5, 3}, full | LEAD | ARP | CRASH, 0, 2},
                     {{0, 4, 5, 3}, full | PAD | FILL, -1, 0},
                 },
                 rate);
}

Song final_theme(int rate) {
  const Style style{152, 57, 2, 0.42f, 0x51cu};
  const unsigned full = KICK | SNARE | HATS | BASS | STABS;
  // Forty bars, about 63 seconds a pass at this tempo.
  return arrange(style,
                 {
                     {{0, 0, 3, 4}, KICK | HATS | BASS | ARP | FILL, -1, 0},
                     {{0, 4, 5, 3, 0, 4, 5, 3}, full | LEAD | CRASH, 0, 0},
                     {{3, 4, 5, 0, 3, 4, 2, 5}, full | LEAD | ARP | CRASH | FILL, 1, 0},
                     {{1, 4, 0, 5, 1, 4, 0, 4}, SNARE | HATS | BASS | PAD | BELL_LEAD | FILL, 2, 0},
                     {{0, 4, 5, 3, 0, 4, 5, 3}, full | LEAD | ARP | CRASH, 0, 1},
                     {{3, 4, 0, 4}, full | PAD | FILL, -1, 0},
                 },
                 rate);
}

// The stingers, all in C major.
Song count_stinger(int rate) {
  // At 120 a beat is half a second, so the stinger lasts 0.15 seconds plus its tail.
  Composer c(rate, 120);
  c.note(Instr::BLIP, 0, 0.22, 81, 0.75f);
  c.note(Instr::BELL, 0, 0.3, 93, 0.25f, 0, 0.3f);
  return c.finish(0.3, false, 1.3f, 0.5);
}

Song go_stinger(int rate) {
  Composer c(rate, 120);
  // An octave above the count's blip, so the start stands out from the counts before it.
  c.note(Instr::BLIP, 0, 0.5, 93, 0.7f);
  c.note(Instr::KICK, 0, 0.5, 60, 0.9f);
  c.note(Instr::CRASH, 0, 2, 60, 0.6f, 0.2f);
  for (int i = 0; i < 3; ++i)
    c.note(Instr::STAB, 0, 0.6,
           static_cast<float>(std::array{72, 76, 79}[static_cast<std::size_t>(i)]), 0.55f,
           spread(i), 0.2f);
  c.note(Instr::BASS, 0, 0.6, 48, 0.8f);
  return c.finish(0.6, false, 0.42f, 1.4);
}

Song qualified_stinger(int rate) {
  Composer c(rate, 140);
  const int arp[] = {72, 76, 79, 84, 88};
  for (int i = 0; i < 5; ++i)
    c.note(Instr::BELL, i * 0.25, 0.3, static_cast<float>(arp[i]), 0.45f, -0.2f + 0.1f * i, 0.35f);
  for (int i = 0; i < 4; ++i) c.note(Instr::SNARE, i * 0.25, 0.25, 60, 0.25f + 0.12f * i);
  // The five bells run in sixteenths and end on beat 1, so this lands on the next sixteenth and
  // completes the run.
  const double hit = 1.25;
  c.note(Instr::KICK, hit, 0.5, 60, 0.9f);
  c.note(Instr::CLAP, hit, 0.5, 60, 0.6f);
  c.note(Instr::CRASH, hit, 3, 60, 0.5f, 0.2f);
  for (int i = 0; i < 3; ++i) {
    const float p = static_cast<float>(std::array{72, 76, 79}[static_cast<std::size_t>(i)]);
    c.note(Instr::STAB, hit, 0.5, p, 0.5f, spread(i), 0.2f);
    c.note(Instr::PAD, hit, 2.5, p - 12, 0.4f, spread(i) * 1.5f, 0.2f);
  }
  c.note(Instr::LEAD, hit, 2.2, 84, 0.55f, 0.1f, 0.3f);
  c.note(Instr::BASS, hit, 2.2, 36, 0.8f);
  return c.finish(hit + 2.5, false, 0.42f, 1.2);
}

Song win_stinger(int rate) {
  Composer c(rate, 126);
  // A fanfare: G C E G, E G, and the held chord; the band plays under it.
  const std::pair<double, int> tune[] = {{0, 67},   {0.5, 72},  {1, 76},
                                         {1.5, 79}, {2.25, 76}, {2.5, 79}};
  const double lengths[] = {0.45, 0.45, 0.45, 0.7, 0.22, 3.0};
  for (int i = 0; i < 6; ++i)
    c.note(Instr::BRASS, tune[i].first, lengths[i], static_cast<float>(tune[i].second), 0.6f, 0,
           0.25f);
  // Start beat and scale degree: I, IV, I. The last chord comes in with the tune's held note on
  // beat 2.5.
  const std::pair<double, int> harmony[] = {{0, 0}, {1.5, 3}, {2.5, 0}};
  for (const auto& [at, degree] : harmony) {
    const auto tri = voiced_triad(60, degree, 64);
    for (int i = 0; i < 3; ++i)
      c.note(Instr::PAD, at, at < 2.5 ? 1.0 : 3.0,
             static_cast<float>(tri[static_cast<std::size_t>(i)]), 0.35f, spread(i) * 1.5f, 0.2f);
    c.note(Instr::BASS, at, at < 2.5 ? 1.0 : 3.0, static_cast<float>(degree_pitch(36, degree)),
           0.75f);
  }
  // Eight strokes, each an eighth of a beat, from 1.5 to 2.375, growing louder into the chord at
  // 2.5.
  for (int i = 0; i < 8; ++i) c.note(Instr::SNARE, 1.5 + i * 0.125, 0.125, 60, 0.2f + 0.07f * i);
  c.note(Instr::KICK, 0, 0.5, 60, 0.85f);
  c.note(Instr::KICK, 2.5, 0.5, 60, 0.95f);
  c.note(Instr::CRASH, 2.5, 3, 60, 0.6f, 0.2f);
  const int sparkle[] = {84, 88, 91, 96, 91, 88, 84, 88};
  for (int i = 0; i < 8; ++i)
    c.note(Instr::BELL, 2.5 + i * 0.25, 0.3, static_cast<float>(sparkle[i]), 0.25f, -0.4f, 0.4f);
  return c.finish(5.5, false, 0.65f, 1.2);
}

Song lose_stinger(int rate) {
  Composer c(rate, 104);
  // "Oh well": a tune that sighs down, then a shrug of two chords (IV, I), soft.
  const int tune[] = {76, 74, 72, 69};
  for (int i = 0; i < 4; ++i)
    c.note(Instr::BELL, i * 0.5, i == 3 ? 1.2 : 0.45, static_cast<float>(tune[i]), 0.5f, 0.1f,
           0.35f);
  const std::pair<double, int> harmony[] = {{0, 5}, {2, 3}, {3, 0}};
  for (const auto& [at, degree] : harmony) {
    const auto tri = voiced_triad(60, degree, 62);
    // Each chord is held until the next one begins: two beats, one beat, then the long last chord.
    const double hold = at < 3 ? (at < 2 ? 2.0 : 1.0) : 2.5;
    for (int i = 0; i < 3; ++i)
      c.note(Instr::PAD, at, hold, static_cast<float>(tri[static_cast<std::size_t>(i)]), 0.32f,
             spread(i) * 1.5f, 0.25f);
    c.note(Instr::BASS, at, hold, static_cast<float>(degree_pitch(36, degree)), 0.6f);
  }
  c.note(Instr::KICK, 3, 0.5, 60, 0.6f);
  c.note(Instr::SNARE, 3, 0.5, 60, 0.3f);
  return c.finish(5.0, false, 0.85f, 1.0);
}

// ---------------------------------------------------------------------------------------------
// The synthesiser.

double poly_blep(double t, double dt) {
  // A correction that rounds off a waveform's jump over one sample on each side of phase 0, to
  // reduce aliasing. `t` is the phase in 0 to 1 and `dt` the phase gained per sample. With `dt`
  // 0.01 and `t` 0.005 it gives 0.5 + 0.5 - 0.25 - 1 = -0.25.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

double saw(double phase, double dt) {
  // The saw falls at the wrap, so the correction for a rising jump is subtracted.
  return 2 * phase - 1 - poly_blep(phase, dt);
}

double pulse(double phase, double dt, double duty) {
  // A pulse rises at phase 0 and falls at `duty`. The rise is corrected directly; for the fall,
  // the phase is shifted so that `duty` lands on 0, and the correction is subtracted.
  double v = phase < duty ? 1 : -1;
  v += poly_blep(phase, dt);
  double shifted = phase + 1 - duty;
  shifted -= std::floor(shifted);
  v -= poly_blep(shifted, dt);
  return v;
}

double wrap(double p) {
  return p - std::floor(p);
}

// One sounding note. The fields without a default hold nothing useful until `SongStream::start`
// sets them.
struct Voice {
  Instr instr;
  std::int64_t wait;  // frames before it starts (inside the block it was started in)
  std::int64_t age = 0;
  std::int64_t held;  // frames the note is held
  std::int64_t end;   // frames after which it is silent
  double freq;
  double phase[3] = {0, 0, 0};
  float velocity, left, right, send;
  float lp1 = 0, lp2 = 0;
  // Exponential envelopes, each multiplied by its own factor every frame (from 1 at the start).
  double env[3] = {1, 1, 1};
  // A factor of 1 keeps its envelope at full level for the whole note.
  double mul[3] = {1, 1, 1};
  // What changes slowly (filter coefficient, vibrato), worked out every kControl frames.
  float coef = 0;
  double bend = 1;
  std::uint32_t noise;

  float white() {
    // Scales 24 random bits to the range from -1 up to just below 1. Each voice has its own state,
    // so one voice's noise does not depend on how many others are playing.
    noise = noise * 1664525u + 1013904223u;
    return static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
  }
};

// Counted on the voice's age, so frame 0 is a control frame and the filter coefficient is set
// before it is first used.
constexpr int kControl = 16;

float one_pole(double cutoff, int rate) {
  // The share of the distance to the input that the filter covers per frame. It lies between 0 and
  // 1 for any positive cutoff, so the filter cannot run away; 1100 Hz at 48 kHz gives about 0.134.
  return static_cast<float>(1 - std::exp(-kTwoPi * cutoff / rate));
}

// Linear ramp from 0 over `attack` and down to 0 over `release` after the hold.
double ar(double t, double attack, double held, double release) {
  // Times are in seconds. A note shorter than its attack is still rising when the release begins,
  // and the two ramps multiply. With a release of 0.05, a point 0.02 after the hold is at 0.6.
  double e = attack > 0 && t < attack ? t / attack : 1;
  if (t > held) e *= std::max(0.0, 1 - (t - held) / release);
  return e;
}

// Owns the song and the whole playing state: position, next event, voices and echo. `render` moves
// all of it on, so calls must follow one another and not overlap.
class SongStream : public MusicStream {
 public:
  SongStream(Song song, int rate)
      : song_(std::move(song)),
        rate_(rate),
        echo_(static_cast<std::size_t>(std::max(1.0, song_.echo_seconds * rate)) * 2, 0.0f) {
    // `start` keeps the count at 120 or below, so this reserve means that adding a voice does not
    // allocate while audio is rendered.
    voices_.reserve(128);
    // Room for the largest block `render` makes, 512 stereo frames; the two numbers must change
    // together.
    echo_in_.resize(2 * 512);
  }

  std::int64_t length() const override { return song_.length; }
  std::int64_t tail() const override { return song_.tail; }
  bool loops() const override { return song_.loops; }

  void render(float* out, int frames) override {
    // Voices and echo are added to the buffer, so it has to start at silence.
    std::fill(out, out + 2 * frames, 0.0f);
    while (frames > 0) {
      int n = std::min(frames, 512);
      // A block stops at the loop's end, so that notes at the top start on their exact frame: with
      // a length of 1000, the block at 512 has 488 frames. This needs a loop longer than zero, or
      // the remaining frames would never go down.
      if (song_.loops && pos_ + n > song_.length) n = static_cast<int>(song_.length - pos_);
      block(out, n);
      out += 2 * n;
      frames -= n;
      pos_ += n;
      if (song_.loops && pos_ >= song_.length) {
        // Position and cursor go back, but voices and echo are kept, which lets notes ring across
        // the seam.
        pos_ = 0;
        next_ = 0;
      }
    }
  }

 private:
  void start(const Event& e, std::int64_t wait) {
    Voice v;
    v.instr = e.instr;
    v.wait = wait;
    v.velocity = e.velocity;
    // Equal temperament with note 69 at 440 Hz; twelve notes up doubles it, so 81 is 880 Hz.
    v.freq = 440.0 * std::pow(2.0, (e.note - 69) / 12.0);
    // Maps the pan to a quarter circle, so that left and right squared add up to 1 and loudness
    // stays even across the field. The centre gives about 0.71 on both sides.
    const double angle = (std::clamp(e.pan, -1.0f, 1.0f) + 1) * kTwoPi / 8;
    v.left = static_cast<float>(std::cos(angle));
    v.right = static_cast<float>(std::sin(angle));
    v.send = e.send;
    // Seeded from the event, so a hit sounds the same on each pass of a loop while hits at
    // different times differ.
    v.noise = 0x9e3779b9u ^ static_cast<std::uint32_t>(e.start * 2654435761u) ^
              static_cast<std::uint32_t>(e.note * 97);
    v.held = e.length;
    // For drums this is the whole sound; for other instruments it is the time after the hold.
    // There it must match the release given to `ar` in `play`: a shorter ring would cut the note
    // off with a click.
    double ring = 0;  // seconds
    switch (e.instr) {
      case Instr::KICK:
        ring = 0.45;
        break;
      case Instr::SNARE:
        ring = 0.3;
        break;
      case Instr::CLAP:
        ring = 0.35;
        break;
      case Instr::HAT:
        ring = 0.1;
        break;
      case Instr::OPEN_HAT:
        ring = 0.4;
        break;
      case Instr::CRASH:
        ring = 2.2;
        break;
      case Instr::BLIP:
        ring = 0.03;
        break;
      case Instr::BELL:
        ring = 0.06;
        break;
      case Instr::BASS:
        ring = 0.03;
        break;
      case Instr::STAB:
        ring = 0.05;
        break;
      case Instr::PAD:
        ring = 0.4;
        break;
      case Instr::LEAD:
        ring = 0.08;
        break;
      case Instr::BRASS:
        ring = 0.12;
        break;
    }
    // Takes time constants in seconds and turns them into factors per frame; after one constant
    // the envelope is down to about 37 percent. Zero means no decay.
    auto decays = [&](double a, double b = 0, double c = 0) {
      const double taus[3] = {a, b, c};
      for (int k = 0; k < 3; ++k) v.mul[k] = taus[k] > 0 ? std::exp(-1.0 / (taus[k] * rate_)) : 1;
    };
    switch (e.instr) {
      case Instr::KICK:
        decays(0.032, 0.2, 0.0025);
        break;
      case Instr::SNARE:
        decays(0.045, 0.1);
        break;
      case Instr::CLAP:
        decays(0.08, 0.005);
        break;
      case Instr::HAT:
        decays(0.022);
        break;
      case Instr::OPEN_HAT:
        decays(0.13);
        break;
      case Instr::CRASH:
        decays(0.6);
        break;
      case Instr::BASS:
        decays(0.07, 0.12);
        break;
      case Instr::STAB:
        decays(0.06, 0.3);
        break;
      case Instr::PAD:
        break;
      case Instr::LEAD:
      case Instr::BRASS:
        decays(0.04, 0.3, 0.15);
        break;
      case Instr::BELL:
        decays(0.08, 0.45);
        break;
      case Instr::BLIP:
        decays(0.25);
        break;
    }
    const bool drum = e.instr <= Instr::CRASH;
    if (drum) v.held = static_cast<std::int64_t>(ring * rate_);
    // A drum's `held` already contains its ring, so adding it again would double the sound.
    v.end = drum ? v.held : v.held + static_cast<std::int64_t>(ring * rate_);
    if (voices_.size() >= 120) voices_.erase(voices_.begin());  // never in these songs
    voices_.push_back(v);
  }

  void block(float* out, int n) {
    if (n <= 0) return;
    // Starts all events due in this block. `wait` places them inside it: an event at frame 1100 in
    // a block that begins at 1024 waits 76 frames.
    while (next_ < song_.events.size() && song_.events[next_].start < pos_ + n) {
      start(song_.events[next_], song_.events[next_].start - pos_);
      ++next_;
    }
    std::fill(echo_in_.begin(), echo_in_.begin() + 2 * n, 0.0f);
    for (Voice& v : voices_) play(v, out, n);
    // Keeps the remaining voices in starting order, so the first one is still the oldest when
    // `start` needs a place.
    std::erase_if(voices_, [](const Voice& v) { return v.age >= v.end; });
    // A ping-pong echo: what goes in comes back on the left, then the right, fading.
    const std::size_t len = echo_.size() / 2;
    // The buffer is a ring as long as the delay, so the slot about to be overwritten holds what
    // went in one delay ago.
    for (int i = 0; i < n; ++i) {
      float& l = echo_[2 * echo_at_];
      float& r = echo_[2 * echo_at_ + 1];
      // Copied before either side is written, because each side feeds the other with its old
      // value.
      const float dl = l, dr = r;
      const float in = echo_in_[static_cast<std::size_t>(2 * i)];
      // New sound enters on the left only. With the default levels, an input of 1 returns as 0.3
      // on the left after one delay, 0.105 on the right after two and about 0.037 on the left
      // after three.
      l = in + dr * song_.echo_feedback;
      r = dl * song_.echo_feedback;
      out[2 * i] += dl * song_.echo_wet;
      out[2 * i + 1] += dr * song_.echo_wet;
      echo_at_ = (echo_at_ + 1) % len;
    }
    // Applied last, so the echo is scaled along with the notes that made it.
    for (int i = 0; i < 2 * n; ++i) out[i] *= song_.gain;
  }

  void play(Voice& v, float* out, int n) {
    const double dt = 1.0 / rate_;
    const double held = static_cast<double>(v.held) * dt;
    for (int i = 0; i < n; ++i) {
      // Waiting frames do not age the voice, so its envelopes begin exactly at its start.
      if (v.wait > 0) {
        --v.wait;
        continue;
      }
      if (v.age >= v.end) break;
      const double t = static_cast<double>(v.age) * dt;
      const bool control = v.age % kControl == 0;
      // Read before they decay at the end of the loop, so the first frame has all envelopes at 1.
      const double e0 = v.env[0], e1 = v.env[1], e2 = v.env[2];
      double s = 0;
      switch (v.instr) {
        case Instr::KICK: {
          // The pitch falls from 171 Hz towards 46 Hz as the fast envelope fades, which gives the
          // thump; the noise in the next line is a brief click.
          v.phase[0] = wrap(v.phase[0] + (46 + 125 * e0) * dt);
          s = 1.1 * (std::sin(kTwoPi * v.phase[0]) * e1 + 0.25 * v.white() * e2);
          break;
        }
        case Instr::SNARE: {
          const float w = v.white();
          // The filter follows the low part of the noise; taking it away below leaves the bright
          // part, over a 188 Hz body.
          v.lp1 += 0.35f * (w - v.lp1);
          v.phase[0] = wrap(v.phase[0] + 188 * dt);
          s = 0.5 * std::sin(kTwoPi * v.phase[0]) * e0 + 0.7 * (w - v.lp1) * e1;
          break;
        }
        case Instr::CLAP: {
          const float w = v.white();
          v.lp1 += 0.5f * (w - v.lp1);
          // The difference of a faster and a slower low-pass keeps a middle band of the noise.
          v.lp2 += 0.12f * (v.lp1 - v.lp2);
          // Three quick bursts 11 ms apart, then the tail.
          const std::int64_t gap = static_cast<std::int64_t>(0.011 * rate_);
          // Setting the envelope back to 1 twice gives the second and third burst. The next line
          // reads `v.env[1]` and not `e1`, which was copied before the reset.
          if (v.age == gap || v.age == 2 * gap) v.env[1] = 1;
          s = 1.6 * (v.lp1 - v.lp2) * std::max(0.7 * e0, v.env[1]);
          break;
        }
        case Instr::HAT:
        case Instr::OPEN_HAT:
        case Instr::CRASH: {
          const float w = v.white();
          v.lp1 += 0.55f * (w - v.lp1);
          s = (w - v.lp1) * e0 * (v.instr == Instr::CRASH ? 0.5 : 0.8);
          break;
        }
        case Instr::BASS: {
          const double inc = v.freq * dt;
          v.phase[0] = wrap(v.phase[0] + inc);
          const double raw = 0.6 * saw(v.phase[0], inc) + 0.4 * pulse(v.phase[0], inc, 0.5);
          // The filter opens at 1500 Hz and closes towards 200 Hz, a pluck at the start of each
          // note. Two passes of it make the cut steeper.
          if (control) v.coef = one_pole(200 + 1300 * e0, rate_);
          v.lp1 += v.coef * (static_cast<float>(raw) - v.lp1);
          v.lp2 += v.coef * (v.lp1 - v.lp2);
          s = 1.3 * v.lp2 * ar(t, 0.004, held, 0.03) * (0.75 + 0.25 * e1);
          break;
        }
        case Instr::STAB: {
          const double inc = v.freq * dt;
          // The two oscillators are about 6 cents above and below the note, and their slow beating
          // thickens the chord.
          v.phase[0] = wrap(v.phase[0] + inc * 1.0035);
          v.phase[1] = wrap(v.phase[1] + inc * 0.9965);
          const double raw = 0.5 * pulse(v.phase[0], inc, 0.5) + 0.5 * pulse(v.phase[1], inc, 0.35);
          if (control) v.coef = one_pole(900 + 2600 * e0, rate_);
          v.lp1 += v.coef * (static_cast<float>(raw) - v.lp1);
          s = v.lp1 * ar(t, 0.003, held, 0.05) * e1;
          break;
        }
        case Instr::PAD: {
          const double inc = v.freq * dt;
          // Three saws spread about 8 cents either way. The filter stays fixed, so the movement
          // comes from their beating.
          v.phase[0] = wrap(v.phase[0] + inc * 0.9954);
          v.phase[1] = wrap(v.phase[1] + inc);
          v.phase[2] = wrap(v.phase[2] + inc * 1.0046);
          const double raw =
              (saw(v.phase[0], inc) + saw(v.phase[1], inc) + saw(v.phase[2], inc)) / 3;
          if (control) v.coef = one_pole(1100, rate_);
          v.lp1 += v.coef * (static_cast<float>(raw) - v.lp1);
          v.lp2 += v.coef * (v.lp1 - v.lp2);
          s = 1.2 * v.lp2 * ar(t, 0.12, held, 0.4);
          break;
        }
        case Instr::LEAD:
        case Instr::BRASS: {
          const bool brass = v.instr == Instr::BRASS;
          if (control) {
            // Vibrato sets in after 0.18 seconds and is full at 0.38, so short notes stay
            // straight. The depth is in semitones.
            const double depth = std::clamp((t - 0.18) / 0.2, 0.0, 1.0) * (brass ? 0.12 : 0.2);
            v.bend = std::pow(2.0, depth * std::sin(kTwoPi * 5.5 * t) / 12);
            // Brass starts dull and brightens as the fast envelope dies, then darkens a little
            // with the slower one.
            v.coef = brass ? one_pole(500 + 3200 * (1 - e0) * (0.65 + 0.35 * e1), rate_)
                           : one_pole(3800, rate_);
          }
          const double inc = v.freq * v.bend * dt;
          v.phase[0] = wrap(v.phase[0] + inc);
          double raw;
          if (brass) {
            raw = 0.7 * saw(v.phase[0], inc) + 0.3 * pulse(v.phase[0], inc, 0.5);
          } else {
            // A triangle from the same phase: -1 at phase 0 and +1 at 0.5. It adds body under the
            // thin pulse.
            const double tri = 1 - 4 * std::abs(v.phase[0] - 0.5);
            raw = 0.65 * pulse(v.phase[0], inc, 0.28) + 0.35 * tri;
          }
          v.lp1 += v.coef * (static_cast<float>(raw) - v.lp1);
          s = v.lp1 * ar(t, brass ? 0.03 : 0.006, held, brass ? 0.12 : 0.08) * (0.72 + 0.28 * e2);
          break;
        }
        case Instr::BELL: {
          const double inc = v.freq * dt;
          v.phase[0] = wrap(v.phase[0] + inc);
          // This oscillator, at twice the note's frequency, bends the phase of the first one. The
          // amount falls from 2.5 to 0.3, so the note starts bright and ends close to a plain
          // sine.
          v.phase[1] = wrap(v.phase[1] + 2 * inc);
          const double index = 2.2 * e0 + 0.3;
          s = std::sin(kTwoPi * v.phase[0] + index * std::sin(kTwoPi * v.phase[1])) * e1 *
              ar(t, 0.002, held, 0.06);
          break;
        }
        case Instr::BLIP: {
          const double inc = v.freq * dt;
          v.phase[0] = wrap(v.phase[0] + inc);
          if (control) v.coef = one_pole(5000, rate_);
          v.lp1 += v.coef * (static_cast<float>(pulse(v.phase[0], inc, 0.5)) - v.lp1);
          s = 0.7 * v.lp1 * ar(t, 0.002, held, 0.03) * e0;
          break;
        }
      }
      for (int k = 0; k < 3; ++k) v.env[k] *= v.mul[k];
      const float x = static_cast<float>(s) * v.velocity;
      out[2 * i] += x * v.left;
      out[2 * i + 1] += x * v.right;
      // Taken before panning, so the echo input is mono: it uses the even slots, which are the
      // ones `block` reads.
      echo_in_[static_cast<std::size_t>(2 * i)] += x * v.send;
      ++v.age;
    }
  }

  // Has to stay declared before `echo_`: members are initialised in this order, and the echo's
  // size is worked out from `song_`.
  const Song song_;
  const int rate_;
  std::int64_t pos_ = 0;
  std::size_t next_ = 0;
  std::vector<Voice> voices_;
  // Holds at least one frame, so the modulo in `block` never divides by zero. `echo_at_` counts
  // frames, not floats.
  std::vector<float> echo_;  // interleaved left, right
  std::size_t echo_at_ = 0;
  std::vector<float> echo_in_;
};

}  // namespace

// These names are matched by hand in `make_music`; a new theme has to be added in both places.
const std::vector<std::string>& music_theme_names() {
  static const std::vector<std::string> names = {"menu", "race", "final"};
  return names;
}

const std::vector<std::string>& music_stinger_names() {
  static const std::vector<std::string> names = {"count", "go", "qualified", "win", "lose"};
  return names;
}

std::unique_ptr<MusicStream> make_music(std::string_view name, int rate) {
  // Stays null when no name matches; the caller then gets null and the log gets an error.
  Song (*make)(int) = nullptr;
  if (name == "menu") make = menu_theme;
  if (name == "race") make = race_theme;
  if (name == "final") make = final_theme;
  if (name == "count") make = count_stinger;
  if (name == "go") make = go_stinger;
  if (name == "qualified") make = qualified_stinger;
  if (name == "win") make = win_stinger;
  if (name == "lose") make = lose_stinger;
  if (!make) {
    log().error("No music called '" + std::string(name) + "'");
    return nullptr;
  }
  // The whole piece is composed here, before the stream exists, so rendering only reads it. Both
  // uses of `rate` must agree, since the events are already in frames.
  return std::make_unique<SongStream>(make(rate), rate);
}

}  // namespace engine
