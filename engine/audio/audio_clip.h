#pragma once
// A sound clip: a short PCM sound kept as the WAV file it came from. The header is checked when
// the clip is made, so a headless run knows every clip's length without decoding anything and a
// backend can hand the same bytes to its decoder.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip;
/// How sources and behaviours hold a clip (shared, never changed after loading).
using AudioClipRef = std::shared_ptr<const AudioClip>;

/// A loaded sound. Made only through the factories below, which check the WAV data.
class AudioClip : public std::enable_shared_from_this<AudioClip> {
 public:
  /// Loads a WAV file; the clip is named after the file's stem. On failure logs one line naming
  /// the file and what is wrong, and returns null.
  static AudioClipRef load(const std::filesystem::path& path);
  /// Reads a WAV image from memory. On failure logs one line naming `name` and returns null.
  static AudioClipRef from_memory(std::string name, std::span<const std::uint8_t> bytes);
  /// Wraps 16-bit PCM samples (interleaved when `channels` > 1) into a clip.
  static AudioClipRef from_samples(std::string name, int sample_rate, int channels,
                                   std::span<const std::int16_t> samples);
  /// A clip whose 16-bit samples `make` gives the first time anything needs them (a backend
  /// that plays it, `wav_bytes`, `save`): its name, format and length are known at once, so a
  /// run that never plays it never makes it. `make` runs once, on whichever thread asks first;
  /// it must give `frames * channels` samples (fewer are padded with silence, more are cut).
  static AudioClipRef deferred(std::string name, int sample_rate, int channels, std::int64_t frames,
                               std::function<std::vector<std::int16_t>()> make);
  /// Checks a WAV image; returns "" when it is good, else what is wrong (one phrase).
  static std::string check_wav(std::span<const std::uint8_t> bytes);

  /// The clip's name ("coin").
  const std::string& name() const { return name_; }
  /// Length in seconds.
  float length() const { return length_; }
  /// Samples per second.
  int sample_rate() const { return sample_rate_; }
  /// Channels per frame.
  int channels() const { return channels_; }
  /// Bits per sample.
  int bits_per_sample() const { return bits_; }
  /// Number of sample frames.
  std::int64_t frames() const { return frames_; }
  /// The whole WAV image, for a backend's decoder (a deferred clip is made here).
  const std::vector<std::uint8_t>& wav_bytes() const;
  /// The samples as floats in [-1, 1], interleaved by channel (`frames() * channels()` of them),
  /// decoded once on first use (a deferred clip is made here). Safe from any thread.
  const std::vector<float>& samples() const;
  /// Whether the sound exists yet: false for a deferred clip nothing has asked to hear.
  bool made() const;
  /// Writes the clip as a WAV file; logs one line and returns false when it cannot.
  bool save(const std::filesystem::path& path) const;

 private:
  struct Format;
  AudioClip() = default;
  static std::string parse(std::span<const std::uint8_t> bytes, Format& out);
  static AudioClipRef make(std::string name, std::vector<std::uint8_t> bytes,
                           const std::string& label);

  std::string name_;
  float length_ = 0;
  int sample_rate_ = 0;
  int channels_ = 0;
  int bits_ = 0;
  std::int64_t frames_ = 0;
  std::size_t data_at_ = 0;  // where the sample data starts in `bytes_`
  bool float_data_ = false;  // 32-bit float samples rather than integers
  // Made on first use: the WAV image of a deferred clip, and the decoded samples of any clip.
  mutable std::vector<std::uint8_t> bytes_;
  mutable std::vector<float> samples_;
  mutable std::once_flag bytes_once_, samples_once_;
  mutable std::function<std::vector<std::int16_t>()> make_;
  mutable std::atomic<bool> made_{true};
};

}  // namespace engine
