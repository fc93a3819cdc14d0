#pragma once
// One event from the platform: a pointer (finger or mouse) going down, moving, going up or being
// cancelled, a key going down or up, or typed text.

#include <string>

#include "engine/core/math.h"

namespace engine {

/// Keys the game and the text fields understand. The window backend maps its key codes onto these.
enum class Key {
  UNKNOWN,
  BACKSPACE,
  TAB,
  RETURN,
  ESCAPE,
  SPACE,
  DELETE,
  LEFT,
  RIGHT,
  UP,
  DOWN,
  HOME,
  END,
  LEFT_SHIFT,
  RIGHT_SHIFT,
  LEFT_CONTROL,
  RIGHT_CONTROL,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  NUM_0,
  NUM_1,
  NUM_2,
  NUM_3,
  NUM_4,
  NUM_5,
  NUM_6,
  NUM_7,
  NUM_8,
  NUM_9,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  PAUSE,  ///< The Pause key, and a gamepad's start button.
};

/// The name of a key as a prompt shows it: "W", "7", "F1", "SPACE", "ENTER", "ESC", "UP" ...
/// ("?" for UNKNOWN).
const char* key_name(Key key);

/// What happened.
enum class InputEventType {
  POINTER_DOWN,
  POINTER_MOVE,
  POINTER_UP,
  POINTER_CANCEL,
  KEY_DOWN,
  KEY_UP,
  TEXT
};

/// Pointer id of the mouse; fingers are numbered from 0 in the order they touch.
inline constexpr int kMousePointerId = -1;

/// One queued platform event.
struct InputEvent {
  InputEventType type = InputEventType::POINTER_MOVE;
  int pointer_id = 0;      // pointer events
  Vec2 position{0};        // pointer events: screen pixels from the bottom-left corner, y up
  Key key = Key::UNKNOWN;  // key events
  std::string text;        // TEXT: UTF-8 typed by the user (one or more characters)
  bool from_pad = false;   // key events: made by a gamepad's button or stick, not a keyboard
};

/// The kind of device a player last played with (what a prompt should name).
enum class InputDevice {
  TOUCH,     ///< A finger or the mouse.
  KEYBOARD,  ///< Keys.
  GAMEPAD,   ///< A pad's buttons or stick.
};

}  // namespace engine
