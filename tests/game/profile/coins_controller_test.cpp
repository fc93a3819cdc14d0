/*
 * Tests the coin and crown counter by changing the profile through DataManager and watching
 * labels, clips, sounds and coin sprites frame by frame. CounterScene builds the counter with
 * everything it is wired to and runs one frame, so each test starts with the saved numbers on
 * screen. Coin changes reach the label gradually over half a second, while crown changes appear at
 * once. The expected burst is worked out by repeating the world's random draws from the same seed,
 * so the number and order of draws per sprite matter to several tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_player.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sound_synth.h"
#include "engine/core/random.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_factory.h"
#include "engine/ui/text.h"
#include "game/profile/coin_animation.h"
#include "game/profile/coins_controller.h"
#include "game/profile/data_manager.h"
#include "game/ui/audio_controller.h"
#include "game/ui/play_sound.h"
#include "test_world.h"

using namespace engine;
using game::AudioController;
using game::CoinAnimation;
using game::CoinsController;
using game::DataManager;
using game::PlaySound;

namespace {

constexpr float kDt = TestWorld::kFrame;
// A count takes 0.5 s: 30 frames at 60 per second, one more when the float sum of the frame
// deltas lands a hair below 1.
constexpr int kCountFrames = 30;

// A saved profile with the given coins and crowns (everything else as a new profile).
std::string profile_json(int coins, int crowns) {
  // Only the first four skins are unlocked, which is why the purchase test expects an index of 4
  // or more.
  return R"({"tuto_done":false,"name":"Player1","coins_count":)" + std::to_string(coins) +
         R"(,"crowns_count":)" + std::to_string(crowns) +
         R"(,"current_level":0,"current_skin":0,"skin_unlocked":[true,true,true,true,false,)"
         R"(false,false,false,false,false,false,false,false,false,false,false,false,false,false,)"
         R"(false,false,false,false,false],"sound_on":true,"vibration_on":false})";
}

// The main menu's counter on a 1080 x 1920 overlay canvas: the counter in the top-left corner with
// its two labels, five coin sprites below it (two of them inside a nested group, to pin the
// hierarchy order), its clips and sounds, the burst centre in the middle of the screen, and the
// sound controller whose effects source reports what played.
struct CounterScene {
  // The members below are initialized in declaration order and many are references into earlier
  // ones, so the world has to come first, then the canvas, then the objects created under it.
  // Reordering them would bind references to things that do not exist yet.
  TestWorld w;
  Canvas& canvas = Canvas::create(w.scene, "GlobalCanvas");
  GameObject& audio_object = w.make("AudioController");
  AudioController& audio = audio_object.add_component<AudioController>();

  RectTransform& counter_rect = canvas.rect_transform().create_child("Coins");
  RectTransform& burst_centre = canvas.rect_transform().create_child("BurstCentre");
  GameObject& counter = counter_rect.game_object();
  ClipPlayer& anim = counter.add_component<ClipPlayer>();
  PlaySound& gain = counter.add_component<PlaySound>();
  PlaySound& buy = counter.add_component<PlaySound>();
  CoinsController& coins = counter.add_component<CoinsController>();
  Text* coins_label = nullptr;
  Text* crowns_label = nullptr;
  GameObject* stack = nullptr;
  std::vector<GameObject*> sprites;  // in hierarchy order

  explicit CounterScene(const std::string& saved_profile = profile_json(250, 0)) {
    // Has to be in the store before the frame at the end of this constructor, since the tests
    // expect the labels to show it as soon as the scene is built.
    w.store.set(DataManager::kUserDataKey, saved_profile);

    counter_rect.set_anchors({0, 1}, {0, 1});
    counter_rect.set_pivot({0, 1});
    counter_rect.set_size_delta({320, 120});
    counter_rect.set_anchored_position({40, -60});

    // The calls to add_coin follow the order of a depth-first walk: Coin_0, then Coin_1 and Coin_2
    // inside Stack, then Coin_3 and Coin_4. The tests match sprites[i] with the i-th launch, so a
    // coin added elsewhere in the tree must take the same place here.
    add_coin(counter_rect, "Coin_0");
    RectTransform& group = counter_rect.create_child("Stack");
    group.set_anchored_position({60, -20});
    stack = &group.game_object();
    add_coin(group, "Coin_1");
    add_coin(group, "Coin_2");
    coins_label = &counter_rect.create_child("CoinsText").game_object().add_component<Text>();
    crowns_label = &counter_rect.create_child("CrownsText").game_object().add_component<Text>();
    add_coin(counter_rect, "Coin_3");
    add_coin(counter_rect, "Coin_4");

    auto idle = make_clip("Coins_Idle", 1.0f, WrapMode::LOOP);
    auto down = make_clip("Coins_Down", 0.5f);
    down->add_curve(ClipCurve::uniform_scale({{0, 1}, {0.25f, 0.8f}, {0.5f, 1}}, "CoinsText"));
    anim.add_clip(idle);
    anim.add_clip(down);
    anim.play_automatically = false;

    gain.clip = synthesize_sound("coins_gain");
    buy.clip = synthesize_sound("coins_buy");

    coins.canvas_transform = burst_centre.game_object().transform();
    coins.coins_count_text = coins_label;
    coins.crown_count_text = crowns_label;
    coins.anim = anim;
    coins.coins_gain_sound = gain;
    coins.coins_buy_sound = buy;

    // Runs only after all the fields above are set, so the counter's first tick finds its labels,
    // clips and sounds.
    w.run_frames(1);
  }

  void add_coin(RectTransform& parent, const std::string& name) {
    RectTransform& rt = parent.create_child(name);
    rt.set_size_delta({64, 64});
    GameObject& go = rt.game_object();
    go.add_component<Image>().sprite = SpriteFactory::circle(64);
    go.add_component<CoinAnimation>();
    // Coins rest inactive, so an active sprite means one that has been launched.
    go.set_active(false);
    sprites.push_back(&go);
  }

  DataManager& profile() { return DataManager::instance(); }
  int shown() const { return std::stoi(coins_label->text); }
  // Channel 2 of the sound controller: both counter sounds are effects.
  const AudioSource& effects() const { return *audio_object.get_components<AudioSource>()[1]; }
  int sprites_in_flight() const {
    // Looks at the whole parent chain, so a launched sprite under a hidden counter does not count
    // as flying.
    return static_cast<int>(std::count_if(sprites.begin(), sprites.end(),
                                          [](GameObject* g) { return g->active_in_hierarchy(); }));
  }
  // The shown number after each of `n` frames.
  std::vector<int> run_recording(int n) {
    std::vector<int> seen;
    for (int i = 0; i < n; ++i) {
      w.run_frames(1);
      seen.push_back(shown());
    }
    return seen;
  }
};

// The frame (1-based) at which a recorded count first shows `value`, or 0.
int first_frame_showing(const std::vector<int>& seen, int value) {
  auto it = std::find(seen.begin(), seen.end(), value);
  return it == seen.end() ? 0 : static_cast<int>(it - seen.begin()) + 1;
}

// The draws one sprite's launch makes, in the order it makes them.
struct Launch {
  // In the tests a and b are added to the burst centre's x and y to give the start point, speed
  // sets how long the flight takes, and x_offset is the sideways drift per frame.
  int a, b;
  float speed;
  float x_offset;
};

// Repeats four draws per sprite in a fixed order; a changed order or an extra draw would shift
// every later value. The generator is taken by reference and moves on, so a second call with it
// predicts the next burst.
std::vector<Launch> expected_launches(Random& r, std::size_t n) {
  std::vector<Launch> out;
  for (std::size_t i = 0; i < n; ++i) {
    Launch l{};
    l.a = r.range(-200, 200);
    l.b = r.range(-200, 200);
    l.speed = r.range(0.5f, 0.8f);
    l.x_offset = static_cast<float>(r.range(-10, 10));
    out.push_back(l);
  }
  return out;
}

}  // namespace

// -- showing the profile

TEST(CoinsController, ShowsTheSavedProfileBeforeTheFirstFrame) {
  CounterScene s(profile_json(1234, 7));
  EXPECT_EQ(CoinsController::instance.get(), &s.coins);
  EXPECT_EQ(s.coins_label->text, "1234");
  EXPECT_EQ(s.crowns_label->text, "7");
  EXPECT_TRUE(s.anim.is_playing("Coins_Idle"));
  EXPECT_EQ(s.sprites_in_flight(), 0);
  EXPECT_EQ(s.effects().play_count(), 0) << "showing the profile makes no sound";

  s.w.run_seconds(1);
  EXPECT_EQ(s.coins_label->text, "1234") << "an idle counter does not count";
}

// The profile takes its new total at once, held at zero or above, and the label follows over the
// next frames. For the case from 40 with a change of -100 the total is 0, not -60, and the count
// runs from 40 to 0.
TEST(CoinsController, CountsRunFromTheShownNumberToTheProfileInHalfASecond) {
  struct Case {
    const char* label;
    int start;
    int change;
    int end;
  } cases[] = {
      {"a gain", 250, 60, 310},
      {"a loss", 310, -300, 10},
      {"a loss below zero stops at zero", 40, -100, 0},
      {"up to the largest total", 0, INT_MAX, INT_MAX},
      {"down from the largest total", INT_MAX, -INT_MAX, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CounterScene s(profile_json(c.start, 0));
    ASSERT_EQ(s.shown(), c.start);
    const int clips_before = s.anim.play_count();
    s.profile().update_coins(c.change);
    ASSERT_EQ(s.profile().user_data.coins_count, c.end);
    EXPECT_EQ(s.shown(), c.start) << "the label moves with the frames, not at once";

    // Five frames more than a count needs, so at least four remain after its end to show that the
    // number stays put.
    const std::vector<int> seen = s.run_recording(kCountFrames + 5);
    EXPECT_EQ(seen.front(), c.start);
    const int lo = std::min(c.start, c.end), hi = std::max(c.start, c.end);
    for (std::size_t i = 0; i < seen.size(); ++i) {
      // The bounds matter most in the INT_MAX cases: as a float that number rounds up to
      // 2147483648, one more than an int can hold, so a count worked out carelessly would leave
      // the range.
      EXPECT_GE(seen[i], lo) << "frame " << i + 1;
      EXPECT_LE(seen[i], hi) << "frame " << i + 1;
      if (i == 0) continue;
      if (c.end > c.start) {
        EXPECT_GE(seen[i], seen[i - 1]) << "frame " << i + 1;
      } else {
        EXPECT_LE(seen[i], seen[i - 1]) << "frame " << i + 1;
      }
    }
    // Half-way through, the label is half-way (give or take the floor of a float sum).
    const double half = c.start + (static_cast<double>(c.end) - c.start) / 2;
    // The first frame still shows the start, so index 15, the 16th frame, is 15 steps of 1/30 into
    // the count, which is one half. From 250 to 310 that is 280, and the tolerance of 60 / 29,
    // about 2, is slightly more than one frame's step.
    EXPECT_NEAR(seen[kCountFrames / 2], half, std::abs(c.end - static_cast<double>(c.start)) / 29)
        << "frame " << kCountFrames / 2 + 1;
    const int ends_at = first_frame_showing(seen, c.end);
    EXPECT_GE(ends_at, kCountFrames);
    EXPECT_LE(ends_at, kCountFrames + 1);
    EXPECT_TRUE(std::all_of(seen.begin() + ends_at - 1, seen.end(), [&](int v) {
      return v == c.end;
    })) << "the count ends exactly on the profile's value and stays there";
    EXPECT_TRUE(s.anim.is_playing("Coins_Idle"));
    EXPECT_EQ(s.anim.play_count(), clips_before + (c.change > 0 ? 1 : 2))
        << "a loss plays \"Coins_Down\" first; every count ends on \"Coins_Idle\"";
  }
}

// -- a gain

TEST(CoinsController, AGainBurstsEveryCoinSpriteIntoTheCounterWithTheGainSound) {
  CounterScene s;
  const Vec3 centre = s.burst_centre.game_object().transform().position();
  Random draws(1);  // the world's seed: nothing else draws before the burst
  const std::vector<Launch> launches = expected_launches(draws, s.sprites.size());

  s.profile().update_coins(60);

  EXPECT_EQ(s.effects().play_count(), 1);
  EXPECT_EQ(s.effects().last_clip(), s.gain.clip);
  EXPECT_EQ(s.anim.last_clip(), "Coins_Idle") << "a gain does not play the drop clip";

  // Start points are kept in each parent's space because the flight ends at the parent's origin.
  // Coin_1 and Coin_2 therefore head for the Stack group and the other three for the counter
  // itself.
  std::vector<Vec3> local_start;
  for (std::size_t i = 0; i < s.sprites.size(); ++i) {
    const Transform& t = s.sprites[i]->transform();
    EXPECT_TRUE(s.sprites[i]->active_in_hierarchy()) << s.sprites[i]->name();
    const Vec3 want = centre + Vec3(launches[i].a, launches[i].b, 0);
    EXPECT_TRUE(approx(t.position(), want, 1e-3f))
        << s.sprites[i]->name() << " starts at " << to_string(t.position()) << ", not "
        << to_string(want);
    local_start.push_back(t.local_position());
  }

  // In flight a sprite closes in on its parent's origin along a straight line from its start
  // point, which drifts sideways by the sprite's own offset every frame; it lands and hides
  // after 1 / (2 x speed) seconds.
  std::vector<int> landed(s.sprites.size(), 0);
  // Early enough that every sprite is still flying: the shortest flight, 0.625 s, is 37.5 frames.
  constexpr int kProbe = 20;
  // 70 frames cover the longest flight of 1 s, which is 60 frames, with some to spare.
  for (int frame = 1; frame <= 70; ++frame) {
    s.w.run_frames(1);
    for (std::size_t i = 0; i < s.sprites.size(); ++i) {
      const Launch& l = launches[i];
      // The share of the way covered in one frame. At speed 0.5 it is 2 * 0.5 / 60 = 1/60, so the
      // flight takes 60 frames.
      const float step = 2 * kDt * l.speed;
      if (frame == kProbe) {
        // One less than the frame number, because the first frame draws the sprite with no
        // progress yet. At speed 0.5, frame 20 has covered 19/60 of the way, leaving about 0.68 of
        // the drifted start vector.
        const float k = kProbe - 1;
        const Vec3 want = (local_start[i] + Vec3(k * l.x_offset, 0, 0)) * (1 - k * step);
        EXPECT_TRUE(approx(s.sprites[i]->transform().local_position(), want, 0.02f))
            << s.sprites[i]->name() << " at frame " << frame << " is at "
            << to_string(s.sprites[i]->transform().local_position()) << ", not " << to_string(want);
      }
      // Zero means not landed yet, so only the first frame on which the sprite is found hidden is
      // recorded.
      if (!landed[i] && !s.sprites[i]->active_self()) landed[i] = frame;
    }
  }
  for (std::size_t i = 0; i < s.sprites.size(); ++i) {
    // Speeds lie between 0.5 and 0.8, so flights last from 1 / 1.6 = 0.625 s to 1 / 1 = 1 s.
    const float flight = 1 / (2 * launches[i].speed);  // seconds
    EXPECT_GE(flight, 0.625f);
    EXPECT_LE(flight, 1.0f);
    EXPECT_NEAR(landed[i] * kDt, flight, 1.01f * kDt) << s.sprites[i]->name();
    // The sprite hides within its last step, so a little distance may remain. Drift adds at most
    // 10 units a frame over 60 frames, 600 in all, and the part of it left in a last step of at
    // most 2 * kDt is 20 units.
    EXPECT_LT(length(s.sprites[i]->transform().local_position()),
              0.05f * length(local_start[i]) + 600 * 2 * kDt)
        << s.sprites[i]->name() << " hides next to the counter";
  }
  EXPECT_EQ(s.sprites_in_flight(), 0);
  EXPECT_EQ(s.shown(), 310);
  EXPECT_EQ(s.effects().play_count(), 1) << "one sound per change";
}

TEST(CoinsController, ASecondGainDuringACountStartsFromTheNumberShown) {
  CounterScene s;
  Random draws(1);
  // The result is dropped on purpose: the call only moves the generator past the 20 draws of the
  // first burst, so that the next call predicts the second.
  expected_launches(draws, s.sprites.size());  // the first burst
  s.profile().update_coins(60);
  // Half a count leaves the label strictly between 250 and 310, and 15 frames are too few for any
  // sprite to land.
  s.w.run_frames(kCountFrames / 2);
  const int shown_then = s.shown();
  ASSERT_GT(shown_then, 250);
  ASSERT_LT(shown_then, 310);
  ASSERT_EQ(s.sprites_in_flight(), 5) << "the first burst is still flying";

  s.profile().update_coins(100);
  // Every sprite is relaunched from a fresh random point, in flight or not.
  const Vec3 centre = s.burst_centre.game_object().transform().position();
  const std::vector<Launch> second = expected_launches(draws, s.sprites.size());
  for (std::size_t i = 0; i < s.sprites.size(); ++i)
    EXPECT_TRUE(approx(s.sprites[i]->transform().position(),
                       centre + Vec3(second[i].a, second[i].b, 0), 1e-3f))
        << s.sprites[i]->name();
  EXPECT_EQ(s.effects().play_count(), 2);

  // The profile already stood at 310, so its new total is 410, but the label sets off from the
  // number it was showing and takes a full half second again.
  const std::vector<int> seen = s.run_recording(kCountFrames + 3);
  EXPECT_EQ(seen.front(), shown_then) << "neither 310 nor 250: the number on screen";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  const int ends_at = first_frame_showing(seen, 410);
  EXPECT_GE(ends_at, kCountFrames);
  EXPECT_LE(ends_at, kCountFrames + 1);
  EXPECT_EQ(seen.back(), 410);
}

// -- a loss or a purchase

TEST(CoinsController, APurchaseCountsDownWithTheDropClipAndTheBuySound) {
  CounterScene s(profile_json(310, 0));
  // The test never calls update_coins here: spending 300 of the 310 coins has to reach the counter
  // by itself and be treated as a loss.
  const int bought = s.profile().unlock_random_skin(0, 300);
  ASSERT_GE(bought, 4);
  ASSERT_EQ(s.profile().user_data.coins_count, 10);

  EXPECT_TRUE(s.anim.is_playing("Coins_Down"));
  EXPECT_EQ(s.effects().play_count(), 1);
  EXPECT_EQ(s.effects().last_clip(), s.buy.clip);
  EXPECT_EQ(s.sprites_in_flight(), 0) << "a purchase sends no coins flying";

  const std::vector<int> seen = s.run_recording(kCountFrames + 3);
  EXPECT_EQ(s.sprites_in_flight(), 0);
  EXPECT_EQ(seen.front(), 310);
  EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend())) << "it only counts down";
  EXPECT_EQ(seen.back(), 10);
  EXPECT_TRUE(s.anim.is_playing("Coins_Idle"));
  EXPECT_EQ(s.effects().play_count(), 1);
}

// Only a change above zero counts as a gain, so zero takes the same path as a loss, with a count
// from 250 to 250.
TEST(CoinsController, AZeroChangePlaysTheDropClipAndTheBuySoundAndKeepsTheNumber) {
  CounterScene s;
  s.profile().update_coins(0);
  EXPECT_TRUE(s.anim.is_playing("Coins_Down"));
  EXPECT_EQ(s.effects().last_clip(), s.buy.clip);
  EXPECT_EQ(s.effects().play_count(), 1);
  EXPECT_EQ(s.sprites_in_flight(), 0);

  const std::vector<int> seen = s.run_recording(kCountFrames + 3);
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int v) { return v == 250; }));
  EXPECT_TRUE(s.anim.is_playing("Coins_Idle"));
}

// -- crowns

TEST(CoinsController, TheCrownLabelChangesAtOnce) {
  CounterScene s;
  const int clips_before = s.anim.play_count();
  struct Step {
    int change;
    // Running totals from a profile with no crowns: 0 + 1 = 1, 1 + 2 = 3, and 3 - 10 is held at 0.
    const char* shown;
  } steps[] = {{1, "1"}, {2, "3"}, {-10, "0"}};
  for (const Step& step : steps) {
    s.profile().update_crowns(step.change);
    EXPECT_EQ(s.crowns_label->text, step.shown) << "before any frame";
  }
  EXPECT_EQ(s.coins_label->text, "250");
  EXPECT_EQ(s.anim.play_count(), clips_before) << "no clip for crowns";
  EXPECT_EQ(s.effects().play_count(), 0) << "no sound for crowns";
  EXPECT_EQ(s.sprites_in_flight(), 0);
}

// -- hidden

TEST(CoinsController, ACountStartedWhileHiddenRunsWhenShownAgain) {
  CounterScene s;
  s.coins.hide();
  EXPECT_FALSE(s.counter.active_self());
  s.profile().update_coins(60);
  EXPECT_EQ(s.effects().play_count(), 1) << "the gain sound plays even while hidden";
  // The start points are already set while the counter is hidden. They are recorded to show that
  // no flight moves the sprites during the two seconds that follow.
  std::vector<Vec3> launched;
  for (GameObject* g : s.sprites) launched.push_back(g->transform().position());

  s.w.run_seconds(2);
  EXPECT_EQ(s.shown(), 250) << "no frame ticks while hidden";
  EXPECT_EQ(s.sprites_in_flight(), 0);
  for (std::size_t i = 0; i < s.sprites.size(); ++i)
    EXPECT_EQ(s.sprites[i]->transform().position(), launched[i]) << "the burst waits too";

  s.coins.show();
  EXPECT_TRUE(s.counter.active_self());
  // Checked before another frame runs: the sprites were switched on at launch and only the hidden
  // counter above them kept them from being active.
  EXPECT_EQ(s.sprites_in_flight(), 5) << "the waiting burst flies once the counter is up";
  const std::vector<int> seen = s.run_recording(kCountFrames + 3);
  EXPECT_EQ(seen.front(), 250);
  EXPECT_EQ(seen.back(), 310);
  EXPECT_TRUE(s.anim.is_playing("Coins_Idle"));
  s.w.run_seconds(1);
  EXPECT_EQ(s.sprites_in_flight(), 0);
}

TEST(CoinsController, HidingPausesARunningCount) {
  CounterScene s;
  s.profile().update_coins(60);
  // Ten of the thirty frames are used up here, which leaves both a changed label and a clear
  // remainder to check after the pause.
  s.w.run_frames(10);
  const int shown_then = s.shown();
  s.coins.hide();
  s.w.run_seconds(1);
  EXPECT_EQ(s.shown(), shown_then);
  s.coins.show();
  // Twenty frames remain of the thirty, whatever time passed while hidden.
  const std::vector<int> seen = s.run_recording(kCountFrames);
  const int ends_at = first_frame_showing(seen, 310);
  EXPECT_GE(ends_at, kCountFrames - 10);
  EXPECT_LE(ends_at, kCountFrames - 9);
}

// -- wiring

TEST(CoinsController, ShowAndHideAreCallableByName) {
  // The two strings are part of what the counter offers to callers, so they must keep working even
  // if nothing in C++ calls the methods directly.
  CounterScene s;
  EXPECT_TRUE(s.coins.call_method("hide"));
  EXPECT_FALSE(s.counter.active_self());
  EXPECT_TRUE(s.coins.call_method("show"));
  EXPECT_TRUE(s.counter.active_self());
}

TEST(CoinsController, ADestroyedSpriteIsLeftOutOfTheBurst) {
  CounterScene s;
  // Takes Coin_1 and Coin_2 away together with their group. Their entries in sprites, and stack
  // itself, must not be used from here on, so the checks pick out indices 0, 3 and 4 by hand and
  // do not call sprites_in_flight().
  s.w.scene.destroy(*s.stack);
  s.w.run_frames(1);
  Random draws(1);
  // Three launches and not five: destroyed sprites use up no draws, so Coin_3 gets the second
  // launch and Coin_4 the third.
  const std::vector<Launch> launches = expected_launches(draws, 3);
  s.profile().update_coins(60);
  const Vec3 centre = s.burst_centre.game_object().transform().position();
  const GameObject* left[] = {s.sprites[0], s.sprites[3], s.sprites[4]};
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(approx(left[i]->transform().position(),
                       centre + Vec3(launches[i].a, launches[i].b, 0), 1e-3f))
        << left[i]->name();
  // Long enough for both the half-second count and the longest flight of 1 s, so the burst also
  // runs to its end without the missing sprites.
  s.w.run_seconds(1.2f);
  EXPECT_EQ(s.shown(), 310);
}
