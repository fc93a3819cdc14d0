#include "app/frame_loop.h"

#include <chrono>
#include <csignal>
#include <thread>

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
  if (!backend_.begin_frame(scene_)) return false;
  if (backend_.paused()) {
    // Nothing moves while the player is away; the last frame stays on screen.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
  }
  for (FrameClient* c : clients_) c->before_tick(scene_);
  backend_.deliver_queued_input(scene_);
  scene_.tick(backend_.frame_delta());
  ++frames_;
  for (FrameClient* c : clients_) c->after_tick(scene_);
  return true;
}

bool FrameLoop::work_done() const {
  bool any = false;
  for (const FrameClient* c : clients_) {
    if (!c->has_work()) continue;
    any = true;
    if (!c->done()) return false;
  }
  return any;
}

RunEnd FrameLoop::run(const Limits& limits) {
  for (;;) {
    if (!step()) return RunEnd::CLOSED;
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
  }
}

}  // namespace app
