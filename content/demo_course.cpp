/*
 * Builds a three-piece track in code, with a spinner, a shuttle and a tracker on it. Each piece
 * starts at the course origin with a head point at its far end, and `build()` then chains them, so
 * world positions can be relied on after that call. Obstacles are placed in their piece's own
 * frame and are carried along with it.
 */
#include "content/demo_course.h"

#include "game/course/rotate_obstacle.h"
#include "game/course/track_obstacle.h"
#include "game/course/translate_obstacle.h"

namespace content {

namespace {
engine::GameObject& child(engine::Scene& s, engine::GameObject& parent, const char* name,
                          engine::Vec3 pos, engine::Quat rot = engine::identity()) {
  engine::GameObject& go = s.create_object(name, &parent.transform());
  go.transform().set_local_position(pos);
  go.transform().set_local_rotation(rot);
  return go;
}

// The turn applies to what follows, not to this piece: Bend runs straight for its 30 units and its
// 90 degrees turn the next one.
engine::GameObject& element(engine::Scene& s, engine::GameObject& course, const char* name,
                            float length, float turn_degrees) {
  engine::GameObject& e = child(s, course, name, {0, 0, 0});
  e.add_component<game::LevelElement>();
  child(s, e, "Head_Point", {0, 0, length}, engine::euler(0, turn_degrees, 0));
  child(s, e, "Mid_Point", {0, 0, length / 2});
  return e;
}
}  // namespace

DemoCourse build_demo_course(engine::Scene& s) {
  DemoCourse d;
  engine::GameObject& course = s.create_object("Demo_Course");
  d.builder = &course.add_component<game::LevelBuilder>();

  engine::GameObject& start = element(s, course, "Start", 20, 0);
  engine::GameObject& bend = element(s, course, "Bend", 30, 90);
  engine::GameObject& finish = element(s, course, "Finish", 25, 0);
  // x runs -3, -1, 1, 3, which centres the four starts across the track.
  for (int i = 0; i < 4; ++i)
    d.builder->spawn_points.emplace_back(
        child(s, start, ("Spawn_" + std::to_string(i)).c_str(), {-3.0f + 2.0f * i, 0, 2})
            .transform());

  d.spinner = &child(s, start, "Spinner", {0, 0.5f, 12});
  d.spinner->add_component<game::RotateObstacle>().torque = {0, 90, 0};

  // The end markers hang from the bend, not from the shuttle, so they stay put while the block
  // slides between them.
  engine::GameObject& from = child(s, bend, "Shuttle_From", {-4, 0.5f, 15});
  engine::GameObject& to = child(s, bend, "Shuttle_To", {4, 0.5f, 15});
  d.shuttle = &child(s, bend, "Shuttle", {-4, 0.5f, 15});
  auto& tr = d.shuttle->add_component<game::TranslateObstacle>();
  tr.tr_from = from.transform();
  tr.tr_to = to.transform();
  tr.speed = 0.5f;
  tr.wait_time = 1;

  d.tracker = &child(s, finish, "Tracker", {0, 0.5f, 5});
  auto& track = d.tracker->add_component<game::TrackObstacle>();
  const engine::Vec3 corners[] = {{-3, 0.5f, 5}, {3, 0.5f, 5}, {3, 0.5f, 15}, {-3, 0.5f, 15}};
  for (int i = 0; i < 4; ++i) {
    engine::GameObject& p =
        child(s, finish, ("Track_Point_" + std::to_string(i)).c_str(), corners[i]);
    p.add_component<game::TrackPointObstacle>();
    track.tr_points.emplace_back(p.transform());
  }
  track.speed = 4;

  engine::GameObject& line = child(s, course, "Finish_Line", {0, 0, 0});
  child(s, line, "Finish_Point", {0, 0, 0});

  // Must precede placing the finish line. With lengths 20, 30, 25 and the turn after the second,
  // the last head point lands at (25, 0, 50).
  d.builder->build();
  // The finish line stands where the last piece ends.
  const engine::Transform& end = *finish.transform().find_child("Head_Point");
  line.transform().set_position_and_rotation(end.position(), end.rotation());
  return d;
}

}  // namespace content
