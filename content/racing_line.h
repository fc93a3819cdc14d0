#pragma once
// The racing line of a course: the middle of the track from the start to the finish, as a
// polyline in world units, laid out exactly as the course assembly lays out the elements (the
// first at the origin facing +z, each next one on the head point of the one before). A turn
// pad's line runs to the pad's centre and leaves it the way the track continues.
//
// The follow camera looks along +z and never turns, so the line is also what the checker holds
// against the camera's view (`heading` of each stretch) and what the tests follow round by round.

#include <cstddef>
#include <vector>

#include "content/course_settings.h"
#include "engine/core/math.h"

namespace content {

/// The middle of a course's track.
class RacingLine {
 public:
  /// One stretch of the line: from `from` to `to`, on element `element`.
  struct Stretch {
    engine::Vec3 from{0};
    engine::Vec3 to{0};
    /// The element (index into the course's elements) the stretch runs on.
    std::size_t element = 0;
    /// Half the track's width along the stretch (a funnel's narrower end), world units.
    float half_width = 0;
    /// Distance along the line from the start to `from`, world units (horizontal).
    float start = 0;
    /// Horizontal length, world units.
    float length = 0;
    /// Heading in degrees from +z (the camera's forward) about the vertical axis, positive
    /// towards +x; in (-180, 180].
    float heading = 0;
  };

  /// The line of `course`.
  static RacingLine of(const CourseSettings& course);

  /// The stretches from the start to the finish, in order (stretches of no horizontal length are
  /// left out).
  const std::vector<Stretch>& stretches() const { return stretches_; }
  /// The horizontal length of the whole line, world units.
  float length() const;

  /// Where a point `p` stands against the line: how far along it (horizontally, world units),
  /// and how far to the side (positive to the right of the way the track runs).
  struct Place {
    float along = 0;
    float side = 0;
    std::size_t stretch = 0;
  };
  /// The place of the line's point nearest to `p` (horizontally).
  Place place_of(engine::Vec3 p) const;
  /// The line's point `along` world units from the start (clamped to the line), shifted `side`
  /// units to the right of the way the track runs there.
  engine::Vec3 point_at(float along, float side = 0) const;
  /// The stretch `along` world units from the start lies on (clamped to the line).
  const Stretch& stretch_at(float along) const;

 private:
  std::vector<Stretch> stretches_;
};

}  // namespace content
