#pragma once
// The UI of a scene: its canvases, the layout pass (screen fitting and size fitters), hit testing
// in drawing order and the draw list for the renderer.
//
// Drawing order: canvases by sort order (ties in hierarchy order); inside a canvas, depth-first in
// hierarchy order, a parent before its children and later siblings over earlier ones. Inactive
// objects and disabled graphics are skipped.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/scene/scene_service.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/draw_item.h"

namespace engine {

class Canvas;
class ContentSizeFitter;
class GameObject;
class Graphic;

/// Canvases, layout, hit testing and the draw list of a scene.
class UISystem : public SceneService {
 public:
  explicit UISystem(Scene& scene);

  /// Registers an enabled canvas (canvases do this themselves).
  void add_canvas(Canvas& canvas);
  /// Unregisters a canvas.
  void remove_canvas(Canvas& canvas);
  /// Registers an enabled size fitter.
  void add_fitter(ContentSizeFitter& fitter);
  /// Unregisters a size fitter.
  void remove_fitter(ContentSizeFitter& fitter);
  /// The enabled outermost canvases in drawing order.
  std::vector<Canvas*> canvases() const;

  /// Fits the canvases to the screen and applies the size fitters. Runs by itself before the
  /// frame's events and before drawing; call it to read fresh rectangles in between.
  void layout();

  /// The top-most raycast target under a screen point (its object), or null.
  GameObject* raycast(Vec2 screen) const;
  /// Every raycast target under a screen point, top-most first.
  std::vector<GameObject*> raycast_all(Vec2 screen) const;
  /// The same into `hits` (cleared first), whose capacity is reused.
  void raycast_all(Vec2 screen, std::vector<GameObject*>& hits) const;

  /// The draw list of the frame's render step. The render step builds it only once somebody has
  /// asked for it (a drawing backend, a test); the first request builds it there and then.
  const std::vector<DrawItem>& draw_list() const;
  /// Lays out and rebuilds the draw list now.
  const std::vector<DrawItem>& build_draw_list();
  /// The draw list as text, one line per element ("#3 Canvas/Menu/Play image ...").
  std::string describe() const;

  /// Step 8: lays out and builds the draw list.
  void render() override;

 private:
  struct Visit {
    const Graphic* graphic;
    CanvasGroup::State group;
    bool clipped;
    Rect clip;
    int sort_order;
  };
  struct WalkState {
    CanvasGroup::State group;
    bool clipped = false;
    Rect clip;
    int sort_order = 0;
  };
  /// A root canvas and where it sits in the hierarchy (its key in `order_keys_`).
  struct CanvasOrder {
    Canvas* canvas;
    std::size_t key_first, key_size;
  };
  template <typename Fn>
  void walk(Fn&& fn) const;
  /// Calls `fn` with every raycast target under a screen point, bottom-most first.
  template <typename Fn>
  void walk_targets(Vec2 screen, Fn&& fn) const;
  template <typename Fn>
  void visit(const GameObject& go, WalkState state, Fn& fn) const;
  template <typename Fn>
  void for_each_canvas(Fn&& fn) const;
  /// Sorts the enabled root canvases into `out`, using `keys` for their hierarchy keys.
  void sort_canvases(std::vector<CanvasOrder>& out, std::vector<int>& keys) const;
  /// Builds the draw list from the current layout.
  void fill_draw_list();

  std::vector<Ref<Canvas>> canvases_;
  std::vector<Ref<ContentSizeFitter>> fitters_;
  std::vector<DrawItem> draw_list_;
  bool draw_list_wanted_ = false;  // somebody reads the draw list: build it every render step
  // Buffers reused from frame to frame so a steady frame allocates nothing. A nested walk (a
  // layout that lays out again) falls back to buffers of its own.
  mutable std::vector<CanvasOrder> order_;
  mutable std::vector<int> order_keys_;
  mutable std::vector<Ref<ContentSizeFitter>> fitters_scratch_;
  mutable int canvas_walks_ = 0;
  int layouts_ = 0;  // layout passes under way
  std::shared_ptr<int> token_ =
      std::make_shared<int>(0);  // lets the screen call us only while we live
};

}  // namespace engine
