// The rendered game end to end: round-rush draws the demo into a real OpenGL context (SDL's
// offscreen driver, and Xvfb when it is installed) and writes a screenshot. The pixels it is
// checked at come from the same demo scene built headless, so moving a box or a label in the
// demo moves the test's samples with it.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "content/demo_scene.h"
#include "engine/platform/input_event.h"
#include "engine/platform/screen.h"
#include "engine/ui/draw_item.h"
#include "engine/ui/event_system.h"
#include "engine/ui/sprite_factory.h"
#include "engine/ui/ui_system.h"
#include "pixels.h"
#include "run_command.h"
#include "test_world.h"

using namespace engine;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kFrames = 30;

/// The programs a start keeps in the cache: three mesh programs, the particles' and the UI's.
constexpr std::size_t kPrograms = 5;

/// The inode of each file in `dir`: a file stored again (a new file renamed over the old) gets a
/// new one.
std::map<std::string, ino_t> inodes_in(const std::filesystem::path& dir) {
  std::map<std::string, ino_t> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    struct stat st {};
    if (stat(e.path().c_str(), &st) == 0) out[e.path().filename().string()] = st.st_ino;
  }
  return out;
}

/// A directory of this test program's own, removed when it ends.
const TempDir& test_dir() {
  static const TempDir dir("round_rush_app_");
  return dir;
}
std::string temp_dir() {
  return test_dir().path();
}

/// Runs round-rush with `args`, after `prefix` (environment, a wrapper), capturing its output.
RunResult round_rush(const std::string& prefix, const std::string& args) {
  return run_command(prefix + " '" ROUND_RUSH_EXE "' --no-save " + args, test_dir(), true);
}

std::string shot_args(const std::string& file) {
  return "--demo --screenshot '" + file + "' --frames " + std::to_string(kFrames) + " --width " +
         std::to_string(kWidth) + " --height " + std::to_string(kHeight);
}

/// A screenshot taken through SDL's offscreen driver, once per test program.
const Sprite& offscreen_shot() {
  static const SpriteRef shot = [] {
    const std::string file = temp_dir() + "/offscreen.png";
    const RunResult r = round_rush("SDL_VIDEODRIVER=offscreen", shot_args(file));
    EXPECT_EQ(r.status, 0) << r.output;
    return SpriteFactory::load(file);
  }();
  if (!shot) {
    static const Sprite empty;
    return empty;
  }
  return *shot;
}

/// Share of the pixels of a screen rectangle that pass `test`.
template <typename Test>
float share(const Sprite& img, Rect r, Test&& test) {
  int hits = 0, all = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y_max()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x_max()); ++x, ++all)
      hits += test(at(img, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) ? 1 : 0;
  return all ? static_cast<float>(hits) / static_cast<float>(all) : 0;
}

/// The demo as the app had it when it took the screenshot.
struct DemoWorld {
  TestWorld w;
  content::DemoScene demo = [this] {
    w.scene.service<Screen>().set_size(kWidth, kHeight);
    return content::build_demo_scene(w.scene);
  }();
  DemoWorld() { w.run_frames(kFrames); }

  const DrawItem& item(const std::string& object_name) {
    for (const DrawItem& d : w.scene.service<UISystem>().draw_list())
      if (d.object && d.object->name() == object_name) return d;
    ADD_FAILURE() << "nothing drawn for " << object_name;
    static const DrawItem none;
    return none;
  }
  Vec2 screen_of(const std::string& path, Vec3 offset = {0, 0, 0}) {
    GameObject* go = w.scene.find(path);
    EXPECT_NE(go, nullptr) << path;
    const Vec3 p =
        demo.camera->world_to_screen_point(go ? go->transform().position() + offset : Vec3(0));
    EXPECT_GT(p.z, 0) << path << " is behind the camera";
    return {p.x, p.y};
  }
};

}  // namespace

TEST(Screenshot, ShowsTheSkyTheBoxesTheParticlesAndTheUi) {
  const Sprite& img = offscreen_shot();
  ASSERT_EQ(img.width, kWidth);
  ASSERT_EQ(img.height, kHeight);
  DemoWorld d;

  // Background: just below the title band on the left, where the camera looks above the horizon.
  const DrawItem& band = d.item("Title_Band");
  const Vec2 sky_point{6, band.rect.y - 6};
  {
    // The ground is a finite plane: the sky shows where the ray passes above it or beyond it.
    const Ray ray = d.demo.camera->screen_point_to_ray(sky_point);
    const Transform& ground = d.w.scene.find("Ground")->transform();
    const float half = 5 * ground.local_scale().x;  // a plane is 10 units wide
    if (ray.direction.y < 0) {
      const Vec3 hit =
          ray.origin + ray.direction * ((ground.position().y - ray.origin.y) / ray.direction.y);
      ASSERT_TRUE(std::abs(hit.x - ground.position().x) > half ||
                  std::abs(hit.z - ground.position().z) > half)
          << "the sample point looks at the ground";
    }
  }
  const Rgb sky = at(img, sky_point.x, sky_point.y);
  EXPECT_TRUE(near(sky, bytes(d.demo.camera->background_color), 1)) << str(sky);

  // A box: the top face of the spinning bar, lit, in the obstacles' orange.
  const Vec2 bar = d.screen_of("Demo_Course/Start/Spinner/Spinner_Bar", {0, 0.3f, 0});
  const Rgb obstacle = at(img, bar.x, bar.y);
  EXPECT_GT(obstacle.r, obstacle.g + 60) << str(obstacle);
  EXPECT_GT(obstacle.r, obstacle.b + 80) << str(obstacle);
  // The floor under it is the light track colour, not the sky and not the obstacle.
  const Vec2 floor = d.screen_of("Demo_Course/Start/Floor", {2.5f, 0.25f, -4});
  const Rgb track = at(img, floor.x, floor.y);
  EXPECT_GT(std::min({track.r, track.g, track.b}), 150) << str(track);
  EXPECT_LT(std::abs(track.r - track.b), 40) << str(track);

  // Particles: yellow confetti around the finish banner.
  const Vec2 fx = d.screen_of("Demo_Course/Finish_Line/Confetti");
  const float yellow = share(img, {fx.x - 60, fx.y - 60, 120, 120},
                             [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 110; });
  EXPECT_GT(yellow, 0.002f);

  // The title: white glyphs on the dark band — some of its pixels, far from all.
  const DrawItem& title = d.item("Title");
  const float white =
      share(img, title.rect, [](Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; });
  EXPECT_GT(white, 0.01f);
  EXPECT_LT(white, 0.4f);
  // The band is see-through: darker than the sky it covers, but not black.
  const Rgb band_pixel = at(img, 3, band.rect.y + 3);
  EXPECT_LT(band_pixel.b, sky.b) << str(band_pixel);
  EXPECT_GT(band_pixel.b, 40) << str(band_pixel);

  // The button: its colour at the left end, its dark label in the middle.
  const DrawItem& button = d.item("View_Button");
  const Rgb face = at(img, button.rect.x + button.rect.width * 0.06f, button.rect.center().y);
  EXPECT_TRUE(near(face, bytes(button.color), 2))
      << str(face) << " vs " << str(bytes(button.color));
  const float dark = share(img, d.item("Label").rect, [](Rgb c) { return c.r < 110 && c.b < 110; });
  EXPECT_GT(dark, 0.01f);
}

TEST(Screenshot, XvfbDrawsTheSameImage) {
  if (!has_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (tools/setup.sh installs it)";
  const std::string file = temp_dir() + "/xvfb.png";
  const RunResult r =
      round_rush("env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x1024x24'", shot_args(file));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(": x11 window"), std::string::npos) << r.output;
  const SpriteRef x11 = SpriteFactory::load(file);
  ASSERT_TRUE(x11);
  expect_same_image(*x11, offscreen_shot());
}

TEST(Screenshot, AnOpenGlEsContextDrawsTheSameImage) {
  // The shaders are kept inside what GLSL ES 3.00 allows: the phone's context must compile them
  // and draw exactly what the desktop one does.
  const std::string file = temp_dir() + "/gles.png";
  const RunResult r = round_rush("SDL_VIDEODRIVER=offscreen", shot_args(file) + " --gles");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("OpenGL ES"), std::string::npos) << r.output;
  const SpriteRef es = SpriteFactory::load(file);
  ASSERT_TRUE(es);
  expect_same_image(*es, offscreen_shot());
}

TEST(Screenshot, ProgramsKeptInTheCacheFolderDrawTheSameImage) {
  // The first start compiles and keeps every program under XDG_CACHE_HOME; the second takes them
  // from there (the particles' at their first draw) and draws the same picture.
  const std::string cache = temp_dir() + "/cache";
  const std::filesystem::path programs = std::filesystem::path(cache) / "round-rush" / "programs";
  auto count_files = [&] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(programs)) ++n;
    return n;
  };
  const std::string env = "SDL_VIDEODRIVER=offscreen XDG_CACHE_HOME='" + cache + "'";
  for (const char* run : {"cold", "warm"}) {
    const std::string file = temp_dir() + "/cache_" + run + ".png";
    const RunResult r = round_rush(env, shot_args(file));
    ASSERT_EQ(r.status, 0) << run << ": " << r.output;
    ASSERT_TRUE(std::filesystem::is_directory(programs)) << run;
    EXPECT_EQ(count_files(), kPrograms) << run << ": one file per program";
    const SpriteRef shot = SpriteFactory::load(file);
    ASSERT_TRUE(shot) << run;
    expect_same_image(*shot, offscreen_shot());
  }
}

TEST(Screenshot, AStartOnOneCoreKeepsProgramsBesideThoseOfStartsOnMore) {
  // Mesa's software driver refuses a program binary made by a process that could use another
  // number of processors. A start pinned to one core keeps programs of its own beside those of
  // the starts that are not pinned, so neither refuses and overwrites the other's at every turn.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one processor: every start sees the same";
  int core = 0;
  while (!CPU_ISSET(core, &allowed)) ++core;
  const std::string cache = temp_dir() + "/cache_by_cores";
  const std::filesystem::path programs = std::filesystem::path(cache) / "round-rush" / "programs";
  const std::string env = "SDL_VIDEODRIVER=offscreen XDG_CACHE_HOME='" + cache + "'";
  const std::string one_core = env + " taskset -c " + std::to_string(core);
  const struct {
    const char* what;
    std::string prefix;
    std::size_t files;  // programs kept after the start
    bool writes;        // whether the start stores any program
  } starts[] = {
      {"on every core", env, kPrograms, true},
      {"on one core", one_core, 2 * kPrograms, true},
      {"on every core again", env, 2 * kPrograms, false},
      {"on one core again", one_core, 2 * kPrograms, false},
  };
  std::map<std::string, ino_t> kept;
  for (const auto& start : starts) {
    const std::string file = temp_dir() + "/cores.png";
    const RunResult r = round_rush(start.prefix, shot_args(file));
    ASSERT_EQ(r.status, 0) << start.what << ": " << r.output;
    const std::map<std::string, ino_t> now = inodes_in(programs);
    EXPECT_EQ(now.size(), start.files) << start.what;
    for (const auto& [name, inode] : kept) {
      ASSERT_TRUE(now.count(name)) << start.what << ": " << name << " is gone";
      EXPECT_EQ(now.at(name), inode) << start.what << ": " << name << " was stored again";
    }
    EXPECT_EQ(now.size() > kept.size(), start.writes) << start.what;
    kept = now;
    const SpriteRef shot = SpriteFactory::load(file);
    ASSERT_TRUE(shot) << start.what;
    expect_same_image(*shot, offscreen_shot());
  }
}

TEST(App, AWindowThatCannotOpenIsAOneLineErrorAndAFailure) {
  const RunResult r = round_rush("SDL_VIDEODRIVER=no-such-driver", "--frames 1");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("round-rush: cannot start the video system: "), std::string::npos)
      << r.output;
}

TEST(App, AScreenshotThatCannotBeWrittenFails) {
  const RunResult r = round_rush("SDL_VIDEODRIVER=offscreen",
                                 "--demo --frames 1 --screenshot /no/such/dir/shot.png");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("/no/such/dir/shot.png"), std::string::npos) << r.output;
}

TEST(App, HeadlessKeepsReportingTheObstacles) {
  const RunResult r = round_rush("", "--demo --headless --seconds 1");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("t= 1.00 spinner yaw   90.0"), std::string::npos) << r.output;
  const RunResult bad = round_rush("", "--headless --screenshot x.png");
  EXPECT_NE(bad.status, 0) << "a screenshot needs a window";
}

TEST(DemoScene, TheButtonCyclesTheCameraThroughTheViews) {
  DemoWorld d;
  const auto& views = content::demo_views();
  ASSERT_GE(views.size(), 2u);
  EXPECT_TRUE(approx(d.demo.camera->transform().position(), views[0].position));
  for (std::size_t i = 1; i <= views.size(); ++i) {
    ASSERT_TRUE(d.w.scene.service<EventSystem>().tap("Demo_Canvas/View_Button", kMousePointerId));
    d.w.run_frames(1);
    const content::DemoView& v = views[i % views.size()];
    EXPECT_TRUE(approx(d.demo.camera->transform().position(), v.position)) << v.name;
    EXPECT_EQ(d.demo.view_label->text, "View: " + v.name);
  }
}
