#include "app/game_run.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "app/frame_loop.h"
#include "app/game_scene.h"
#include "app/input_script.h"
#include "app/match_recorder.h"
#include "app/menu_pilot.h"
#include "app/output_file.h"
#include "app/progress_line.h"
#include "app/run_report.h"
#include "app/script_player.h"
#include "app/script_recorder.h"
#include "app/stats_line.h"
#include "content/demo_scene.h"
#include "content/game_scene.h"
#include "engine/audio/audio_device.h"
#include "engine/core/random.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/renderer.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/storage.h"
#include "game/bots/autopilot.h"
#include "game/character/player_controller.h"
#include "game/flow/gameplay_controller.h"
#include "game/profile/data_manager.h"

namespace app {

namespace {

/// Game seconds a run without a script, an autopilot or a window goes on for.
constexpr float kDefaultSeconds = 5;

/// The demo course's obstacles, printed once per second of game time in headless demo runs.
class DemoPrinter : public FrameClient {
 public:
  DemoPrinter(const content::DemoScene& demo, std::FILE* out) : demo_(demo), out_(out) {}
  void after_tick(engine::Scene& scene) override {
    const int whole = static_cast<int>(scene.time().time() + 1e-4f);
    if (whole == reported_) return;
    reported_ = whole;
    const content::DemoCourse& c = demo_.course;
    std::fprintf(out_, "t=%5.2f spinner yaw %6.1f  shuttle %s  tracker %s\n", scene.time().time(),
                 c.spinner->transform().euler_angles().y,
                 engine::to_string(c.shuttle->transform().position()).c_str(),
                 engine::to_string(c.tracker->transform().position()).c_str());
  }

 private:
  const content::DemoScene& demo_;
  std::FILE* out_;
  int reported_ = -1;
};

const char* end_name(RunEnd end) {
  switch (end) {
    case RunEnd::LIMIT:
      return "limit";
    case RunEnd::WORK_DONE:
      return "work_done";
    case RunEnd::CLOSED:
      return "closed";
    case RunEnd::QUIT:
      return "quit";
    case RunEnd::FAILED:
      return "failed";
    case RunEnd::INTERRUPTED:
      return "interrupted";
  }
  return "limit";
}

/// Writes the report; false (with one line on stderr) when it cannot.
bool write_report(const std::string& path, const RunReport& report) {
  const std::string text = report_text(report);
  std::string why;
  if (path == "-" ? write_stdout(text, why) : write_output(path, text, why)) return true;
  std::fprintf(stderr, "round-rush: cannot write the report to %s: %s\n",
               path == "-" ? "standard output" : path.c_str(), why.c_str());
  return false;
}

/// Opens the sound card once the first frame is on screen, on a thread of its own, and plays
/// through it from the frame its result is in; a sound asked for before then opens it at once.
class SoundOpener : public FrameClient {
 public:
  void before_tick(engine::Scene& /*scene*/) override {
    if (frames_++ > 0) engine::audio_device().open_in_background();
    engine::audio_device().poll();
  }

 private:
  long frames_ = 0;
};

/// Everything a run sets up in the scene: what is built and who takes part in the frames.
struct Session {
  std::optional<content::DemoScene> demo;
  std::optional<GameHandles> game;
  std::unique_ptr<DemoPrinter> printer;
  std::unique_ptr<ScriptPlayer> script;
  std::unique_ptr<MatchRecorder> recorder;
  std::unique_ptr<MenuPilot> pilot;
  std::unique_ptr<ScriptRecorder> recording;
  std::unique_ptr<ProgressLine> progress;
  std::unique_ptr<StatsLine> stats;
  std::unique_ptr<SoundOpener> sound;
};

/// Builds the scene and the frame clients.
void set_up(const Options& o, engine::Scene& scene, std::optional<InputScript>& script,
            RunReport& report, Session& s, std::FILE* info) {
  if (o.plays_game()) s.game = build_game(scene);
  if (!s.game) {
    s.demo = content::build_demo_scene(scene);
    std::fprintf(info, "Round Rush demo course: finish at %s, %zu elements\n",
                 engine::to_string(s.demo->course.builder->Finish_Position->position()).c_str(),
                 s.demo->course.builder->get_elements().size());
    if (o.headless) s.printer = std::make_unique<DemoPrinter>(*s.demo, info);
  }
  game::ControlPadDriver pad;
  if (s.game)
    pad =
        game::ControlPadDriver(scene.service<engine::Input>(), s.game->stick, s.game->jump_button);
  if (script) s.script = std::make_unique<ScriptPlayer>(std::move(*script), pad);
  if (s.game) {
    s.recorder = std::make_unique<MatchRecorder>(*s.game, report);
    if (o.autopilot) {
      MenuPilot::Settings settings;
      settings.matches = o.matches;
      settings.seed = o.seed;
      settings.collect_with_ad = o.collect_with_ad;
      s.pilot = std::make_unique<MenuPilot>(*s.game, *s.recorder, settings);
      if (!o.record_script.empty()) {
        s.recording = std::make_unique<ScriptRecorder>(game::ControlPadDriver::kStickPointer,
                                                       game::ControlPadDriver::kJumpPointer);
        ScriptRecorder* recording = s.recording.get();
        s.pilot->set_tap_listener([recording, &scene](engine::Button& b) {
          recording->note_tap(scene.time().time_precise(), object_path(b.game_object()));
        });
        s.pilot->set_seed_listener([recording, &scene](std::uint64_t seed) {
          recording->note_seed(scene.time().time_precise(), seed);
        });
      }
      if (s.game->match && s.game->match->player_controller) {
        auto& ap = s.game->match->player_controller->game_object().add_component<game::Autopilot>();
        ap.stick = s.game->stick;
        ap.jump_button = s.game->jump_button;
        ap.seed = o.seed;
      }
    }
  }
  const bool long_run = o.autopilot || script.has_value() || s.script;
  MatchRecorder* recorder = s.recorder.get();
  s.progress = std::make_unique<ProgressLine>(
      stderr, long_run && ProgressLine::is_terminal(stderr),
      [recorder] { return recorder ? recorder->matches_finished() : 0; },
      o.autopilot ? o.matches : 0);
  // Statistics keep out of a report that goes to standard output.
  if (o.stats) s.stats = std::make_unique<StatsLine>(o.report == "-" ? stderr : stdout);
}

void add_clients(FrameLoop& loop, Session& s) {
  if (s.script) loop.add(*s.script);
  if (s.pilot) loop.add(*s.pilot);
  if (s.printer) loop.add(*s.printer);
  if (s.recorder) loop.add(*s.recorder);
  if (s.recording) loop.add(*s.recording);
  loop.add(*s.progress);
  if (s.stats) loop.add(*s.stats);
  if (s.sound) loop.add(*s.sound);
}

Limits limits_of(const Options& o, bool ends_by_itself) {
  Limits limits;
  if (o.seconds) limits.seconds = *o.seconds;
  if (o.frames) limits.frames = *o.frames;
  if (!limits.seconds && !limits.frames && !ends_by_itself && (o.headless || !o.screenshot.empty()))
    limits.seconds = kDefaultSeconds;
  return limits;
}

/// The frames of one run in the scene as it is set up; fills the report's run fields.
int play(const Options& o, engine::Scene& scene, FrameBackend& backend, Session& s,
         RunReport& report, engine::SdlWindow* window) {
  FrameLoop loop(scene, backend);
  add_clients(loop, s);
  Limits limits = limits_of(o, s.script || s.pilot);
  // Without a display SDL draws offscreen; nobody could close that window, so it ends by itself.
  if (window && window->video_driver() == "offscreen" && !std::getenv("SDL_VIDEODRIVER") &&
      !s.script && !s.pilot) {
    std::fprintf(stderr, "round-rush: no display found; drawing offscreen (--headless skips it)\n");
    if (!limits.seconds && !limits.frames) limits.seconds = kDefaultSeconds;
  }
  const RunEnd end = loop.run(limits);
  s.progress->finish();
  if (s.recorder) s.recorder->finish();
  report.frames = loop.frames();
  report.simulated_seconds = scene.time().time_precise();
  report.end = end_name(end);
  int status = 0;
  if (end == RunEnd::INTERRUPTED) {
    std::fprintf(stderr, "round-rush: stopped by %s after %ld frames\n",
                 interrupt_signal() == SIGINT ? "SIGINT" : "SIGTERM", loop.frames());
  }
  if (s.recording && !s.recording->write(o.record_script)) status = 1;
  if (end == RunEnd::FAILED) {
    std::fprintf(stderr, "round-rush: %s\n", loop.failure().c_str());
    status = 1;
  }
  if (!o.screenshot.empty()) {
    if (end == RunEnd::CLOSED) {
      std::fprintf(stderr, "round-rush: the window closed before the screenshot was taken\n");
      status = 1;
    } else if (!scene.service<engine::Renderer>().save_screenshot(o.screenshot)) {
      status = 1;
    }
  }
  return status;
}

/// Exit status of a run whose course files cannot be played: bad input, like a bad flag or script.
constexpr int kBadCourseStatus = 2;

/// Sets the run up; false, with the course file's errors on stderr, when a course cannot be
/// played.
bool try_set_up(const Options& o, engine::Scene& scene, std::optional<InputScript>& script,
                RunReport& report, Session& s, std::FILE* info) {
  try {
    set_up(o, scene, script, report, s, info);
  } catch (const content::CourseLoadError& e) {
    for (const std::string& line : e.lines())
      std::fprintf(stderr, "round-rush: %s\n", line.c_str());
    return false;
  }
  return true;
}

int run_headless(const Options& o, std::optional<InputScript>& script, RunReport& report,
                 Teardown teardown) {
  auto scene = std::make_unique<engine::Scene>();
  auto s = std::make_unique<Session>();
  std::FILE* info = o.report == "-" ? stderr : stdout;
  if (!try_set_up(o, *scene, script, report, *s, info)) return kBadCourseStatus;
  HeadlessBackend backend;
  const int status = play(o, *scene, backend, *s, report, nullptr);
  // Taking the scene down costs a start as much as its first frame, and writes nothing: a run
  // that ends its process next leaves it to the process's end.
  if (teardown == Teardown::LEFT_TO_EXIT) {
    static_cast<void>(s.release());
    static_cast<void>(scene.release());
  }
  return status;
}

/// The OpenGL backend for the window's context, or null (said on standard error) when it cannot
/// be made. Linked programs are kept between runs: a start on a known driver compiles nothing.
std::unique_ptr<engine::GlRenderBackend> make_gl_backend(const engine::SdlWindow& window) {
  try {
    const std::filesystem::path cache = engine::default_cache_dir();
    return std::make_unique<engine::GlRenderBackend>(
        window.gles() ? engine::GlslDialect::GLSL_300_ES : engine::GlslDialect::GLSL_330_CORE,
        cache.empty() ? cache : cache / "programs", window.accelerated());
  } catch (const engine::RenderError& e) {
    std::fprintf(stderr, "round-rush: %s\n", e.what());
    return nullptr;
  }
}

/// Plays the built scene in the window until the run ends; returns the exit status.
int play_window(const Options& o, engine::Scene& scene, Session& s, RunReport& report,
                engine::SdlWindow& window, bool fast) {
  // The sound card opens after the first frame (its sources, made headless while the scene was
  // built, move to it by themselves): SDL starts its audio only after the video, and the first
  // picture need not wait for it.
  if (!fast) {
    engine::audio_device().open_later();
    s.sound = std::make_unique<SoundOpener>();
  }
  if (o.window_input) window.route_input(scene);
  const auto timing = fast               ? WindowBackend::Timing::FIXED_FAST
                      : o.fixed_frames() ? WindowBackend::Timing::FIXED_PACED
                                         : WindowBackend::Timing::MEASURED;
  WindowBackend backend(window, timing);
  return play(o, scene, backend, s, report, &window);
}

int run_window(const Options& o, std::optional<InputScript>& script, RunReport& report,
               Teardown teardown) {
  std::FILE* info = o.report == "-" ? stderr : stdout;
  // Fixed frames drawn as fast as possible would garble the sound; such runs stay silent.
  const bool fast = o.fast || !o.screenshot.empty();
  std::unique_ptr<engine::SdlWindow> window;
  int status = 0;
  {
    auto scene_ptr = std::make_unique<engine::Scene>();
    engine::Scene& scene = *scene_ptr;
    engine::Renderer& renderer = scene.service<engine::Renderer>();
    renderer.render_scale = o.render_scale;
    // The session lives inside the renderer's block: its scene objects go before the GL backend.
    auto session = std::make_unique<Session>();
    Session& s = *session;
    // The scene is built while the window opens and the OpenGL driver loads, which takes as long
    // again and touches nothing of the scene. What the build prints waits for the window's line.
    // Once the window is open the scene wakes on the same thread, while the shaders load: what
    // wakes reads the screen, which by then has the window's size (as it would at the first
    // frame, where a scene wakes otherwise).
    //
    // What each thread may touch until `builder.join()`:
    // - the build thread: `scene` (and its services other than the renderer), `s`, `script`,
    //   `report`, `built_info`, `built` and `build_failure`, the process's audio device (its
    //   sources are made headless here) and the log; `o` it only reads;
    // - this thread: `window`, `gl`, `status`, `opened` and `info`, and `o` read-only. The
    //   renderer service is made before the thread starts and is not touched until the join.
    // The two meet only through `opened` (the drawable's size) and the join; the lambda names
    // what it captures so the list above stays true.
    char* built_text = nullptr;
    std::size_t built_size = 0;
    std::FILE* built_info = open_memstream(&built_text, &built_size);
    std::exception_ptr build_failure;
    bool built = false;
    std::promise<std::pair<int, int>> opened;  // the drawable's size; 0 x 0 when none opened
    auto build = [&o, &scene, &script, &report, &s, &built, &build_failure, built_info, info,
                  drawable = opened.get_future()]() mutable {
      try {
        built = try_set_up(o, scene, script, report, s, built_info ? built_info : info);
        const auto [width, height] = drawable.get();
        if (built && width > 0 && height > 0) {
          scene.service<engine::Screen>().set_size(width, height);
          scene.load();
        }
      } catch (...) {
        build_failure = std::current_exception();
      }
    };
#ifndef __EMSCRIPTEN__
    std::thread builder(std::move(build));
#endif
    std::pair<int, int> drawable_size{0, 0};
    try {
      window = std::make_unique<engine::SdlWindow>(o.window);
      drawable_size = {window->drawable_width(), window->drawable_height()};
    } catch (const engine::WindowError& e) {
      std::fprintf(stderr, "round-rush: %s\n", e.what());
      status = 1;
    }
    opened.set_value(drawable_size);  // the builder wakes the scene, or (no window) just ends
#ifdef __EMSCRIPTEN__
    build();  // a page has one thread (threads need headers a plain static host does not send)
#endif
    // The backend's shaders compile meanwhile too; it joins the renderer once the scene is built.
    std::unique_ptr<engine::GlRenderBackend> gl;
    if (status == 0 && !(gl = make_gl_backend(*window))) status = 1;
#ifndef __EMSCRIPTEN__
    builder.join();
#endif
    if (built_info) std::fclose(built_info);
    if (gl) {
      std::fprintf(info, "Round Rush: %s window %dx%d, %s\n", window->video_driver().c_str(),
                   window->drawable_width(), window->drawable_height(), gl->description().c_str());
      renderer.set_backend(std::move(gl));
    }
    if (built_text) {
      if (status == 0) std::fwrite(built_text, 1, built_size, info);
      std::free(built_text);
    }
    if (build_failure) std::rethrow_exception(build_failure);
    if (status == 0 && !built) status = kBadCourseStatus;
    if (status == 0) status = play_window(o, scene, s, report, *window, fast);
    if (teardown == Teardown::LEFT_TO_EXIT) {
      // Its objects are only memory now, and the backend's GL objects go with the context: the
      // process's end frees them all at once (the sound stops and the window closes below).
      static_cast<void>(session.release());
      static_cast<void>(scene_ptr.release());
    } else {
      renderer.set_backend(nullptr);  // its GL objects go while the context is still there
    }
  }
  engine::audio_device().use_headless();  // before the window shuts SDL down
  window.reset();
  return status;
}

/// `text` broken into lines of at most `width` characters at blanks (a longer word, a path, is
/// cut), so that a system dialog, which breaks lines only where the text does, fits the screen.
std::string wrapped(const std::string& text, std::size_t width) {
  std::string out;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t stop = std::min(text.find('\n', start), text.size());
    std::string line;
    for (std::size_t at = start; at < stop;) {
      const std::size_t end = std::min(text.find(' ', at), stop);
      std::string word = text.substr(at, end - at);
      at = end + 1;
      if (word.empty()) continue;
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        out += line + '\n';
        line.clear();
      }
      for (; word.size() > width; word.erase(0, width)) out += word.substr(0, width) + '\n';
      line += (line.empty() ? "" : " ") + word;
    }
    out += line;
    if (stop < text.size()) out += '\n';
    start = stop + 1;
  }
  return out;
}

/// A headless run stops at the end of the frame a SIGINT or SIGTERM arrives in, and still writes
/// its report (a window hears of them through SDL, as a close).
void stop_on_signals() {
  struct sigaction action {};
  action.sa_handler = [](int signal) { request_interrupt(signal); };
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

/// The profile as the store holds it, read back through a profile owner of its own: after a save
/// that failed, what the game had in memory never reached the store.
engine::Json stored_profile(engine::KeyValueStore& store) {
  try {
    const game::DataManager readback(store);
    return profile_json(readback.user_data);
  } catch (const engine::StorageError& e) {
    std::fprintf(stderr, "round-rush: cannot read the profile back: %s\n", e.what());
    return nullptr;
  }
}

}  // namespace

int run_game(const Options& o, Teardown teardown) {
  // The script is checked in full before anything else happens.
  std::optional<InputScript> script;
  if (!o.script.empty()) {
    try {
      script = load_input_script(o.script);
    } catch (const ScriptError& e) {
      std::fprintf(stderr, "round-rush: %s\n", e.what());
      return 2;
    }
  }
  if (const std::string why = check_output_target(o.report); !why.empty()) {
    std::fprintf(stderr, "round-rush: cannot write the report to %s: %s\n", o.report.c_str(),
                 why.c_str());
    return 1;
  }
  if (const std::string why = check_output_target(o.record_script); !why.empty()) {
    std::fprintf(stderr, "round-rush: cannot write the recorded script to %s: %s\n",
                 o.record_script.c_str(), why.c_str());
    return 1;
  }

  if (o.headless) stop_on_signals();

  // In a window, SDL's video starts before any thread of ours (see SdlVideoStart: its start may
  // fork a helper program).
  std::optional<engine::SdlVideoStart> video;
  if (!o.headless) video.emplace();

  // The profile is the player's progress: when its store cannot be opened the game stops rather
  // than play on and lose what is earned.
  // A store that opens but cannot be read stops the game the same way.
  std::unique_ptr<engine::KeyValueStore> store;
  const game::DataManager::UserData* loaded = nullptr;
  try {
    store = o.no_save ? std::make_unique<engine::MemoryStore>() : engine::open_store({o.data_dir});
    engine::set_storage(store.get());
    loaded = &game::DataManager::instance().user_data;
  } catch (const engine::StorageError& e) {
    engine::set_storage(nullptr);
    std::fprintf(stderr, "round-rush: %s\n", e.what());
    // A player who started the game from a launcher sees no standard error: say why in a dialog
    // (not in runs that drive themselves, which no one is there to dismiss).
    const bool attended =
        !o.autopilot && o.script.empty() && o.screenshot.empty() && !o.frames && !o.seconds;
    if (!o.headless && attended) {
      std::string why = e.what();
      if (!why.empty())
        why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
      engine::show_error_box("Round Rush cannot start",
                             wrapped(why + "\n\nYour saved progress was not changed.", 56));
    }
    return 1;
  }
  const auto& profile = *loaded;
  std::FILE* info = o.report == "-" ? stderr : stdout;
  std::fprintf(info, "Profile: %d coins, %d crowns, skin %d\n", profile.coins_count,
               profile.crowns_count, profile.current_skin);
  engine::random().set_seed(o.seed);

  RunReport report;
  report.seed = o.seed;
  report.input = o.autopilot ? "autopilot" : script ? "script" : "none";
  if (script) report.script = o.script;
  report.profile_before = profile_json();

  int status = o.headless ? run_headless(o, script, report, teardown)
                          : run_window(o, script, report, teardown);

  // Progress that could not be saved is a failure of the run, whatever else went well; the
  // report then shows what the store holds. While saves succeed, that is the record in memory.
  if (game::DataManager::instance().save_failing()) {
    std::fprintf(stderr, "round-rush: the last progress of this run could not be saved in %s\n",
                 store->location().c_str());
    if (status == 0) status = 1;
    report.profile_after = stored_profile(*store);
  } else {
    report.profile_after = profile_json();
  }
  if (!o.report.empty() && !write_report(o.report, report) && status == 0) status = 1;
  if (report.end == "interrupted") status = 128 + interrupt_signal();
  engine::set_storage(nullptr);
  return status;
}

void end_process(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace app
