// Course files: every shipped course reads clean and builds; broken files give one line per fault
// naming the file, the JSON path and what is wrong.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>

#include "content/course_builder.h"
#include "content/course_catalog.h"
#include "content/course_file.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/layers.h"
#include "engine/storage/json.h"
#include "game/bots/bot_zone.h"
#include "game/bots/check_point_zone.h"
#include "game/course/bullet_controller.h"
#include "game/course/rotate_obstacle.h"
#include "game/flow/level_element.h"
#include "game/flow/round_table.h"
#include "small_course.h"
#include "test_world.h"

namespace {

using engine::Json;

// The exit status and the error stream are checked separately, so a course that printed a fault
// and still gave status 0 would fail here.
TEST(CourseFile, EveryShippedCoursePassesTheCheck) {
  std::ostringstream out, err;
  EXPECT_EQ(content::check_courses({}, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  // A change in this count also touches the rounds table in
  // ShippedCoursesNeedTheirRoundsSpawnPoints, which holds six entries matched to the files by
  // position.
  EXPECT_EQ(content::shipped_course_files().size(), 6u);
}

// A round seats its bots plus the player, hence the + 1 on each expected value. The three parts
// cover the index below the table (-1), every index in it, and one beyond it.
TEST(CourseFile, ARoundNeedsASeatForEachOfItsRacers) {
  const game::RoundTable table;
  EXPECT_EQ(content::spawn_points_needed(-1), 1) << "the tutorial races the player alone";
  for (std::size_t i = 0; i < table.rounds.size(); ++i)
    EXPECT_EQ(content::spawn_points_needed(static_cast<int>(i)), table.rounds[i].bots + 1) << i;
  // size() is already the first index past the table; adding 2 goes further out, so the last row
  // has to serve for more than just the next index.
  EXPECT_EQ(content::spawn_points_needed(static_cast<int>(table.rounds.size()) + 2),
            table.rounds.back().bots + 1)
      << "a round past the table is raced like the final";
}

TEST(CourseFile, ShippedCoursesNeedTheirRoundsSpawnPoints) {
  // One entry per shipped file, in the order shipped_course_files() returns them: the tutorial
  // (-1), two courses for round 0, then one each for rounds 1 to 3. The loop below is bounded by
  // the number of files, so this array must be at least as long.
  const int rounds[] = {-1, 0, 0, 1, 2, 3};
  const auto files = content::shipped_course_files();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto r = content::CourseFile::read(files[i]);
    // Stops the test here, because the lines below dereference the course, which is empty when the
    // file has errors.
    ASSERT_TRUE(r.course) << files[i];
    EXPECT_EQ(r.course->round, rounds[i]) << files[i];
    // A lower bound only: a course may carry more spawn points than its round has racers.
    EXPECT_GE(static_cast<int>(r.course->spawn_points.size()),
              content::spawn_points_needed(rounds[i]));
  }
}

// One row of the fault table. mutate is a plain function pointer, so the lambdas below cannot
// capture anything and must make their whole change through the Json they are given.
struct BrokenCase {
  const char* what;
  // Changes the good course into a broken one.
  void (*mutate)(Json&);
  // The one error line expected, after "fixture.json: ".
  const char* error;
};

// Each mutation must leave exactly one fault, so a change with side effects has to repair them
// itself, as the duplicate zone row does. Indices in the expected paths count from 0. The width
// 1e300 is a valid JSON number and fits a double, but lies far beyond a float's range of about
// 3.4e38, and is expected to be refused as not finite. Round 3 needs 5 spawn points: its 4 bots
// and the player.
const BrokenCase kBroken[] = {
    {"unknown key", [](Json& j) { j["elements"][0]["colour"] = "red"; },
     "/elements/0/colour: unknown key \"colour\""},
    {"wrong type", [](Json& j) { j["elements"][0]["length"] = "long"; },
     "/elements/0/length: expected a number, got a string"},
    {"missing head point", [](Json& j) { j["elements"][1].erase("head_point"); },
     "/elements/1: missing \"head_point\""},
    {"missing head point offset", [](Json& j) { j["elements"][1]["head_point"].erase("offset"); },
     "/elements/1/head_point: missing \"offset\""},
    {"unknown successor", [](Json& j) { j["elements"][0]["zones"][0]["next"][0] = "nowhere"; },
     "/elements/0/zones/0/next/0: names unknown zone \"nowhere\""},
    {"reachable zone without successors",
     [](Json& j) { j["elements"][0]["zones"][1]["next"] = Json::array(); },
     "/elements/0/zones/1/next: zone \"b\" can be reached but has no successor"},
    {"too few spawn points", [](Json& j) { j["round"] = 3; },
     "/spawn_points: 1 spawn point, its round needs 5"},
    {"non-finite number", [](Json& j) { j["elements"][0]["width"] = 1e300; },
     "/elements/0/width: not a finite number"},
    {"unknown piece", [](Json& j) { j["elements"][0]["piece"] = "loop"; },
     "/elements/0/piece: unknown value \"loop\" (expected one of \"straight\", \"turn\", \"ramp\", "
     "\"narrow_bridge\", \"gap\", \"wide_platform\", \"funnel\")"},
    {"bad round", [](Json& j) { j["round"] = 7; },
     "/round: expected \"tutorial\" or a round number from 0 to 3, got 7"},
    {"spawn outside checkpoints",
     [](Json& j) {
       // Replaces the point instead of adding one, so the number of spawn points stays right and
       // only the position is at fault.
       j["spawn_points"][0] = Json::array({0, 1.2, 15});
     },
     "/spawn_points/0: lies in no checkpoint zone of the first element"},
    {"short vector",
     [](Json& j) {
       // The error names the array itself, not an entry, since what is wrong is its length.
       j["elements"][0]["zones"][0]["at"] = Json::array({0, 1});
     },
     "/elements/0/zones/0/at: expected an array of 3 numbers, got 2 entries"},
    {"duplicate zone",
     [](Json& j) {
       // Both zones are pointed at "a" before the second is renamed. Otherwise the first zone
       // would still name "b" as its successor, and the file would have a second fault, an unknown
       // zone.
       for (Json& z : j["elements"][0]["zones"]) z["next"] = Json::array({"a"});
       j["elements"][0]["zones"][1]["name"] = "a";
     },
     "/elements/0/zones/1/name: zone name \"a\" is already used at /elements/0/zones/0"},
    {"negative size", [](Json& j) { j["elements"][0]["checkpoints"][0]["size"][0] = -2; },
     "/elements/0/checkpoints/0/size/0: must be positive, got -2"},
    {"track on one spot",
     [](Json& j) {
       // Only the first two points coincide, so one segment has no length. The error is placed on
       // the later point of the pair, index 1, and names the earlier one.
       j["elements"][0]["trackers"] =
           Json::parse(R"([{"points": [[0, 1, 5], [0, 1, 5], [3, 1, 5]]}])");
     },
     "/elements/0/trackers/0/points/1: lies on point 0: a track segment needs a length"},
    {"gun without bullets",
     [](Json& j) {
       j["elements"][0]["guns"] = Json::parse(R"([{"at": [0, 1, 5], "bullets": 0}])");
     },
     "/elements/0/guns/0/bullets: must be between 1 and 32, got 0"},
    {"no zone at the start", [](Json& j) { j["elements"][0].erase("zones"); },
     "/elements/0/zones: the first element needs a bot zone for the bots to start from"},
};

TEST(CourseFile, BrokenFilesGiveOneLineEach) {
  expect_one_error_each(kBroken);
}

// The follow camera looks along +z and never turns: a course whose track heads more than 45
// degrees off +z (or back towards the camera) is refused, once for each place it leaves that cone,
// naming the element it leaves on.
TEST(CourseFile, TheTrackMustRunAwayFromTheCamera) {
  // The tail shared by all the expected messages; each row puts the element's path and the rounded
  // heading in front of it.
  const std::string off =
      " degrees off the camera's forward (+z) here, more than 45 either way: "
      "the follow camera cannot show the way ahead";
  // Makes a turn on a square pad, positive degrees bending towards +x. The pad's centre lies width
  // / 2 ahead of the entry, and the head point another width / 2 from there along the new heading.
  // With width 12, 90 degrees gives the offset (6, 0, 6), 45 gives about (4.24, 0, 10.24), and 180
  // comes back to (0, 0, 0).
  auto turn = [](float degrees, float width = 12) {
    const float a = degrees * 3.14159265f / 180;
    Json t = Json::parse(R"({"piece": "turn"})");
    t["width"] = width;
    t["head_point"] = {{"offset", {width / 2 * std::sin(a), 0, width / 2 * (1 + std::cos(a))}},
                       {"turn", degrees}};
    return t;
  };
  // Has no turn of its own, so it carries on in whatever heading the pieces before it have built
  // up.
  const Json straight =
      Json::parse(R"({"piece": "straight", "length": 10, "head_point": {"offset": [0, 0, 10]}})");
  struct Case {
    const char* what;
    std::vector<Json> after_first;  // the elements after the first straight
    // Without the "cone.json: " prefix, in the order they are reported; an empty list means the
    // course must be accepted.
    std::vector<std::string> errors;
  };
  // Turns add up along the track: -45 then 90 ends at 45, which is still allowed, while 30 and 30
  // make 60 and are refused at element 3, the second turn. The sideways piece has no turn, so its
  // heading comes from its offset: (-6, 2) lies about -71.6 degrees off +z, shown as -72. In the
  // last row the headings run 90, 0, -60; the straight that follows at 90 adds no error, because
  // the track had already left the cone.
  const Case cases[] = {
      {"a jog out and back", {turn(30), straight, turn(-30), straight}, {}},
      {"45 degrees either way", {turn(-45), straight, turn(90), straight}, {}},
      {"a right angle", {turn(90), straight}, {"/elements/1/head_point: the track heads 90" + off}},
      {"two jogs the same way",
       {turn(30), straight, turn(30), straight},
       {"/elements/3/head_point: the track heads 60" + off}},
      {"back towards the camera",
       {turn(180)},
       {"/elements/1/head_point: the track heads 180" + off}},
      {"a piece that runs sideways",
       {Json::parse(R"({"piece": "straight", "head_point": {"offset": [-6, 0, 2]}})")},
       {"/elements/1/head_point: the track heads -72" + off}},
      {"out, back in and out again",
       {turn(90), straight, turn(-90), straight, turn(-60), straight},
       {"/elements/1/head_point: the track heads 90" + off,
        "/elements/5/head_point: the track heads -60" + off}},
  };
  for (const Case& c : cases) {
    Json j = small_course();
    // Keeps only the fixture's first element, with the zones and checkpoints that the spawn points
    // and bots need, and drops its turn, which would add to the headings of the row under test.
    Json elements = Json::array({j["elements"][0]});
    for (const Json& e : c.after_first) elements.push_back(e);
    j["elements"] = elements;
    const auto r = content::CourseFile::parse(j.dump(), "cone.json");
    // The counts must match before the loop below indexes r.errors by the expected list.
    ASSERT_EQ(r.errors.size(), c.errors.size())
        << c.what << (r.errors.empty() ? "" : ": ") << (r.errors.empty() ? "" : r.errors[0]);
    for (std::size_t i = 0; i < c.errors.size(); ++i)
      EXPECT_EQ(r.errors[i], "cone.json: " + c.errors[i]) << c.what;
    // A course is handed out exactly when there are no errors; a refused file gives no partly read
    // course.
    EXPECT_EQ(r.course.has_value(), c.errors.empty()) << c.what;
  }
}

// Three unrelated faults in three places: a wrong type in one element, a missing key in the next
// and an unknown key at the top level. All must show up in one pass, so reading goes on after the
// first.
TEST(CourseFile, EveryFaultOfAFileIsListed) {
  Json j = small_course();
  j["elements"][0]["length"] = "long";
  j["elements"][1]["head_point"].erase("offset");
  j["speed"] = 3;
  const auto r = content::CourseFile::parse(j.dump(), "two.json");
  EXPECT_EQ(r.errors.size(), 3u);
}

TEST(CourseFile, UnreadableAndInvalidFilesAreOneError) {
  const auto missing = content::CourseFile::read("/nonexistent/course.json");
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_EQ(missing.errors[0], "/nonexistent/course.json: cannot be read");
  // The text breaks off after the colon, so it fails as JSON before any course rule can apply.
  const auto bad = content::CourseFile::parse("{\"name\": ", "bad.json");
  ASSERT_EQ(bad.errors.size(), 1u);
  // rfind with position 0 matches only at the start, which makes this a prefix test. The JSON
  // parser's own wording follows the prefix and is left unchecked.
  EXPECT_EQ(bad.errors[0].rfind("bad.json: /: not valid JSON: ", 0), 0u) << bad.errors[0];
}

TEST(CourseFile, CheckCoursesExitsWithTwoOnABadFile) {
  std::ostringstream out, err;
  EXPECT_EQ(content::check_courses({"/nonexistent/course.json"}, out, err), 2);
  EXPECT_EQ(err.str(), "/nonexistent/course.json: cannot be read\n");
}

// The built fixture course has the shape the course assembly and the racers rely on.
TEST(CourseBuilder, BuildsTheSceneShapeTheGameExpects) {
  TestWorld w;
  const auto r = content::CourseFile::parse(small_course().dump(), "fixture.json");
  ASSERT_TRUE(r.course);
  const content::BuiltCourse c = content::CourseBuilder::build(w.scene, *r.course, "Fixture");
  w.run_frames(1);
  ASSERT_EQ(c.builder->get_elements().size(), 2u);
  for (const auto& e : c.builder->get_elements())
    EXPECT_TRUE(e->Head_Point) << e->game_object().name();
  ASSERT_TRUE(c.builder->Finish_Position);
  // The finish stands at the last piece's head point: the turn's pad ends at (4.24, 0, 30.24).
  EXPECT_TRUE(
      engine::approx(c.root->transform().find("Finish_Line")->position(), {4.24f, 0, 30.24f}));
  EXPECT_EQ(c.builder->spawn_points.size(), 1u);
  EXPECT_EQ(c.finish_trigger->tag(), "Finish_Trigger");
  EXPECT_EQ(c.catch_volume->tag(), "Obstacle_Trigger");
  // The catch volume's centre has to be below the lowest point of all the floors, not just the
  // floor above it.
  EXPECT_LT(c.catch_volume->transform().position().y, c.floor_bounds.min().y);
  const auto zones = c.root->get_components_in_children<game::BotZone>();
  ASSERT_EQ(zones.size(), 2u);
  ASSERT_EQ(zones[0]->next_zone.size(), 1u);
  // The file names successors by string; here the name must have been resolved to the very
  // component built for the second zone.
  EXPECT_EQ(zones[0]->next_zone[0].get(), zones[1]);
  EXPECT_EQ(zones[1]->get_zone(), zones[1]);
  EXPECT_EQ(c.root->get_components_in_children<game::CheckPointZone>().size(), 1u);
  // Floors are ground for the character's probes.
  const engine::GameObject* floor =
      c.root->transform().find("Element_0_Straight/Floor")
          ? &c.root->transform().find("Element_0_Straight/Floor")->game_object()
          : nullptr;
  ASSERT_TRUE(floor);
  // PieceWorld::ground casts against this layer alone, so a floor on any other layer would read
  // there as a hole.
  EXPECT_EQ(floor->layer(), engine::layers().name_to_layer("Ground"));
}

// A one-element course of `piece` (extra members merged in), built and laid out.
struct PieceWorld {
  // Declared before the built course, so it is destroyed after it: the course holds pointers to
  // objects in this world's scene.
  TestWorld w;
  content::BuiltCourse c;
  explicit PieceWorld(const Json& element) {
    Json j = small_course();
    Json first = j["elements"][0];
    // The merge is one level deep: a member given by the caller replaces the fixture's whole
    // value, so a new head_point keeps nothing of the old one. Members left out, such as the
    // zones, stay as the fixture has them.
    for (auto it = element.begin(); it != element.end(); ++it) first[it.key()] = it.value();
    j["elements"] = Json::array({first});
    const auto r = content::CourseFile::parse(j.dump(), "piece.json");
    // A fatal ASSERT returns from the function and cannot be used in a constructor, so this only
    // records the failure; the check on the next line then keeps an empty course from being built.
    EXPECT_TRUE(r.course) << (r.errors.empty() ? "" : r.errors[0]);
    if (r.course) c = content::CourseBuilder::build(w.scene, *r.course, "Piece");
    w.run_frames(2);
  }
  // Height of the ground straight below (x, z), or nothing.
  std::optional<float> ground(float x, float z) {
    // The ray starts at height 20 and reaches 40 down, so it finds floors between 20 and -20.
    // Colliders on other layers are ignored.
    const auto hit = w.scene.service<engine::PhysicsWorld>().raycast(
        {x, 20, z}, {0, -1, 0}, 40, engine::layers().get_mask({"Ground"}));
    if (!hit) return std::nullopt;
    return hit->point.y;
  }
};

// The walkable surface of each piece, probed along and across its length.
TEST(CourseBuilder, PiecesPutTheirFloorWhereTheTrackRuns) {
  struct Probe {
    float x, z;
    std::optional<float> height;  // none: no floor there
  };
  struct Case {
    const char* piece;
    const char* element;
    std::vector<Probe> probes;
  };
  // Probes sit just inside and just outside an edge. The straight is 10 wide, so x = 4.5 has floor
  // and 5.6 has none. The ramp climbs 4 over 20, so z = 15 stands at 3.0. The turn's incoming
  // square ends at x = 6 and z = 12, between its last two probes. The funnel is still 5.85 wide
  // either side at z = 1, enough for x = 5.5.
  const Case cases[] = {
      {"straight",
       R"({"piece": "straight", "length": 20, "width": 10})",
       {{0, 1, 0.0f}, {4.5f, 10, 0.0f}, {0, 19.9f, 0.0f}, {5.6f, 10, std::nullopt}}},
      {"ramp up",
       R"({"piece": "ramp", "length": 20, "width": 10, "rise": 4, "rails": false,
                     "head_point": {"offset": [0, 4, 20]}})",
       {{0, 0.5f, 0.1f}, {0, 10, 2.0f}, {3, 15, 3.0f}, {0, 19.5f, 3.9f}}},
      {"ramp down",
       R"({"piece": "ramp", "length": 20, "width": 10, "rise": -2, "rails": false,
                       "head_point": {"offset": [0, -2, 20]}})",
       {{0, 10, -1.0f}}},
      {"gap",
       R"({"piece": "gap", "length": 4, "head_point": {"offset": [0, 0, 4]}})",
       {{0, 2, std::nullopt}}},
      // A jog to the left: past the incoming square's far corner on the right there is nothing.
      {"turn",
       R"({"piece": "turn", "width": 12, "head_point": {"offset": [-3, 0, 11.2], "turn": -30}})",
       {{0, 6, 0.0f}, {5.5f, 11.5f, 0.0f}, {6.5f, 12.5f, std::nullopt}}},
      // 45 degrees: the pad's centre is (0, 6), the head 6 on along (sin 45, cos 45); the next
      // piece's back corners lie 5.7 either side of it, beyond the incoming square.
      {"turn 45",
       R"({"piece": "turn", "width": 12, "head_point": {"offset": [4.24, 0, 10.24], "turn": 45}})",
       {{4.24f - 4.0f, 10.24f + 4.0f, 0.0f}, {4.24f + 3.9f, 10.24f - 3.9f, 0.0f}}},
      {"funnel",
       R"({"piece": "funnel", "length": 20, "width": 12, "width_end": 6})",
       {{5.5f, 1, 0.0f}, {0, 19, 0.0f}}},
      {"narrow bridge",
       R"({"piece": "narrow_bridge", "length": 20})",
       {{0, 10, 0.0f}, {1.4f, 10, 0.0f}, {2, 10, std::nullopt}}},
  };
  for (const Case& k : cases) {
    // Each case gets a world of its own, so floors from one piece cannot answer the probes of
    // another.
    PieceWorld p(Json::parse(k.element));
    for (const Probe& probe : k.probes) {
      const auto h = p.ground(probe.x, probe.z);
      // Checks that floor and expectation agree on being there at all, which also makes both
      // dereferences below valid.
      ASSERT_EQ(h.has_value(), probe.height.has_value())
          << k.piece << " at (" << probe.x << ", " << probe.z << ")";
      if (h) {
        EXPECT_NEAR(*h, *probe.height, 0.05f)
            << k.piece << " at (" << probe.x << ", " << probe.z << ")";
      }
    }
  }
}

// A funnel's guide walls close in: a character at the mouth's edge meets a wall before the neck.
TEST(CourseBuilder, FunnelWallsNarrowToTheNeck) {
  PieceWorld p(Json::parse(R"({"piece": "funnel", "length": 20, "width": 12, "width_end": 6})"));
  auto& physics = p.w.scene.service<engine::PhysicsWorld>();
  for (float z : {1.0f, 10.0f, 19.0f}) {
    // Cast from the centre line towards +x at half a metre up, with no layer mask, so the nearest
    // collider of any kind on that side counts.
    const auto hit = physics.raycast({0, 0.5f, z}, {1, 0, 0}, 20);
    ASSERT_TRUE(hit) << z;
    // At z = 10 this gives 6 - 3 * 10 / 20 = 4.5; at z = 1 and z = 19 it gives 5.85 and 3.15.
    const float half = 6 - (6 - 3) * z / 20;  // from half the mouth to half the neck
    EXPECT_NEAR(hit->point.x, half, 0.35f) << z;
  }
}

// Each half of a pushing sweeper bar shoves the way it is moving.
TEST(CourseBuilder, SweeperPushersFaceTheirSweep) {
  // The sign sets the direction of the sweep, so the pushers have to face the opposite way for the
  // second speed.
  for (float speed : {60.0f, -60.0f}) {
    Json element =
        Json::parse(R"({"piece": "straight", "spinners": [{"at": [0, 0.6, 10], "length": 8,
                                  "effect": "pusher"}]})");
    element["spinners"][0]["speed"] = speed;
    PieceWorld p(element);
    for (const char* half : {"Push_Left", "Push_Right"}) {
      engine::Transform* t =
          p.c.root->transform().find(std::string("Element_0_Straight/Spinner_0/") + half);
      ASSERT_NE(t, nullptr) << half;
      // Position and facing are both taken before the bar moves. The second half is measured from
      // wherever the first half's frames left the bar.
      const engine::Vec3 before = t->position();
      const engine::Vec3 facing = t->forward();
      p.w.run_frames(6);
      const engine::Vec3 moved = t->position() - before;
      // A half travels along an arc, and its chord is off the starting direction by half the angle
      // swept, so the dot product falls below 1 even when all is right. Above 0.9 means within
      // about 26 degrees; many more frames would break this.
      EXPECT_GT(engine::dot(engine::normalized(moved), facing), 0.9f) << half << " at " << speed;
    }
  }
}

// The shooting hazards run by themselves: a gun's clip pulls its trigger on its rhythm, a
// cannon sends balls down the track.
TEST(CourseBuilder, GunsAndCannonsFireOnTheirOwn) {
  PieceWorld p(Json::parse(R"({"piece": "straight", "length": 30,
      "guns": [{"at": [-5, 1, 10], "turn": 90, "bullets": 2, "interval": 0.5}],
      "cannons": [{"at": [0, 3, 28], "turn": 180, "interval": 1, "velocity": 8}]})"));
  // Bullets leave their muzzles when they wake: they fly in the world, not with the gun.
  std::vector<game::BulletController*> bullets;
  for (engine::Transform* r : p.w.scene.roots())
    for (auto* b : r->game_object().get_components_in_children<game::BulletController>(true))
      bullets.push_back(b);
  // Exactly the gun's "bullets": 2, counted before the firing loop starts.
  ASSERT_EQ(bullets.size(), 2u);
  int fired = 0;
  for (int frame = 0; frame < 90; ++frame) {
    p.w.run_frames(1);
    // Adds one for every frame a bullet is in its fired state, so one shot can count many times.
    // The sum shows only whether anything was fired, including by a bullet that is no longer
    // flying when the loop ends.
    for (auto* b : bullets) fired += b->is_fired() ? 1 : 0;
  }
  EXPECT_GT(fired, 0) << "the gun fires within 1.5 s";
  // The loop's 1.5 s is longer than the cannon's interval of 1, which leaves time for a first
  // ball.
  EXPECT_NE(p.w.scene.find("Cannon_Ball"), nullptr) << "a ball is on its way";
}

}  // namespace
