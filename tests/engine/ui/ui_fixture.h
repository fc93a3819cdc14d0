#pragma once
// A headless UI scene for the toolkit's tests: a screen-overlay canvas at the reference resolution
// (one canvas unit per pixel), helpers to lay out boxes in screen pixels, and pointer input that
// goes through the platform queue and the frame loop like a real finger.

#include <string>
#include <vector>

#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "test_world.h"
#include "ui_box.h"

/// Writes every UI event it hears as "<object> <event> <pointer>[ <detail>]".
class Recorder : public engine::Behaviour,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::PointerClickHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler {
 public:
  std::vector<std::string>* journal = nullptr;
  std::vector<engine::PointerEventData> seen;
  void on_pointer_down(const engine::PointerEventData& e) override { add("down", e); }
  void on_pointer_up(const engine::PointerEventData& e) override { add("up", e); }
  void on_pointer_click(const engine::PointerEventData& e) override { add("click", e); }
  void on_begin_drag(const engine::PointerEventData& e) override { add("begin", e); }
  void on_drag(const engine::PointerEventData& e) override {
    add("drag", e,
        " " + std::to_string(static_cast<int>(e.delta.x)) + "," +
            std::to_string(static_cast<int>(e.delta.y)));
  }
  void on_end_drag(const engine::PointerEventData& e) override { add("end", e); }

 private:
  void add(const char* what, const engine::PointerEventData& e, const std::string& detail = "") {
    seen.push_back(e);
    if (journal)
      journal->push_back(game_object().name() + " " + what + " " + std::to_string(e.pointer_id) +
                         detail);
  }
};

/// A canvas on a 1080 x 1920 screen and pointer helpers that run one frame per event.
struct UIWorld {
  TestWorld w;
  engine::Input& input = w.scene.service<engine::Input>();
  engine::Canvas& canvas = engine::Canvas::create(w.scene, "Canvas");
  std::vector<std::string> journal;

  /// A box at screen pixels (x, y) from the bottom-left of `parent` (the canvas by default).
  engine::RectTransform& box(const std::string& name, engine::Rect r,
                             engine::GameObject* parent = nullptr) {
    return ui_box(w.scene, name, r, parent ? parent->transform() : canvas.transform());
  }
  /// A box with an image that takes touches.
  engine::Image& image(const std::string& name, engine::Rect r,
                       engine::GameObject* parent = nullptr) {
    return box(name, r, parent).game_object().add_component<engine::Image>();
  }
  /// A box with an image and a recorder.
  Recorder& recorder(const std::string& name, engine::Rect r,
                     engine::GameObject* parent = nullptr) {
    engine::Image& img = image(name, r, parent);
    Recorder& rec = img.game_object().add_component<Recorder>();
    rec.journal = &journal;
    return rec;
  }

  void press(engine::Vec2 p, int id = 0) {
    step([&] { input.press(p, id); });
  }
  void move(engine::Vec2 p, int id = 0) {
    step([&] { input.move(p, id); });
  }
  void release(engine::Vec2 p, int id = 0) {
    step([&] { input.release(p, id); });
  }
  template <typename F>
  void step(F&& queue) {
    queue();
    w.run_frames(1);
  }
  engine::UISystem& ui() { return w.scene.service<engine::UISystem>(); }
  engine::EventSystem& events() { return w.scene.service<engine::EventSystem>(); }
};
