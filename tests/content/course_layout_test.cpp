// The shipped courses as the game lays them out: the racing line follows the track, the catch
// volumes lie close under the floors and never over one, and the boxes the racers are sent into
// (bot zones and checkpoints) stand square to the world, over the track, a body's width apart.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/course_builder.h"
#include "content/course_catalog.h"
#include "content/course_file.h"
#include "content/racing_line.h"
#include "engine/physics/box_collider.h"
#include "game/bots/bot_zone.h"
#include "game/bots/check_point_zone.h"
#include "game/flow/level_element.h"
#include "test_world.h"

namespace {

using engine::Vec3;

/// One shipped course, built as the game builds it.
struct ShippedCourse {
  TestWorld w;
  content::CourseSettings settings;
  content::BuiltCourse built;
  std::string name;

  explicit ShippedCourse(const std::filesystem::path& file) {
    const auto r = content::CourseFile::read(file);
    EXPECT_TRUE(r.course) << file;
    if (!r.course) return;
    settings = *r.course;
    name = settings.name;
    built = content::CourseBuilder::build(w.scene, settings, name);
  }
};

/// Whether the world point `p` lies in the box of `go`'s box collider.
bool inside(const engine::GameObject& go, Vec3 p) {
  const auto* box = go.get_component<engine::BoxCollider>();
  const Vec3 local = go.transform().inverse_transform_point(p);
  const Vec3 half = box->size() * 0.5f;
  return std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y &&
         std::fabs(local.z) <= half.z;
}

/// Whether some floor of `c` lies straight under (or over) the world point `p`.
bool over_a_floor(const content::BuiltCourse& c, Vec3 p) {
  for (const engine::GameObject* floor : c.floors) {
    const Vec3 local = floor->transform().inverse_transform_point(p);
    if (std::fabs(local.x) <= 0.5f && std::fabs(local.z) <= 0.5f) return true;
  }
  return false;
}

/// A point on a floor's top face, `fx` and `fz` from -0.5 to 0.5 across and along it, `dy` above.
Vec3 on_top(const engine::GameObject& floor, float fx, float fz, float dy) {
  const engine::Transform& t = floor.transform();
  return t.transform_point({fx, 0.5f, fz}) + t.up() * dy;
}

TEST(CourseLayout, TheRacingLineRunsThroughEveryHeadPointToTheFinish) {
  for (const auto& file : content::shipped_course_files()) {
    ShippedCourse c(file);
    const content::RacingLine line = content::RacingLine::of(c.settings);
    const auto& elements = c.built.builder->get_elements();
    ASSERT_EQ(elements.size(), c.settings.elements.size()) << c.name;
    for (std::size_t e = 0; e < elements.size(); ++e) {
      // The last stretch on element e ends on its head point.
      const content::RacingLine::Stretch* last = nullptr;
      for (const auto& s : line.stretches())
        if (s.element == e) last = &s;
      ASSERT_NE(last, nullptr) << c.name << " element " << e;
      EXPECT_TRUE(engine::approx(last->to, elements[e]->Head_Point->position(), 1e-3f))
          << c.name << " element " << e << ": " << engine::to_string(last->to) << " vs "
          << engine::to_string(elements[e]->Head_Point->position());
    }
    EXPECT_TRUE(engine::approx(line.stretches().back().to,
                               c.built.root->transform().find("Finish_Line")->position(), 1e-3f))
        << c.name;
  }
}

TEST(CourseLayout, CatchVolumesLieCloseUnderTheFloorsAndNeverOverOne) {
  for (const auto& file : content::shipped_course_files()) {
    ShippedCourse c(file);
    ASSERT_FALSE(c.built.catch_volumes.empty()) << c.name;
    for (const engine::GameObject* floor : c.built.floors) {
      const std::string where =
          c.name + ", " + floor->transform().parent()->game_object().name() + "/" + floor->name();
      // Half a metre into any floor's top, wherever a character can stand, no catch volume is
      // reached: the top of every catch lies at least that far below every floor over it.
      for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
          const Vec3 p = on_top(*floor, -0.5f + static_cast<float>(i) / 6,
                                -0.5f + static_cast<float>(j) / 6, -0.5f);
          for (const engine::GameObject* k : c.built.catch_volumes)
            ASSERT_FALSE(inside(*k, p))
                << where << ": a catch volume reaches the floor at " << engine::to_string(p);
        }
      // A metre and a half below the floor's top, under it and two metres out to either side, a
      // falling character is already caught.
      const float side = 0.5f + 2.0f / floor->transform().local_scale().x;
      for (const float fx : {-side, 0.0f, side}) {
        const Vec3 p = on_top(*floor, fx, 0, -1.5f);
        bool caught = false;
        for (const engine::GameObject* k : c.built.catch_volumes) caught = caught || inside(*k, p);
        EXPECT_TRUE(caught) << where << ": nothing catches a fall at " << engine::to_string(p);
      }
    }
    // So is one who turns round at the start and runs off the back of the first floor.
    const engine::GameObject& first = *c.built.floors.front();
    const float behind = -0.5f - 2.0f / first.transform().local_scale().z;
    for (const float fx : {-0.5f, 0.0f, 0.5f}) {
      const Vec3 p = on_top(first, fx, behind, -1.5f);
      bool caught = false;
      for (const engine::GameObject* k : c.built.catch_volumes) caught = caught || inside(*k, p);
      EXPECT_TRUE(caught) << c.name << ": nothing catches a fall off the start at "
                          << engine::to_string(p);
    }
  }
}

TEST(CourseLayout, ZonesAndCheckpointsStandSquareOverTheTrackABodyApart) {
  for (const auto& file : content::shipped_course_files()) {
    ShippedCourse c(file);
    struct Box {
      const engine::GameObject* go;
      std::string element;
    };
    std::vector<Box> zones, boxes;
    const auto& elements = c.built.builder->get_elements();
    // The last piece's zones lead across the finish line, off the end of the track.
    for (std::size_t e = 0; e + 1 < elements.size(); ++e) {
      const engine::GameObject& el = elements[e]->game_object();
      for (const auto* z : el.get_components_in_children<game::BotZone>()) {
        zones.push_back({&z->game_object(), el.name()});
        boxes.push_back(zones.back());
      }
      for (const auto* k : el.get_components_in_children<game::CheckPointZone>())
        boxes.push_back({&k->game_object(), el.name()});
    }
    for (const Box& b : boxes) {
      const std::string where = c.name + ", " + b.element + "/" + b.go->name();
      // Square to the world: the point drawn in its bounds lies in the box itself.
      EXPECT_TRUE(engine::approx(b.go->transform().rotation(), engine::identity())) << where;
      const engine::Bounds bounds = b.go->get_component<engine::BoxCollider>()->bounds();
      for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
          const Vec3 p{bounds.min().x + bounds.size().x * static_cast<float>(i) / 4,
                       bounds.center.y,
                       bounds.min().z + bounds.size().z * static_cast<float>(j) / 4};
          EXPECT_TRUE(over_a_floor(c.built, p))
              << where << ": " << engine::to_string(p) << " of its box lies over no floor";
        }
    }
    // A body (1 m across) never touches the zones of two pieces at once: it could enter a later
    // zone first and then be sent back to it from an earlier one, and wait in it for ever.
    for (std::size_t a = 0; a < zones.size(); ++a)
      for (std::size_t b = a + 1; b < zones.size(); ++b) {
        if (zones[a].element == zones[b].element) continue;
        const engine::Bounds A = zones[a].go->get_component<engine::BoxCollider>()->bounds();
        const engine::Bounds B = zones[b].go->get_component<engine::BoxCollider>()->bounds();
        const float gap = std::max({A.min().x - B.max().x, B.min().x - A.max().x,
                                    A.min().z - B.max().z, B.min().z - A.max().z});
        EXPECT_GT(gap, 1.0f) << c.name << ": " << zones[a].element << "/" << zones[a].go->name()
                             << " and " << zones[b].element << "/" << zones[b].go->name();
      }
  }
}

}  // namespace
