#pragma once
// A clip player: plays named clips on its object (a panel's fade-out, a coin's idle spin). Clips
// write their curves and call behaviour methods by name through their events.

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animated_behaviour.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_cursor.h"

namespace engine {

/// Plays one clip at a time from a set of named clips. Advances in the frame's animation step
/// only while active and enabled; deactivation stops the clip.
class ClipPlayer : public AnimatedBehaviour {
 public:
  /// The clips this player can play, looked up by name.
  std::vector<AnimationClipRef> clips;
  /// The default clip: `play()` plays it, and so does activation when `play_automatically`.
  AnimationClipRef clip;
  /// Play the default clip whenever the object becomes active (a panel's appearance).
  bool play_automatically = true;
  /// Playback speed factor (0 pauses).
  float speed = 1;

  /// Adds a clip to the set. It does not become the default: a panel's fade-out must not play
  /// by itself when the panel opens.
  void add_clip(AnimationClipRef c);
  /// The clip called `name`, or null.
  AnimationClipRef get_clip(std::string_view name) const;

  /// Plays the default clip from its start. False when there is none or the player is inactive.
  bool play();
  /// Plays the clip called `name` from its start, replacing the one playing. False (and nothing
  /// happens) when the player is inactive or disabled; an unknown name is also logged.
  bool play(std::string_view name);
  /// Stops the clip playing; curves keep their last values.
  void stop();
  /// Whether a clip is playing.
  bool is_playing() const { return cursor_.playing(); }
  /// Whether the clip called `name` is playing.
  bool is_playing(std::string_view name) const;
  /// Name of the clip playing ("" when none).
  std::string_view current_clip() const;
  /// Seconds into the clip playing.
  float clip_time() const { return static_cast<float>(cursor_.time()); }
  /// Name of the clip started last, even if it has ended ("" before any).
  const std::string& last_clip() const { return last_clip_; }
  /// Number of clips started so far.
  int play_count() const { return play_count_; }

  void on_enable() override;
  void on_disable() override;
  void advance(float dt) override;

 private:
  bool start(AnimationClipRef c);

  ClipCursor cursor_;
  std::string last_clip_;
  int play_count_ = 0;
};

}  // namespace engine
