#pragma once
// A course's sky: while the course is active, the race camera clears to the course's own colour,
// so each course reads as a place of its own.

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace content {

/// On a course's root: gives the camera tagged "MainCamera" the course's sky colour whenever the
/// course becomes active.
class CourseAmbience : public engine::Behaviour {
 public:
  /// The colour the camera clears to.
  engine::Color sky{0.55f, 0.78f, 0.98f, 1};
  /// Hands the sky to the race camera.
  void on_enable() override;
};

}  // namespace content
