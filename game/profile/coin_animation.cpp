#include "game/profile/coin_animation.h"

#include "engine/scene/game_object.h"

namespace game {

void CoinAnimation::start_anim(engine::Vec3 pos) {
  // The draws come in this order (x, y, speed, drift) so a seed replays the same burst.
  const int a = random().range(-200, 200);
  const int b = random().range(-200, 200);
  transform().set_position(pos + engine::Vec3(static_cast<float>(a), static_cast<float>(b), 0));
  start_pos = transform().local_position();
  speed = random().range(0.5f, 0.8f);
  x_offset = static_cast<float>(random().range(-10, 10));
  timer = 0;
  game_object().set_active(true);
}

void CoinAnimation::update() {
  if (timer >= 1) return;
  // The target is the zero vector, so the sprite closes in on the counter along a straight line
  // from wherever the drifting start point is now.
  transform().set_local_position(engine::slerp(start_pos, engine::Vec3(0), timer));
  start_pos.x += x_offset;
  timer += 2 * time().delta_time() * speed;
  // Reaching exactly 1 also ends the flight: an idle sprite must not stay on screen.
  if (timer >= 1) game_object().set_active(false);
}

}  // namespace game
