/*
 * Checks props along a course: coins, a sign shown near the player, animations with a start
 * offset, and objects that copy another's pose. CoinScene, NearScene and AnimatedObject wire a
 * prop up with the components it works with, and tests then call its operations or move objects
 * and read the effects. Trigger tests advance by whole physics steps, because contacts are found
 * there; the others run frames or seconds. Several checks follow a call with no frame between,
 * which requires the effect to be immediate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/particle_effect.h"
#include "engine/scene/scene.h"
#include "game/course/active_near_player.h"
#include "game/course/animation_starting_time.h"
#include "game/course/boost_pad.h"
#include "game/course/coin_controller.h"
#include "game/course/copy_pos_rot.h"
#include "game/course/finish_line.h"
#include "game/ui/audio_controller.h"
#include "test_world.h"

using namespace engine;
using game::ActiveNearPlayer;
using game::AnimationStartingTime;
using game::AudioController;
using game::CoinController;
using game::CopyPosRot;

namespace {

void expect_vec(Vec3 actual, Vec3 expected, const std::string& what = "") {
  EXPECT_TRUE(approx(actual, expected, 1e-4f))
      << to_string(actual) << " vs " << to_string(expected) << " " << what;
}

/// Runs frames until `n` more physics steps have been taken.
void run_steps(TestWorld& w, int n) {
  // Uses the physics world's own counter, since a frame at 60 per second may pass without a step.
  PhysicsWorld& physics = w.scene.service<PhysicsWorld>();
  const long target = physics.step_count() + n;
  while (physics.step_count() < target) w.run_frames(1);
}

/// How many log lines are exactly `line`.
long count_lines(const TestWorld& w, const std::string& line) {
  // Compares whole lines, because trigger_enter is also the beginning of trigger_enter_2 and a
  // search for part of a line would count both.
  return std::count(w.log_lines().begin(), w.log_lines().end(), line);
}

// ------------------------------------------------------------------------------------ coins

constexpr float kPickedUpLength = 0.5f;

/// A coin as a course holds it: a root with a trigger sphere, its visual below with the clip
/// player and the controller, and the sparkle beside the visual (it outlives the hidden visual).
struct CoinScene {
  TestWorld w;
  GameObject& sound = w.make("AudioController");
  AudioController& audio = sound.add_component<AudioController>();
  GameObject& root = w.make("Coin", nullptr, {3, 1, 0});
  SphereCollider& collider = root.add_component<SphereCollider>();
  GameObject& visual = w.make("Coin_Visual", &root);
  ClipPlayer& anim = visual.add_component<ClipPlayer>();
  GameObject& sparkle = w.make("Coin_Fx", &root);
  ParticleEffect& fx = sparkle.add_component<ParticleEffect>();
  // Added last, when the root, its collider and the clip player are already there for it to work
  // with.
  CoinController& coin = visual.add_component<CoinController>();

  explicit CoinScene(bool with_audio = true) {
    collider.set_is_trigger(true);
    // With automatic playing off, a clip that runs was started by the controller.
    anim.play_automatically = false;
    anim.add_clip(make_clip("Coin_idle", 1, WrapMode::LOOP));
    auto picked = make_clip("Coin_picked_up", kPickedUpLength);
    // The clip's end calls this method by its name. The name has to match one the coin controller
    // offers, or the coin's visual would not be hidden.
    picked->add_end_event("on_anim_picked_up_ended");
    anim.add_clip(picked);
    coin.anim = anim;
    coin.fx = fx;
    // 2400 silent samples at 8000 a second make 0.3 s of sound, enough for a play call to be
    // counted.
    std::vector<std::int16_t> samples(2400, 0);
    audio.coin_collected = AudioClip::from_samples("coin", 8000, 1, samples);
    // Has to come before the first frame: the coin must then run without
    // AudioController::instance.
    if (!with_audio) sound.set_active(false);
    w.run_frames(1);
  }
  // The coin sound is expected on the second audio source of the object, so this depends on the
  // order in which the sources were added. at() throws if there are fewer than two.
  AudioSource& coin_channel() const { return *sound.get_components<AudioSource>().at(1); }
};

}  // namespace

TEST(CoinController, FindsItsRootAndColliderAndIdlesOnCreation) {
  CoinScene s;
  EXPECT_EQ(s.coin.get_root(), &s.root);
  EXPECT_EQ(s.coin.get_collider(), &s.collider);
  EXPECT_TRUE(s.collider.enabled());
  EXPECT_TRUE(s.anim.is_playing("Coin_idle"));
  EXPECT_TRUE(s.visual.active_self());
  // Two and a half rounds of the one-second clip, so a clip that played only once would have
  // stopped.
  s.w.run_seconds(2.5f);
  EXPECT_TRUE(s.anim.is_playing("Coin_idle")) << "the idle loops";
}

TEST(CoinController, PickUpPlaysClipEffectAndSoundThenTheClipsEndHidesTheVisual) {
  CoinScene s;
  s.coin.play_picked();
  // Switched off by the call itself, before the clip ends, so the same coin cannot be touched
  // again while it is still visible.
  EXPECT_FALSE(s.collider.enabled());
  EXPECT_TRUE(s.anim.is_playing("Coin_picked_up"));
  EXPECT_EQ(s.fx.play_count(), 1);
  EXPECT_EQ(s.coin_channel().play_count(), 1);
  EXPECT_EQ(s.coin_channel().last_clip(), s.audio.coin_collected);

  // 0.45 s and then 0.55 s enclose the clip's length of 0.5 s.
  s.w.run_seconds(kPickedUpLength - 0.05f);
  EXPECT_TRUE(s.visual.active_self()) << "until the clip ends";
  s.w.run_seconds(0.1f);
  EXPECT_FALSE(s.visual.active_self()) << "the end event hid it";
  EXPECT_TRUE(s.root.active_self()) << "the root stays";
  EXPECT_FALSE(s.collider.enabled());
  EXPECT_TRUE(s.fx.is_playing()) << "the sparkle goes on by the hidden coin";
  // This message would mean that the clip's end event found no method with its name.
  EXPECT_FALSE(s.w.logged("no behaviour has a method"));
}

TEST(CoinController, SetReadyBringsAPickedCoinBack) {
  CoinScene s;
  s.coin.play_picked();
  // Twice the length of the pick-up clip, so the visual is hidden by the time the coin is reset.
  s.w.run_seconds(1);
  ASSERT_FALSE(s.visual.active_self());
  s.coin.set_ready();
  EXPECT_TRUE(s.visual.active_self());
  EXPECT_TRUE(s.collider.enabled());
  EXPECT_TRUE(s.anim.is_playing("Coin_idle"));
  // An end event left over from the earlier pick-up would hide the coin again during this second.
  s.w.run_seconds(1);
  EXPECT_TRUE(s.visual.active_self());
}

TEST(CoinController, OperationsAreCallableByName) {
  CoinScene s;
  EXPECT_TRUE(s.coin.call_method("play_picked"));
  EXPECT_FALSE(s.collider.enabled());
  // Called directly, without waiting for the clip to end, so only the method itself can have
  // hidden the visual.
  EXPECT_TRUE(s.coin.call_method("on_anim_picked_up_ended"));
  EXPECT_FALSE(s.visual.active_self());
  EXPECT_TRUE(s.coin.call_method("set_ready"));
  EXPECT_TRUE(s.visual.active_self());
}

TEST(CoinController, PickUpWithoutASoundControllerStillRuns) {
  CoinScene s(false);
  // The instance is shared by all scenes, so this confirms that nothing provides one before the
  // coin tries to play its sound.
  ASSERT_FALSE(AudioController::instance);
  s.coin.play_picked();
  EXPECT_EQ(s.fx.play_count(), 1);
  s.w.run_seconds(1);
  EXPECT_FALSE(s.visual.active_self());
}

TEST(CoinController, ADisabledColliderNoLongerReportsThePlayer) {
  CoinScene s;
  struct Hits : Behaviour {
    int n = 0;
    void on_trigger_enter(Collider& /*other*/) override { ++n; }
  };
  // Placed on the root, next to the trigger collider whose contacts it counts.
  auto& hits = s.root.add_component<Hits>();
  GameObject& player = s.w.make("Player", nullptr, {-5, 1, 0});
  player.set_tag("Player");
  player.add_component<SphereCollider>();
  player.add_component<Rigidbody>().set_is_kinematic(true);
  // One step with the player outside first, so the move onto the coin is a real change from apart
  // to touching.
  run_steps(s.w, 1);
  player.transform().set_position({3, 1, 0});
  run_steps(s.w, 2);
  EXPECT_EQ(hits.n, 1);
  s.coin.play_picked();
  // The player leaves and returns, which would count as a second entry if the collider were still
  // on.
  player.transform().set_position({-5, 1, 0});
  run_steps(s.w, 2);
  player.transform().set_position({3, 1, 0});
  run_steps(s.w, 2);
  EXPECT_EQ(hits.n, 1) << "a picked coin is not touched again";
  s.coin.set_ready();
  // The player has not moved since: switching the collider back on under it is enough for a new
  // entry.
  run_steps(s.w, 2);
  EXPECT_EQ(hits.n, 2) << "a ready coin is";
}

// --------------------------------------------------------------------------- near the player

namespace {

/// A trigger zone at the origin with the behaviour, a sign it shows, and racers (kinematic
/// spheres) waiting outside.
struct NearScene {
  TestWorld w;
  GameObject& zone = w.make("Zone");
  ActiveNearPlayer& near = zone.add_component<ActiveNearPlayer>();
  GameObject& sign = w.make("Sign", nullptr, {0, 3, 0});

  NearScene() {
    auto& box = zone.add_component<BoxCollider>();
    // The zone reaches from -2 to 2 on each axis. Racers start at x -10 and tests move them to 0,
    // 1 or 10, well clear of its faces.
    box.set_size({4, 4, 4});
    box.set_is_trigger(true);
    // Set before the first frame, because that is when the behaviour hides it.
    near.ui_object = sign;
  }
  // z keeps racers apart: at 0 and 1 their spheres of radius 0.4 leave a gap of 0.2, so both fit
  // in the zone without touching.
  GameObject& racer(const std::string& name, const std::string& tag, float z) {
    GameObject& go = w.make(name, nullptr, {-10, 0, z});
    go.set_tag(tag);
    go.add_component<SphereCollider>().set_radius(0.4f);
    go.add_component<Rigidbody>().set_is_kinematic(true);
    return go;
  }
  void move(GameObject& go, float x) {
    // Only x changes, so each racer stays in its own lane.
    go.transform().set_position({x, 0, go.transform().position().z});
    run_steps(w, 2);
  }
  long lines(const std::string& line) const { return count_lines(w, line); }
};

}  // namespace

TEST(ActiveNearPlayer, HidesItsObjectBeforeTheFirstFrame) {
  NearScene s;
  EXPECT_TRUE(s.sign.active_self());
  s.w.run_frames(1);
  EXPECT_FALSE(s.sign.active_self());
}

TEST(ActiveNearPlayer, ShowsItsObjectWhileThePlayerIsInside) {
  NearScene s;
  GameObject& player = s.racer("Hero", "Player", 0);
  s.w.run_frames(1);
  s.move(player, 0);
  EXPECT_TRUE(s.sign.active_self());
  // Comparing the complete log checks the order too: the first line comes with any collider, the
  // second only with a player.
  EXPECT_EQ(s.w.log_lines(), (std::vector<std::string>{"trigger_enter", "trigger_enter_2"}));
  s.move(player, 1);  // still inside: no new entry
  EXPECT_TRUE(s.sign.active_self());
  EXPECT_EQ(s.lines("trigger_enter"), 1);
  s.move(player, 10);
  EXPECT_FALSE(s.sign.active_self());
  EXPECT_EQ(s.w.log_lines(), (std::vector<std::string>{"trigger_enter", "trigger_enter_2",
                                                       "trigger_exit", "trigger_exit_2"}));
}

TEST(ActiveNearPlayer, OtherCollidersOnlyWriteTheFirstLine) {
  struct Case {
    bool player_inside;  // whether the sign is shown while the other collider comes and goes
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    NearScene s;
    GameObject& player = s.racer("Hero", "Player", 0);
    GameObject& bot = s.racer("Bot", "Untagged", 1);
    s.w.run_frames(1);
    if (c.player_inside) s.move(player, 0);
    // Taken after the player's move, so the checks below compare against the state the bot must
    // not change.
    const bool shown = s.sign.active_self();
    s.move(bot, 0);
    EXPECT_EQ(s.sign.active_self(), shown) << c.player_inside;
    s.move(bot, 10);
    EXPECT_EQ(s.sign.active_self(), shown) << c.player_inside;
    // The bot adds one line of its own to the one the player may already have caused.
    EXPECT_EQ(s.lines("trigger_enter"), c.player_inside ? 2 : 1);
    EXPECT_EQ(s.lines("trigger_enter_2"), c.player_inside ? 1 : 0);
    // Only the bot has left. The player, if inside, stays there.
    EXPECT_EQ(s.lines("trigger_exit"), 1);
    EXPECT_EQ(s.lines("trigger_exit_2"), 0);
  }
}

TEST(ActiveNearPlayer, AnyPlayerLeavingHidesTheObject) {
  NearScene s;
  GameObject& first = s.racer("Hero", "Player", 0);
  GameObject& second = s.racer("Hero2", "Player", 1);
  s.w.run_frames(1);
  s.move(first, 0);
  s.move(second, 0);
  EXPECT_TRUE(s.sign.active_self());
  s.move(first, 10);
  // The sign follows the latest player event rather than a count of the players inside.
  EXPECT_FALSE(s.sign.active_self()) << "even with another player still inside";
  EXPECT_EQ(s.lines("trigger_exit_2"), 1);
}

// ----------------------------------------------------------------------- animation start time

namespace {

constexpr float kClipLength = 2;

/// An animated object: an idle default state and the looping "playanim" of 2 s. The behaviour
/// is added before or after the animator, the two orders a scene can hold.
struct AnimatedObject {
  GameObject& go;
  Animator* animator = nullptr;
  AnimationStartingTime* starter = nullptr;

  AnimatedObject(TestWorld& w, const std::string& name, float start_time, bool starter_first)
      : go(w.make(name)) {
    if (starter_first) starter = &go.add_component<AnimationStartingTime>();
    animator = &go.add_component<Animator>();
    if (!starter_first) starter = &go.add_component<AnimationStartingTime>();
    // The states are added after the starter in both orders, so it cannot rely on them being there
    // at the moment it is added.
    animator->add_state(AnimatorState("idle", make_clip("idle", 1, WrapMode::LOOP)));
    animator->add_state(
        AnimatorState("playanim", make_clip("playanim", kClipLength, WrapMode::LOOP)));
    // With idle as the default, finding playanim current shows that the starter began it.
    animator->layers[0].default_state = "idle";
    starter->start_time = start_time;
  }
};

}  // namespace

TEST(AnimationStartingTime, StartsAtItsTimeOnEveryActivation) {
  for (const bool starter_first : {true, false}) {
    for (const float start_time : {0.0f, 0.25f, 0.5f}) {
      TestWorld w;
      AnimatedObject obj(w, "Windmill", start_time, starter_first);
      w.run_frames(1);
      const std::string what = std::to_string(start_time) + (starter_first ? " first" : " second");
      EXPECT_EQ(obj.animator->current_state(), "playanim") << what;
      // The start time is a share of the clip, not seconds: 0.25 of the 2 s clip begins half a
      // second in.
      EXPECT_FLOAT_EQ(obj.animator->state_start_time(), start_time) << what;
      // The first frame begins the state without advancing it, so the time still equals the start.
      EXPECT_NEAR(obj.animator->normalized_time(), start_time, 1e-5f) << what;
      w.run_seconds(0.5f);  // a quarter of the clip
      // The highest value reached is 0.75, so the loop does not wrap. The tolerance of 0.02 is
      // 0.04 s, a little over two frames.
      EXPECT_NEAR(obj.animator->normalized_time(), start_time + 0.25f, 0.02f) << what;

      obj.go.set_active(false);
      w.run_frames(3);
      obj.go.set_active(true);
      // No frame has run since the activation, so the restart has to happen inside set_active
      // itself.
      EXPECT_NEAR(obj.animator->normalized_time(), start_time, 1e-5f) << what << ": restarted";
      // Only the starter is switched off. The animator plays on for half a second, so the jump
      // back on enabling can be seen.
      obj.starter->set_enabled(false);
      w.run_seconds(0.5f);
      obj.starter->set_enabled(true);
      EXPECT_NEAR(obj.animator->normalized_time(), start_time, 1e-5f) << what << ": re-enabled";
    }
  }
}

TEST(AnimationStartingTime, CopiesOfOneAnimationRunOutOfStep) {
  TestWorld w;
  AnimatedObject a(w, "Fan_A", 0, true);
  AnimatedObject b(w, "Fan_B", 0.5f, true);
  w.run_seconds(1.2f);
  const float ta = a.animator->normalized_time();
  const float tb = b.animator->normalized_time();
  // One may have wrapped while the other has not, such as 0.1 against 0.6, and the distance is
  // still 0.5.
  EXPECT_NEAR(std::abs(tb - ta), 0.5f, 1e-3f) << ta << " " << tb;
  // Only the object started again jumps back to its start time.
  b.go.set_active(false);
  b.go.set_active(true);
  EXPECT_NEAR(b.animator->normalized_time(), 0.5f, 1e-5f);
  // No frame has passed since ta was read, so any change would come from restarting the other
  // object.
  EXPECT_FLOAT_EQ(a.animator->normalized_time(), ta);
}

TEST(AnimationStartingTime, InactiveAtLoadStartsWhenFirstShown) {
  TestWorld w;
  AnimatedObject obj(w, "Door", 0.5f, false);
  obj.go.set_active(false);
  // The clip would move on by half its length in this second, so a start counted from loading
  // would show in the final check.
  w.run_seconds(1);
  EXPECT_EQ(obj.animator->current_state(), "");
  obj.go.set_active(true);
  EXPECT_EQ(obj.animator->current_state(), "playanim");
  EXPECT_NEAR(obj.animator->normalized_time(), 0.5f, 1e-5f);
}

// ------------------------------------------------------------------------------- copy pose

TEST(CopyPosRot, CopiesTheChosenPartsOfTheWorldPose) {
  struct Case {
    bool position, rotation;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const Case& c : cases) {
    TestWorld w;
    // Both sit under turned and moved parents, so local and world poses differ.
    GameObject& holder = w.make("Holder", nullptr, {0, 10, 0});
    // The turn takes the target's local (1, 2, 3) to about (2.83, 12, 1.41) in the world, so
    // copying local values would be noticed.
    holder.transform().set_rotation(euler(0, 45, 0));
    GameObject& target = w.make("Target", &holder, {1, 2, 3});
    target.transform().set_local_rotation(euler(0, 90, 0));
    GameObject& rack = w.make("Rack", nullptr, {-4, 0, 0});
    rack.transform().set_rotation(euler(30, 0, 0));
    GameObject& follower = w.make("Follower", &rack, {5, 5, 5});
    follower.transform().set_local_rotation(euler(10, 0, 0));
    auto& copy = follower.add_component<CopyPosRot>();
    copy.target = target.transform();
    copy.copy_position = c.position;
    copy.copy_rotation = c.rotation;
    // The rack does not move, so a part that is not copied must keep these values through all
    // frames.
    const Vec3 own_pos = follower.transform().position();
    const Quat own_rot = follower.transform().rotation();

    const std::string what = std::string(c.position ? "pos" : "-") + (c.rotation ? "+rot" : "");
    for (int frame = 0; frame < 3; ++frame) {
      // Moves the target to x offsets of 0, 2 and 4, so a pose copied only once would fall behind.
      holder.transform().set_position({frame * 2.0f, 10, 0});  // the target moves
      w.run_frames(1);
      // The target is read after the frame that followed its move, so the follower has to catch up
      // within that same frame.
      expect_vec(follower.transform().position(),
                 c.position ? target.transform().position() : own_pos, what);
      EXPECT_TRUE(approx(follower.transform().rotation(),
                         c.rotation ? target.transform().rotation() : own_rot))
          << what;
    }
  }
}
