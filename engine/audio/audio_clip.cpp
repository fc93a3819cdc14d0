/*
 * Turns WAV bytes, or 16-bit samples wrapped in a WAV image, into clips, and decodes them to
 * floats on demand. The loading, memory and sample factories go through `make`, which has `parse`
 * check the header and locate the sound data. `deferred` skips both and relies on the layout that
 * `wav_image` writes. `samples` pulls from `wav_bytes`, which runs a deferred clip's generator;
 * each fills its buffer under its own once flag, so threads may race to ask first.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Assembles little-endian bytes whatever the host's order. There is no bounds check: the caller
// must know that `at + 4` bytes exist.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Compares exactly four bytes, so the trailing space of "fmt " counts.
bool tag(std::span<const std::uint8_t> b, std::size_t at, const char* four) {
  for (std::size_t i = 0; i < 4; ++i)
    if (b[at + i] != static_cast<unsigned char>(four[i])) return false;
  return true;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_tag(std::vector<std::uint8_t>& out, const char* four) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(four[i]));
}

}  // namespace

// What `parse` learned about an image; filled in only when it succeeds.
struct AudioClip::Format {
  int sample_rate = 0;
  int channels = 0;
  int bits = 0;
  std::int64_t frames = 0;
  std::size_t data_at = 0;
  bool is_float = false;
};

// Walks the chunks until the first "data" chunk, which decides the result. Returns "" on success
// and a phrase for the log otherwise.
std::string AudioClip::parse(std::span<const std::uint8_t> b, Format& out) {
  if (b.size() < 12 || !tag(b, 0, "RIFF") || !tag(b, 8, "WAVE"))
    return "not a WAV file (no RIFF/WAVE header)";
  bool have_fmt = false;
  std::uint16_t format = 0, channels = 0, block_align = 0, bits = 0;
  std::uint32_t rate = 0;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint32_t size = u32(b, at + 4);
    const std::size_t body = at + 8;
    // Subtracting is deliberate: the loop condition keeps `body` within the buffer, while `body +
    // size` could wrap where `size_t` has 32 bits.
    const bool fits = size <= b.size() - body;
    if (tag(b, at, "fmt ")) {
      if (!fits || size < 16) return "its format chunk is cut short";
      format = u16(b, body);
      channels = u16(b, body + 2);
      rate = u32(b, body + 4);
      block_align = u16(b, body + 12);
      bits = u16(b, body + 14);
      if (format == kFormatExtensible) {
        if (size < 40) return "its extensible format chunk is cut short";
        format = u16(b, body + 24);  // the first two bytes of the sub-format GUID
      }
      have_fmt = true;
    } else if (tag(b, at, "data")) {
      if (!have_fmt) return "its data comes before its format chunk";
      if (format != kFormatPcm && format != kFormatFloat)
        return "unsupported sample format " + std::to_string(format) + " (only PCM and float)";
      if (channels < 1 || channels > 8)
        return "unsupported channel count " + std::to_string(channels);
      if (rate < 1000 || rate > 384000) return "unsupported sample rate " + std::to_string(rate);
      // Float only as 32 bits: that is what SDL's decoder takes.
      const bool bits_ok = format == kFormatFloat
                               ? bits == 32
                               : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      if (!bits_ok) return "unsupported sample size of " + std::to_string(bits) + " bits";
      // With the ranges checked above, this also makes `block_align` nonzero before it divides
      // below. Stereo 16-bit needs 2 * (16 / 8) = 4.
      if (block_align != channels * (bits / 8)) return "its block size does not match its format";
      if (!fits) return "its sound data is cut short";
      // An empty data chunk passes and gives a clip of zero frames.
      if (size % block_align != 0) return "its sound data ends inside a frame";
      out.sample_rate = static_cast<int>(rate);
      out.channels = channels;
      out.bits = bits;
      out.frames = size / block_align;
      out.data_at = body;
      out.is_float = format == kFormatFloat;
      return "";
    }
    if (!fits) break;
    // A 5-byte body at 20 puts the next chunk at 26. If the last chunk lacks its pad byte, `at`
    // lands one past the end and the loop simply stops.
    at = body + size + (size & 1);  // chunks are padded to an even size
  }
  return have_fmt ? "it has no sound data" : "it has no format chunk";
}

std::string AudioClip::check_wav(std::span<const std::uint8_t> bytes) {
  Format f;
  return parse(bytes, f);
}

// Common end of the factories that start from real bytes. `label` is what the log calls the sound:
// a path for files, the name otherwise.
AudioClipRef AudioClip::make(std::string name, std::vector<std::uint8_t> bytes,
                             const std::string& label) {
  Format f;
  if (std::string error = parse(bytes, f); !error.empty()) {
    log().error("Cannot load sound '" + label + "': " + error);
    return nullptr;
  }
  // The constructor is private, so `std::make_shared` could not call it.
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->sample_rate_ = f.sample_rate;
  clip->channels_ = f.channels;
  clip->bits_ = f.bits;
  clip->frames_ = f.frames;
  clip->data_at_ = f.data_at;
  clip->float_data_ = f.is_float;
  clip->length_ = static_cast<float>(static_cast<double>(f.frames) / f.sample_rate);
  // Moving the bytes keeps `data_at_` valid because it is an offset, not a pointer.
  clip->bytes_ = std::move(bytes);
  return clip;
}

AudioClipRef AudioClip::from_memory(std::string name, std::span<const std::uint8_t> bytes) {
  // Copied first, because `name` is moved from in the same call that needs the label.
  const std::string label = name;
  return make(std::move(name), std::vector<std::uint8_t>(bytes.begin(), bytes.end()), label);
}

AudioClipRef AudioClip::load(const std::filesystem::path& path) {
  std::error_code ec;
  // The `error_code` overload reports a failed lookup as false instead of throwing; directories
  // are refused here too.
  if (!std::filesystem::is_regular_file(path, ec)) {
    log().error("Cannot load sound '" + path.string() + "': no such file");
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The iterators read the buffer directly and leave the stream's end flag alone, so an empty file
  // gets past this and is refused by `parse`.
  if (!in || in.bad()) {
    log().error("Cannot load sound '" + path.string() + "': the file cannot be read");
    return nullptr;
  }
  return make(path.stem().string(), std::move(bytes), path.string());
}

namespace {

// The WAV image of 16-bit PCM samples.
std::vector<std::uint8_t> wav_image(int sample_rate, int channels,
                                    std::span<const std::int16_t> samples) {
  const int ch = channels < 1 ? 1 : channels;
  // Dividing before multiplying drops an incomplete last frame: 5 stereo samples give 5 / 2 * 2 *
  // 2 = 8 bytes, or 2 frames.
  const std::uint32_t data_size = static_cast<std::uint32_t>(
      samples.size() / static_cast<std::size_t>(ch) * static_cast<std::size_t>(ch) * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_size);
  put_tag(out, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 44 - 8 = 36, plus the data.
  put32(out, 36 + data_size);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put32(out, 16);
  put16(out, kFormatPcm);
  put16(out, static_cast<std::uint16_t>(ch));
  put32(out, static_cast<std::uint32_t>(sample_rate));
  put32(out, static_cast<std::uint32_t>(sample_rate * ch * 2));
  put16(out, static_cast<std::uint16_t>(ch * 2));
  put16(out, 16);
  put_tag(out, "data");
  put32(out, data_size);
  for (std::size_t i = 0; i < data_size / 2; ++i)
    put16(out, static_cast<std::uint16_t>(samples[i]));
  return out;
}

// Reads sample `i` of a PCM or float data block as a float in [-1, 1].
float read_sample(const std::uint8_t* p, int bits, bool is_float) {
  switch (bits) {
    case 8:
      // 8-bit WAV samples are unsigned around 128, unlike the wider ones: 0 gives -1 and 128 gives
      // 0.
      return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
      return static_cast<float>(static_cast<std::int16_t>(p[0] | p[1] << 8)) / 32768.0f;
    case 24: {
      std::int32_t v = p[0] | p[1] << 8 | p[2] << 16;
      // Extends the sign of the 24-bit value: 0xFFFFFF becomes 16777215 - 16777216 = -1.
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) / 8388608.0f;
    }
    default: {
      const std::uint32_t u =
          static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
          static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
      if (is_float) {
        float f;
        std::memcpy(&f, &u, 4);
        // NaN and infinities become silence, since clamping would let a NaN through into the mix.
        return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
      }
      return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(u)) / 2147483648.0);
    }
  }
}

}  // namespace

// The built image is parsed like a loaded one, so a rate or channel count that `parse` refuses
// gives null and a log line.
AudioClipRef AudioClip::from_samples(std::string name, int sample_rate, int channels,
                                     std::span<const std::int16_t> samples) {
  const std::string label = name;
  return make(std::move(name), wav_image(sample_rate, channels, samples), label);
}

// Never returns null: out-of-range arguments are raised to the nearest usable value, which also
// keeps the length's divisor above zero.
AudioClipRef AudioClip::deferred(std::string name, int sample_rate, int channels,
                                 std::int64_t frames,
                                 std::function<std::vector<std::int16_t>()> make) {
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->sample_rate_ = std::max(1, sample_rate);
  clip->channels_ = std::max(1, channels);
  clip->bits_ = 16;
  clip->frames_ = std::max<std::int64_t>(0, frames);
  // Must match the header `wav_image` writes: 12 bytes of RIFF, 24 of format chunk and 8 of data
  // header.
  clip->data_at_ = 44;
  clip->length_ = static_cast<float>(static_cast<double>(clip->frames_) / clip->sample_rate_);
  clip->make_ = std::move(make);
  clip->made_ = false;
  return clip;
}

const std::vector<std::uint8_t>& AudioClip::wav_bytes() const {
  // Other callers block here until the image is complete. If the generator throws, the flag stays
  // unset and the next call tries again.
  std::call_once(bytes_once_, [this] {
    if (!make_) return;
    std::vector<std::int16_t> samples = make_();
    // Makes the data agree with the length already announced: 100 stereo frames from 150 samples
    // get 50 zeros appended.
    samples.resize(static_cast<std::size_t>(frames_) * static_cast<std::size_t>(channels_), 0);
    bytes_ = wav_image(sample_rate_, channels_, samples);
    // Frees whatever the generator captured. `made_` is set last, so a thread that sees it true
    // finds the image finished.
    make_ = nullptr;
    made_ = true;
  });
  return bytes_;
}

// Reads only the atomic flag, so it neither waits for a generator in progress nor starts one.
bool AudioClip::made() const {
  return made_;
}

const std::vector<float>& AudioClip::samples() const {
  std::call_once(samples_once_, [this] {
    // Takes `bytes_once_` while inside `samples_once_`; sharing one flag between the two would
    // deadlock.
    const std::vector<std::uint8_t>& bytes = wav_bytes();
    const std::size_t count =
        static_cast<std::size_t>(frames_) * static_cast<std::size_t>(channels_);
    const std::size_t width = static_cast<std::size_t>(bits_ / 8);
    if (data_at_ + count * width > bytes.size()) return;  // cannot happen: checked on load
    samples_.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      samples_[i] = read_sample(bytes.data() + data_at_ + i * width, bits_, float_data_);
  });
  return samples_;
}

bool AudioClip::save(const std::filesystem::path& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The file is opened before `wav_bytes` is called, so a path that cannot be opened does not
  // cause a deferred clip to be made.
  if (out)
    out.write(reinterpret_cast<const char*>(wav_bytes().data()),
              static_cast<std::streamsize>(wav_bytes().size()));
  if (!out) {
    log().error("Cannot write sound '" + path.string() + "'");
    return false;
  }
  return true;
}

}  // namespace engine
