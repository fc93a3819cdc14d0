#pragma once
// A headless menu for the touch lists' tests: a screen-overlay canvas on a 1080 x 1920 screen (one
// canvas unit per pixel unless a test changes the scale), boxes laid out around the canvas
// centre, and fingers that go through the platform queue, the event system and the frame loop,
// one frame per event.

#include <string>

#include "engine/core/math.h"
#include "engine/platform/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "test_world.h"

/// A canvas and finger helpers.
struct TouchWorld {
  /// The canvas centre, in screen pixels: where the lists sit.
  static constexpr engine::Vec2 kCentre{540, 960};

  TestWorld w;
  engine::Input& input = w.scene.service<engine::Input>();
  engine::Canvas& canvas = engine::Canvas::create(w.scene, "Canvas");

  /// A centred element of `size` under `parent` (the canvas by default), `offset` from the
  /// parent's centre, with an image of `color` when `with_image`.
  engine::RectTransform& box(const std::string& name, engine::Vec2 size,
                             engine::Transform* parent = nullptr, engine::Vec2 offset = {0, 0},
                             bool with_image = true, engine::Color color = engine::Color::white()) {
    engine::RectTransform& rt =
        engine::RectTransform::create(w.scene, name, parent ? parent : &canvas.transform());
    rt.set_size_delta(size);
    rt.set_anchored_position(offset);
    if (with_image) rt.game_object().add_component<engine::Image>().color = color;
    return rt;
  }

  /// Finger `id` goes down at screen point `p` (one frame).
  void press(engine::Vec2 p, int id = 0) {
    input.press(p, id);
    w.run_frames(1);
  }
  /// Finger `id` moves to `p` (one frame).
  void move(engine::Vec2 p, int id = 0) {
    input.move(p, id);
    w.run_frames(1);
  }
  /// Finger `id` goes up at `p` (one frame).
  void release(engine::Vec2 p, int id = 0) {
    input.release(p, id);
    w.run_frames(1);
  }
  /// Finger 0 at height `kCentre.y`, by x alone.
  void press(float x) { press({x, kCentre.y}); }
  void move(float x) { move({x, kCentre.y}); }
  void release(float x) { release({x, kCentre.y}); }
  /// Finger 0 goes down 10 px (the drag threshold) right of `x` and moves to `x`: a drag begins
  /// with the finger at `x` (two frames).
  void grab(float x) {
    press(x + engine::EventSystem::kDefaultDragThreshold);
    move(x);
  }
  /// Frames pass with no input.
  void wait(float seconds) { w.run_seconds(seconds); }
};
