#include "engine/audio/sound_synth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

// One tone of a sound: a pitch glide with an attack, an exponential decay and a short release.
struct Note {
  double start;     // seconds
  double duration;  // seconds
  double freq;      // Hz at the start
  double freq_end;  // Hz at the end (equal for a steady pitch)
  double decay;     // time constant of the decay in seconds
  double gain = 1;
  double overtone = 0.25;  // share of the third harmonic: brighter, more like a chip tune
};

// Noise with its own fixed generator: sound making must not draw from the game's random source.
struct Noise {
  double start, duration, decay, gain;
  double smoothing;  // 0 = white, towards 1 = darker
};

struct Recipe {
  double length;
  std::vector<Note> notes;
  std::vector<Noise> noises;
};

Recipe recipe(std::string_view name) {
  if (name == "click")
    return {0.05, {{0, 0.05, 1800, 1500, 0.012, 0.6, 0}}, {{0, 0.02, 0.004, 0.5, 0.3}}};
  if (name == "coin")
    return {0.4, {{0, 0.08, 988, 988, 0.2, 0.8}, {0.08, 0.32, 1319, 1319, 0.12, 0.9}}, {}};
  if (name == "hit_1")
    return {0.28, {{0, 0.28, 180, 90, 0.07, 1, 0.1}}, {{0, 0.12, 0.035, 0.7, 0.6}}};
  if (name == "hit_2")
    return {0.25, {{0, 0.25, 140, 70, 0.06, 1, 0.1}}, {{0, 0.1, 0.03, 0.8, 0.7}}};
  if (name == "hit_3")
    return {0.3, {{0, 0.3, 220, 120, 0.08, 1, 0.1}}, {{0, 0.14, 0.04, 0.6, 0.5}}};
  if (name == "jump") return {0.24, {{0, 0.24, 320, 760, 0.12, 0.9, 0.15}}, {}};
  if (name == "coins_gain")
    return {0.5,
            {{0, 0.2, 1047, 1047, 0.08, 0.7},
             {0.1, 0.2, 1319, 1319, 0.08, 0.7},
             {0.2, 0.3, 1568, 1568, 0.12, 0.8}},
            {}};
  if (name == "coins_buy")
    return {0.32, {{0, 0.12, 880, 880, 0.08, 0.8}, {0.12, 0.2, 660, 640, 0.1, 0.8}}, {}};
  if (name == "unlock")
    return {0.85,
            {{0, 0.15, 523, 523, 0.1, 0.7},
             {0.12, 0.15, 659, 659, 0.1, 0.7},
             {0.24, 0.15, 784, 784, 0.1, 0.7},
             {0.36, 0.49, 1047, 1047, 0.25, 0.9}},
            {}};
  if (name == "win")
    return {1.1,
            {{0, 0.18, 523, 523, 0.12, 0.7},
             {0.15, 0.18, 659, 659, 0.12, 0.7},
             {0.3, 0.18, 784, 784, 0.12, 0.7},
             {0.45, 0.65, 1047, 1047, 0.35, 0.9},
             {0.45, 0.65, 784, 784, 0.35, 0.4}},
            {}};
  if (name == "lose")
    return {1.1,
            {{0, 0.25, 392, 392, 0.2, 0.6, 0.1},
             {0.22, 0.25, 370, 370, 0.2, 0.6, 0.1},
             {0.44, 0.25, 349, 349, 0.2, 0.6, 0.1},
             {0.66, 0.44, 330, 300, 0.3, 0.6, 0.1}},
            {}};
  return {0, {}, {}};
}

double envelope(double t, double duration, double decay) {
  constexpr double kAttack = 0.003, kRelease = 0.006;
  if (t < 0 || t >= duration) return 0;
  double e = std::exp(-t / decay);
  if (t < kAttack) e *= t / kAttack;
  if (duration - t < kRelease) e *= (duration - t) / kRelease;
  return e;
}

std::vector<double> render(const Recipe& r, std::uint32_t seed) {
  const std::size_t n = static_cast<std::size_t>(r.length * kRate);
  std::vector<double> out(n, 0.0);
  for (const Note& note : r.notes) {
    const std::size_t first = static_cast<std::size_t>(note.start * kRate);
    double phase = 0;
    for (std::size_t i = first; i < n; ++i) {
      const double t = static_cast<double>(i - first) / kRate;
      if (t >= note.duration) break;
      // Exponential glide: equal steps of pitch per unit of time, as the ear hears them.
      const double f = note.freq * std::pow(note.freq_end / note.freq, t / note.duration);
      phase += kTwoPi * f / kRate;
      const double wave = std::sin(phase) + note.overtone * std::sin(3 * phase);
      out[i] += note.gain * envelope(t, note.duration, note.decay) * wave;
    }
  }
  std::uint32_t state = seed;
  for (const Noise& noise : r.noises) {
    const std::size_t first = static_cast<std::size_t>(noise.start * kRate);
    double low = 0;
    for (std::size_t i = first; i < n; ++i) {
      const double t = static_cast<double>(i - first) / kRate;
      if (t >= noise.duration) break;
      state = state * 1664525u + 1013904223u;
      const double white = static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2 - 1;
      low = noise.smoothing * low + (1 - noise.smoothing) * white;
      out[i] += noise.gain * envelope(t, noise.duration, noise.decay) * low;
    }
  }
  return out;
}

// The samples of a sound whose recipe is known.
std::vector<std::int16_t> render_samples(std::string_view name, const Recipe& r) {
  std::uint32_t seed = 2166136261u;  // FNV-1a of the name: each sound has its own fixed noise
  for (char c : name) seed = (seed ^ static_cast<std::uint8_t>(c)) * 16777619u;
  const std::vector<double> mix = render(r, seed);
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  const double scale = peak > 0 ? 0.8 / peak : 0;  // every sound peaks at the same level
  std::vector<std::int16_t> samples(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i)
    samples[i] =
        static_cast<std::int16_t>(std::lround(std::clamp(mix[i] * scale, -1.0, 1.0) * 32767));
  return samples;
}

// Every sound is one clip per process: the game asks for some several times (each character's
// jump, the lose jingle of two screens), and clips never change once made. A clip is deferred:
// its samples are made the first time something plays it (or `prepare` makes them ahead), so a
// run that plays nothing makes nothing.
class SoundCache {
 public:
  ~SoundCache() {
    for (std::thread& t : workers_) t.join();
  }

  AudioClipRef get(std::string_view name, const Recipe& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    const auto frames = static_cast<std::int64_t>(static_cast<std::size_t>(r.length * kRate));
    AudioClipRef clip =
        AudioClip::deferred(std::string(name), kRate, 1, frames,
                            [key = std::string(name), r] { return render_samples(key, r); });
    clips_.emplace(std::string(name), clip);
    return clip;
  }

  void prepare(const std::vector<std::string>& names) {
#ifdef __EMSCRIPTEN__
    // A page has one thread (threads need headers a plain static host does not send): each
    // sound is made when first played.
    (void)names;
    return;
#endif
    auto jobs = std::make_shared<std::vector<AudioClipRef>>();
    for (const std::string& name : names) jobs->push_back(get(name, recipe(name)));
    std::lock_guard<std::mutex> lock(mutex_);
    if (!workers_.empty()) return;
    // The longest first, so the last one to finish is short.
    std::sort(jobs->begin(), jobs->end(), [](const AudioClipRef& a, const AudioClipRef& b) {
      return a->length() > b->length();
    });
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const std::size_t count = std::min<std::size_t>({cores - 1, 4, jobs->size()});
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    for (std::size_t i = 0; i < count; ++i)
      workers_.emplace_back([jobs, next] {
        for (std::size_t j = (*next)++; j < jobs->size(); j = (*next)++) (*jobs)[j]->wav_bytes();
      });
  }

 private:
  std::mutex mutex_;
  std::map<std::string, AudioClipRef, std::less<>> clips_;
  std::vector<std::thread> workers_;
};

SoundCache& sound_cache() {
  static SoundCache cache;
  return cache;
}

}  // namespace

const std::vector<std::string>& synthesized_sound_names() {
  static const std::vector<std::string> names = {"click",  "coin", "hit_1",      "hit_2",
                                                 "hit_3",  "jump", "coins_gain", "coins_buy",
                                                 "unlock", "win",  "lose"};
  return names;
}

AudioClipRef synthesize_sound(std::string_view name) {
  const Recipe r = recipe(name);
  if (r.length <= 0) {
    log().error("No synthesised sound called '" + std::string(name) + "'");
    return nullptr;
  }
  return sound_cache().get(name, r);
}

void prepare_synthesized_sounds() {
  sound_cache().prepare(synthesized_sound_names());
}

int write_synthesized_sounds(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    log().error("Cannot create the sound folder '" + dir.string() + "': " + ec.message());
    return 0;
  }
  int written = 0;
  for (const std::string& name : synthesized_sound_names())
    if (AudioClipRef clip = synthesize_sound(name); clip && clip->save(dir / (name + ".wav")))
      ++written;
  return written;
}

}  // namespace engine
