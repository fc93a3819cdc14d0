#include "engine/audio/headless_audio_backend.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"

namespace engine {

int HeadlessAudioBackend::create_source() {
  const int id = next_source_++;
  voices_[id].reserve(8);  // room for overlapping one-shots: playing one allocates nothing
  return id;
}

void HeadlessAudioBackend::destroy_source(int source) {
  voices_.erase(source);
}

bool HeadlessAudioBackend::play_one_shot(int source, const AudioClip& clip, float /*volume*/,
                                         double now) {
  auto it = voices_.find(source);
  if (it == voices_.end()) return false;
  auto& ends = it->second;
  std::erase_if(ends, [now](double end) { return end <= now; });
  // A clip too short to last into the next instant still counts as started.
  if (clip.length() > 0) ends.push_back(now + clip.length());
  return true;
}

int HeadlessAudioBackend::voice_count(int source, double now) {
  auto it = voices_.find(source);
  if (it == voices_.end()) return 0;
  auto& ends = it->second;
  std::erase_if(ends, [now](double end) { return end <= now; });
  return static_cast<int>(ends.size());
}

void HeadlessAudioBackend::stop(int source) {
  if (auto it = voices_.find(source); it != voices_.end()) it->second.clear();
}

}  // namespace engine
