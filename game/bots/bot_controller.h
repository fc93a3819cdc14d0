#pragma once
// The steering of a bot: the character reads it in place of the touch stick and the jump button.

#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

namespace game {

class BotZone;
class PlayerController;

/// Steers a bot character through the course's navigation zones and asks it to jump now and then.
/// Attached at run time to a character created as a bot.
class BotController : public engine::Behaviour {
 public:
  /// The world point the bot is heading for.
  engine::Vec3 next_goal{0};
  /// The zone whose interior holds `next_goal`.
  engine::Ref<BotZone> current_zone;

  /// The current steering direction (unit length, zero at the goal or while stopped).
  engine::Vec3 movement_vector() const { return _movement_vector; }
  /// Whether a jump was requested; the read consumes the request.
  bool is_tap();

  /// Binds the bot to its character and aims at the character's present position.
  void init(PlayerController* player_c);
  /// Starts steering; drops any jump request made before.
  void set_go();
  /// The same as `set_go`.
  void resume();
  /// Stops steering; drops any jump request.
  void stop();
  /// Whether the bot steers.
  bool is_go() const { return go; }
  /// The character this bot steers.
  PlayerController* get_player_controller() const { return player_controller.get(); }

  /// One draw in 600 per frame tick starts a random jump.
  void update() override;
  /// Steers towards `next_goal`.
  void fixed_update() override;
  /// A navigation zone picks the next goal; a "Bot_Bump" volume asks for a jump.
  void on_trigger_enter(engine::Collider& other) override;
  /// "random_jump".
  const engine::MethodTable& methods() const override;

 private:
  void random_jump();

  bool _tap = false;
  engine::Vec3 _movement_vector{0};
  engine::Ref<PlayerController> player_controller;
  bool go = false;
};

}  // namespace game
