#pragma once
// The screen-wide cover that fades the whole view to opaque and back, swallowing touches while it
// covers, and reports when its fade has done its work.

#include "engine/core/callbacks.h"
#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/image.h"

namespace game {

/// A full-screen image faded in (clear to opaque) and out (opaque to clear) at `fadeTime` fades per
/// second. The app starts covered and fades the cover out before its first frame.
class FadeScreen : public engine::Behaviour {
 public:
  /// The cover of the scene, or null when none has been created.
  static inline engine::Ref<FadeScreen> instance;

  /// The full-screen cover. Its RGB is the scene's; only alpha, enabled and raycast target change.
  engine::Ref<engine::Image> background;
  /// Fade speed: a fade lasts 1 / fadeTime seconds.
  float fadeTime = 1;

  /// Fades the cover in from clear; `cb` runs 0.1 s after the cover is opaque.
  void fadeIn(engine::Callback cb = {});
  /// Fades the cover out from opaque; `cb` runs 0.1 s after it is half transparent, when touches
  /// pass again.
  void fadeOut(engine::Callback cb);
  /// Fades the cover out with no callback (also the target of the delayed call "fadeOut").
  void fadeOut();
  /// Fades the cover out (no callback) after `delay` seconds.
  void fadeOut(float delay);
  /// Makes the cover opaque at once; its enabled flag stays as it is.
  void setFull();
  /// Makes the cover clear at once and disables it (nothing drawn, no touch caught).
  void setClear();
  /// Lets touches through the cover (true) or makes it catch them (false).
  void setIgnoreRaycast(bool ignore);

  /// Publishes `instance`, reads the cover's colour and shows it opaque.
  void awake() override;
  /// Every start of the app fades the opaque cover out.
  void start() override;
  /// Advances the running fade and schedules its callback once.
  void update() override;
  /// Names callable by delayed calls, clips and buttons.
  const engine::MethodTable& methods() const override;

 private:
  void snap();
  void doCallback();
  void apply_alpha(float alpha);
  void drop_pending_callback();

  int alphaTarget = 0;
  int alphaOrigin = 0;
  engine::Callback callBack;
  engine::Color imageColor;
  float timer = 1;
  bool callbackDone = false;
};

}  // namespace game
