#include "app/frame_loop.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/stack.h>

#include <cstdint>
#endif

#include "engine/platform/app.h"
#include "engine/platform/sdl_window.h"

namespace app {

namespace {

volatile std::sig_atomic_t g_interrupt = 0;

}  // namespace

void request_interrupt(int signal) {
  g_interrupt = signal;
}

int interrupt_signal() {
  return static_cast<int>(g_interrupt);
}

// Both limits may be set, and the first one met counts. The loop asks only after a step, so even a
// frame limit of 0 lets one step through.
bool Limits::reached(double time, long frames_run) const {
  if (frames && frames_run >= *frames) return true;
  // A hair of slack: 60 frames of 1/60 s add up to a little less than one second.
  return seconds && frames_run > 0 && time >= *seconds - 1e-4;
}

bool WindowBackend::begin_frame(engine::Scene& scene) {
  scene_ = &scene;
  const bool open = window_.pump_events(scene);
  paused_ = timing_ == Timing::MEASURED && !window_.has_focus();
  if (paused_) was_paused_ = true;
  return open;
}

void WindowBackend::deliver_queued_input(engine::Scene& scene) {
  // A window that was closed meanwhile says so at the next begin_frame.
  if (window_.routes_input()) window_.pump_events(scene);
}

float WindowBackend::frame_delta() {
  if (timing_ == Timing::FIXED_FAST) return kFixedFrame;
  if (scene_) pacer_.set_target_frame_rate(scene_->service<engine::App>().target_frame_rate());
  const float measured = pacer_.wait();
  if (was_paused_) {
    was_paused_ = false;
    return kFixedFrame;
  }
  return timing_ == Timing::MEASURED ? measured : kFixedFrame;
}

void WindowBackend::end_frame() {
  window_.swap_buffers();
}

bool WindowBackend::paused() const {
  return paused_;
}

bool FrameLoop::step() {
  if (!start_frame()) return false;
  finish_frame();
  return true;
}

bool FrameLoop::start_frame() {
  if (!backend_.begin_frame(scene_)) return false;
  if (!backend_.paused())
    for (FrameClient* c : clients_) c->before_tick(scene_);
  return true;
}

void FrameLoop::finish_frame() {
  if (backend_.paused()) {
    // Nothing moves while the player is away; the last frame stays on screen.
#ifndef __EMSCRIPTEN__
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
#endif
    return;
  }
  backend_.deliver_queued_input(scene_);
  scene_.tick(backend_.frame_delta());
  ++frames_;
  for (FrameClient* c : clients_) c->after_tick(scene_);
}

bool FrameLoop::work_done() const {
  // Stays false when no client has work, so a run with only observers goes on until something else
  // ends it.
  bool any = false;
  for (const FrameClient* c : clients_) {
    if (!c->has_work()) continue;
    any = true;
    if (!c->done()) return false;
  }
  return any;
}

std::optional<RunEnd> FrameLoop::turn(const Limits& limits) {
  if (!start_frame()) return RunEnd::CLOSED;
  return finish_turn(limits);
}

std::optional<RunEnd> FrameLoop::finish_turn(const Limits& limits) {
  finish_frame();
  if (interrupt_signal() != 0) return RunEnd::INTERRUPTED;
  for (const FrameClient* c : clients_) {
    if (auto f = c->failure()) {
      failure_ = *f;
      return RunEnd::FAILED;
    }
  }
  if (work_done()) return RunEnd::WORK_DONE;
  if (limits.reached(scene_.time().time_precise(), frames_)) return RunEnd::LIMIT;
  if (scene_.service<engine::App>().quit_requested()) return RunEnd::QUIT;
  if (!backend_.paused()) backend_.end_frame();
  return std::nullopt;
}

#ifdef __EMSCRIPTEN__
namespace {

// clang-format off
EM_JS(void, rr_set_stack_pointer, (std::uintptr_t sp), { stackRestore(sp); });
// clang-format on

struct Running {
  FrameLoop* loop;
  Limits limits;
  std::uintptr_t stack;  // where the frames of the run's caller end
  const char* end = nullptr;
  bool started = false;  // a frame's first half has run, its second has not
};
Running running;

__attribute__((noinline)) void run_turn() {
  // A page may hold the loop and let it run a frame at a time (the smoke test's browser does, to
  // play recorded input frame for frame): 0 holds it, 1 runs a frame, 2 runs half of one. Half
  // frames take turns: the first ends once the clients have given their input (a script's
  // fingers, which the page plays back as real touches meanwhile), the second delivers what came
  // and ticks, so the page's touches land in the frame that made them, as they do on the desktop.
  const int step = EM_ASM_INT({ return Module.rrStep ? Module.rrStep() : 1; });
  if (step == 0) return;
  using Part = FrameLoop::Part;
  if (step == 2) {
    running.end =
        running.loop->turn_for_page(running.limits, running.started ? Part::REST : Part::START);
    running.started = !running.started && !running.end;
  } else {
    running.end = running.loop->turn_for_page(running.limits, Part::WHOLE);
  }
}

// One animation frame. The exception that ended main's call (see `run`) left the stack pointer
// inside the frames of the run's caller, which still hold the scene: the page's start moves it
// below them (web/pre.js), and so does the first frame should anything have come first. This
// function keeps nothing on the stack itself.
void animation_frame(void*) {
  if (emscripten_stack_get_current() > running.stack) rr_set_stack_pointer(running.stack);
  run_turn();
  if (!running.end) return;
  emscripten_cancel_main_loop();
  EM_ASM(
      {
        if (Module.onRunEnd) Module.onRunEnd(UTF8ToString($0));
      },
      running.end);
}

}  // namespace

const char* FrameLoop::turn_for_page(const Limits& limits, Part part) {
  std::optional<RunEnd> end;
  if (part == Part::WHOLE)
    end = turn(limits);
  else if (part == Part::START)
    end = start_frame() ? std::nullopt : std::optional<RunEnd>(RunEnd::CLOSED);
  else
    end = finish_turn(limits);
  if (!end) return nullptr;
  if (*end == RunEnd::FAILED) std::fprintf(stderr, "round-rush: %s\n", failure_.c_str());
  static const char* const names[] = {"limit", "work_done", "closed",
                                      "quit",  "failed",    "interrupted"};
  return names[static_cast<int>(*end)];
}

// In a page the browser runs the loop: one turn per animation frame. This call never returns to
// its caller: emscripten ends main's call with an exception, and the caller's frames (the scene,
// the session, the window) stay in memory as they are while the page lives. When the run ends
// the page hears why through Module.onRunEnd.
RunEnd FrameLoop::run(const Limits& limits) {
  // A margin below this call's own frame.
  running = {this, limits, (emscripten_stack_get_current() - 4096) & ~std::uintptr_t{15}};
  // Everything the page calls into the game from now on (its events, its questions, the frames)
  // runs on the stack below this point (web/pre.js moves the stack pointer there once main is
  // left).
  EM_ASM({ Module.rrStack = $0; }, running.stack);
  emscripten_set_main_loop_arg(animation_frame, nullptr, 0, 1);
  return RunEnd::CLOSED;  // not reached
}
#else
RunEnd FrameLoop::run(const Limits& limits) {
  for (;;)
    if (const std::optional<RunEnd> end = turn(limits)) return *end;
}
#endif

}  // namespace app
