#include "engine/platform/input.h"

namespace engine {

void Input::set_router(InputRouter* router) {
  std::lock_guard lock(mutex_);
  router_ = router;
}

void Input::push(InputEvent event) {
  InputRouter* router = nullptr;
  {
    std::lock_guard lock(mutex_);
    router = router_;
  }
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
  push({InputEventType::KEY_DOWN, 0, {}, key, {}});
}

void Input::release_key(Key key) {
  push({InputEventType::KEY_UP, 0, {}, key, {}});
}

void Input::type_text(std::string text) {
  push({InputEventType::TEXT, 0, {}, Key::UNKNOWN, std::move(text)});
}

std::size_t Input::queued_count() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

Vec2 Input::pointer_position(int pointer_id) const {
  auto it = pointers_.find(pointer_id);
  return it == pointers_.end() ? Vec2(0) : it->second;
}

void Input::process_events() {
  {
    std::lock_guard lock(mutex_);
    frame_events_.swap(queue_);
    queue_.clear();
  }
  pressed_.fill(false);
  released_.fill(false);
  for (const InputEvent& e : frame_events_) {
    switch (e.type) {
      case InputEventType::POINTER_DOWN:
      case InputEventType::POINTER_MOVE:
        // A mouse moving without a button is hover, not a pointer that is down.
        if (e.type == InputEventType::POINTER_DOWN || pointers_.count(e.pointer_id))
          pointers_[e.pointer_id] = e.position;
        break;
      case InputEventType::POINTER_UP:
      case InputEventType::POINTER_CANCEL:
        pointers_.erase(e.pointer_id);
        break;
      case InputEventType::KEY_DOWN:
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
}

}  // namespace engine
