#pragma once
// A headless shell scene for the overlay and options tests: the global canvas on a 1080 x 1920
// screen (one canvas unit per pixel) with its block screen, helpers to lay out boxes, images and
// buttons in screen pixels, and taps that go through the platform queue and the event system.

#include <string>

#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/ui/global_canvas.h"
#include "test_world.h"
#include "ui_box.h"

/// The global canvas with its block screen; tests add their screens, then call `load()`.
struct ShellWorld {
  TestWorld w;
  engine::Input& input = w.scene.service<engine::Input>();
  engine::Canvas& canvas = engine::Canvas::create(w.scene, "GlobalCanvas");
  game::GlobalCanvas& global = canvas.game_object().add_component<game::GlobalCanvas>();
  engine::GameObject& block = full_screen("BlockScreen").game_object();

  ShellWorld() { global.blockScreen = block; }

  /// A box at screen pixels (x, y, width, height) under `parent` (the canvas by default).
  engine::RectTransform& box(const std::string& name, engine::Rect r,
                             engine::GameObject* parent = nullptr) {
    return ui_box(w.scene, name, r, parent ? parent->transform() : canvas.transform());
  }
  /// A touch-catching image filling `parent` (the canvas by default).
  engine::Image& full_screen(const std::string& name, engine::GameObject* parent = nullptr) {
    engine::Transform* p = parent ? &parent->transform() : &canvas.transform();
    engine::RectTransform& rt = engine::RectTransform::create(w.scene, name, p);
    rt.stretch_to_parent();
    return rt.game_object().add_component<engine::Image>();
  }
  /// A button with its image at screen pixels; `clicks` (if given) counts its clicks.
  engine::Button& button(const std::string& name, engine::Rect r,
                         engine::GameObject* parent = nullptr, int* clicks = nullptr) {
    engine::GameObject& go = box(name, r, parent).game_object();
    go.add_component<engine::Image>();
    auto& b = go.add_component<engine::Button>();
    if (clicks) b.on_click.add_listener([clicks] { ++*clicks; });
    return b;
  }

  /// Puts the block screen (and then `top`, if given) over everything else and loads the scene.
  void load(engine::GameObject* top = nullptr) {
    block.transform().set_as_last_sibling();
    if (top) top->transform().set_as_last_sibling();
    w.run_frames(1);
  }
  /// A press and a release at `p`, delivered in the next frame, which runs.
  void tap(engine::Vec2 p) {
    input.press(p);
    input.release(p);
    w.run_frames(1);
  }
  /// A tap at the centre of the object at `path` ("GlobalCanvas/Options/Close").
  void tap(const std::string& path) {
    events().tap(path);
    w.run_frames(1);
  }
  /// The time of the frame that ran last.
  double now() const { return w.scene.time().time_precise(); }

  engine::UISystem& ui() { return w.scene.service<engine::UISystem>(); }
  engine::EventSystem& events() { return w.scene.service<engine::EventSystem>(); }
};
