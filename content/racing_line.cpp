/*
 * Turns a course's elements into a polyline of stretches and converts both ways between world
 * points and distance along the line. `of` walks the elements with a running position and facing,
 * and stores each stretch with its start distance and horizontal length. The queries divide by
 * that length and expect each stretch to start at the distance where the one before ends, so `of`
 * must keep both true.
 */
#include "content/racing_line.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr float kRadToDeg = 57.2957795f;
// Stretches shorter than this (a turn of nothing) carry no heading.
constexpr float kShortest = 1e-3f;

float narrowest_half_width(const ElementSettings& e) {
  // A funnel from 10 to 6 units wide gives 3, whichever end is the narrow one.
  if (e.piece == PieceKind::FUNNEL) return std::min(e.width, e.width_end) / 2;
  return e.width / 2;
}

}  // namespace

RacingLine RacingLine::of(const CourseSettings& course) {
  RacingLine line;
  engine::Vec3 at{0};
  engine::Quat facing = engine::identity();
  float along = 0;
  auto add = [&](engine::Vec3 from, engine::Vec3 to, std::size_t element, float half_width) {
    const engine::Vec3 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    // Dropped before `along` moves on, so the kept stretches still join up in distance and none
    // has a length of zero.
    if (length < kShortest) return;
    Stretch s;
    s.from = from;
    s.to = to;
    s.element = element;
    s.half_width = half_width;
    s.start = along;
    s.length = length;
    // x goes first so that +z is zero: a step of (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
    s.heading = std::atan2(d.x, d.z) * kRadToDeg;
    if (s.heading <= -179.99f) s.heading = 180;  // straight back, whichever side rounding took
    line.stretches_.push_back(s);
    along += length;
  };
  for (std::size_t i = 0; i < course.elements.size(); ++i) {
    const ElementSettings& e = course.elements[i];
    const engine::Vec3 head = at + facing * e.head_offset;
    if (e.piece == PieceKind::TURN) {
      // Over the pad's middle: the pad is the square the track comes in on.
      const engine::Vec3 centre = at + facing * engine::Vec3{0, 0, e.width / 2};
      add(at, centre, i, e.width / 2);
      add(centre, head, i, e.width / 2);
    } else {
      add(at, head, i, narrowest_half_width(e));
    }
    at = head;
    // Turned only after the head is placed, so an element's turn affects the elements after it and
    // not its own line.
    facing = facing * engine::euler(0, e.head_turn, 0);
  }
  return line;
}

float RacingLine::length() const {
  return stretches_.empty() ? 0 : stretches_.back().start + stretches_.back().length;
}

RacingLine::Place RacingLine::place_of(engine::Vec3 p) const {
  Place best;
  // Negative means no stretch has been measured yet.
  float best_d2 = -1;
  for (std::size_t i = 0; i < stretches_.size(); ++i) {
    const Stretch& s = stretches_[i];
    const engine::Vec2 a{s.from.x, s.from.z}, b{s.to.x, s.to.z}, q{p.x, p.z};
    const engine::Vec2 ab = b - a;
    // The nearest point is held within the stretch: 0 is its start, 1 its end.
    const float t = std::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    const engine::Vec2 near = a + ab * t;
    const float d2 = glm::dot(q - near, q - near);
    // On a tie the earlier stretch wins, as at a corner that two stretches share.
    if (best_d2 >= 0 && d2 >= best_d2) continue;
    best_d2 = d2;
    best.along = s.start + t * s.length;
    // Right of the way the track runs: +x when it runs along +z.
    const engine::Vec2 right{ab.y / s.length, -ab.x / s.length};
    // Only the sideways part of the gap counts, so past an end of the line this can be less than
    // the true distance.
    best.side = glm::dot(q - near, right);
    best.stretch = i;
  }
  return best;
}

const RacingLine::Stretch& RacingLine::stretch_at(float along) const {
  static const Stretch kNone;
  if (stretches_.empty()) return kNone;
  // A distance exactly on a joint belongs to the next stretch. A negative one falls on the first
  // stretch, one past the end on the last.
  for (const Stretch& s : stretches_)
    if (along < s.start + s.length) return s;
  return stretches_.back();
}

engine::Vec3 RacingLine::point_at(float along, float side) const {
  if (stretches_.empty()) return engine::Vec3{0};
  const Stretch& s = stretch_at(along);
  // On a first stretch from (0, 0, 0) to (0, 2, 10), `along` 5 and `side` 1 give t = 0.5 and the
  // point (1, 1, 5): height follows the slope, though distance ignores it.
  const float t = std::clamp((along - s.start) / s.length, 0.0f, 1.0f);
  const engine::Vec3 d = s.to - s.from;
  const engine::Vec3 right{d.z / s.length, 0, -d.x / s.length};
  return s.from + d * t + right * side;
}

}  // namespace content
