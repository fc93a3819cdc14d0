#pragma once
// The backend of tests and headless runs: nothing is heard, but every one-shot is tracked for its
// clip's length in game time, so "is playing" answers as it would with a sound card.

#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

/// Tracks voices by clip length in game time.
class HeadlessAudioBackend : public AudioBackend {
 public:
  std::string_view name() const override { return "headless"; }
  int create_source() override;
  void destroy_source(int source) override;
  bool play_one_shot(int source, const AudioClip& clip, float volume, double now) override;
  int voice_count(int source, double now) override;
  void stop(int source) override;

 private:
  std::unordered_map<int, std::vector<double>> voices_;  // source -> end times of its sounds
  int next_source_ = 1;
};

}  // namespace engine
