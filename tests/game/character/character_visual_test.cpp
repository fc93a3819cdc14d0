// The drawn character: poses that follow the animation controller, bodies built only for the
// skin on show, and the shadow on the ground.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/render/render_backend.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"
#include "game/character/character_visual.h"
#include "game/character/player_skin_controller.h"
#include "game/character/skin.h"
#include "test_world.h"

using namespace engine;
using game::CharacterVisual;

namespace {

/// A backend that draws (into nothing): the frames of a window, as the shadow needs them.
class DrawingBackend : public RenderBackend {
 public:
  std::string name() const override { return "drawing"; }
  bool draws() const override { return true; }
  void draw(const RenderFrame&) override { ++frames_; }
  bool read_pixels(Sprite&) override { return false; }
  long frames() const override { return frames_; }

 private:
  long frames_ = 0;
};

/// A character standing on a ground slab: the animator on the root, a visual on a skin child.
/// Its frames are drawn unless `drawn` is false (a headless run).
struct Stage {
  explicit Stage(bool drawn = true) {
    if (drawn) w.scene.service<Renderer>().set_backend(std::make_unique<DrawingBackend>());
    // The character's own capsule must not catch the shadow's ray.
    character.add_component<CapsuleCollider>();
    // Two frames hold a physics step, which brings the ground into the world the shadow's ray
    // looks at (that ray takes in no changes itself).
    w.run_frames(2);
  }
  TestWorld w;
  GameObject& ground = [this]() -> GameObject& {
    GameObject& g = w.make("Ground", nullptr, {0, -0.5f, 0});
    g.set_layer(layers().name_to_layer("Ground"));
    g.add_component<BoxCollider>().set_size({20, 1, 20});
    return g;
  }();
  GameObject& character = w.make("Character", nullptr, {0, 1, 0});
  Animator& animator = character.add_component<Animator>();
  GameObject& skin = w.make("Skin", &character);
  CharacterVisual& visual = skin.add_component<CharacterVisual>();

  void play(int state, float seconds) {
    animator.set_integer("State", state);
    animator.set_float("Speed", 1);
    w.run_seconds(seconds);
  }
  Transform& root() { return *visual.body_root(); }
};

// Animation state values, as the character writes them.
constexpr int kIdle = 1, kRun = 2, kCharge = 3, kJump = 4, kJumpLand = 5, kDive = 6, kStunned = 9;

}  // namespace

TEST(CharacterVisual, EachAnimationStateShowsItsPose) {
  struct Case {
    const char* name;
    int state;
    float after;  // seconds in the state before looking
    float min_scale_y, max_scale_y;
    float min_lean, max_lean;  // degrees forward
  };
  const Case cases[] = {
      {"idle stands upright", kIdle, 1.0f, 0.95f, 1.05f, -1, 1},
      {"run leans into the run", kRun, 0.5f, 0.95f, 1.05f, 8, 20},
      {"charge crouches", kCharge, 0.3f, 0.6f, 0.85f, 0, 10},
      {"jump stretches", kJump, 0.3f, 1.12f, 1.3f, -1, 1},
      {"dive leans far forward", kDive, 0.4f, 0.95f, 1.15f, 55, 80},
  };
  for (const Case& c : cases) {
    Stage s;
    s.play(c.state, c.after);
    const Vec3 scale = s.root().local_scale();
    float lean = s.root().local_euler_angles().x;
    if (lean > 180) lean -= 360;
    EXPECT_GE(scale.y, c.min_scale_y) << c.name;
    EXPECT_LE(scale.y, c.max_scale_y) << c.name;
    EXPECT_GE(lean, c.min_lean) << c.name;
    EXPECT_LE(lean, c.max_lean) << c.name;
  }
}

TEST(CharacterVisual, MotionOfTheLoopingStates) {
  // Idle sways, a run bobs, a stunned character tumbles: the pose keeps changing while the
  // state lasts, by at least this much over a second.
  const std::tuple<int, const char*> cases[] = {
      {kIdle, "idle sway"}, {kRun, "run bob"}, {kStunned, "stunned tumble"}};
  for (const auto& [state, name] : cases) {
    Stage s;
    s.play(state, 0.5f);
    float lowest = 1e9f, highest = -1e9f, tilt_low = 1e9f, tilt_high = -1e9f;
    for (int i = 0; i < 60; ++i) {
      s.w.run_frames(1);
      lowest = std::min(lowest, s.root().local_position().y);
      highest = std::max(highest, s.root().local_position().y);
      const Quat q = s.root().local_rotation();
      tilt_low = std::min(tilt_low, q.z);
      tilt_high = std::max(tilt_high, q.z);
    }
    if (state == kRun) {
      EXPECT_GT(highest - lowest, 0.05f) << name;
    } else if (state == kIdle) {
      EXPECT_GT(tilt_high - tilt_low, 0.03f) << name;
    } else {
      EXPECT_GT(tilt_high - tilt_low, 0.3f) << name;
    }
  }
}

TEST(CharacterVisual, LandingSquashesAndSpringsBack) {
  Stage s;
  s.play(kJump, 0.3f);
  s.play(kJumpLand, 1.0f / 60);
  EXPECT_LT(s.root().local_scale().y, 0.8f) << "squashed on touching down";
  EXPECT_GT(s.root().local_scale().x, 1.1f);
  s.w.run_seconds(0.4f);
  EXPECT_NEAR(s.root().local_scale().y, 1.0f, 0.02f) << "back in shape";
}

TEST(CharacterVisual, TheShadowLiesOnTheGroundBelowAndShrinksWithHeight) {
  Stage s;
  MeshRenderer* shadow = s.visual.shadow();
  ASSERT_NE(shadow, nullptr);
  EXPECT_TRUE(shadow->enabled());
  EXPECT_NEAR(shadow->transform().position().y, 0.0f, 0.05f) << "on the ground's top, not on "
                                                                "the character's own capsule";
  EXPECT_TRUE(shadow->material.color.a > 0 && shadow->material.color.a < 1);
  const float near_size = shadow->transform().lossy_scale().x;
  const float near_alpha = shadow->material.color.a;

  s.character.transform().set_position({0, 5, 0});
  s.w.run_frames(1);
  EXPECT_NEAR(shadow->transform().position().y, 0.0f, 0.05f);
  EXPECT_LT(shadow->transform().lossy_scale().x, near_size);
  EXPECT_LT(shadow->material.color.a, near_alpha);

  // Beyond the edge of the slab there is nothing to fall on.
  s.character.transform().set_position({30, 1, 0});
  s.w.run_frames(1);
  EXPECT_FALSE(shadow->enabled());
  s.character.transform().set_position({0, 1, 0});
  s.w.run_frames(1);
  EXPECT_TRUE(shadow->enabled());
}

TEST(CharacterVisual, TheShadowLooksForGroundOnlyInDrawnFrames) {
  for (const bool drawn : {true, false}) {
    Stage s(drawn);
    s.w.run_frames(9);
    EXPECT_EQ(s.visual.shadow_rays(), drawn ? 11 : 0) << (drawn ? "drawn" : "headless");
  }
}

TEST(CharacterVisual, OnlyTheSkinOnShowBuildsItsBody) {
  TestWorld w;
  GameObject& body = w.make("Body");
  auto& controller = body.add_component<game::PlayerSkinController>();
  std::vector<GameObject*> skins;
  for (int i = 0; i < 3; ++i) {
    GameObject& model = w.make("Skin" + std::to_string(i), &body);
    model.add_component<game::Skin>().index = i;
    model.add_component<CharacterVisual>().look = game::SkinLook::catalogue()[i];
    model.set_active(false);
    skins.push_back(&model);
  }
  w.run_frames(1);
  controller.init(1);
  w.run_frames(1);
  auto built = [&](int i) {
    return skins[i]->get_component<CharacterVisual>()->body_root() != nullptr;
  };
  EXPECT_FALSE(built(0));
  EXPECT_TRUE(built(1));
  EXPECT_FALSE(built(2));
  controller.init(2);
  w.run_frames(1);
  EXPECT_TRUE(built(2));
  // The body wears its look: the body shape has the skin's colour.
  GameObject* shape = w.scene.find("Body/Skin2/Body/Body_Shape");
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->get_component<MeshRenderer>()->material.color,
            game::SkinLook::catalogue()[2].body);
}

TEST(CharacterVisual, EverySkinOfTheCatalogueLooksDifferent) {
  const auto& looks = game::SkinLook::catalogue();
  std::set<std::tuple<float, float, float, int, int>> seen;
  for (const game::SkinLook& l : looks)
    seen.insert(
        {l.body.r, l.body.g, l.body.b, static_cast<int>(l.pattern), static_cast<int>(l.accessory)});
  EXPECT_EQ(seen.size(), looks.size());
  // The second tier is the rarer one: every skin there has a pattern or an accessory.
  for (std::size_t i = 12; i < looks.size(); ++i)
    EXPECT_TRUE(looks[i].pattern != Pattern::NONE || looks[i].accessory != game::Accessory::NONE)
        << "skin " << i;
}

TEST(CharacterVisual, ABodyMovedFromOutsideOrGivenAnotherControllerIsPosedAgain) {
  // Parts whose pose did not change are left alone from frame to frame; whatever else moves them
  // is still undone by the next frame's pose, exactly as on a body nobody touched.
  Stage touched, clean;
  for (Stage* s : {&touched, &clean}) s->play(kJump, 8.0f);  // long enough to settle to the bit
  Transform& hand = *touched.root().find_child("Hand");
  hand.set_local_position({3, 3, 3});
  touched.root().set_local_rotation(euler(0, 90, 0));
  touched.root().set_local_scale({2, 2, 2});
  for (Stage* s : {&touched, &clean}) s->w.run_frames(1);
  EXPECT_EQ(hand.local_position(), clean.root().find_child("Hand")->local_position());
  EXPECT_EQ(touched.root().local_rotation(), clean.root().local_rotation());
  EXPECT_EQ(touched.root().local_scale(), clean.root().local_scale());

  // Another controller, whose "State" is a dive: its parameters are the ones read from now on.
  GameObject& other = touched.w.make("Other");
  Animator& diving = other.add_component<Animator>();
  diving.set_integer("State", kDive);
  touched.visual.animator = diving;
  touched.w.run_seconds(0.4f);
  float lean = touched.root().local_euler_angles().x;
  if (lean > 180) lean -= 360;
  EXPECT_GT(lean, 55);
}
