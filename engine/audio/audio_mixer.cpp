#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/music_synth.h"
#include "engine/core/log.h"

namespace engine {

namespace {

constexpr int kBlock = 256;               // frames rendered at a time
constexpr float kVolumeGlide = 0.02f;     // seconds a bus takes from silence to full
constexpr float kDuckAttack = 0.03f;      // seconds (time constant) the music takes to duck
constexpr float kDuckRelease = 0.35f;     // ... and to come back
constexpr float kStingerFadeOut = 0.05f;  // seconds a cut stinger fades over

float glide(float at, float target, float step) {
  return at < target ? std::min(target, at + step) : std::max(target, at - step);
}

}  // namespace

struct AudioMixer::Voice {
  AudioClipRef clip;
  const float* data = nullptr;
  int channels = 1;
  std::int64_t frames = 0;  // of the clip
  double step = 1;          // clip frames per output frame
  double pos = 0;
  float volume = 1;
  int source = 0;
  std::int64_t end = 0;  // output frame at which it has ended
};

struct AudioMixer::Track {
  std::unique_ptr<MusicStream> stream;
  std::string name;
  float gain = 1, target = 1, step = 1;  // fade: gain moves by step per frame towards target
  std::int64_t left = -1;                // frames until a stinger has rung out; -1 for a theme
};

// A look-ahead peak limiter, both channels linked: the gain starts to fall `kLook` frames before
// a peak over the ceiling reaches the output, so it is met by a smooth dip rather than a clip;
// it comes back over about 80 ms. A last clamp catches what the glide leaves (a few thousandths).
struct AudioMixer::Limiter {
  static constexpr int kLook = 64;
  float left[kLook] = {}, right[kLook] = {}, need[kLook];
  int at = 0;
  float gain = 1;
  float attack, release;

  explicit Limiter(int rate)
      : attack(std::exp(-5.0f / kLook)), release(std::exp(-1.0f / (0.08f * rate))) {
    std::fill(std::begin(need), std::end(need), 1.0f);
  }

  void process(float& l, float& r) {
    const float peak = std::max(std::abs(l), std::abs(r));
    const float delayed_l = left[at], delayed_r = right[at];
    left[at] = l;
    right[at] = r;
    need[at] = peak > kCeiling ? kCeiling / peak : 1.0f;
    at = (at + 1) % kLook;
    const float target = *std::min_element(std::begin(need), std::end(need));
    gain = target + (gain - target) * (target < gain ? attack : release);
    l = std::clamp(delayed_l * gain, -kCeiling, kCeiling);
    r = std::clamp(delayed_r * gain, -kCeiling, kCeiling);
  }
};

AudioMixer::AudioMixer(int rate, int voices_per_source)
    : rate_(std::max(1000, rate)),
      voices_per_source_(std::max(1, voices_per_source)),
      limiter_(std::make_unique<Limiter>(rate_)),
      scratch_(2 * kBlock),
      bus_(2 * kBlock),
      jingle_duck_(kBlock),
      theme_duck_(kBlock) {
  voices_.reserve(64);
}

AudioMixer::~AudioMixer() = default;

int AudioMixer::create_source() {
  std::lock_guard<std::mutex> lock(mutex_);
  auto free_slot = std::find(sources_.begin(), sources_.end(), false);
  const std::size_t slot = static_cast<std::size_t>(free_slot - sources_.begin());
  if (free_slot == sources_.end()) sources_.push_back(false);
  sources_[slot] = true;
  return static_cast<int>(slot) + 1;
}

void AudioMixer::destroy_source(int source) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t slot = static_cast<std::size_t>(source - 1);
  if (source < 1 || slot >= sources_.size() || !sources_[slot]) return;
  sources_[slot] = false;
  std::erase_if(voices_, [source](const Voice& v) { return v.source == source; });
}

void AudioMixer::set_rendering(bool rendering) {
  std::lock_guard<std::mutex> lock(mutex_);
  rendering_ = rendering;
}

bool AudioMixer::play(int source, AudioClipRef clip, float volume) {
  if (!clip) return false;
  bool rendering;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    rendering = rendering_;
  }
  // The samples are made (a deferred clip) and decoded before the lock: the output thread never
  // waits for that. A mixer that renders nothing needs only the clip's length.
  static const std::vector<float> kNone;
  const std::vector<float>& data = rendering ? clip->samples() : kNone;
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t slot = static_cast<std::size_t>(source - 1);
  if (source < 1 || slot >= sources_.size() || !sources_[slot]) return false;
  Voice v;
  v.channels = std::max(1, clip->channels());
  v.frames = data.empty() ? 0 : clip->frames();
  v.data = data.empty() ? nullptr : data.data();
  v.step = static_cast<double>(clip->sample_rate()) / rate_;
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.source = source;
  v.end =
      clock_ + static_cast<std::int64_t>(std::ceil(static_cast<double>(clip->frames()) / v.step));
  v.clip = std::move(clip);
  if (v.end <= clock_) return true;  // too short to last into the next frame: started and done
  int on_source = 0;
  for (const Voice& other : voices_) on_source += other.source == source ? 1 : 0;
  if (on_source >= voices_per_source_) {
    // Every voice busy: the oldest gives way (voices are kept in the order they started).
    voices_.erase(std::find_if(voices_.begin(), voices_.end(),
                               [source](const Voice& o) { return o.source == source; }));
  }
  voices_.push_back(std::move(v));
  return true;
}

int AudioMixer::voice_count(int source) {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const Voice& v : voices_) n += v.source == source && v.end > clock_ ? 1 : 0;
  return n;
}

void AudioMixer::stop(int source) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(voices_, [source](const Voice& v) { return v.source == source; });
}

bool AudioMixer::play_music(std::string_view name, float fade) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (name == music_) return true;
  }
  std::unique_ptr<MusicStream> stream;
  if (!name.empty()) {
    stream = make_music(name, rate_);  // the notes only: nothing is rendered yet
    if (!stream) return false;
    if (!stream->loops()) {
      log().error("Sound: '" + std::string(name) + "' is a stinger, not a theme");
      return false;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const float step = fade > 0 ? 1.0f / (fade * static_cast<float>(rate_)) : 1.0f;
  // A crossfade is between two themes: one that was already on its way out gives way now.
  std::erase_if(themes_, [](const Track& t) { return t.target <= 0; });
  for (Track& t : themes_) {
    t.target = 0;
    t.step = step;
  }
  music_ = std::string(name);
  if (stream) {
    Track t;
    t.stream = std::move(stream);
    t.name = music_;
    t.gain = fade > 0 ? 0 : 1;
    t.target = 1;
    t.step = step;
    themes_.push_back(std::move(t));
  }
  retire();
  return true;
}

std::string AudioMixer::music() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return music_;
}

bool AudioMixer::play_stinger(std::string_view name) {
  std::unique_ptr<MusicStream> stream = make_music(name, rate_);
  if (!stream) return false;
  if (stream->loops()) {
    log().error("Sound: '" + std::string(name) + "' is a theme, not a stinger");
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // A new stinger cuts the one before it short (a countdown beep after another, a result over
  // the start): it fades out quickly rather than stop with a click.
  const float step = 1.0f / (kStingerFadeOut * static_cast<float>(rate_));
  std::erase_if(stingers_, [](const Track& t) { return t.target <= 0; });
  for (Track& t : stingers_) {
    t.target = 0;
    t.step = step;
  }
  Track t;
  t.left = stream->length() + stream->tail();
  t.stream = std::move(stream);
  t.name = std::string(name);
  last_stinger_ = t.name;
  stingers_.push_back(std::move(t));
  return true;
}

bool AudioMixer::stinger_playing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(stingers_.begin(), stingers_.end(),
                     [](const Track& t) { return t.target > 0 && t.left > 0; });
}

std::size_t AudioMixer::tracks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return themes_.size() + stingers_.size();
}

std::string AudioMixer::last_stinger() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_stinger_;
}

void AudioMixer::duck_music(float seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  duck_until_ = std::max(duck_until_, clock_ + static_cast<std::int64_t>(seconds * rate_));
}

void AudioMixer::set_volumes(float effects, float music) {
  std::lock_guard<std::mutex> lock(mutex_);
  effects_volume_ = std::clamp(effects, 0.0f, 1.0f);
  music_volume_ = std::clamp(music, 0.0f, 1.0f);
}

void AudioMixer::mix(std::int16_t* out, int frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (frames > 0) {
    const int n = std::min(frames, kBlock);
    render(bus_.data(), n);
    for (int i = 0; i < 2 * n; ++i)
      out[i] = static_cast<std::int16_t>(std::lround(bus_[static_cast<std::size_t>(i)] * 32767.0f));
    out += 2 * n;
    frames -= n;
  }
}

void AudioMixer::skip(std::int64_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (frames > 0) advance(frames);
}

std::int64_t AudioMixer::clock() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clock_;
}

MixStats AudioMixer::stats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stats_;
}

void AudioMixer::advance(std::int64_t frames) {
  const float f = static_cast<float>(frames);
  for (Track& t : themes_) t.gain = glide(t.gain, t.target, t.step * f);
  for (Track& t : stingers_) {
    t.gain = glide(t.gain, t.target, t.step * f);
    t.left -= frames;
  }
  clock_ += frames;
  stats_.frames += frames;
  effects_gain_ = effects_volume_;
  music_gain_ = music_volume_;
  duck_ = clock_ < duck_until_ ? kDuckGain : 1.0f;
  stinger_duck_ = stingers_.empty() ? 1.0f : kStingerDuckGain;
  retire();
}

void AudioMixer::retire() {
  std::erase_if(voices_, [this](const Voice& v) { return v.end <= clock_; });
  std::erase_if(themes_, [](const Track& t) { return t.gain <= 0 && t.target <= 0; });
  std::erase_if(stingers_,
                [](const Track& t) { return t.left <= 0 || (t.gain <= 0 && t.target <= 0); });
}

void AudioMixer::render(float* out, int n) {
  std::fill(out, out + 2 * n, 0.0f);
  const float glide_step = 1.0f / (kVolumeGlide * static_cast<float>(rate_));

  // Effects: each voice read at its own rate (linear between samples), mono in the middle.
  for (Voice& v : voices_) {
    if (!v.data) continue;  // played while nothing was rendered
    float gain = effects_gain_;
    for (int i = 0; i < n && v.pos < static_cast<double>(v.frames); ++i) {
      gain = glide(gain, effects_volume_, glide_step);
      const std::int64_t k = static_cast<std::int64_t>(v.pos);
      const float frac = static_cast<float>(v.pos - static_cast<double>(k));
      const std::int64_t k1 = std::min(k + 1, v.frames - 1);
      const float* a = v.data + k * v.channels;
      const float* b = v.data + k1 * v.channels;
      float l = a[0] + (b[0] - a[0]) * frac;
      float r = l;
      if (v.channels > 1) r = a[1] + (b[1] - a[1]) * frac;
      const float g = v.volume * gain * kEffectsBus;
      out[2 * i] += l * g;
      out[2 * i + 1] += r * g;
      v.pos += v.step;
    }
  }
  float effects_end = effects_gain_;
  for (int i = 0; i < n; ++i) effects_end = glide(effects_end, effects_volume_, glide_step);
  effects_gain_ = effects_end;

  // Music: the themes (a crossfade has two) under the ducks, then the stingers.
  const float duck_attack = std::exp(-1.0f / (kDuckAttack * static_cast<float>(rate_)));
  const float duck_release = std::exp(-1.0f / (kDuckRelease * static_cast<float>(rate_)));
  const float music_start = music_gain_;
  float music_end = music_start;
  for (int i = 0; i < n; ++i) music_end = glide(music_end, music_volume_, glide_step);
  const bool audible = music_start > 0 || music_end > 0;
  {
    float d = duck_, s = stinger_duck_;
    const bool stinger = std::any_of(stingers_.begin(), stingers_.end(),
                                     [](const Track& t) { return t.target > 0; });
    for (int i = 0; i < n; ++i) {
      const float dt = clock_ + i < duck_until_ ? kDuckGain : 1.0f;
      d = dt + (d - dt) * (dt < d ? duck_attack : duck_release);
      const float st = stinger ? kStingerDuckGain : 1.0f;
      s = st + (s - st) * (st < s ? duck_attack : duck_release);
      jingle_duck_[static_cast<std::size_t>(i)] = d;
      theme_duck_[static_cast<std::size_t>(i)] = d * s;
    }
    duck_ = d;
    stinger_duck_ = s;
  }
  // Themes give way to jingles and stingers, stingers to jingles.
  auto add_track = [&](Track& t, const std::vector<float>& ducks) {
    if (audible) t.stream->render(scratch_.data(), n);
    float gain = t.gain, music = music_start;
    for (int i = 0; i < n; ++i) {
      gain = glide(gain, t.target, t.step);
      music = glide(music, music_volume_, glide_step);
      if (!audible) continue;
      const float g = gain * music * kMusicBus * ducks[static_cast<std::size_t>(i)];
      out[2 * i] += scratch_[static_cast<std::size_t>(2 * i)] * g;
      out[2 * i + 1] += scratch_[static_cast<std::size_t>(2 * i + 1)] * g;
    }
    t.gain = gain;
  };
  for (Track& t : themes_) add_track(t, theme_duck_);
  for (Track& t : stingers_) {
    add_track(t, jingle_duck_);
    t.left -= n;
  }
  music_gain_ = music_end;

  for (int i = 0; i < n; ++i) {
    float& l = out[2 * i];
    float& r = out[2 * i + 1];
    stats_.peak_before_limiter = std::max({stats_.peak_before_limiter, std::abs(l), std::abs(r)});
    limiter_->process(l, r);
    stats_.peak = std::max({stats_.peak, std::abs(l), std::abs(r)});
  }
  clock_ += n;
  stats_.frames += n;
  stats_.rendered += n;
  retire();
}

}  // namespace engine
