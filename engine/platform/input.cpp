/*
 * Collects pointer, key and text events and turns them into per-frame input state. The helpers
 * such as `press` and `type_text` build an event for `push`, which offers it to the router if one
 * is set and otherwise hands it to `deliver` to be queued. Once per frame `process_events` takes
 * the whole queue, replays it in order onto the held, pressed, released and pointer state, then
 * calls the listeners. The mutex covers just the queue and the router pointer, so the replay and
 * the listeners run without it.
 */
#include "engine/platform/input.h"

#include <algorithm>

namespace engine {

// The range checks rely on `Key` listing letters, digits and function keys in unbroken runs in the
// same order as these tables: `Key::C` is 2 past `Key::A`, so it gives `kLetters[2]`, "C".
// Reordering the enum means reordering the tables.
const char* key_name(Key key) {
  static constexpr const char* kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                             "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                             "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static constexpr const char* kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static constexpr const char* kFunctions[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                               "F7", "F8", "F9", "F10", "F11", "F12"};
  const int k = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return kLetters[k - static_cast<int>(Key::A)];
  if (key >= Key::NUM_0 && key <= Key::NUM_9) return kDigits[k - static_cast<int>(Key::NUM_0)];
  if (key >= Key::F1 && key <= Key::F12) return kFunctions[k - static_cast<int>(Key::F1)];
  switch (key) {
    case Key::BACKSPACE:
      return "BACKSPACE";
    case Key::TAB:
      return "TAB";
    case Key::RETURN:
      return "ENTER";
    case Key::ESCAPE:
      return "ESC";
    case Key::SPACE:
      return "SPACE";
    case Key::DELETE:
      return "DELETE";
    case Key::LEFT:
      return "LEFT";
    case Key::RIGHT:
      return "RIGHT";
    case Key::UP:
      return "UP";
    case Key::DOWN:
      return "DOWN";
    case Key::HOME:
      return "HOME";
    case Key::END:
      return "END";
    case Key::LEFT_SHIFT:
    case Key::RIGHT_SHIFT:
      return "SHIFT";
    case Key::LEFT_CONTROL:
    case Key::RIGHT_CONTROL:
      return "CTRL";
    case Key::PAUSE:
      return "PAUSE";
    default:
      return "?";
  }
}

Input::Input(Scene& scene) : SceneService(scene) {
  // Room for a busy frame's events and every finger, so a frame that sets a new high does not
  // allocate (beyond it the lists grow as they must).
  queue_.reserve(64);
  frame_events_.reserve(64);
  pointers_.reserve(10);
}

void Input::set_router(InputRouter* router) {
  std::lock_guard lock(mutex_);
  router_ = router;
}

void Input::push(InputEvent event) {
  // The pointer is copied under the lock but `route` is called after it is released: a router may
  // call `deliver` straight away, which takes the same non-recursive mutex.
  InputRouter* router = nullptr;
  {
    std::lock_guard lock(mutex_);
    router = router_;
  }
  // True means the router has taken the event, so queueing it here as well would deliver it twice.
  if (router && router->route(event)) return;
  deliver(std::move(event));
}

void Input::deliver(InputEvent event) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(event));
}

void Input::press(Vec2 position, int pointer_id) {
  push({InputEventType::POINTER_DOWN, pointer_id, position, Key::UNKNOWN, {}});
}

void Input::move(Vec2 position, int pointer_id) {
  push({InputEventType::POINTER_MOVE, pointer_id, position, Key::UNKNOWN, {}});
}

void Input::release(Vec2 position, int pointer_id) {
  push({InputEventType::POINTER_UP, pointer_id, position, Key::UNKNOWN, {}});
}

void Input::cancel(int pointer_id) {
  push(
      {InputEventType::POINTER_CANCEL, pointer_id, pointer_position(pointer_id), Key::UNKNOWN, {}});
}

void Input::press_key(Key key) {
  // `from_pad` is left at its default of false, so keys queued this way count as keyboard input.
  push({InputEventType::KEY_DOWN, 0, {}, key, {}});
}

void Input::release_key(Key key) {
  push({InputEventType::KEY_UP, 0, {}, key, {}});
}

void Input::type_text(std::string text) {
  push({InputEventType::TEXT, 0, {}, Key::UNKNOWN, std::move(text)});
}

int Input::add_event_listener(std::function<void()> fn) {
  const int id = next_listener_id_++;
  // Added while the listeners run: it joins once they are done, so the list does not move under
  // the one that is running.
  (calling_listeners_ ? added_listeners_ : listeners_).push_back({id, std::move(fn)});
  return id;
}

// Removal marks the entry with id 0, which no listener is given because ids start at 1. Erasing
// during the calls would shift the list under the loop in `process_events`, which compacts it
// afterwards. An unknown id changes nothing.
void Input::remove_event_listener(int id) {
  for (auto* list : {&listeners_, &added_listeners_})
    for (Listener& l : *list)
      if (l.id == id) l.id = 0;
  if (!calling_listeners_) std::erase_if(listeners_, [](const Listener& l) { return l.id == 0; });
}

std::size_t Input::queued_count() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

Vec2 Input::pointer_position(int pointer_id) const {
  const Vec2* p = find_pointer(pointer_id);
  return p ? *p : Vec2(0);
}

void Input::process_events() {
  {
    std::lock_guard lock(mutex_);
    // Swapping keeps both buffers' capacity and the lock short. The queue then holds the previous
    // frame's events, hence the clear.
    frame_events_.swap(queue_);
    queue_.clear();
  }
  // These last one frame, while `held_` carries over. A key that goes down and up within one frame
  // ends up pressed and released but not held.
  pressed_.fill(false);
  released_.fill(false);
  for (const InputEvent& e : frame_events_) {
    switch (e.type) {
      case InputEventType::POINTER_DOWN:
      case InputEventType::POINTER_MOVE: {
        if (e.type == InputEventType::POINTER_DOWN) last_device_ = InputDevice::TOUCH;
        auto it = std::find_if(pointers_.begin(), pointers_.end(),
                               [&](const auto& p) { return p.first == e.pointer_id; });
        if (it != pointers_.end())
          it->second = e.position;
        else if (e.type == InputEventType::POINTER_DOWN)     // a mouse moving without a button
          pointers_.emplace_back(e.pointer_id, e.position);  // is hover, not a pointer down
        break;
      }
      case InputEventType::POINTER_UP:
      case InputEventType::POINTER_CANCEL:
        std::erase_if(pointers_, [&](const auto& p) { return p.first == e.pointer_id; });
        break;
      case InputEventType::KEY_DOWN:
        last_device_ = e.from_pad ? InputDevice::GAMEPAD : InputDevice::KEYBOARD;
        held_[index(e.key)] = true;
        pressed_[index(e.key)] = true;
        break;
      case InputEventType::KEY_UP:
        held_[index(e.key)] = false;
        released_[index(e.key)] = true;
        break;
      case InputEventType::TEXT:
        break;
    }
  }
  // A listener may add another (it runs from the next frame) or remove any.
  calling_listeners_ = true;
  // The id is checked right before each call, so a listener removed by an earlier one in this pass
  // is skipped.
  for (Listener& l : listeners_)
    if (l.id != 0) l.fn();
  calling_listeners_ = false;
  std::erase_if(listeners_, [](const Listener& l) { return l.id == 0; });
  for (Listener& l : added_listeners_)
    if (l.id != 0) listeners_.push_back(std::move(l));
  added_listeners_.clear();
}

}  // namespace engine
