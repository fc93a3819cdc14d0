#pragma once
// Finding yourself among racers that may wear the same skin: an arrow and "YOU" over the player's
// character, drawn on the UI over the 3D view so no wall or racer ever hides it, with the player's
// name above it while the round waits on the start grid.

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

class GameplayController;
class PlayerController;

/// Keeps `marker` over the head of the player's character as `camera` sees it, every frame after
/// the camera has moved. Shown from the countdown to the end of the player's own race (not once the
/// character is out, has finished or is coming back from a fall), and only while the head is in
/// front of the camera and on screen; the name shows until the start. Put it on an object that
/// stays active (the marker itself is switched on and off), drawn before the race's bar and
/// controls so they stay on top of it.
class PlayerMarker : public engine::Behaviour {
 public:
  /// The race camera.
  engine::Ref<engine::Camera> camera;
  /// The match, whose state says when a race is on.
  engine::Ref<GameplayController> match;
  /// The player's character.
  engine::Ref<PlayerController> player;
  /// The arrow and "YOU"; its pivot is put on the head's screen point.
  engine::Ref<engine::RectTransform> marker;
  /// The player's name over the marker, shown before the start: a plate fitted to the text.
  engine::Ref<engine::GameObject> name_object;
  /// Its text, read from the profile each time it shows.
  engine::Ref<engine::Text> name_text;
  /// Canvas units the plate reaches past the name on each side.
  float name_padding = 24;
  /// Height of the point marked above the character's origin, world units.
  float head_height = 1.4f;
  /// How far past the screen's edges (pixels) the head may be and still be marked.
  float screen_margin = 0;

  /// Places or hides the marker for this frame.
  void late_update() override;

  /// Whether the marker is shown.
  bool shown() const;
  /// The screen point the marker stands on (the head's), valid while it is shown.
  engine::Vec2 screen_point() const { return point_; }

 private:
  bool racing() const;
  bool before_start() const;

  engine::Vec2 point_{0, 0};
};

}  // namespace game
