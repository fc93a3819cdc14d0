/*
 * Drives skin selection and ragdoll switching frame by frame and checks the scene state that
 * results. Both fixtures declare their TestWorld first, because the members after it are created
 * from it. SkinnedBody runs one frame in its constructor, so a test can call init at once and read
 * the models' active flags back through shown(). RagdollBody runs none: each ragdoll test first
 * runs frames so that the component takes up its starting mode, and those that switch it with
 * set_ragdol then run more for the physics and the delayed animator change.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/character/player_skin_controller.h"
#include "game/character/ragdoll.h"
#include "game/character/skin.h"
#include "test_world.h"

using namespace engine;
using game::PlayerSkinController;
using game::Ragdoll;
using game::Skin;

namespace {

/// A body with four skins carrying the given indices, as models under a "Skins" child.
struct SkinnedBody {
  TestWorld w;
  GameObject& body = w.make("Body");
  GameObject& holder = w.make("Skins", &body);
  PlayerSkinController& controller = body.add_component<PlayerSkinController>();
  std::vector<GameObject*> models;
  explicit SkinnedBody(std::vector<int> indices, bool start_inactive = false) {
    for (int index : indices) {
      GameObject& model = w.make("Skin" + std::to_string(index), &holder);
      model.add_component<Skin>().index = index;
      // Switched off after the Skin is attached, so init has to find components on inactive
      // objects.
      if (start_inactive) model.set_active(false);
      models.push_back(&model);
    }
    w.run_frames(1);
  }
  std::vector<bool> shown() const {
    std::vector<bool> out;
    // active_self reads the model's own flag, so the result does not depend on whether the holder
    // above it is active.
    for (GameObject* m : models) out.push_back(m->active_self());
    return out;
  }
};

}  // namespace

TEST(PlayerSkinController, ShowsOnlyTheSkinsWithTheIndex) {
  struct Case {
    std::vector<int> indices;
    int chosen;
    std::vector<bool> shown;
  } cases[] = {
      {{0, 1, 2, 3}, 2, {false, false, true, false}},
      {{0, 1, 2, 3}, 7, {false, false, false, false}},  // no such skin: all hidden
      {{5, 1, 5, 3}, 5, {true, false, true, false}},    // a shared index shows all that carry it
  };
  for (const Case& c : cases) {
    SkinnedBody b(c.indices);
    b.controller.init(c.chosen);
    EXPECT_EQ(b.shown(), c.shown) << c.chosen;
    // Hidden skins stay in the list too: it has four entries even when 7 is chosen and nothing is
    // shown.
    EXPECT_EQ(b.controller.skins.size(), c.indices.size());
  }
}

TEST(PlayerSkinController, FindsInactiveSkinsAndKeepsTheListItFound) {
  SkinnedBody b({0, 1, 2, 3}, true);
  b.holder.set_active(false);  // even under an inactive parent
  b.controller.init(1);
  EXPECT_EQ(b.shown(), (std::vector<bool>{false, true, false, false}));
  ASSERT_EQ(b.controller.skins.size(), 4u);
  EXPECT_EQ(b.controller.skins[0].get(), b.models[0]->get_component<Skin>())
      << "in hierarchy order";
  // A skin added later is not picked up: the list is filled once.
  GameObject& late = b.w.make("Late", &b.holder);
  late.add_component<Skin>().index = 3;
  b.controller.init(3);
  EXPECT_EQ(b.shown(), (std::vector<bool>{false, false, false, true}));
  EXPECT_TRUE(late.active_self()) << "untouched";
  EXPECT_EQ(b.controller.skins.size(), 4u);
}

TEST(PlayerSkinController, AListSetInTheEditorIsUsedAsItIs) {
  SkinnedBody b({0, 1, 2});
  // Only models 0 and 2 are listed. A filled list keeps init from searching, so model 1 stays
  // active as it was created, although its index is not the chosen one.
  b.controller.skins = {b.models[0]->get_component<Skin>(), b.models[2]->get_component<Skin>()};
  b.controller.init(2);
  EXPECT_EQ(b.shown(), (std::vector<bool>{false, true, true})) << "the unlisted skin is left alone";
}

namespace {

/// A body with an animator, a main rigid body and two limbs (children with their own bodies and
/// colliders), resting on the ground.
struct RagdollBody {
  TestWorld w;
  GameObject& ground = w.make("Ground", nullptr, {0, -0.5f, 0});
  GameObject& body = w.make("Body", nullptr, {0, 2, 0});
  Animator& animator = body.add_component<Animator>();
  Rigidbody& main = body.add_component<Rigidbody>();
  Ragdoll& ragdoll = body.add_component<Ragdoll>();
  std::vector<GameObject*> limbs;
  RagdollBody() {
    // The box is 1 high and centred at y -0.5, which puts the ground's surface at y 0. The resting
    // heights expected in the tests are measured from there.
    ground.add_component<BoxCollider>().set_size({20, 1, 20});
    body.add_component<BoxCollider>().set_size({0.5f, 1, 0.5f});
    // Set before the first frame, so the tests can tell whether the ragdoll adds and removes its
    // rotation freeze without losing a constraint that was already there.
    main.set_constraints(RigidbodyConstraints::FREEZE_POSITION_X);
    // The body's box reaches 0.25 to each side and a limb's sphere has radius 0.2, so at a
    // distance of 1 the freed limbs do not start out overlapping the body.
    for (float x : {-1.0f, 1.0f}) {
      GameObject& limb = w.make(x < 0 ? "LeftArm" : "RightArm", &body, {x, 0, 0});
      limb.add_component<SphereCollider>().set_radius(0.2f);
      ragdoll.rigidbodies.emplace_back(limb.add_component<Rigidbody>());
      limbs.push_back(&limb);
    }
    ragdoll.animator = animator;
    ragdoll.rigidbody = main;
  }
  Collider& collider(int i) {
    return *limbs[static_cast<std::size_t>(i)]->get_component<Collider>();
  }
  Rigidbody& limb_body(int i) {
    return *limbs[static_cast<std::size_t>(i)]->get_component<Rigidbody>();
  }
};

}  // namespace

TEST(Ragdoll, StartsAnimatedAndIdle) {
  RagdollBody r;
  r.w.run_frames(1);
  EXPECT_FALSE(r.ragdoll.get_isragdoll());
  EXPECT_EQ(r.animator.get_integer("State"), 1);
  // With the collider off and the body kinematic, physics neither stops nor moves a limb; only its
  // parent's transform carries it.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(r.collider(i).enabled());
    EXPECT_TRUE(r.limb_body(i).is_kinematic());
  }
  EXPECT_EQ(r.main.constraints(),
            RigidbodyConstraints::FREEZE_POSITION_X | RigidbodyConstraints::FREEZE_ROTATION);
  EXPECT_TRUE(r.animator.enabled());
  // Animated: the limbs ride along with the body, which falls onto the ground.
  r.w.run_seconds(2);
  // Half the height of the body's box, which is 1, above the surface at 0.
  EXPECT_NEAR(r.body.transform().position().y, 0.5f, 0.01f);
  // The limb keeps the body's height. Had it fallen on its own, it would lie at its radius, 0.2.
  EXPECT_NEAR(r.limbs[1]->transform().position().y, 0.5f, 0.01f);
  EXPECT_NEAR(r.limbs[1]->transform().position().x, 1.0f, 1e-4f);
}

TEST(Ragdoll, GoingLimpFreesTheBodyAndTurnsTheAnimatorOffLater) {
  RagdollBody r;
  // Lets the body drop from y 2 and settle first, so the limbs are freed from about 0.5.
  r.w.run_seconds(1);
  r.ragdoll.set_ragdol(true);
  EXPECT_TRUE(r.ragdoll.get_isragdoll());
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(r.collider(i).enabled());
    EXPECT_FALSE(r.limb_body(i).is_kinematic());
  }
  EXPECT_EQ(r.main.constraints(), RigidbodyConstraints::FREEZE_POSITION_X)
      << "position constraints kept";
  EXPECT_TRUE(r.animator.enabled()) << "still on right after the switch";
  // The switch-off is due after 0.1 s: five frames of 1/60 s stay below it, and the two after them
  // bring the total to 0.117 s.
  r.w.run_frames(5);  // 0.083 s
  EXPECT_TRUE(r.animator.enabled());
  r.w.run_frames(2);
  EXPECT_FALSE(r.animator.enabled()) << "0.1 s later";
  // The limbs now fall on their own, from the body's height to the ground.
  const float arm_y = r.limbs[0]->transform().position().y;
  r.w.run_seconds(1);
  // arm_y was read seven frames after the switch, when the arm had already begun to fall. It still
  // has to drop by more than 0.2 to end at its sphere's radius.
  EXPECT_LT(r.limbs[0]->transform().position().y, arm_y - 0.2f);
  EXPECT_NEAR(r.limbs[0]->transform().position().y, 0.2f, 0.02f);
}

TEST(Ragdoll, TheLastSwitchWithinATenthOfASecondWins) {
  RagdollBody r;
  r.w.run_frames(1);
  r.ragdoll.set_ragdol(true);
  // Half of the 0.1 s delay, so the switch back comes while the first delayed call is still
  // pending.
  r.w.run_seconds(0.05f);
  r.ragdoll.set_ragdol(false);
  r.w.run_seconds(0.06f);  // the first delayed call: reads the current mode, animated
  EXPECT_TRUE(r.animator.enabled());
  // About 0.21 s after the first switch and 0.16 s after the second, so both delayed calls are
  // over.
  r.w.run_seconds(0.1f);
  EXPECT_TRUE(r.animator.enabled());
  EXPECT_TRUE(r.limb_body(0).is_kinematic());
}

TEST(Skin, CarriesItsRecord) {
  TestWorld w;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "skin_4";
  Skin& s = w.make("Model").add_component<Skin>();
  s.index = 4;
  s.price = 250;
  s.sprite = sprite;
  EXPECT_EQ(s.sprite->name, "skin_4");
  EXPECT_EQ(s.index, 4);
}
