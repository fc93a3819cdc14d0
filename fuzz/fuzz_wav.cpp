// The WAV reader every sound goes through: any bytes must either be refused with a reason or give
// a clip whose numbers agree with each other.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_log();
  const std::span<const std::uint8_t> bytes(data, size);
  const bool good = engine::AudioClip::check_wav(bytes).empty();
  const engine::AudioClipRef clip = engine::AudioClip::from_memory("fuzz", bytes);
  if (good != static_cast<bool>(clip)) std::abort();  // the check and the reader agree
  if (!clip) return 0;
  if (clip->sample_rate() <= 0 || clip->channels() <= 0 || clip->frames() < 0) std::abort();
  if (!std::isfinite(clip->length()) || clip->length() < 0) std::abort();
  const float expected =
      static_cast<float>(clip->frames()) / static_cast<float>(clip->sample_rate());
  if (std::fabs(clip->length() - expected) > 1e-3f * (1 + expected)) std::abort();
  return 0;
}
