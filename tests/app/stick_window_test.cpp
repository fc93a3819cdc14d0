// The stick as a player meets it: round-rush in a window under Xvfb, its input script sent through
// SDL's event queue (--window-input) as touches, a finger landing on the drawn centre of the
// stick's ring and dragging towards each edge of the screen. The follow camera keeps the character
// in its place on the screen, so the course it ran over slides the other way: each drag's
// screenshot is matched against one of the same race without the drag, and the best match says
// which way the world moved.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "engine/ui/sprite_factory.h"
#include "pixels.h"
#include "run_command.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

const TempDir& test_dir() {
  static const TempDir dir("round_rush_stick_");
  return dir;
}

/// The tutorial's race (a fresh profile: no bots in the way), a drag of the stick towards (x, y)
/// for `hold` seconds, then a moment for the character to stop.
std::string script(float x, float y, float hold) {
  std::string s =
      "wait 1.5\n"
      "tap GlobalCanvas/MainMenu/Play\n"
      "wait-for GlobalCanvas/GameplayUI/Go/Leave\n"
      "wait 0.5\n";
  char line[64];
  if (hold > 0) {
    std::snprintf(line, sizeof line, "stick %g %g %g\n", x, y, hold);
    s += line;
    std::snprintf(line, sizeof line, "wait %g\n", hold);
    s += line;
    s += "stick off\n";
  }
  s += "wait 0.8\n";
  return s;
}

/// round-rush's last frame of `script` in a window under Xvfb, its input through SDL's queue.
engine::SpriteRef play(const std::string& name, const std::string& text) {
  const std::string dir = test_dir().path().string();
  const std::string script_path = dir + "/" + name + ".script";
  std::ofstream(script_path) << text;
  const std::string shot = dir + "/" + name + ".png";
  const RunResult r = run_command(
      "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1024x24' "
      "'" ROUND_RUSH_EXE "' --no-save --window-input --script '" +
          script_path + "' --screenshot '" + shot + "' --width " + std::to_string(kWidth) +
          " --height " + std::to_string(kHeight),
      test_dir(), true);
  EXPECT_EQ(r.status, 0) << r.output;
  return engine::SpriteFactory::load(shot);
}

/// A rectangle of the screen, in pixels with y up.
struct Region {
  int x0, y0, x1, y1;
};

/// How far (in pixels, y up; along x or along y) the picture in `region` of `still` lies in
/// `moved`: the shift that makes the two agree best.
int picture_shift(const engine::Sprite& still, const engine::Sprite& moved, Region region,
                  bool along_y) {
  constexpr int kSearch = 120, kStride = 2;
  double best = std::numeric_limits<double>::max();
  int best_shift = 0;
  for (int d = -kSearch; d <= kSearch; ++d) {
    const int dx = along_y ? 0 : d, dy = along_y ? d : 0;
    double sum = 0;
    int n = 0;
    for (int y = region.y0; y < region.y1; y += kStride)
      for (int x = region.x0; x < region.x1; x += kStride) {
        const Rgb a = at(still, static_cast<float>(x), static_cast<float>(y));
        const Rgb b = at(moved, static_cast<float>(x + dx), static_cast<float>(y + dy));
        sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        ++n;
      }
    // Ties go to the smaller shift: a picture that does not move says so.
    const double mean = sum / n;
    if (mean < best - 1e-9 || (mean <= best + 1e-9 && std::abs(d) < std::abs(best_shift))) {
      best = std::min(best, mean);
      best_shift = d;
    }
  }
  return best_shift;
}

// Where the picture is measured. Sideways: a wide band across the course ahead, above the
// character (the track's edges and the rails). Along the screen: a strip below the character
// and between the stick and the jump button, where the near end of the start platform lies
// across the view (lines along the run look the same from nearer or farther away).
constexpr Region kAcross{120, 470, kWidth - 120, 760};
constexpr Region kAlong{210, 120, 330, 340};

}  // namespace

TEST(StickWindow, ADragFromTheRingsCentreTowardsEachEdgeRunsThatWay) {
  if (!has_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (tools/setup.sh installs it)";
  const engine::SpriteRef still = play("still", script(0, 0, 0));
  ASSERT_TRUE(still);
  struct Case {
    const char* edge;
    float x, y;  // the drag, screen right and up
  };
  const Case cases[] = {{"right", 1, 0}, {"left", -1, 0}, {"top", 0, 1}, {"bottom", 0, -1}};
  for (const Case& c : cases) {
    const engine::SpriteRef moved = play(c.edge, script(c.x, c.y, 0.3f));
    ASSERT_TRUE(moved) << c.edge;
    const engine::Vec2 shift{static_cast<float>(picture_shift(*still, *moved, kAcross, false)),
                             static_cast<float>(picture_shift(*still, *moved, kAlong, true))};
    const std::string seen = std::string("towards the ") + c.edge + " edge the course slid (" +
                             std::to_string(shift.x) + ", " + std::to_string(shift.y) + ") px";
    // The character runs with the drag, so the course slides against it: a sideways run slides it
    // sideways, a run up the screen (away from the camera) brings it nearer, lower on the screen.
    RecordProperty(c.edge, seen);
    const engine::Vec2 drag{c.x, c.y};
    EXPECT_LT(glm::dot(shift, drag), -8) << seen;
    EXPECT_LT(std::abs(glm::dot(shift, {drag.y, -drag.x})), 8) << seen << ": not straight";
  }
}
