#pragma once
// The one frame loop of the game, windowed or headless. A run differs only in its backend (a
// window that pumps events, paces and swaps, or nothing at all), in how long a frame is (measured,
// or fixed at 1/60 s) and in who queues the input (the player, a script, the autopilot).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/frame_pacer.h"
#include "engine/scene/scene.h"

namespace engine {
class SdlWindow;
}

namespace app {

/// Length of a fixed frame: headless runs, screenshots, scripts and the autopilot use it.
inline constexpr float kFixedFrame = 1.0f / 60.0f;

/// When a run stops by itself: after some seconds of game time and/or some frames.
struct Limits {
  /// Game seconds after which the run stops.
  std::optional<double> seconds;
  /// Frames after which the run stops.
  std::optional<long> frames;
  /// Whether a run at game time `time` after `frames_run` frames has reached a limit.
  bool reached(double time, long frames_run) const;
};

/// Takes part in every frame of a run: queues input before the tick and looks at the game after
/// it. Scripts, the autopilot, the match recorder and the progress line are clients.
class FrameClient {
 public:
  virtual ~FrameClient() = default;
  /// Before the frame's tick: queue the input the tick should see.
  virtual void before_tick(engine::Scene& /*scene*/) {}
  /// After the frame's tick.
  virtual void after_tick(engine::Scene& /*scene*/) {}
  /// Whether the client's work is over (a script played out, the matches asked for are done).
  /// The run ends when every client that has work says so.
  virtual bool done() const { return true; }
  /// Whether the client has work that ends (scripts, the autopilot) rather than watching.
  virtual bool has_work() const { return false; }
  /// A failure that stops the run with exit status 1 (the message names what went wrong).
  virtual std::optional<std::string> failure() const { return std::nullopt; }
};

/// The platform side of a run: where events come from, how long a frame is, where it is shown.
class FrameBackend {
 public:
  virtual ~FrameBackend() = default;
  /// Delivers the platform's pending events to the scene. False when the run must end (the
  /// window was closed).
  virtual bool begin_frame(engine::Scene& scene) = 0;
  /// After the clients queued the frame's input, before the tick: a backend that sends that
  /// input the long way round (through the platform's own event queue) brings it back here, so
  /// it reaches the game in the same frame as input queued directly.
  virtual void deliver_queued_input(engine::Scene& /*scene*/) {}
  /// The delta of the frame about to tick; a paced backend waits here for its moment.
  virtual float frame_delta() = 0;
  /// Shows the frame that was just drawn.
  virtual void end_frame() {}
  /// Whether the game is paused (a played window that lost the focus), as of the last
  /// `begin_frame`: the loop then keeps pumping events but neither ticks nor draws until it is
  /// not.
  virtual bool paused() const { return false; }
};

/// No window, no waiting: every frame is 1/60 s long and follows the last at once.
class HeadlessBackend : public FrameBackend {
 public:
  bool begin_frame(engine::Scene& /*scene*/) override { return true; }
  float frame_delta() override { return kFixedFrame; }
};

/// A window: its events go to the scene each frame and each frame is swapped onto the screen.
/// Frame times are measured and paced at the app's frame rate, or fixed at 1/60 s (paced to real
/// time, or as fast as the machine draws).
class WindowBackend : public FrameBackend {
 public:
  /// How frames are timed.
  enum class Timing {
    MEASURED,     ///< the time that really passed, paced at the app's frame rate
    FIXED_PACED,  ///< 1/60 s each, shown at the app's frame rate
    FIXED_FAST    ///< 1/60 s each, as fast as the machine draws
  };
  /// A backend over `window` (which must outlive it).
  WindowBackend(engine::SdlWindow& window, Timing timing) : window_(window), timing_(timing) {}
  bool begin_frame(engine::Scene& scene) override;
  /// Pumps the window's events once more when it routes the game's input (`route_input`).
  void deliver_queued_input(engine::Scene& scene) override;
  float frame_delta() override;
  void end_frame() override;
  /// A window played in real time pauses while it has no focus (as of the last `begin_frame`);
  /// fixed-frame runs never pause.
  bool paused() const override;

 private:
  engine::SdlWindow& window_;
  Timing timing_;
  engine::FramePacer pacer_;
  engine::Scene* scene_ = nullptr;
  bool paused_ = false;      // as of the last begin_frame
  bool was_paused_ = false;  // the first frame after a pause does not count the pause
};

/// Why a run ended.
enum class RunEnd {
  LIMIT,       ///< --seconds or --frames reached
  WORK_DONE,   ///< every client with work has finished it
  CLOSED,      ///< the window was closed
  QUIT,        ///< the game asked to quit
  FAILED,      ///< a client failed (see `failure()`)
  INTERRUPTED  ///< a signal asked the run to stop (`request_interrupt`)
};

/// Asks the running loop to stop after its current frame, because of `signal` (SIGINT, SIGTERM).
/// Safe to call from a signal handler.
void request_interrupt(int signal);
/// The signal passed to `request_interrupt`, 0 when none came.
int interrupt_signal();

/// Runs frames of one scene until a limit, the clients' work, the window or the game ends them.
class FrameLoop {
 public:
  /// A loop over `scene` on `backend` (both outlive the loop).
  FrameLoop(engine::Scene& scene, FrameBackend& backend) : scene_(scene), backend_(backend) {}

  /// Adds a client; clients run in the order added, before and after each tick.
  void add(FrameClient& client) { clients_.push_back(&client); }
  /// Runs frames until something ends the run.
  RunEnd run(const Limits& limits);
  /// Runs one frame: the backend's events, the clients' input, the tick, the clients' look.
  /// False when the backend says the run must end.
  bool step();
  /// Frames run so far.
  long frames() const { return frames_; }
  /// The failure message of the client that failed, after `run` returned FAILED.
  const std::string& failure() const { return failure_; }

 private:
  bool work_done() const;
  /// The first part of a frame: the backend's events and the clients' input. False when the
  /// backend says the run must end.
  bool start_frame();
  /// The rest of the frame `start_frame` began: the input queued meanwhile, the tick, the
  /// clients' look.
  void finish_frame();
  /// One turn of `run`: a frame, then why the run ends if it does.
  std::optional<RunEnd> turn(const Limits& limits);
  /// The rest of a turn whose frame `start_frame` began.
  std::optional<RunEnd> finish_turn(const Limits& limits);
#ifdef __EMSCRIPTEN__
 public:
  /// Which part of a turn the page's loop runs.
  enum class Part { WHOLE, START, REST };
  /// A turn of the page's loop, or a part of one: the name of the run's end once it ends, else
  /// null.
  const char* turn_for_page(const Limits& limits, Part part);
#endif

  engine::Scene& scene_;
  FrameBackend& backend_;
  std::vector<FrameClient*> clients_;
  long frames_ = 0;
  std::string failure_;
};

}  // namespace app
