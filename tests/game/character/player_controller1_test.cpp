// The alternative character controller: touches classified by the stick, jumps and dives that
// advance on animation-end events, the smoothed drive, drag per state and its own gravity.

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physic_material.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "game/character/player_controller1.h"
#include "race_fixture.h"

using engine::Vec3;
using C = game::PlayerController1::PlayerControlState;
using J = game::PlayerController1::JumpState;
using Anim = game::PlayerController1::PlayerAnimSate;
using In = game::PlayerController1::PlayerInputState;

namespace {

/// The race scene with the stick on a real canvas (so touches can be classified) and one
/// character of the alternative kind whose origin is at its feet.
struct AltWorld : RaceWorld {
  engine::Canvas& canvas = engine::Canvas::create(w.scene, "Canvas");
  game::PlayerController1* pc = nullptr;

  explicit AltWorld(bool bot = false, bool racing = true) {
    engine::RectTransform& area =
        engine::RectTransform::create(w.scene, "Area", &canvas.transform());
    area.set_size_delta({540, 800});
    engine::RectTransform& base = area.create_child("Base");
    engine::RectTransform& tip = area.create_child("Tip");
    stick = &area.game_object().add_component<game::VirtualStick>();
    stick->base_transform = base;
    stick->tip_transform = tip;
    input->virtual_stick = *stick;
    floor();

    engine::GameObject& go = w.make("Alt", nullptr, {0, 0, 0});
    auto& capsule = go.add_component<engine::CapsuleCollider>();
    capsule.set_center({0, 1, 0});
    capsule.set_material(engine::PhysicMaterial::frictionless());
    auto& rb = go.add_component<engine::Rigidbody>();
    rb.set_constraints(engine::RigidbodyConstraints::FREEZE_ROTATION);
    auto& animator = go.add_component<engine::Animator>();
    pc = &go.add_component<game::PlayerController1>();
    pc->animator = &animator;
    pc->drag_ground_idle = 3;
    pc->drag_ground_run = 2;
    pc->drag_air = 0;
    w.run_frames(1);
    pc->first_init(5, bot);
    pc->set_ready({0, 0, 0}, engine::identity());
    w.run_frames(3);
    if (racing) pc->set_go();
  }

  /// A quick touch and release on the stick.
  void tap() {
    engine::PointerEventData e;
    stick->on_pointer_down(e);
    stick->on_pointer_up(e);
  }
  /// A fast flick the whole radius of the stick, released at once.
  void swipe() {
    engine::PointerEventData e;
    stick->on_pointer_down(e);
    stick->on_begin_drag(e);
    e.position =
        stick->base_transform->transform().position() + Vec3(stick->max_distance * 2, 0, 0);
    stick->on_drag(e);
    stick->on_pointer_up(e);
  }
  int state() const { return pc->animator->get_integer("State"); }
};

}  // namespace

TEST(PlayerController1, JumpWaitsForItsAnimationEventsAtEachPhase) {
  AltWorld a;
  a.tap();
  a.w.run_frames(1);
  EXPECT_EQ(a.pc->get_control_state(), C::JUMP);
  EXPECT_EQ(a.state(), static_cast<int>(Anim::JUMP_START));
  EXPECT_EQ(a.stick->is_tap(), false) << "the tap was consumed by a reset";
  // At rest the jump has no forward part.
  EXPECT_TRUE(engine::approx(a.pc->get_jump_vector(), Vec3(0, a.pc->jump_force, 0), 1e-3f));
  EXPECT_FLOAT_EQ(a.pc->rigidbody->drag(), 0);
  // Without the clip's end event the jump never reaches UP, so it never lands.
  a.w.run_seconds(2.5f);
  EXPECT_TRUE(a.pc->get_is_grounded());
  EXPECT_EQ(a.pc->get_jump_state(), J::START);
  a.pc->animation_ended();
  EXPECT_EQ(a.pc->get_jump_state(), J::UP);
  EXPECT_EQ(a.state(), static_cast<int>(Anim::JUMP_UP));
  a.w.run_frames(1);  // grounded with no tap: the landing
  EXPECT_EQ(a.pc->get_jump_state(), J::LAND);
  EXPECT_EQ(a.state(), static_cast<int>(Anim::JUMP_LAND));
  a.pc->animation_ended();
  EXPECT_EQ(a.pc->get_control_state(), C::IDLE);
  EXPECT_EQ(a.state(), static_cast<int>(Anim::IDLE));
  EXPECT_FLOAT_EQ(a.pc->rigidbody->drag(), 3);
}

TEST(PlayerController1, DiveGetsItsImpulseOnlyWhenItsStartAnimationEnds) {
  AltWorld a;
  a.pc->dive_force = 4;  // stays on the floor
  a.tap();
  a.w.run_frames(1);
  a.w.run_seconds(0.2f);  // rising
  a.tap();
  a.w.run_frames(1);
  ASSERT_EQ(a.pc->get_control_state(), C::DIVE);
  EXPECT_EQ(a.state(), static_cast<int>(Anim::DIVE_START));
  EXPECT_EQ(a.pc->get_jump_vector(), Vec3(0)) << "no impulse yet";
  EXPECT_FLOAT_EQ(a.pc->get_move_speed_target(), 0);
  a.tap();  // a tap during the dive is ignored
  a.w.run_frames(1);
  EXPECT_EQ(a.pc->get_control_state(), C::DIVE);
  EXPECT_EQ(a.pc->get_jump_state(), J::START);
  a.pc->animation_ended();
  EXPECT_EQ(a.pc->rigidbody->velocity(), Vec3(0));
  EXPECT_TRUE(
      engine::approx(a.pc->get_jump_vector(), Vec3(0, a.pc->dive_force_y, a.pc->dive_force)));
  EXPECT_EQ(a.state(), static_cast<int>(Anim::DIVE));
  ASSERT_TRUE(a.run_until([&] { return a.pc->get_jump_state() == J::LAND; }, 3));
  EXPECT_EQ(a.state(), static_cast<int>(Anim::DIVE_LAND));
  EXPECT_GT(a.pc->rigidbody->position().z, 1.0f) << "the dive went forward";
  a.pc->animation_ended();
  EXPECT_EQ(a.pc->get_control_state(), C::IDLE);
}

TEST(PlayerController1, RunningIgnoresTapsAndTheDriveEasesIn) {
  AltWorld a;
  a.hold_stick({0, 1});
  a.w.run_frames(1);
  ASSERT_EQ(a.pc->get_control_state(), C::RUN);
  EXPECT_FLOAT_EQ(a.pc->rigidbody->drag(), 2);
  // The drive eases towards run_speed by 0.4 of the gap per 0.02 s step (20 × the step).
  a.steps(1);
  const float first = a.pc->get_move_speed();
  EXPECT_GT(first, 0);
  EXPECT_LT(first, a.pc->run_speed);
  a.w.run_seconds(0.5f);
  EXPECT_NEAR(a.pc->get_move_speed(), a.pc->run_speed, 1e-3f);
  EXPECT_EQ(a.state(), static_cast<int>(Anim::RUN));
  const float speed_param = a.pc->animator->get_float("Speed");
  EXPECT_GT(speed_param, 0.1f);
  EXPECT_LE(speed_param, 1.0f);
  // A tap while running is classified and consumed, but does not jump.
  a.tap();
  a.w.run_frames(1);
  EXPECT_EQ(a.pc->get_input_state(), In::TAP);
  EXPECT_EQ(a.pc->get_control_state(), C::RUN);
  a.release_stick();
  a.w.run_frames(1);
  EXPECT_EQ(a.pc->get_control_state(), C::IDLE);
}

TEST(PlayerController1, SwipeIsConsumedAndAHeldDragReadsAsTheStick) {
  AltWorld a;
  a.swipe();
  ASSERT_TRUE(a.stick->is_swipe());
  a.stick->axis = {1, 0};  // the reader still sees the deflection of the flick
  a.stick->velocity = 1;
  a.w.run_frames(1);
  EXPECT_EQ(a.pc->get_input_state(), In::SWIPE);
  EXPECT_FALSE(a.stick->is_swipe()) << "reset after reading";
  EXPECT_EQ(a.pc->get_control_state(), C::IDLE) << "a swipe does nothing of its own";

  // A held drag reads as the stick before the swipe tolerance, and keeps that reading once the
  // stick calls it a drag.
  engine::PointerEventData e;
  a.stick->on_pointer_down(e);
  a.stick->on_begin_drag(e);
  e.position = a.stick->base_transform->transform().position() + Vec3(30, 0, 0);
  a.stick->on_drag(e);
  a.w.run_frames(1);
  EXPECT_FALSE(a.stick->is_stick());
  EXPECT_EQ(a.pc->get_input_state(), In::STICK);
  a.w.run_seconds(a.stick->swipe_tolerance + 0.1f);
  ASSERT_TRUE(a.stick->is_stick());
  EXPECT_EQ(a.pc->get_input_state(), In::STICK);
  EXPECT_EQ(a.pc->get_control_state(), C::RUN);
}

TEST(PlayerController1, FinishCountsOnlyForTheRacingPlayer) {
  struct Case {
    const char* name;
    bool bot;
    bool racing;
    game::PlayerController1::PlayerState expected;
  };
  using S = game::PlayerController1::PlayerState;
  for (const Case c :
       {Case{"player racing", false, true, S::WIN}, Case{"bot racing", true, true, S::GO},
        Case{"player waiting", false, false, S::READY}}) {
    AltWorld a(c.bot, c.racing);
    a.volume("Finish", "Finish_Trigger", {0, 1, 0}, {4, 4, 4});
    a.steps(2);
    EXPECT_EQ(a.pc->get_player_state(), c.expected) << c.name;
    if (c.bot) {
      ASSERT_NE(a.pc->get_bot_controller(), nullptr);
      EXPECT_EQ(a.pc->get_bot_controller()->get_player_controller(), nullptr)
          << "attached but never initialised";
    }
  }
}

TEST(PlayerController1, ExtraGravityActsOnlyInTheAir) {
  AltWorld a;
  a.pc->gravity = -20;
  a.steps(2);
  EXPECT_TRUE(a.pc->get_is_grounded());
  EXPECT_TRUE(a.w.logged("grounded"));
  // In the air the body falls faster than under the world's gravity alone.
  a.pc->rigidbody->set_position({0, 20, 0});
  a.pc->rigidbody->set_velocity(Vec3(0));
  a.steps(10);
  const float v = a.pc->rigidbody->velocity().y;
  EXPECT_LT(v, -9.81f * 0.2f - 2.0f) << "well beyond the world's gravity alone";
  EXPECT_GE(v, a.pc->max_gravity) << "clamped";
}
