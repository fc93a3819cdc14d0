#pragma once
// A screen-overlay canvas: the root of a UI tree, drawn over the 3D view. Its world units are
// screen pixels (origin bottom-left, y up); its own rectangle covers the screen in canvas units,
// which are pixels divided by the scale factor, so a layout made for the reference resolution
// fits every screen.

#include <string>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

namespace engine {

class Camera;
class RectTransform;

/// A canvas. A canvas below another one is part of the outer canvas's tree and only hides its
/// contents when disabled; the outermost one drives its rectangle from the screen.
class Canvas : public Behaviour {
 public:
  /// How the scale factor is chosen.
  enum class ScaleMode {
    CONSTANT_PIXEL_SIZE,     // the factor set with `set_scale_factor`
    SCALE_WITH_SCREEN_SIZE,  // from the screen size and the reference resolution
    EXPAND,  // the reference resolution just fits: the canvas grows past it one way, never shrinks
  };

  /// Creates a canvas object on the "UI" layer (with its rectangle), fitted to the screen from now
  /// on (a canvas added by hand follows the screen once the scene has loaded).
  static Canvas& create(Scene& scene, std::string name, Transform* parent = nullptr);

  /// Canvases draw (and take touches) in ascending order; ties go by hierarchy order.
  int sort_order = 0;
  /// The camera through which UI code sees the 3D world (`camera()` falls back to the main camera).
  Ref<Camera> world_camera;

  /// The scale factor: screen pixels per canvas unit.
  float scale_factor() const;
  /// Uses a fixed scale factor from now on (CONSTANT_PIXEL_SIZE).
  void set_scale_factor(float factor);
  /// The current scale mode.
  ScaleMode scale_mode() const { return scale_mode_; }
  /// Changes the scale mode.
  void set_scale_mode(ScaleMode mode);
  /// The screen size the layout was made for (1080 x 1920).
  Vec2 reference_resolution() const { return reference_resolution_; }
  /// Changes the reference resolution.
  void set_reference_resolution(Vec2 resolution);
  /// 0 matches the width, 1 the height, 0.5 both equally (on a log scale): the default.
  float match_width_or_height() const { return match_; }
  /// Changes the match between width and height.
  void set_match_width_or_height(float match);

  /// The camera given in `world_camera`, or the scene's main camera.
  Camera* camera() const;
  /// The canvas's own rectangle.
  RectTransform& rect_transform() const;
  /// Whether no canvas is above this one.
  bool is_root() const;
  /// Fits the rectangle, position and scale to the screen now (done by itself when the screen or
  /// a setting changes and at every frame's layout pass).
  void sync();

  void awake() override;
  void on_enable() override;
  void on_disable() override;

 private:
  ScaleMode scale_mode_ = ScaleMode::SCALE_WITH_SCREEN_SIZE;
  Vec2 reference_resolution_{1080, 1920};
  float match_ = 0.5f;
  float constant_scale_ = 1;
};

}  // namespace engine
