/*
 * Checks the layers that cover the game's screens: the fade cover, the global canvas with its
 * block screen, the loading overlay and the message box. Each scene struct builds a ShellWorld
 * with a button that counts clicks, so whether a layer catches touches is tested by tapping and
 * comparing the count. Time advances through run_frames, run_seconds and taps, and the tests
 * compare moments read from s.now(). Fades and clips need those frames to progress, so a state is
 * checked after enough of them have run, or right after a call where the effect must be immediate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/clip_player.h"
#include "engine/platform/app.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "game/ui/fade_screen.h"
#include "game/ui/global_canvas.h"
#include "game/ui/loading_screen.h"
#include "game/ui/panel_fade.h"
#include "game/ui/ui_message_box.h"
#include "shell_fixture.h"

using namespace engine;
using game::FadeScreen;
using game::GlobalCanvas;
using game::LoadingScreen;
using game::UIMessageBox;

namespace {

// One frame in seconds, and at fade speed 1 also the alpha change per frame. Moments are seen at
// frame ends, so they may be off by this much.
constexpr double kFrame = 1.0 / 60;
constexpr double kTick = 1e-4;  // slack for float time sums

/// The shell with a button in the middle of the screen and the fade cover over everything.
struct FadeScene {
  // Members are built in declaration order: the shell comes first, and the button precedes the
  // cover that has to lie over it.
  ShellWorld s;
  int clicks = 0;
  Button& play = s.button("Play", {390, 860, 300, 200}, nullptr, &clicks);
  Image& cover = s.full_screen("Fade");
  FadeScreen& fade = cover.game_object().add_component<FadeScreen>();

  // fade_time acts as a speed, in alpha per second, and not as a duration: 1 clears the cover in 1
  // s, while 4 needs 0.25 s.
  explicit FadeScene(float fade_time = 1) {
    // Starts at alpha 0.4, already below the half at which touches pass, so the tests can tell
    // that the start fade really begins from opaque.
    cover.color = {0.1f, 0.2f, 0.3f, 0.4f};
    fade.background = cover;
    fade.fadeTime = fade_time;
    s.load(&cover.game_object());
  }
  /// Whether a tap on the button gets through now (it runs one frame).
  bool tap_reaches_button() {
    // The tap below hits the centre of the button: 390 + 300 / 2 = 540 and 860 + 200 / 2 = 960.
    const int before = clicks;
    s.tap(Vec2{540, 960});
    return clicks > before;
  }
  float alpha() const { return cover.color.a; }
  // Both flags are needed to stop a touch: a disabled cover and one that ignores raycasts each let
  // it through.
  bool covering() const { return cover.enabled() && cover.raycast_target; }
  /// Runs frames until the cover is clear and idle (the start fade-out, say).
  void settle() { s.w.run_seconds(2); }
  /// Fades in and waits until the cover is opaque and its callback has run.
  void cover_up() {
    // At speed 1 the cover is opaque after 1 s and its callback runs at 1.1 s, so 2 s leaves
    // nothing pending. Speeds much below 1 would need a longer wait.
    fade.fadeIn();
    s.w.run_seconds(2);
    ASSERT_EQ(alpha(), 1);
  }
};

}  // namespace

TEST(FadeScreen, AppStartsCoveredAndTouchesPassOnceTheCoverIsHalfTransparent) {
  FadeScene f;
  EXPECT_EQ(FadeScreen::instance.get(), &f.fade);
  EXPECT_FLOAT_EQ(f.cover.color.r, 0.1f) << "the colour is the scene's; only the alpha is driven";
  EXPECT_FLOAT_EQ(f.cover.color.b, 0.3f);
  EXPECT_NEAR(f.alpha(), 1 - kFrame, 1e-5) << "the first frame already fades from opaque";

  double first_click = -1;
  while (f.s.now() < 1.5) {
    // Read before the tap, because the touch is judged against the cover as the last frame left
    // it, while the tap's own frame lowers the alpha further.
    const float alpha_before = f.alpha();
    const bool clicked = f.tap_reaches_button();
    ASSERT_EQ(clicked, alpha_before <= 0.5f) << "at " << f.s.now() << " s, alpha " << alpha_before;
    if (clicked && first_click < 0) first_click = f.s.now();
  }
  // The alpha reaches 0.5 after 0.5 s, and the tap that gets through is seen one frame later.
  EXPECT_NEAR(first_click, 0.5 + kFrame, kFrame + kTick);
  EXPECT_EQ(f.alpha(), 0);
  EXPECT_FALSE(f.cover.enabled()) << "a finished fade-out disables the cover";
  for (const DrawItem& item : f.s.ui().draw_list())
    EXPECT_NE(item.object.get(), &f.cover.game_object()) << "a clear cover is not drawn";
}

TEST(FadeScreen, CallbacksRunOnceATenthOfASecondAfterTheirMoment) {
  // The moment is the alpha distance divided by the speed: a fade-in at 0.7 needs 1 / 0.7 = 1.43 s
  // to become opaque, and a fade-out at 4 needs 0.5 / 4 = 0.125 s to become half transparent.
  struct Case {
    const char* label;
    bool fade_in;
    float fade_time;
    double moment;  // seconds from the call to opaque (fade-in) or to half transparent (fade-out)
  } cases[] = {
      {"fade-in", true, 1, 1.0},
      // 1 / 0.7 s is not a whole number of frames: the completing frame overshoots past 1.
      {"fade-in, overshooting frame", true, 0.7f, 1 / 0.7},
      {"fade-out", false, 1, 0.5},
      {"fade-out, fast", false, 4, 0.125},
  };
  for (const Case& c : cases) {
    FadeScene f(c.fade_time);
    // Lets the start fade-out and its callback finish first, so that nothing but the fade under
    // test can move the alpha or call back.
    f.settle();
    if (!c.fade_in) f.cover_up();
    int calls = 0;
    double called_at = -1, moment_at = -1;
    const double asked_at = f.s.now();
    auto cb = [&] {
      ++calls;
      called_at = f.s.now();
    };
    if (c.fade_in)
      f.fade.fadeIn(cb);
    else
      f.fade.fadeOut(cb);
    // At speed 0.7 a frame adds 0.0117, so 85 frames give 0.992 and the 86th would give 1.003. The
    // running maximum catches such an overshoot even if a later frame corrects it.
    float highest = 0;
    while (f.s.now() < asked_at + 3) {
      f.s.w.run_frames(1);
      highest = std::max(highest, f.alpha());
      const bool reached = c.fade_in ? f.alpha() == 1 : f.alpha() <= 0.5f;
      // Keeps the first frame that meets the condition, as the later ones go on meeting it.
      if (reached && moment_at < 0) moment_at = f.s.now();
    }
    ASSERT_GE(moment_at, 0) << c.label;
    EXPECT_EQ(calls, 1) << c.label;
    EXPECT_NEAR(moment_at - asked_at, c.moment, kFrame + kTick) << c.label;
    // 0.1 s is six whole frames, so the callback lands on a frame and float slack is enough here,
    // unlike for the moment itself.
    EXPECT_NEAR(called_at - moment_at, 0.1, kTick) << c.label;
    EXPECT_LE(highest, 1) << c.label << ": the completing frame snaps to the exact end value";
    EXPECT_EQ(f.alpha(), c.fade_in ? 1 : 0) << c.label;
    EXPECT_EQ(f.cover.enabled(), c.fade_in) << c.label;
  }

  // With the default speed the fade-out callback comes about 0.6 s after the call.
  FadeScene f;
  f.settle();
  f.cover_up();
  double called_at = -1;
  const double asked_at = f.s.now();
  f.fade.fadeOut([&] { called_at = f.s.now(); });
  f.s.w.run_seconds(1);
  EXPECT_NEAR(called_at - asked_at, 0.6, kFrame + kTick);
}

TEST(FadeScreen, AFadeInCallbackMayStartTheFadeOut) {
  // The match flow's pattern: cover the view, switch screens under it, uncover.
  FadeScene f;
  f.settle();
  std::vector<std::string> steps;
  const std::string step = "to matchmaking";  // state the running callback must keep
  // fadeOut() is called before step is used: if starting a new fade destroyed the callback that is
  // still running, the captured copy would be gone by the time push_back reads it.
  f.fade.fadeIn([&, step] {
    f.fade.fadeOut();
    steps.push_back(step);
  });
  // The cover is opaque at 1.0 s and the callback runs at 1.1 s, so at 1.2 s the fade-out has run
  // for about 0.1 s. The second wait then takes it past its end at about 2.1 s.
  f.s.w.run_seconds(1.2f);
  EXPECT_EQ(steps, std::vector<std::string>{"to matchmaking"});
  EXPECT_TRUE(f.covering()) << "the fade-out has only just begun";
  f.s.w.run_seconds(1.2f);
  EXPECT_EQ(f.alpha(), 0);
  EXPECT_EQ(steps.size(), 1u);
}

TEST(FadeScreen, AFadeStartedWhileTheLastCallbackIsPendingRunsOnlyItsOwnOnce) {
  // The start fade-out has passed half transparency and its callback is due in 0.1 s.
  FadeScene f;
  while (f.alpha() > 0.5f) f.s.w.run_frames(1);
  int calls = 0;
  double called_at = -1;
  const double asked_at = f.s.now();
  f.fade.fadeIn([&] {
    ++calls;
    called_at = f.s.now();
  });
  f.s.w.run_seconds(3);
  EXPECT_EQ(calls, 1);
  // 1 s to opaque plus the 0.1 s delay. If the earlier schedule were still alive, it would run the
  // new callback within 0.1 s of the call.
  EXPECT_NEAR(called_at - asked_at, 1.1, kFrame + kTick) << "not before the cover is opaque";
}

TEST(FadeScreen, WhetherTheCoverCatchesTouches) {
  // Each setup acts on a settled, clear view, and reaches says whether a tap then gets through to
  // the button.
  struct Case {
    const char* label;
    std::function<void(FadeScene&)> setup;
    bool reaches;
  } cases[] = {
      {"fade-in just started: still nearly clear, yet covering",
       [](FadeScene& f) { f.fade.fadeIn(); }, false},
      {"covered and idle", [](FadeScene& f) { f.cover_up(); }, false},
      {"covered, raycasts ignored",
       [](FadeScene& f) {
         f.cover_up();
         f.fade.setIgnoreRaycast(true);
       },
       true},
      {"setClear over a covered view",
       [](FadeScene& f) {
         f.cover_up();
         f.fade.setClear();
       },
       true},
      {"setFull keeps a cleared cover disabled",
       [](FadeScene& f) {
         // The finished start fade-out disabled the cover. setFull() raises the alpha to 1 without
         // enabling it again, so touches still pass.
         f.fade.setFull();
         EXPECT_EQ(f.alpha(), 1);
       },
       true},
      {"fade-out requested while clear starts covered", [](FadeScene& f) { f.fade.fadeOut(); },
       false},
  };
  for (const Case& c : cases) {
    FadeScene f;
    f.settle();
    c.setup(f);
    // The tap runs a frame, so covering() is read after the requested fade has taken its first
    // step.
    EXPECT_EQ(f.tap_reaches_button(), c.reaches) << c.label;
    EXPECT_EQ(f.covering(), !c.reaches) << c.label;
  }
}

TEST(FadeScreen, ANewFadeStartsFromItsFixedOrigin) {
  // fadeIn during the start fade-out: the cover drops to nearly clear, then rises to opaque.
  FadeScene f;
  // The alpha is now about 0.78. A fade-in that went on from there would show about 0.8 after a
  // frame, not the 1/60 expected below.
  f.s.w.run_seconds(0.2f);
  ASSERT_GT(f.alpha(), 0.7f);
  f.fade.fadeIn();
  f.s.w.run_frames(1);
  EXPECT_NEAR(f.alpha(), kFrame, 1e-5);
  float last = f.alpha();
  // Some 59 frames are left until opaque, so 70 also cover a stretch at 1, where the alpha may
  // stay equal but must not fall.
  for (int i = 0; i < 70; ++i) {
    f.s.w.run_frames(1);
    ASSERT_GE(f.alpha(), last) << "frame " << i;
    last = f.alpha();
  }
  EXPECT_EQ(f.alpha(), 1);

  // fadeOut over a clear view: the cover shows nearly opaque first, then clears.
  FadeScene g;
  g.settle();
  // The cover is disabled at this point, so fadeOut() has to enable it as well as set the alpha
  // back to opaque.
  g.fade.fadeOut();
  g.s.w.run_frames(1);
  EXPECT_NEAR(g.alpha(), 1 - kFrame, 1e-5);
  EXPECT_TRUE(g.cover.enabled());
  g.s.w.run_seconds(1.1f);
  EXPECT_EQ(g.alpha(), 0);
}

TEST(FadeScreen, AHugeFadeTimeFinishesTheFadeInOneTick) {
  // At speed 1000 a frame's step is about 16.7, far more than the whole range from 0 to 1, so the
  // half-transparent moment and the end fall into the same frame.
  FadeScene f(1000);
  // The start fade-out itself already took one tick.
  EXPECT_EQ(f.alpha(), 0);
  EXPECT_FALSE(f.cover.enabled());
  EXPECT_FALSE(f.cover.raycast_target);

  int in_calls = 0, out_calls = 0;
  f.fade.fadeIn([&] { ++in_calls; });
  f.s.w.run_frames(1);
  EXPECT_EQ(f.alpha(), 1);
  EXPECT_TRUE(f.covering());
  f.s.w.run_seconds(0.1f);
  EXPECT_EQ(in_calls, 1);

  f.fade.fadeOut([&] { ++out_calls; });
  f.s.w.run_frames(1);
  EXPECT_EQ(f.alpha(), 0) << "cleared in the same tick";
  EXPECT_FALSE(f.cover.enabled());
  EXPECT_FALSE(f.cover.raycast_target) << "touches released in the same tick";
  EXPECT_EQ(out_calls, 0);
  f.s.w.run_seconds(0.1f);
  EXPECT_EQ(out_calls, 1) << "scheduled in that tick, run 0.1 s later";
  EXPECT_TRUE(f.tap_reaches_button());
  // Runs well past both due times to show that neither callback comes a second time.
  f.s.w.run_seconds(1);
  EXPECT_EQ(in_calls, 1);
  EXPECT_EQ(out_calls, 1);
}

TEST(FadeScreen, DelayedFadeOutAndTheLogLine) {
  FadeScene f;
  f.settle();
  EXPECT_FALSE(f.s.w.logged("fadein")) << "fading out writes nothing";
  f.cover_up();
  EXPECT_EQ(std::count(f.s.w.log_lines().begin(), f.s.w.log_lines().end(), "fadein"), 1);

  f.fade.fadeOut(0.5f);
  // Stops half a frame short of the delay, so that rounding in the time sums cannot carry the
  // check past it.
  f.s.w.run_seconds(0.5f - 1.0f / 120);
  EXPECT_EQ(f.alpha(), 1) << "nothing moves before the delay";
  f.s.w.run_seconds(0.1f);
  EXPECT_LT(f.alpha(), 1);
  f.s.w.run_seconds(1);
  EXPECT_EQ(f.alpha(), 0);

  // "fadeOut" is also callable by name (a delayed call from another behaviour, a clip event).
  f.cover_up();
  EXPECT_TRUE(f.fade.call_method("fadeOut"));
  f.s.w.run_seconds(1.1f);
  EXPECT_EQ(f.alpha(), 0);
}

TEST(GlobalCanvas, StartUpSettings) {
  ShellWorld s;
  App& app = s.w.scene.service<App>();
  // Set to the opposite of what is expected later, so that the check after loading proves the
  // canvas switched it on.
  app.set_multi_touch_enabled(false);
  GameObject& loading = s.box("Loading", {0, 0, 1080, 1920}).game_object();
  loading.set_active(false);
  s.global.loading_screen = loading;
  // An ordinary object for contrast: the unload below must destroy it while the canvas survives.
  GameObject& level = s.w.make("Level");
  ASSERT_EQ(app.target_frame_rate(), -1);
  s.load();

  EXPECT_EQ(GlobalCanvas::instance.get(), &s.global);
  EXPECT_EQ(GlobalCanvas::canvas.get(), &s.canvas);
  EXPECT_EQ(app.target_frame_rate(), 60);
  EXPECT_TRUE(app.multi_touch_enabled());
  EXPECT_FALSE(s.block.active_self()) << "the block screen starts lowered";

  s.global.show_loading_screen();
  EXPECT_TRUE(loading.active_self());

  // A Ref can be tested after its object is destroyed; the plain reference must not be used after
  // the unload.
  Ref<GameObject> level_ref = level;
  s.w.scene.unload_objects();
  EXPECT_TRUE(s.canvas.alive()) << "kept across scene loads";
  EXPECT_FALSE(level_ref);
}

TEST(GlobalCanvas, BlockScreenSwallowsTouches) {
  ShellWorld s;
  int clicks = 0;
  s.button("Play", {390, 860, 300, 200}, nullptr, &clicks);
  s.load();
  // A first click without the block shows that the button works, so the unchanged count afterwards
  // is the block's doing.
  s.tap(Vec2{540, 960});
  EXPECT_EQ(clicks, 1);
  s.global.coverScreen(true);
  s.tap(Vec2{540, 960});
  s.tap(Vec2{100, 100});
  EXPECT_EQ(clicks, 1);
  s.global.coverScreen(false);
  s.tap(Vec2{540, 960});
  EXPECT_EQ(clicks, 2);
}

namespace {

/// The shell with a loading overlay over a button.
struct LoadingScene {
  ShellWorld s;
  int clicks = 0;
  Button& play = s.button("Play", {390, 860, 300, 200}, nullptr, &clicks);
  Image& overlay = s.full_screen("Loading");
  GameObject& go = overlay.game_object();
  ClipPlayer& anim = game::add_panel_fade(go);
  LoadingScreen& loading = go.add_component<LoadingScreen>();

  LoadingScene() {
    loading.anim = anim;
    s.load();
  }
  // The clips fade the whole panel through its CanvasGroup, not through the Image's colour, so the
  // object must carry one.
  float alpha() const { return go.get_component<CanvasGroup>()->alpha; }
  bool tap_reaches() {
    const int before = clicks;
    s.tap(Vec2{540, 960});
    return clicks > before;
  }
};

}  // namespace

TEST(LoadingScreen, HiddenOnCreationShownAndFadedOut) {
  LoadingScene l;
  EXPECT_EQ(LoadingScreen::instance.get(), &l.loading);
  EXPECT_FALSE(l.go.active_self());

  l.loading.show();
  l.s.w.run_seconds(0.5f);
  EXPECT_EQ(l.alpha(), 1) << "the appearance clip brings it in";
  EXPECT_FALSE(l.tap_reaches()) << "the overlay covers the screen";

  // Read before hide(), so the measured time includes the frame in which the fade-out starts.
  const double asked_at = l.s.now();
  l.loading.hide();
  while (l.go.active_self() && l.s.now() < asked_at + 1) l.s.w.run_frames(1);
  EXPECT_FALSE(l.go.active_self());
  EXPECT_NEAR(l.s.now() - asked_at, game::kPanelFadeSeconds, kFrame + kTick);
  EXPECT_TRUE(l.tap_reaches());

  // Shown again after a fade-out, it is visible again, not stuck at the faded alpha.
  l.loading.show();
  l.s.w.run_seconds(0.5f);
  EXPECT_EQ(l.alpha(), 1);
}

TEST(LoadingScreen, HideWhileHiddenHasNoVisibleEffect) {
  LoadingScene l;
  // Compared after hide(): the count must not move, because on an inactive object no fade-out clip
  // may be started.
  const int plays = l.anim.play_count();
  l.loading.hide();
  l.s.w.run_seconds(0.5f);
  EXPECT_FALSE(l.go.active_self());
  EXPECT_EQ(l.anim.play_count(), plays);
  EXPECT_TRUE(l.s.w.log_lines().empty());
  EXPECT_TRUE(l.tap_reaches());

  l.loading.show();
  // Waits a full second, longer than the fade-out, so that a clip left over from the earlier
  // hide() would have closed the overlay by now.
  l.s.w.run_seconds(1);
  EXPECT_TRUE(l.go.active_self()) << "no fade-out was left pending";
}

namespace {

/// The shell with a message box in the middle and a button below it, outside the box.
struct MessageScene {
  ShellWorld s;
  int clicks = 0;
  // The button spans y 100 to 300 and the box starts at 660, so they never overlap and a swallowed
  // tap on the menu must come from the block screen.
  Button& menu = s.button("Menu", {390, 100, 300, 200}, nullptr, &clicks);
  GameObject& box = s.box("MessageBox", {140, 660, 800, 600}).game_object();
  Text& text = s.box("Text", {50, 250, 700, 300}, &box).game_object().add_component<Text>();
  Button& ok = s.button("OK", {250, 50, 300, 150}, &box);
  ClipPlayer& anim = game::add_panel_fade(box);
  UIMessageBox& message = box.add_component<UIMessageBox>();

  MessageScene() {
    box.add_component<Image>();
    message.messageText = text;
    message.anim = anim;
    ok.on_click.add_listener(message, "hide");
    s.load();
  }
  bool tap_menu() {
    const int before = clicks;
    s.tap(Vec2{540, 200});
    return clicks > before;
  }
};

}  // namespace

TEST(UIMessageBox, KeepsTouchesBlockedUntilItsClipEnds) {
  MessageScene m;
  EXPECT_EQ(UIMessageBox::instance.get(), &m.message);
  EXPECT_FALSE(m.box.active_self()) << "hidden on creation";

  m.message.show("Not enough coins");
  EXPECT_TRUE(m.box.active_self());
  EXPECT_EQ(m.text.text, "Not enough coins");
  m.s.w.run_seconds(0.5f);
  EXPECT_TRUE(m.tap_menu()) << "the box does not cover the menu button";

  m.s.tap("GlobalCanvas/MessageBox/OK");
  const double asked_at = m.s.now();
  EXPECT_TRUE(m.anim.is_playing(game::kFadeoutClipName));
  EXPECT_TRUE(m.s.block.active_self());
  // Taken once the fade-out is playing; a tap on OK that got through would call hide() again and
  // could start the clip anew.
  const int plays = m.anim.play_count();
  while (m.box.active_self() && m.s.now() < asked_at + 1) {
    ASSERT_FALSE(m.tap_menu()) << "at " << m.s.now() - asked_at << " s into the fade";
    // The menu tap ran a frame and may have closed the box, so its state is checked again before
    // tapping a button inside it.
    if (m.box.active_self()) m.s.tap("GlobalCanvas/MessageBox/OK");
  }
  EXPECT_EQ(m.anim.play_count(), plays) << "the OK button was blocked too";
  EXPECT_FALSE(m.box.active_self());
  EXPECT_NEAR(m.s.now() - asked_at, game::kPanelFadeSeconds, kFrame + kTick);
  EXPECT_FALSE(m.s.block.active_self()) << "lowered by the clip's end";
  EXPECT_TRUE(m.tap_menu());

  // The next message shows at full alpha again.
  m.message.show("Try again");
  m.s.w.run_seconds(0.5f);
  EXPECT_EQ(m.box.get_component<CanvasGroup>()->alpha, 1);
  EXPECT_EQ(m.text.text, "Try again");
}

// The end of the fade-out clip is what lowers the block screen, so a hide() that starts no clip
// must not leave it raised, or the menu would stay dead.
TEST(UIMessageBox, AHideThatCannotFadeLeavesNoBlockBehind) {
  struct Case {
    const char* label;
    bool shown;
    bool clip_missing;
  } cases[] = {
      {"hide while already hidden", false, false},
      {"the box has no fade-out clip", true, true},
  };
  for (const Case& c : cases) {
    MessageScene m;
    // Removes the appearance clip too, so in this case show() has nothing to play either.
    if (c.clip_missing) m.anim.clips.clear();
    if (c.shown) m.message.show("Hello");
    m.s.w.run_frames(1);
    m.message.hide();
    // No frame runs between hide() and these checks: without a clip to wait for, the box has to be
    // closed at once.
    EXPECT_FALSE(m.s.block.active_self()) << c.label;
    EXPECT_FALSE(m.box.active_self()) << c.label;
    EXPECT_TRUE(m.tap_menu()) << c.label;
    EXPECT_EQ(m.s.w.logged("no clip 'Fadeout_canvas_fast'"), c.clip_missing) << c.label;
  }
}
