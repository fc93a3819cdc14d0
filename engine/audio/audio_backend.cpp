/*
 * Brings the mix up to `now`, then gives the mixer shared ownership of the clip.
 */
#include "engine/audio/audio_backend.h"

#include "engine/audio/audio_clip.h"

namespace engine {

bool AudioBackend::play_one_shot(int source, const AudioClip& clip, float volume, double now) {
  follow(now);
  return mixer_.play(source, clip.shared_from_this(), volume);
}

}  // namespace engine
