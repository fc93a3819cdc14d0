#pragma once
// The sound backend of the browser build: emscripten's OpenAL, which plays through the page's
// Web Audio. The game's mix is streamed into one OpenAL source through a short queue of buffers,
// topped up once a frame (`pump`): a page has one thread. A browser starts a page's audio only
// after a user gesture: the page resumes it on the first tap (web/index.html); until then sounds
// play silently.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

/// Streams the mix through OpenAL. Construct with `open`; the destructor closes the device.
class OpenAlAudioBackend : public AudioBackend {
 public:
  /// Buffers queued at once, and frames in each: about 0.1 s of sound ahead of the mix's clock,
  /// so a frame of up to that long does not starve the output.
  static constexpr int kBuffers = 5;
  static constexpr int kBufferFrames = 1024;

  /// Opens the default device; null with `error` set when it cannot. `audio_left_up` is always
  /// false (nothing is left for the caller to shut).
  static std::unique_ptr<OpenAlAudioBackend> open(int frequency, int voices_per_source,
                                                  std::string& error,
                                                  bool* audio_left_up = nullptr);
  /// Nothing to shut: an OpenAL device that fails to open leaves nothing behind.
  static void shut_audio_system() {}
  /// Nothing is kept per thread.
  static void end_thread() {}
  ~OpenAlAudioBackend() override;

  std::string_view name() const override { return "OpenAL"; }
  /// Mixes into every buffer the output has played and queues it again; restarts an output that
  /// ran dry.
  void pump() override;

 private:
  OpenAlAudioBackend(void* device, void* context, int rate, int voices_per_source)
      : AudioBackend(rate, voices_per_source), device_(device), context_(context), rate_(rate) {}
  void fill(unsigned buffer);

  void* device_;
  void* context_;
  int rate_;
  unsigned source_ = 0;
  unsigned buffers_[kBuffers] = {};
  std::vector<std::int16_t> scratch_ = std::vector<std::int16_t>(2 * kBufferFrames);
};

}  // namespace engine
