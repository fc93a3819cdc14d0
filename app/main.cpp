// round-rush: the game. Until the full game scene lands, it runs the demo course — in a window
// by default (OpenGL through SDL2), or headless with --headless, reporting where its obstacles
// are.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "content/demo_scene.h"
#include "engine/audio/audio_device.h"
#include "engine/core/random.h"
#include "engine/platform/app.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/renderer.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/storage.h"
#include "game/profile/data_manager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kDefaultSeconds = 5;

/// When a run stops by itself: after some seconds of game time and/or some frames.
struct Limits {
  std::optional<float> seconds;
  std::optional<long> frames;
  bool reached(const engine::Scene& scene, long frames_run) const {
    if (frames && frames_run >= *frames) return true;
    return seconds && frames_run > 0 && scene.time().time() >= *seconds - 1e-4f;
  }
};

void print_header(const content::DemoScene& demo) {
  std::printf("Round Rush demo course: finish at %s, %zu elements\n",
              engine::to_string(demo.course.builder->Finish_Position->position()).c_str(),
              demo.course.builder->get_elements().size());
}

int run_headless(Limits limits) {
  engine::Scene scene;
  const content::DemoScene demo = content::build_demo_scene(scene);
  print_header(demo);
  int reported = -1;
  long frames = 0;
  while (!limits.reached(scene, frames)) {
    scene.tick(kFrame);
    ++frames;
    const int whole = static_cast<int>(scene.time().time() + 1e-4f);
    if (whole != reported) {
      reported = whole;
      const content::DemoCourse& c = demo.course;
      std::printf("t=%5.2f spinner yaw %6.1f  shuttle %s  tracker %s\n", scene.time().time(),
                  c.spinner->transform().euler_angles().y,
                  engine::to_string(c.shuttle->transform().position()).c_str(),
                  engine::to_string(c.tracker->transform().position()).c_str());
    }
  }
  return 0;
}

struct WindowRun {
  engine::WindowOptions window;
  Limits limits;
  std::string screenshot;
};

int run_window(WindowRun run) {
  std::unique_ptr<engine::SdlWindow> window;
  try {
    window = std::make_unique<engine::SdlWindow>(run.window);
  } catch (const engine::WindowError& e) {
    std::fprintf(stderr, "round-rush: %s\n", e.what());
    return 1;
  }
  // Without a display SDL draws offscreen; nobody could close that window, so it ends by itself.
  if (window->video_driver() == "offscreen" && !std::getenv("SDL_VIDEODRIVER")) {
    std::fprintf(stderr, "round-rush: no display found; drawing offscreen (--headless skips it)\n");
    if (!run.limits.seconds && !run.limits.frames) run.limits.seconds = kDefaultSeconds;
  }

  engine::audio_device().open();
  int status = 0;
  {
    engine::Scene scene;
    engine::Renderer& renderer = scene.service<engine::Renderer>();
    try {
      auto gl = std::make_unique<engine::GlRenderBackend>(
          window->gles() ? engine::GlslDialect::GLSL_300_ES : engine::GlslDialect::GLSL_330_CORE);
      std::printf("Round Rush: %s window %dx%d, %s\n", window->video_driver().c_str(),
                  window->drawable_width(), window->drawable_height(), gl->description().c_str());
      renderer.set_backend(std::move(gl));
    } catch (const engine::RenderError& e) {
      std::fprintf(stderr, "round-rush: %s\n", e.what());
      status = 1;
    }
    if (status == 0) {
      const content::DemoScene demo = content::build_demo_scene(scene);
      print_header(demo);
      // A screenshot is of a known moment: fixed frame times, as fast as the machine draws.
      const bool fixed_step = !run.screenshot.empty();
      engine::FramePacer pacer;
      long frames = 0;
      bool finished = false;
      while (window->pump_events(scene) && !scene.service<engine::App>().quit_requested()) {
        pacer.set_target_frame_rate(scene.service<engine::App>().target_frame_rate());
        scene.tick(fixed_step ? kFrame : pacer.wait());
        ++frames;
        if (run.limits.reached(scene, frames)) {
          finished = true;
          if (!run.screenshot.empty() && !renderer.save_screenshot(run.screenshot)) status = 1;
          break;
        }
        window->swap_buffers();
      }
      if (!finished && !run.screenshot.empty()) {
        std::fprintf(stderr, "round-rush: the window closed before the screenshot was taken\n");
        status = 1;
      }
    }
    renderer.set_backend(nullptr);  // its GL objects go while the context is still there
  }
  engine::audio_device().use_headless();  // before the window shuts SDL down
  window.reset();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Round Rush: a knockout party race"};
  float seconds = kDefaultSeconds;
  long frames = 0;
  std::uint64_t seed = 1;
  bool headless = false;
  std::string data_dir;
  bool no_save = false;
  std::string screenshot;
  engine::WindowOptions window;
  auto* seconds_opt = app.add_option("--seconds", seconds, "Seconds of game time to run, then quit")
                          ->check(CLI::Range(0.0f, 3600.0f));
  auto* frames_opt = app.add_option("--frames", frames, "Frames to run, then quit")
                         ->check(CLI::Range(1L, 10000000L));
  app.add_option("--seed", seed, "Seed of the random source");
  auto* headless_opt = app.add_flag("--headless", headless, "Run without a window");
  app.add_option("--data-dir", data_dir,
                 "Directory of the saved profile (default: the user's data directory)");
  app.add_flag("--no-save", no_save, "Keep the profile in memory only; nothing is written");
  app.add_option(
         "--screenshot", screenshot,
         "Write the last frame as a PNG file and quit (after --seconds, default 5, or --frames)")
      ->excludes(headless_opt);
  app.add_option("--width", window.width, "Window width in points")
      ->check(CLI::Range(64, 8192))
      ->excludes(headless_opt);
  app.add_option("--height", window.height, "Window height in points")
      ->check(CLI::Range(64, 8192))
      ->excludes(headless_opt);
  app.add_flag("--gles", window.gles, "Draw with an OpenGL ES 3.0 context instead of OpenGL 3.3")
      ->excludes(headless_opt);
  CLI11_PARSE(app, argc, argv);

  // The profile is the player's progress: when its store cannot be opened the game stops rather
  // than play on and lose what is earned.
  std::unique_ptr<engine::KeyValueStore> store;
  try {
    store = no_save ? std::make_unique<engine::MemoryStore>() : engine::open_store({data_dir});
  } catch (const engine::StorageError& e) {
    std::fprintf(stderr, "round-rush: %s\n", e.what());
    return 1;
  }
  engine::set_storage(store.get());
  const auto& profile = game::DataManager::instance().user_data;
  std::printf("Profile: %d coins, %d crowns, skin %d\n", profile.coins_count, profile.crowns_count,
              profile.current_skin);
  engine::random().set_seed(seed);

  Limits limits;
  if (seconds_opt->count() > 0) limits.seconds = seconds;
  if (frames_opt->count() > 0) limits.frames = frames;
  // Headless runs and screenshots always end by themselves; a window runs until it is closed.
  if ((headless || !screenshot.empty()) && !limits.seconds && !limits.frames)
    limits.seconds = kDefaultSeconds;

  const int status = headless ? run_headless(limits) : run_window({window, limits, screenshot});
  engine::set_storage(nullptr);
  return status;
}
