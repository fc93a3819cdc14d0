/*
 * Plays named clips on a scene object through one ClipCursor that holds all the playback state.
 * Both forms of play and on_enable end in start, which hands a clip to the cursor; advance then
 * moves it forward, and stop or on_disable clears it.
 */
#include "engine/animation/clip_player.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"

namespace engine {

void ClipPlayer::add_clip(AnimationClipRef c) {
  if (!c) return;
  clips.push_back(std::move(c));
}

AnimationClipRef ClipPlayer::get_clip(std::string_view name) const {
  for (const AnimationClipRef& c : clips)
    if (c && c->name() == name) return c;
  // The default clip answers to its name even if it was never added to the set, but a set entry of
  // the same name wins.
  if (clip && clip->name() == name) return clip;
  return nullptr;
}

bool ClipPlayer::play() {
  return clip && start(clip);
}

bool ClipPlayer::play(std::string_view name) {
  if (!is_active_and_enabled()) return false;  // an inactive panel stays as it is
  AnimationClipRef c = get_clip(name);
  if (!c) {
    log().error("Clip player on '" + game_object().name() + "' has no clip '" + std::string(name) +
                "'");
    return false;
  }
  return start(std::move(c));
}

bool ClipPlayer::start(AnimationClipRef c) {
  if (!is_active_and_enabled()) return false;
  join_animation();
  // The name is taken before the clip is moved into the cursor below, which leaves c null.
  last_clip_ = c->name();
  ++play_count_;
  // When an event calls this from inside advance, the cursor's generation changes and the
  // interrupted step ends.
  cursor_.start(std::move(c), 0);
  return true;
}

void ClipPlayer::stop() {
  cursor_.stop();
}

bool ClipPlayer::is_playing(std::string_view name) const {
  return cursor_.playing() && cursor_.clip()->name() == name;
}

std::string_view ClipPlayer::current_clip() const {
  return cursor_.playing() ? std::string_view(cursor_.clip()->name()) : std::string_view();
}

void ClipPlayer::on_enable() {
  join_animation();
  if (play_automatically && clip) start(clip);
}

void ClipPlayer::on_disable() {
  cursor_.stop();
}

void ClipPlayer::advance(float dt) {
  cursor_.step(dt, speed, *this);
}

}  // namespace engine
