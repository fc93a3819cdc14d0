#include "game/ui/fade_screen.h"

#include <utility>

#include "engine/core/log.h"

namespace game {

void FadeScreen::awake() {
  instance = this;
  imageColor = background->color;
  setFull();
  timer = 1;
}

void FadeScreen::start() {
  fadeOut();
}

void FadeScreen::fadeIn(engine::Callback cb) {
  engine::debug_log("fadein");
  setIgnoreRaycast(false);
  drop_pending_callback();
  callbackDone = false;
  callBack = std::move(cb);
  alphaTarget = 1;
  alphaOrigin = 0;
  timer = 0;
  // The alpha on screen is left alone: the next tick computes it from the fade's origin.
  background->set_enabled(true);
}

void FadeScreen::fadeOut(engine::Callback cb) {
  setIgnoreRaycast(false);
  drop_pending_callback();
  callbackDone = false;
  callBack = std::move(cb);
  alphaTarget = 0;
  alphaOrigin = 1;
  timer = 0;
  background->set_enabled(true);
}

void FadeScreen::fadeOut() {
  fadeOut(engine::Callback{});
}

void FadeScreen::fadeOut(float delay) {
  invoke("fadeOut", delay);
}

void FadeScreen::drop_pending_callback() {
  // The superseded fade's delayed call would run the new fade's callback before its moment, and
  // the new fade would run it a second time.
  cancel_invoke("doCallback");
}

void FadeScreen::apply_alpha(float alpha) {
  imageColor.a = alpha;
  background->color = imageColor;
}

void FadeScreen::setFull() {
  apply_alpha(1);
}

void FadeScreen::setClear() {
  apply_alpha(0);
  background->set_enabled(false);
}

void FadeScreen::setIgnoreRaycast(bool ignore) {
  background->raycast_target = !ignore;
}

void FadeScreen::snap() {
  if (alphaTarget == 1)
    setFull();
  else if (alphaTarget == 0)
    setClear();
}

void FadeScreen::update() {
  if (timer > 1) return;
  timer += time().delta_time() * fadeTime;
  // Unclamped on purpose: an overshooting frame is corrected by snap() just below.
  apply_alpha(static_cast<float>(alphaOrigin) +
              static_cast<float>(alphaTarget - alphaOrigin) * timer);
  if (timer >= 1) snap();

  if (callbackDone) return;
  if (alphaTarget == 1) {
    if (timer >= 1) {
      callbackDone = true;
      invoke("doCallback", 0.1f);
    }
  } else if (imageColor.a <= 0.5f) {
    callbackDone = true;
    setIgnoreRaycast(true);
    invoke("doCallback", 0.1f);
  }
}

void FadeScreen::doCallback() {
  callbackDone = true;
  // The callback is not cleared by running it. It runs from a copy because it usually starts the
  // next fade, which replaces `callBack` while it is still running.
  if (engine::Callback cb = callBack) cb();
}

const engine::MethodTable& FadeScreen::methods() const {
  static const auto table = engine::MethodTable::of<FadeScreen>(
      Behaviour::methods(), {{"fadeOut", static_cast<void (FadeScreen::*)()>(&FadeScreen::fadeOut)},
                             {"doCallback", &FadeScreen::doCallback},
                             {"setFull", &FadeScreen::setFull},
                             {"setClear", &FadeScreen::setClear}});
  return table;
}

}  // namespace game
