#include "engine/ui/event_system.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/app.h"
#include "engine/platform/input.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
/// Whether a component is a live, active and enabled behaviour implementing H.
template <typename H>
H* handler(Component* c) {
  if (!c->alive()) return nullptr;
  auto* b = dynamic_cast<Behaviour*>(c);
  if (!b || !b->is_active_and_enabled()) return nullptr;
  return dynamic_cast<H*>(c);
}

/// A snapshot of an object's components as a handler call began.
struct Snapshot {
  std::vector<Component*> comps;
  std::vector<std::shared_ptr<Lifetime>> lives;
};

/// Lends out a snapshot whose buffers have already grown, so that delivering an event (a drag
/// on every move) allocates nothing once the first few are done. A handler that delivers
/// another event meanwhile gets a snapshot of its own.
class SnapshotLoan {
 public:
  SnapshotLoan() {
    if (spares().empty()) return;
    snapshot_ = std::move(spares().back());
    spares().pop_back();
  }
  ~SnapshotLoan() {
    snapshot_.comps.clear();
    snapshot_.lives.clear();
    spares().push_back(std::move(snapshot_));
  }
  SnapshotLoan(const SnapshotLoan&) = delete;
  SnapshotLoan& operator=(const SnapshotLoan&) = delete;
  Snapshot& operator*() { return snapshot_; }

 private:
  static std::vector<Snapshot>& spares() {
    thread_local std::vector<Snapshot> pool;
    return pool;
  }
  Snapshot snapshot_;
};

/// Calls `fn` on every handler of H on `go`; true when there was one.
template <typename H, typename Fn>
bool execute(GameObject* go, Fn&& fn) {
  if (!go || !go->alive()) return false;
  // Handlers may add or remove components; walk a snapshot and skip what died meanwhile.
  SnapshotLoan loan;
  auto& [comps, lives] = *loan;
  for (const auto& c : go->components()) comps.push_back(c.get());
  for (Component* c : comps) lives.push_back(c->lifetime());
  bool handled = false;
  for (std::size_t i = 0; i < comps.size(); ++i) {
    if (!lives[i]->alive) continue;
    if (H* h = handler<H>(comps[i])) {
      fn(*h);
      handled = true;
    }
  }
  return handled;
}

/// The first object from `start` up the hierarchy with a handler of H.
template <typename H>
GameObject* find_handler(GameObject* start) {
  for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent())
    for (const auto& c : t->game_object().components())
      if (handler<H>(c.get())) return &t->game_object();
  return nullptr;
}
}  // namespace

EventSystem::EventSystem(Scene& scene)
    : SceneService(scene),
      input_(scene.service<Input>()),
      app_(scene.service<App>()),
      ui_(scene.service<UISystem>()) {
  // Nodes for the first two pointers, made now rather than by the first presses of a race.
  spare_pointers_.reserve(10);
  for (const int id : {-1000, -1001}) {
    pointers_[id];
    spare_pointers_.push_back(pointers_.extract(id));
  }
}

EventSystem::PointerState& EventSystem::pointer_state(int id) {
  if (auto it = pointers_.find(id); it != pointers_.end()) return it->second;
  if (spare_pointers_.empty()) return pointers_[id];
  // A lifted pointer's node serves the new one: a press allocates nothing after the first few.
  auto node = std::move(spare_pointers_.back());
  spare_pointers_.pop_back();
  node.key() = id;
  node.mapped() = PointerState{};
  return pointers_.insert(std::move(node)).position->second;
}

void EventSystem::drop_pointer(int id) {
  if (auto node = pointers_.extract(id)) spare_pointers_.push_back(std::move(node));
}

void EventSystem::set_selected(GameObject* object) {
  if (selected_.get() == object) return;
  GameObject* old = selected_.get();
  selected_ = object;
  if (old) execute<DeselectHandler>(old, [](DeselectHandler& h) { h.on_deselect(); });
  if (object && selected_.get() == object)
    execute<SelectHandler>(object, [](SelectHandler& h) { h.on_select(); });
}

const PointerEventData* EventSystem::pointer(int pointer_id) const {
  auto it = pointers_.find(pointer_id);
  return it == pointers_.end() ? nullptr : &it->second.data;
}

std::vector<int> EventSystem::pressed_pointer_ids() const {
  std::vector<int> ids;
  for (const auto& [id, p] : pointers_)
    if (p.down) ids.push_back(id);
  return ids;
}

bool EventSystem::is_pointer_over_ui(int pointer_id) const {
  const PointerEventData* p = pointer(pointer_id);
  return p && ui_.raycast(p->position) != nullptr;
}

std::optional<Vec2> EventSystem::screen_center(std::string_view path) {
  GameObject* go = scene().find(path);
  if (!go) {
    log().error("Cannot find '" + std::string(path) + "' to tap: no active object at that path");
    return std::nullopt;
  }
  const RectTransform* rt = go->get_component<RectTransform>();
  if (!rt) {
    log().error("Cannot tap '" + std::string(path) + "': it has no layout rectangle");
    return std::nullopt;
  }
  ui_.layout();
  return rt->screen_rect().center();
}

bool EventSystem::tap(std::string_view path, int pointer_id) {
  const auto centre = screen_center(path);
  if (!centre) return false;
  input_.press(*centre, pointer_id);
  input_.release(*centre, pointer_id);
  return true;
}

bool EventSystem::press_again(int pointer_id) {
  auto it = pointers_.find(pointer_id);
  if (it == pointers_.end() || !it->second.down) return false;
  const Vec2 at = it->second.data.position;
  ui_.layout();  // what was shown since the last event step is hit where it is drawn
  pointer_up(pointer_id, at, true);
  pointer_down(pointer_id, at);
  return true;
}

void EventSystem::process_events() {
  ui_.layout();
  for (const InputEvent& e : input_.frame_events()) {
    switch (e.type) {
      case InputEventType::POINTER_DOWN:
        pointer_down(e.pointer_id, e.position);
        break;
      case InputEventType::POINTER_MOVE:
        pointer_move(e.pointer_id, e.position);
        break;
      case InputEventType::POINTER_UP:
        pointer_up(e.pointer_id, e.position, false);
        break;
      case InputEventType::POINTER_CANCEL:
        pointer_up(e.pointer_id, e.position, true);
        break;
      case InputEventType::KEY_DOWN:
        execute<TextInputHandler>(selected_.get(),
                                  [&](TextInputHandler& h) { h.on_key_down(e.key); });
        break;
      case InputEventType::TEXT:
        execute<TextInputHandler>(selected_.get(),
                                  [&](TextInputHandler& h) { h.on_text_input(e.text); });
        break;
      case InputEventType::KEY_UP:
        break;
    }
  }
}

void EventSystem::update_hover(PointerState& p, GameObject* target) {
  GameObject* old = p.data.pointer_enter.get();
  if (old == target) return;
  // The member buffer is borrowed for the call (a handler that moves the hover again meanwhile
  // finds it empty and grows its own).
  std::vector<GameObject*> entered;
  entered.swap(entered_scratch_);
  entered.clear();
  for (Transform* t = target ? &target->transform() : nullptr; t; t = t->parent())
    entered.push_back(&t->game_object());
  // Objects above both the old and the new target stay entered.
  GameObject* common = nullptr;
  for (Transform* t = old ? &old->transform() : nullptr; t && !common; t = t->parent())
    if (std::find(entered.begin(), entered.end(), &t->game_object()) != entered.end())
      common = &t->game_object();
  for (Transform* t = old ? &old->transform() : nullptr; t && &t->game_object() != common;
       t = t->parent())
    execute<PointerExitHandler>(&t->game_object(),
                                [&](PointerExitHandler& h) { h.on_pointer_exit(p.data); });
  p.data.pointer_enter = target;
  for (GameObject* go : entered) {
    if (go == common) break;
    execute<PointerEnterHandler>(go, [&](PointerEnterHandler& h) { h.on_pointer_enter(p.data); });
  }
  entered_scratch_.swap(entered);
}

void EventSystem::pointer_down(int id, Vec2 position) {
  if (!app_.multi_touch_enabled())
    for (const auto& [other, state] : pointers_)
      if (other != id && state.down) return;  // one finger at a time: later fingers are ignored
  if (auto it = pointers_.find(id); it != pointers_.end() && it->second.down)
    pointer_up(id, it->second.data.position, false);  // the platform lost this pointer's release

  PointerState& p = pointer_state(id);
  PointerEventData& d = p.data;
  d.pointer_id = id;
  d.delta = Vec2(0);
  d.position = position;
  d.press_position = position;
  d.press_time = scene().time().time();
  GameObject* hit = ui_.raycast(position);
  d.pointer_current_raycast = hit;
  update_hover(p, hit);

  // A press anywhere but on the selected object (or a child of it) ends its selection.
  if (find_handler<SelectHandler>(hit) != selected_.get()) set_selected(nullptr);

  GameObject* down = find_handler<PointerDownHandler>(hit);
  GameObject* click = find_handler<PointerClickHandler>(hit);
  d.pointer_press = down ? down : click;
  d.raw_pointer_press = hit;
  d.pointer_click = click;
  d.eligible_for_click = true;
  d.pointer_drag = find_handler<DragHandler>(hit);
  d.dragging = false;
  p.down = true;
  execute<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.on_pointer_down(d); });
}

void EventSystem::pointer_move(int id, Vec2 position) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) {
    if (id != kMousePointerId)
      return;  // a finger that is not down (an ignored one) has nothing to say
    PointerState& hover = pointer_state(id);
    hover.data.pointer_id = id;
    hover.data.position = position;
    it = pointers_.find(id);
  }
  PointerState& p = it->second;
  PointerEventData& d = p.data;
  d.delta = position - d.position;
  d.position = position;
  GameObject* hit = ui_.raycast(position);
  d.pointer_current_raycast = hit;
  update_hover(p, hit);
  if (!p.down) return;

  if (d.pointer_drag && !d.dragging && distance(position, d.press_position) >= drag_threshold_) {
    execute<BeginDragHandler>(d.pointer_drag.get(),
                              [&](BeginDragHandler& h) { h.on_begin_drag(d); });
    d.dragging = true;
  }
  if (d.dragging && d.pointer_drag) {
    if (d.pointer_press && d.pointer_press != d.pointer_drag) {
      GameObject* press = d.pointer_press.get();
      d.eligible_for_click = false;
      d.pointer_press = nullptr;
      d.raw_pointer_press = nullptr;
      execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.on_pointer_up(d); });
    }
    execute<DragHandler>(d.pointer_drag.get(), [&](DragHandler& h) { h.on_drag(d); });
  }
}

void EventSystem::pointer_up(int id, Vec2 position, bool cancelled) {
  auto it = pointers_.find(id);
  if (it == pointers_.end() || !it->second.down) return;
  // The release point counts: a finger that moved since its last event drags there first.
  if (!cancelled && position != it->second.data.position) pointer_move(id, position);
  PointerState& p = pointers_[id];
  PointerEventData& d = p.data;
  d.delta = Vec2(0);
  GameObject* hit = ui_.raycast(d.position);
  d.pointer_current_raycast = hit;
  p.down = false;

  execute<PointerUpHandler>(d.pointer_press.get(),
                            [&](PointerUpHandler& h) { h.on_pointer_up(d); });
  GameObject* click_now = find_handler<PointerClickHandler>(hit);
  if (!cancelled && d.eligible_for_click && d.pointer_click && d.pointer_click.get() == click_now)
    execute<PointerClickHandler>(click_now, [&](PointerClickHandler& h) { h.on_pointer_click(d); });
  if (d.dragging)
    execute<EndDragHandler>(d.pointer_drag.get(), [&](EndDragHandler& h) { h.on_end_drag(d); });

  d.dragging = false;
  d.eligible_for_click = false;
  d.pointer_press = nullptr;
  d.raw_pointer_press = nullptr;
  d.pointer_click = nullptr;
  d.pointer_drag = nullptr;
  if (id != kMousePointerId) {
    update_hover(p, nullptr);  // a lifted finger is over nothing
    drop_pointer(id);
  }
}

}  // namespace engine
