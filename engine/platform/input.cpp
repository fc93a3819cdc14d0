#include "engine/platform/input.h"

#include <algorithm>

namespace engine {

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
  const Vec2* p = find_pointer(pointer_id);
  return p ? *p : Vec2(0);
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
      case InputEventType::POINTER_MOVE: {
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
