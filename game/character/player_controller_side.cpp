/*
 * Holds what differs between the local player's character and a bot, so that the shared controller
 * code needs no such branches. The controller calls these hooks through side(), and some call back
 * into it to read input or change its action. The hooks keep no state of their own and work on the
 * controller or match passed in, together with the global gameplay controller.
 */
#include "game/character/player_controller_side.h"

#include "engine/scene/transform.h"
#include "game/bots/bot_controller.h"
#include "game/camera/camera_controller.h"
#include "game/character/player_controller.h"
#include "game/character/player_input.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"
#include "game/ui/play_sound.h"

namespace game {

namespace {

// Null when there is no gameplay controller or it has no camera, so callers test the result.
CameraController* camera() {
  GameplayController* m = GameplayController::instance.get();
  return m ? m->camera_controller.get() : nullptr;
}

class PlayerSide final : public RacerSide {
 public:
  void read_input(PlayerController& pc) const override { pc.update_input(); }

  void placed(PlayerController& pc) const override {
    GameplayController* m = GameplayController::instance.get();
    // Drops any deflection left from before, so the character does not start off with old
    // steering.
    if (m && m->player_input && m->player_input->virtual_stick)
      m->player_input->virtual_stick->reset();
    if (CameraController* cam = camera()) {
      // The target must be set before the snap, which moves to the current target. The body's
      // transform is preferred, with the controller's own as fallback.
      cam->set_target(
          engine::Ref<engine::Transform>(pc.rigidbody ? pc.rigidbody->transform() : pc.transform()),
          false);
      cam->snap_to_target();
    }
  }

  void started(PlayerController& /*pc*/) const override {}

  bool died(GameplayController* match) const override { return match && match->player_died(); }

  void finished(GameplayController& match) const override { match.player_finished_level(); }

  void finished_last(PlayerController& /*pc*/) const override {}

  void took_off(PlayerController& pc) const override {
    if (pc.jump_sound) pc.jump_sound->play();
  }
};

class BotSide final : public RacerSide {
 public:
  void read_input(PlayerController& pc) const override { pc.process_bot_AI(); }

  void placed(PlayerController& /*pc*/) const override {}

  void started(PlayerController& pc) const override {
    if (BotController* bot = pc.get_bot_controller()) bot->set_go();
  }

  // A bot's death is not reported to the match.
  bool died(GameplayController* /*match*/) const override { return false; }

  void finished(GameplayController& match) const override { match.new_winner(); }

  void finished_last(PlayerController& pc) const override {
    if (BotController* bot = pc.get_bot_controller()) bot->stop();
    pc.set_action_state(PlayerActionState::IDLE);
    // Written directly because the control step, which normally writes animations, runs only in
    // GO.
    pc.set_animation_state(PlayerAnimSate::IDLE);
    if (pc.rigidbody) pc.rigidbody->set_velocity(engine::Vec3(0));
    if (CameraController* cam = camera())
      cam->set_target(engine::Ref<engine::Transform>(pc.transform()), true);
  }

  void took_off(PlayerController& /*pc*/) const override {}
};

}  // namespace

const RacerSide& RacerSide::of(bool is_local) {
  // Built on first use and kept until the program ends, so the returned reference stays valid.
  // Having no fields, one object can serve all racers of its kind.
  static const PlayerSide player;
  static const BotSide bot;
  if (is_local) return player;
  return bot;
}

}  // namespace game
