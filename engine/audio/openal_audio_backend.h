#pragma once
// The sound backend of the browser build: emscripten's OpenAL, which plays through the page's
// Web Audio. A source is a group of OpenAL sources (its voices); each clip becomes one OpenAL
// buffer the first time it plays. A browser starts a page's audio only after a user gesture: the
// page resumes it on the first tap (web/index.html); until then sounds play silently.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

/// Plays through OpenAL. Construct with `open`; the destructor closes the device.
class OpenAlAudioBackend : public AudioBackend {
 public:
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
  OpenAlAudioBackend(const OpenAlAudioBackend&) = delete;
  OpenAlAudioBackend& operator=(const OpenAlAudioBackend&) = delete;

  std::string_view name() const override { return "OpenAL"; }
  int create_source() override;
  void destroy_source(int source) override;
  bool play_one_shot(int source, const AudioClip& clip, float volume, double now) override;
  int voice_count(int source, double now) override;
  void stop(int source) override;

 private:
  struct Voice {
    unsigned id = 0;      // the OpenAL source
    double started = -1;  // game time its sound started
  };
  struct CachedBuffer {
    std::weak_ptr<const AudioClip> clip;  // tells a freed clip from a new one at the same address
    unsigned buffer = 0;
  };
  OpenAlAudioBackend(void* device, void* context, int voices_per_source)
      : device_(device), context_(context), voices_(voices_per_source) {}
  unsigned buffer_for(const AudioClip& clip);
  void drop_buffer(unsigned buffer);
  std::vector<Voice>* voices_of(int source);

  void* device_;
  void* context_;
  int voices_;
  std::vector<std::vector<Voice>> sources_;  // source i + 1; empty when not in use
  std::unordered_map<const AudioClip*, CachedBuffer> buffers_;
  bool reported_play_error_ = false;
};

}  // namespace engine
