/*
 * Steps animation clips frame by frame in a small test world and checks what they write and which
 * events they fire. A panel's clip events reach its behaviour by method name, and the behaviour
 * records each call, so a test can compare both the count and the order. Clips start through
 * play(), but curves and events take effect only as frames run. Most tests therefore run past a
 * clip's end as well, to catch an event that fires late or a second time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_system.h"
#include "engine/animation/clip_player.h"
#include "test_world.h"

using namespace engine;

namespace {

// Stands in for the UI's canvas group: a float property a clip curve binds to.
struct FakeCanvasGroup : Component {
  // Starts at 1, so a test can tell a group that no clip has sampled from one faded towards 0.
  float alpha = 1;
};

// A panel following the fade-out convention: hide() plays the clip, its end deactivates the panel.
class Panel : public Behaviour {
 public:
  Ref<ClipPlayer> animation;
  int fadeout_calls = 0;
  std::vector<std::string> calls;

  void hide() { animation->play("Fadeout_canvas_fast"); }
  void fadeout_ended() {
    ++fadeout_calls;
    calls.push_back("fadeout_ended");
    game_object().set_active(false);
  }
  void mark() { calls.push_back("mark"); }
  void mark_b() { calls.push_back("mark_b"); }
  // Calls play() from inside an event callback, which replaces the running clip while its events
  // are still being fired.
  void restart_other() {
    calls.push_back("restart_other");
    animation->play("Other");
  }
  // Clip events carry only a method name, so a method must be listed here to be reachable from a
  // clip. The table is built once and extends the one from Behaviour.
  const MethodTable& methods() const override {
    static const auto table =
        MethodTable::of<Panel>(Behaviour::methods(), {{"fadeout_ended", &Panel::fadeout_ended},
                                                      {"mark", &Panel::mark},
                                                      {"mark_b", &Panel::mark_b},
                                                      {"restart_other", &Panel::restart_other}});
    return table;
  }
};

// Alpha runs from 1 at time 0 to 0 at `length`; with a length of 0.25 it is 0.5 at 0.125 s. The
// end event then switches the panel off through fadeout_ended().
AnimationClipRef fadeout_clip(float length) {
  auto clip = make_clip("Fadeout_canvas_fast", length);
  clip->add_curve(ClipCurve::component<FakeCanvasGroup>(
      "CanvasGroup.alpha", [](FakeCanvasGroup& g, float a) { g.alpha = a; },
      {{0, 1}, {length, 0}}));
  clip->add_end_event("fadeout_ended");
  return clip;
}

// Members are initialised in declaration order, which matters here: the world must exist before
// the object, and the object before its components. One frame runs before a test takes over, with
// the clip already added but not played.
struct PanelScene {
  TestWorld w;
  GameObject& go = w.make("Panel");
  FakeCanvasGroup& group = go.add_component<FakeCanvasGroup>();
  ClipPlayer& player = go.add_component<ClipPlayer>();
  Panel& panel = go.add_component<Panel>();
  explicit PanelScene(AnimationClipRef clip = fadeout_clip(0.25f)) {
    player.add_clip(std::move(clip));
    panel.animation = player;
    w.run_frames(1);
  }
};

}  // namespace

TEST(ClipPlayer, FadeOutClipDeactivatesThePanelAtItsEnd) {
  PanelScene s;
  const double asked_at = s.w.scene.time().time_precise();
  s.panel.hide();
  EXPECT_TRUE(s.player.is_playing("Fadeout_canvas_fast"));

  s.w.run_seconds(0.125f);
  EXPECT_TRUE(s.go.active_self()) << "the panel stays up while the clip runs";
  // A 1/60 s frame does not land on 0.125 s: a sample at 7/60 s gives 0.533 and one at 8/60 s
  // gives 0.467, so the tolerance has to admit both.
  EXPECT_NEAR(s.group.alpha, 0.5f, 0.05f);
  EXPECT_EQ(s.panel.fadeout_calls, 0);

  while (s.go.active_self() && s.w.scene.time().time_precise() < asked_at + 1) s.w.run_frames(1);
  // The loop above gives up one second after the start, so a clip that never ends fails here
  // instead of hanging the test.
  EXPECT_FALSE(s.go.active_self());
  EXPECT_NEAR(s.w.scene.time().time_precise() - asked_at, 0.25, 1.0 / 60 + 1e-6)
      << "the clip lasts its length from the frame it was started in";
  EXPECT_FLOAT_EQ(s.group.alpha, 0) << "the end is sampled before the end event runs";
  EXPECT_EQ(s.panel.fadeout_calls, 1);
  EXPECT_FALSE(s.player.is_playing());
}

TEST(ClipPlayer, AnEventAtTheEndFiresExactlyOnce) {
  // The nonzero lengths are whole numbers of 1/60 s frames (0.25 s is 15, 0.1 s is 6), so a sample
  // can fall within rounding of the end, where an event is easily missed or fired twice.
  struct Case {
    float length;
    WrapMode wrap;
  } cases[] = {
      {0.25f, WrapMode::ONCE},
      {7.0f / 60, WrapMode::ONCE},
      {0.1f, WrapMode::ONCE},
      {1.0f, WrapMode::CLAMP_FOREVER},
      {0.3f, WrapMode::CLAMP_FOREVER},
      {0.0f, WrapMode::ONCE},  // a zero-length clip fires its events on its first sample
  };
  for (const auto& c : cases) {
    auto clip = make_clip("End", c.length, c.wrap);
    clip->add_end_event("mark");
    PanelScene s(clip);
    s.player.play("End");
    s.w.run_seconds(c.length + 1);
    EXPECT_EQ(s.panel.calls, std::vector<std::string>{"mark"}) << "length " << c.length;
    // A clamped clip goes on playing after its end, yet the extra second must not fire its end
    // event again.
    EXPECT_EQ(s.player.is_playing(), c.wrap == WrapMode::CLAMP_FOREVER) << "length " << c.length;
  }
}

TEST(ClipPlayer, LoopingClipFiresItsEventsOnEveryPass) {
  auto clip = make_clip("Coin_idle", 0.5f, WrapMode::LOOP);
  clip->add_event(0.25f, "mark");
  PanelScene s(clip);
  s.player.play("Coin_idle");
  s.w.run_seconds(2.0f);
  // Passes put the event at 0.25, 0.75, 1.25 and 1.75 s. The last is a quarter second before the
  // stop, so an offset of one frame cannot change the count.
  EXPECT_EQ(s.panel.calls.size(), 4u);
  EXPECT_TRUE(s.player.is_playing());

  // A frame longer than the clip still fires once per pass (0.2 s clip, a clamped 1/3 s frame).
  auto quick = make_clip("Quick", 0.2f, WrapMode::LOOP);
  quick->add_event(0.1f, "mark");
  PanelScene q(quick);
  q.player.play("Quick");
  q.w.scene.tick(1.0f / 60);  // first sample at 0
  q.w.scene.tick(1.0f);       // clamped to 1/3 s: from 0 to 0.333 passes 0.1 once
  q.w.scene.tick(1.0f);       // 0.333 to 0.667: passes 0.3 and 0.5 (two event times of the loop)
  // One call from the second tick and two from the third; the next event time, 0.7, lies beyond
  // 0.667.
  EXPECT_EQ(q.panel.calls.size(), 3u);
}

TEST(ClipPlayer, ALoopingClipOfZeroOrTinyLengthStillEndsEachStep) {
  // Lengths at and below the cursor's time epsilon, where a pass can never end short of the
  // clip's length: every step must return, firing a bounded number of passes.
  // The cursor plays at most about a hundred passes in one step and skips the events of the rest.
  constexpr std::size_t kMostCallsPerStep = 102;
  // A 1/3 s step holds about 33 passes of the 0.01 s clip, within the bound, but over 16,000 of
  // the 2e-5 s one, so there the cap on passes is what keeps the count down.
  for (const float length : {0.0f, 1e-30f, 1e-9f, 1e-6f, 9e-6f, 1e-5f, 2e-5f, 0.01f}) {
    auto clip = make_clip("Gun_fire", length, WrapMode::LOOP);
    clip->add_event(0, "mark");
    PanelScene s(clip);
    s.player.play("Gun_fire");
    s.w.run_frames(1);  // the first sample fires the event at 0 once
    const std::size_t first = s.panel.calls.size();
    EXPECT_LE(first, 1u) << "length " << length;
    for (const float frame : {1.0f / 60, 1.0f, 0.0f, 1.0f / 60}) {
      const std::size_t before = s.panel.calls.size();
      s.w.scene.tick(frame);
      EXPECT_LE(s.panel.calls.size() - before, kMostCallsPerStep)
          << "length " << length << ", frame " << frame;
    }
    // A zero-length clip is exempt: it only has to return from each step and stay playing.
    if (length > 0) {
      EXPECT_GT(s.panel.calls.size(), first) << "length " << length << ": the clip goes on";
    }
    EXPECT_TRUE(s.player.is_playing()) << "length " << length;
  }
}

TEST(ClipPlayer, EventsAtTheStartFireOnTheFirstSampleOnly) {
  auto clip = make_clip("Starts", 0.5f);
  clip->add_event(0, "mark");
  clip->add_event(0, "mark_b");
  PanelScene s(clip);
  s.player.play("Starts");
  EXPECT_TRUE(s.panel.calls.empty()) << "events wait for the animation step";
  s.w.run_frames(1);
  EXPECT_EQ(s.panel.calls, (std::vector<std::string>{"mark", "mark_b"}))
      << "same time: added order";
  // Runs past the clip's end, so neither later samples nor the end itself may repeat the start
  // events.
  s.w.run_seconds(1);
  EXPECT_EQ(s.panel.calls.size(), 2u);
}

TEST(ClipPlayer, InactiveOrDisabledPlayersDoNotPlayOrAdvance) {
  {  // hide() on an inactive panel: nothing happens, now or when it is shown again
    PanelScene s;
    s.go.set_active(false);
    s.panel.hide();
    EXPECT_FALSE(s.player.is_playing());
    s.go.set_active(true);
    s.w.run_seconds(1);
    EXPECT_TRUE(s.go.active_self());
    EXPECT_EQ(s.panel.fadeout_calls, 0);
    EXPECT_FLOAT_EQ(s.group.alpha, 1);
    // Playing on an inactive object is silently ignored, unlike asking for an unknown clip, which
    // is logged.
    EXPECT_TRUE(s.w.log_lines().empty());
  }
  {  // disabling the player mid-clip stops it
    PanelScene s;
    s.panel.hide();
    s.w.run_seconds(0.1f);
    // Taken partway through the fade: stopping must leave the value there, neither restoring 1 nor
    // jumping to 0.
    const float alpha = s.group.alpha;
    s.player.set_enabled(false);
    s.w.run_seconds(1);
    EXPECT_EQ(s.panel.fadeout_calls, 0);
    EXPECT_FLOAT_EQ(s.group.alpha, alpha);
    EXPECT_FALSE(s.player.play("Fadeout_canvas_fast"));
  }
  {  // deactivating a parent mid-clip stops it too
    // Built by hand because PanelScene has no parent object. This panel has no FakeCanvasGroup for
    // the curve to write to, so only the end event is checked.
    TestWorld w;
    GameObject& root = w.make("Root");
    GameObject& go = w.make("Panel", &root);
    ClipPlayer& player = go.add_component<ClipPlayer>();
    Panel& panel = go.add_component<Panel>();
    player.add_clip(fadeout_clip(0.25f));
    panel.animation = player;
    w.run_frames(1);
    panel.hide();
    w.run_seconds(0.1f);
    root.set_active(false);
    w.run_seconds(1);
    // Showing the parent again must not resume the clip; the second that follows is long enough
    // for the rest of it to reach the end event.
    root.set_active(true);
    w.run_seconds(1);
    EXPECT_EQ(panel.fadeout_calls, 0);
    EXPECT_TRUE(go.active_self());
  }
}

TEST(ClipPlayer, DefaultClipPlaysOnEveryActivationWhenAutomatic) {
  auto appear = make_clip("Fadein_canvas", 0.2f);
  appear->add_curve(ClipCurve::component<FakeCanvasGroup>(
      "CanvasGroup.alpha", [](FakeCanvasGroup& g, float a) { g.alpha = a; }, {{0, 0}, {0.2f, 1}}));
  PanelScene s;
  s.player.add_clip(appear);
  // Set after the scene's first frame, so only the activations below can start it.
  s.player.clip = appear;
  s.go.set_active(false);
  s.go.set_active(true);
  EXPECT_TRUE(s.player.is_playing("Fadein_canvas"));
  s.w.run_frames(1);
  // The first sample is at time 0, so the panel shows its first key and not the alpha of 1 it had
  // before.
  EXPECT_FLOAT_EQ(s.group.alpha, 0);
  s.w.run_seconds(0.3f);
  EXPECT_FLOAT_EQ(s.group.alpha, 1);

  // The fade-out ends with the panel at alpha 0; showing it again brings it back.
  s.panel.hide();
  s.w.run_seconds(0.5f);
  EXPECT_FALSE(s.go.active_self());
  s.go.set_active(true);
  s.w.run_seconds(0.3f);
  EXPECT_FLOAT_EQ(s.group.alpha, 1);
  // Two activations and the hide() between them.
  EXPECT_EQ(s.player.play_count(), 3);

  s.player.play_automatically = false;
  s.go.set_active(false);
  s.go.set_active(true);
  EXPECT_FALSE(s.player.is_playing());
}

TEST(ClipPlayer, AnEventThatPlaysAnotherClipEndsTheOldOne) {
  auto clip = make_clip("First", 1.0f);
  clip->add_event(0.5f, "restart_other");
  clip->add_event(0.5f, "mark");  // same time, but the clip has been replaced by then
  clip->add_end_event("mark_b");
  auto other = make_clip("Other", 0.5f);
  other->add_end_event("mark");
  PanelScene s(clip);
  s.player.add_clip(other);
  s.player.play("First");
  // "Other" starts at about 0.5 s and lasts 0.5 s, so it cannot have ended yet; a "mark" here
  // could only come from the replaced clip.
  s.w.run_seconds(0.55f);
  EXPECT_EQ(s.panel.calls, std::vector<std::string>{"restart_other"});
  EXPECT_TRUE(s.player.is_playing("Other"));
  // Also passes 1.0 s, where "First" would have ended, so a missing "mark_b" shows that its end
  // event was dropped. The "mark" comes from the end of "Other".
  s.w.run_seconds(1);
  EXPECT_EQ(s.panel.calls, (std::vector<std::string>{"restart_other", "mark"}));
  EXPECT_EQ(s.player.last_clip(), "Other");
}

TEST(ClipPlayer, CurvesWriteTransformsOfTheObjectAndItsChildren) {
  auto clip = make_clip("Coins_Down", 1.0f);
  clip->add_curve(ClipCurve::uniform_scale({{0, 1}, {1, 0.5f}}));
  clip->add_curve(
      ClipCurve::local_position(Axis::Y, {{1, -10}, {0, 10}}, "Icon"));  // keys unsorted
  TestWorld w;
  GameObject& counter = w.make("Counter");
  GameObject& icon = w.make("Icon", &counter, {3, 0, 4});
  ClipPlayer& player = counter.add_component<ClipPlayer>();
  player.add_clip(clip);
  w.run_frames(1);
  player.play("Coins_Down");
  w.run_seconds(0.5f);
  EXPECT_NEAR(counter.transform().local_scale().x, 0.75f, 0.02f);
  EXPECT_NEAR(counter.transform().local_scale().z, 0.75f, 0.02f);
  // Halfway between 10 and -10. One 1/60 s frame moves y by 0.33, hence the wide tolerance.
  EXPECT_NEAR(icon.transform().local_position().y, 0, 0.4f);
  EXPECT_FLOAT_EQ(icon.transform().local_position().x, 3) << "other axes untouched";
  w.run_seconds(1);
  EXPECT_FLOAT_EQ(counter.transform().local_scale().y, 0.5f);
  EXPECT_FLOAT_EQ(icon.transform().local_position().y, -10);
  EXPECT_TRUE(w.log_lines().empty());
}

TEST(ClipCurve, EvaluatesEachInterpolation) {
  struct Case {
    CurveInterpolation mode;
    float time;
    float expected;
  } cases[] = {
      {CurveInterpolation::LINEAR, -1, 0},          {CurveInterpolation::LINEAR, 0.5f, 5},
      {CurveInterpolation::LINEAR, 1.25f, 7.5f},    {CurveInterpolation::LINEAR, 9, 0},
      {CurveInterpolation::CONSTANT, 0.9f, 0},      {CurveInterpolation::CONSTANT, 1, 10},
      {CurveInterpolation::SMOOTH, 0.25f, 1.5625f}, {CurveInterpolation::SMOOTH, 0.5f, 5},
  };
  for (const auto& c : cases) {
    ClipCurve curve;
    // Times outside the keys take the nearest key's value, so -1 and 9 both give 0. Linear at 1.25
    // is 10 - 2.5 = 7.5, constant holds the earlier key until the next is reached, and smooth at
    // 0.25 is 10 * (3 * 0.0625 - 2 * 0.015625) = 1.5625.
    curve.keys = {{0, 0}, {1, 10}, {2, 0}};
    curve.interpolation = c.mode;
    EXPECT_NEAR(curve.evaluate(c.time), c.expected, 1e-4f)
        << static_cast<int>(c.mode) << " at " << c.time;
  }
  // A curve without keys evaluates to 0.
  EXPECT_EQ(ClipCurve{}.evaluate(1), 0);
}

TEST(ClipPlayer, MistakesInClipDataAreLoggedNotFatal) {
  auto clip = make_clip("Broken", 0.2f);
  clip->add_end_event("no_such_method");
  clip->add_curve(ClipCurve::component<FakeCanvasGroup>(
      "CanvasGroup.alpha", [](FakeCanvasGroup& g, float a) { g.alpha = a; }, {{0, 1}}, "Missing"));
  PanelScene s(clip);
  EXPECT_FALSE(s.player.play("Nope"));
  EXPECT_TRUE(s.w.logged("Clip player on 'Panel' has no clip 'Nope'"));
  s.player.play("Broken");
  // Longer than the 0.2 s clip, so the curve is sampled on many frames and the end event is
  // reached; both mistakes get their chance to be logged.
  s.w.run_seconds(0.5f);
  EXPECT_TRUE(s.w.logged("Clip 'Broken' on 'Panel': no behaviour has a method 'no_such_method'"));
  int missing = 0;
  for (const auto& line : s.w.log_lines())
    if (line.find("nothing to animate for 'CanvasGroup.alpha' at 'Missing'") != std::string::npos)
      ++missing;
  EXPECT_EQ(missing, 1) << "a missing curve target is reported once per play, not every frame";
}

TEST(ClipPlayer, DestroyingThePlayingObjectIsSafe) {
  PanelScene s;
  s.panel.hide();
  s.w.run_frames(2);
  s.w.scene.destroy(s.go);
  s.w.run_seconds(1);
  // The scene holds a single player, so a size of zero means the system kept no entry for the
  // destroyed object.
  EXPECT_EQ(s.w.scene.service<AnimationSystem>().size(), 0u);
}
