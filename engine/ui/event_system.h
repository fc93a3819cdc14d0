#pragma once
// The event system: turns the platform's pointer, key and text events into UI events, in the
// frame's event step (step 3). Several pointers are tracked at once, each by its id.
//
// Press: the top-most raycast target under the pointer is hit; pointer down goes to the first
// object up the hierarchy from it that handles pointer down. Moving past the drag threshold (from
// the press position) begins a drag on the first drag handler up from the hit, then every move is
// a drag with the movement since the previous event. Release: pointer up to the pressed object,
// a click when the pointer is still over the object that would take it, then the drag ends. A drag
// that belongs to another object than the press (a list under a button) takes the press away: the
// button hears pointer up at once and is not clicked.

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/scene/scene_service.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {

class App;
class GameObject;
class Input;
class UISystem;

/// Pointer and selection state of a scene's UI.
class EventSystem : public SceneService {
 public:
  /// Default drag threshold, in screen pixels.
  static constexpr float kDefaultDragThreshold = 10;

  explicit EventSystem(Scene& scene);

  /// Distance in pixels a pressed pointer must move from its press position before a drag begins.
  float drag_threshold() const { return drag_threshold_; }
  /// Changes the drag threshold (0 starts a drag at the first move).
  void set_drag_threshold(float pixels) { drag_threshold_ = pixels < 0 ? 0 : pixels; }

  /// The selected object (a focused text field), or null.
  GameObject* selected() const { return selected_.get(); }
  /// Selects an object: the old one hears deselect, the new one select.
  void set_selected(GameObject* object);

  /// The state of a pointer that is down (or of the hovering mouse), or null.
  const PointerEventData* pointer(int pointer_id) const;
  /// Ids of the pointers that are down.
  std::vector<int> pressed_pointer_ids() const;
  /// Whether a pointer (down, or the hovering mouse) is over a raycast target.
  bool is_pointer_over_ui(int pointer_id) const;

  /// Screen centre of the layout rectangle of the active object at `path` (logs when there is
  /// none).
  std::optional<Vec2> screen_center(std::string_view path);
  /// Queues a press and a release at the centre of the object at `path`, delivered at the next
  /// event step (tests and scripted play). False, with a log line, when there is no such object.
  bool tap(std::string_view path, int pointer_id = 0);

  /// Presses a pointer that is down again where it is now, as if it had just landed there: what
  /// its first press took hears pointer up (and its drag's end) without a click, and what lies
  /// under it now hears pointer down. For controls shown under a finger that is already down (a
  /// thumb held through a countdown). False when the pointer is not down.
  bool press_again(int pointer_id);

  /// Step 3: lays out the UI and delivers this frame's input events.
  void process_events() override;

 private:
  struct PointerState {
    PointerEventData data;
    bool down = false;
  };
  void pointer_down(int id, Vec2 position);
  void pointer_move(int id, Vec2 position);
  void pointer_up(int id, Vec2 position, bool cancelled);
  void update_hover(PointerState& p, GameObject* target);
  /// The state of pointer `id`, added (fresh) if it has none.
  PointerState& pointer_state(int id);
  /// Forgets pointer `id`, keeping its node for the next pointer.
  void drop_pointer(int id);

  Input& input_;
  App& app_;
  UISystem& ui_;
  std::map<int, PointerState> pointers_;  // a map: a state stays put while handlers add others
  std::vector<std::map<int, PointerState>::node_type> spare_pointers_;  // nodes of lifted ones
  Ref<GameObject> selected_;
  float drag_threshold_ = kDefaultDragThreshold;
  std::vector<GameObject*> entered_scratch_;  // update_hover's list, kept for its capacity
};

}  // namespace engine
