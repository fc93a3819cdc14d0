#pragma once
// The platform's input queue. The window backend (or a test, or a script) queues pointer, key and
// text events; the event step of the next frame tick (step 3) delivers them, in order, to the
// event system and to behaviours that poll keys. Event listeners run in that same step, once the
// key, pointer and pad state is current, so what they make of it (a stick held by the arrows) is
// read in the same frame's update, as a finger's drag is.

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/input_event.h"
#include "engine/scene/scene_service.h"

namespace engine {

/// Takes the events queued from the game's side (scripts, tests, the autopilot's fingers) to send
/// them the long way, through a platform backend that delivers them back with `deliver`.
class InputRouter {
 public:
  virtual ~InputRouter() = default;
  /// Takes `event`; false leaves it to the queue.
  virtual bool route(const InputEvent& event) = 0;
};

/// Queued input and the key and pointer state after the current frame's events.
class Input : public SceneService {
 public:
  explicit Input(Scene& scene);

  /// Sends every later `push` through `router` (null: straight into the queue again). Not owned.
  void set_router(InputRouter* router);
  /// Queues an event from the platform itself, never routed.
  void deliver(InputEvent event);

  // -- queueing (safe from any thread; delivered at the next event step)
  /// Queues an event (through the router, when one is set).
  void push(InputEvent event);
  /// Queues a pointer going down at a screen position.
  void press(Vec2 position, int pointer_id = 0);
  /// Queues a pointer moving to a screen position.
  void move(Vec2 position, int pointer_id = 0);
  /// Queues a pointer going up at a screen position.
  void release(Vec2 position, int pointer_id = 0);
  /// Queues the loss of a pointer (the system took the touch): no click follows.
  void cancel(int pointer_id = 0);
  /// Queues a key going down.
  void press_key(Key key);
  /// Queues a key going up.
  void release_key(Key key);
  /// Queues typed text (UTF-8).
  void type_text(std::string text);
  /// Number of events waiting for the next event step.
  std::size_t queued_count() const;

  // -- what the current frame delivered
  /// The events delivered in this frame's event step, oldest first.
  const std::vector<InputEvent>& frame_events() const { return frame_events_; }
  /// Whether `key` is held down.
  bool key_held(Key key) const { return held_[index(key)]; }
  /// Whether `key` went down in this frame's events.
  bool key_pressed(Key key) const { return pressed_[index(key)]; }
  /// Whether `key` went up in this frame's events.
  bool key_released(Key key) const { return released_[index(key)]; }
  /// Whether pointer `pointer_id` is down.
  bool pointer_held(int pointer_id) const { return find_pointer(pointer_id) != nullptr; }
  /// Last known position of a pointer that is down (zero when it is not).
  Vec2 pointer_position(int pointer_id) const;
  /// Number of pointers down.
  int pointer_count() const { return static_cast<int>(pointers_.size()); }

  /// Where a gamepad's stick points (x right, y up, length up to 1; zero at rest or without a
  /// pad). The window backend keeps it up to date as it pumps its events.
  Vec2 analog_stick() const { return analog_stick_; }
  /// Set by the window backend.
  void set_analog_stick(Vec2 direction) {
    analog_stick_ = direction;
    if (direction != Vec2{0, 0}) last_device_ = InputDevice::GAMEPAD;
  }

  /// The device of the last pointer press, key press or stick deflection (touch before any).
  InputDevice last_device() const { return last_device_; }

  /// Whether a text field wants typed text (the backend shows the on-screen keyboard).
  bool text_input_active() const { return text_input_active_; }
  /// Set by text fields when they gain or lose focus.
  void set_text_input_active(bool active) { text_input_active_ = active; }
  /// Told by the window backend that the window lost the keyboard focus.
  void note_focus_lost() { focus_lost_ = true; }
  /// Whether the window lost the focus since the last call (a pause menu opens on it).
  bool take_focus_lost() { return std::exchange(focus_lost_, false); }

  /// Calls `fn` at the end of every event step, after the frame's events are in (main thread
  /// only). Returns the id that removes it.
  int add_event_listener(std::function<void()> fn);
  /// Removes an event listener; one removed while the listeners run is not called again.
  void remove_event_listener(int id);

  /// Step 3: moves the queued events into this frame's list, updates the key and pointer state and
  /// calls the event listeners.
  void process_events() override;

 private:
  /// The position of pointer `id` while it is down, else null.
  const Vec2* find_pointer(int id) const {
    for (const auto& p : pointers_)
      if (p.first == id) return &p.second;
    return nullptr;
  }
  static constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::PAUSE) + 1;
  static std::size_t index(Key key) {
    return static_cast<std::size_t>(key) < kKeyCount ? static_cast<std::size_t>(key) : 0;
  }

  mutable std::mutex mutex_;
  InputRouter* router_ = nullptr;
  std::vector<InputEvent> queue_;
  std::vector<InputEvent> frame_events_;
  std::array<bool, kKeyCount> held_{};
  std::array<bool, kKeyCount> pressed_{};
  bool focus_lost_ = false;
  std::array<bool, kKeyCount> released_{};
  std::vector<std::pair<int, Vec2>> pointers_;  // the pointers down, by id (a few at most)
  bool text_input_active_ = false;
  Vec2 analog_stick_{0, 0};
  InputDevice last_device_ = InputDevice::TOUCH;
  struct Listener {
    int id;
    std::function<void()> fn;
  };
  std::vector<Listener> listeners_;        // ids of removed ones are 0 until the list is compacted
  std::vector<Listener> added_listeners_;  // added while the listeners ran
  int next_listener_id_ = 1;
  bool calling_listeners_ = false;
};

}  // namespace engine
