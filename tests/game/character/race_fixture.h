#pragma once
// A small race scene under real physics: a bare match object (published as the match, with the
// touch controls and the camera rig, no course), ground boxes on the "Ground" layer, tagged
// trigger volumes, and characters built from the game's character template. The stick is
// driven by writing its direction and deflection, the jump button by `press_jump`.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "game/bots/bot_controller.h"
#include "game/camera/camera_controller.h"
#include "game/character/character_template.h"
#include "game/character/player_controller.h"
#include "game/character/player_input.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"
#include "test_world.h"

/// The race scene.
struct RaceWorld {
  TestWorld w;
  game::GameplayController* match = nullptr;
  game::PlayerInput* input = nullptr;
  game::VirtualStick* stick = nullptr;
  game::CameraController* rig = nullptr;

  RaceWorld() {
    engine::GameObject& gameplay = w.make("Gameplay");
    match = &gameplay.add_component<game::GameplayController>();
    engine::GameObject& controls = w.make("Controls");
    input = &controls.add_component<game::PlayerInput>();
    stick = &w.make("Stick", &controls).add_component<game::VirtualStick>();
    input->virtual_stick = *stick;
    engine::GameObject& rig_go = w.make("CameraRig");
    rig = &rig_go.add_component<game::CameraController>();
    rig->tr_camera = w.make("Camera", &rig_go, {0, 5, -10}).transform();
    match->player_input = *input;
    match->camera_controller = *rig;
  }

  engine::PhysicsWorld& physics() { return w.scene.service<engine::PhysicsWorld>(); }

  /// A static box on the "Ground" layer.
  engine::GameObject& ground(engine::Vec3 center, engine::Vec3 size,
                             const std::string& name = "Ground") {
    engine::GameObject& g = w.make(name, nullptr, center);
    g.set_layer(engine::layers().name_to_layer("Ground"));
    g.add_component<engine::BoxCollider>().set_size(size);
    return g;
  }
  /// A 40 × 1 × 40 floor whose top is y = 0.
  engine::GameObject& floor() { return ground({0, -0.5f, 0}, {40, 1, 40}, "Floor"); }
  /// A static box that is not ground (a wall, an obstacle block).
  engine::GameObject& solid(const std::string& name, const std::string& tag, engine::Vec3 center,
                            engine::Vec3 size) {
    engine::GameObject& g = w.make(name, nullptr, center);
    g.set_tag(tag);
    g.add_component<engine::BoxCollider>().set_size(size);
    return g;
  }
  /// A static trigger volume carrying `tag`.
  engine::GameObject& volume(const std::string& name, const std::string& tag, engine::Vec3 center,
                             engine::Vec3 size, engine::GameObject* parent = nullptr) {
    engine::GameObject& g = w.make(name, parent, center);
    g.set_tag(tag);
    auto& box = g.add_component<engine::BoxCollider>();
    box.set_size(size);
    box.set_is_trigger(true);
    return g;
  }

  /// A character built from the game's template, woken, initialised and placed on `pos`
  /// (READY). `tuning` defaults to the game's.
  game::PlayerController& character(engine::Vec3 pos, bool bot, const std::string& name = "Runner",
                                    game::CharacterTuning tuning = {}) {
    game::CharacterParts parts;
    parts.name = name;
    parts.tuning = tuning;
    engine::GameObject& go = w.scene.instantiate(*game::make_character_template(parts));
    auto* pc = go.get_component<game::PlayerController>();
    pc->first_init(3, bot);
    pc->set_ready(pos, engine::identity());
    return *pc;
  }
  /// A racing character standing still on the floor at `pos` (the floor must exist).
  game::PlayerController& racer(engine::Vec3 pos = {0, 1, 0}, bool bot = false,
                                const std::string& name = "Runner") {
    game::PlayerController& pc = character(pos, bot, name);
    w.run_frames(3);  // settle on the floor
    pc.set_go();
    return pc;
  }

  /// The stick held in screen direction `axis` (normalised, as the stick reports it).
  void hold_stick(engine::Vec2 axis, float deflection = 1) {
    stick->axis = engine::normalized(axis);
    stick->velocity = deflection;
  }
  void release_stick() {
    stick->axis = {0, 0};
    stick->velocity = 0;
  }
  /// One press of the jump button (consumed by the next read).
  void press_jump() { input->on_fire_button(true); }

  /// Runs frames until `n` more physics steps have been taken.
  void steps(int n) {
    const long target = physics().step_count() + n;
    while (physics().step_count() < target) w.run_frames(1);
  }
  /// Runs frames until `pred` holds or `max_seconds` pass; returns whether it held.
  template <typename Pred>
  bool run_until(Pred pred, float max_seconds) {
    const float end = w.scene.time().time() + max_seconds;
    while (w.scene.time().time() < end) {
      if (pred()) return true;
      w.run_frames(1);
    }
    return pred();
  }
};

/// The race scene as a fixture.
class RaceTest : public ::testing::Test, public RaceWorld {};

/// Horizontal length of a vector.
inline float horizontal(engine::Vec3 v) {
  return engine::length(engine::Vec3(v.x, 0, v.z));
}
