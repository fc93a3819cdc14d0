/*
 * Checks how bot zones choose a successor and how zones draw a random point, using zones that
 * make_zone builds as trigger boxes in a TestWorld. Both kinds of draw come from the shared
 * engine::random(), so a test that pins exact values seeds it, records the zone's answers, then
 * seeds it again and repeats the draws by hand. Such tests fix the number and order of draws as
 * well as their range. Each test runs one frame before it asks a zone for anything.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "game/bots/bot_zone.h"
#include "game/bots/check_point_zone.h"
#include "test_world.h"

using namespace engine;
using game::BotZone;
using game::CheckPointZone;

namespace {

/// A zone object: a trigger box of `size` at `center`, tagged like the courses' zones.
template <typename Zone>
Zone& make_zone(TestWorld& w, const std::string& name, Vec3 center, Vec3 size,
                Vec3 euler_deg = {0, 0, 0}) {
  GameObject& go = w.make(name, nullptr, center);
  // The tag follows from the template argument: BotZone gives "Bot_Zone", and whatever else is
  // passed gives "CheckPoint_Zone".
  go.set_tag(std::is_same_v<Zone, BotZone> ? "Bot_Zone" : "CheckPoint_Zone");
  go.transform().set_rotation(euler(euler_deg));
  auto& box = go.add_component<BoxCollider>();
  box.set_size(size);
  box.set_is_trigger(true);
  return go.add_component<Zone>();
}

}  // namespace

TEST(BotZone, ASingleSuccessorIsAlwaysChosen) {
  TestWorld w;
  BotZone& a = make_zone<BotZone>(w, "A", {0, 0, 0}, {4, 1, 4});
  BotZone& b = make_zone<BotZone>(w, "B", {0, 0, 10}, {4, 1, 4});
  a.next_zone = {b};
  w.run_frames(1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a.get_zone(), &b);
}

TEST(BotZone, SeveralSuccessorsAreChosenEvenlyOnEveryCall) {
  TestWorld w;
  BotZone& fork = make_zone<BotZone>(w, "Fork", {0, 0, 0}, {4, 1, 4});
  std::vector<BotZone*> next;
  for (int i = 0; i < 3; ++i) {
    next.push_back(
        &make_zone<BotZone>(w, "Branch" + std::to_string(i), {4.0f * i, 0, 10}, {4, 1, 4}));
    fork.next_zone.emplace_back(*next.back());
  }
  w.run_frames(1);
  std::map<BotZone*, int> counts;
  for (int i = 0; i < 3000; ++i) ++counts[fork.get_zone()];
  // Must come before the loop below, because counts[z] would insert a missing branch with 0. A
  // null or the fork itself among the answers would also show here as an extra key.
  ASSERT_EQ(counts.size(), 3u);
  // 3000 calls over 3 branches give 1000 each on average with a spread of about 26, so a margin of
  // 100 leaves room for chance but not for a biased pick.
  for (BotZone* z : next) EXPECT_NEAR(counts[z], 1000, 100) << z->game_object().name();
  // One integer draw in [0, 3) per call, in order.
  engine::random().set_seed(42);
  // Ten picks are kept as pointers and compared with indices drawn from the same seed; one extra
  // draw inside get_zone would shift every later pick.
  std::vector<BotZone*> seen;
  for (int i = 0; i < 10; ++i) seen.push_back(fork.get_zone());
  engine::random().set_seed(42);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(seen[static_cast<std::size_t>(i)],
              next[static_cast<std::size_t>(engine::random().range(0, 3))]);
}

TEST(BotZone, AZoneWithoutSuccessorsAnswersItself) {
  TestWorld w;
  BotZone& last = make_zone<BotZone>(w, "Last", {0, 0, 0}, {4, 1, 4});
  w.run_frames(1);
  // Draws from a copy, so the shared generator does not advance and must still give this number
  // after get_zone.
  const std::uint32_t before = Random(engine::random()).next_u32();
  EXPECT_EQ(last.get_zone(), &last);
  EXPECT_EQ(engine::random().next_u32(), before) << "and draws nothing";
}

TEST(BotZone, PointsOfAnAxisAlignedZoneLieInsideItFacesIncluded) {
  TestWorld w;
  BotZone& zone = make_zone<BotZone>(w, "Zone", {10, 2, -4}, {6, 2, 3});
  w.run_frames(1);
  // Half the size either side of the centre: x 10 ± 3, y 2 ± 1, z -4 ± 1.5.
  const Bounds inside = Bounds::from_min_max({7, 1, -5.5f}, {13, 3, -2.5f});
  Vec3 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 2000; ++i) {
    const Vec3 p = zone.get_pos_in_zone();
    ASSERT_TRUE(inside.contains(p)) << to_string(p);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // The draws spread over the whole box.
  EXPECT_LT(lo.x, 7.1f);
  // The margins are thin, 0.1 of 6 on x and 0.05 of 2 on y, yet 2000 even draws practically cannot
  // miss them.
  EXPECT_GT(hi.x, 12.9f);
  EXPECT_LT(lo.y, 1.05f);
  EXPECT_GT(hi.y, 2.95f);
}

TEST(BotZone, DrawsXThenYThenZWithinTheBounds) {
  TestWorld w;
  BotZone& zone = make_zone<BotZone>(w, "Zone", {0, 0, 0}, {2, 4, 6});
  w.run_frames(1);
  engine::random().set_seed(7);
  const Vec3 p = zone.get_pos_in_zone();
  engine::random().set_seed(7);
  // Drawn in separate statements because C++ leaves the evaluation order of constructor arguments
  // open. The three sides differ, so swapped axes would show.
  const float x = engine::random().range(-1.0f, 1.0f);
  const float y = engine::random().range(-2.0f, 2.0f);
  const float z = engine::random().range(-3.0f, 3.0f);
  EXPECT_EQ(p, Vec3(x, y, z));
}

TEST(BotZone, ARotatedZoneDrawsWithinTheBoxThatEnclosesIt) {
  TestWorld w;
  BotZone& zone = make_zone<BotZone>(w, "Turned", {0, 0, 0}, {4, 1, 4}, {0, 45, 0});
  w.run_frames(1);
  // A 4 × 4 square turned by 45° reaches half its diagonal along each axis: 2 × √2, about 2.83.
  const float reach = 2 * std::sqrt(2.0f);
  int outside_the_box = 0;
  for (int i = 0; i < 2000; ++i) {
    const Vec3 p = zone.get_pos_in_zone();
    ASSERT_LE(std::abs(p.x), reach + 1e-4f);
    ASSERT_LE(std::abs(p.z), reach + 1e-4f);
    const Vec3 local = zone.transform().inverse_transform_point(p);
    if (std::abs(local.x) > 2 || std::abs(local.z) > 2) ++outside_the_box;
  }
  // The enclosing square covers 32 units of area and the zone 16, so about 1000 of the 2000 points
  // should fall outside; 500 is a loose lower limit.
  EXPECT_GT(outside_the_box, 500) << "the corners of the enclosing box are outside the zone";
}

TEST(CheckPointZone, DrawsLikeABotZone) {
  TestWorld w;
  CheckPointZone& checkpoint =
      make_zone<CheckPointZone>(w, "Checkpoint", {3, 1, 3}, {2, 2, 2}, {0, 30, 0});
  BotZone& twin = make_zone<BotZone>(w, "Twin", {3, 1, 3}, {2, 2, 2}, {0, 30, 0});
  w.run_frames(1);
  EXPECT_EQ(checkpoint.game_object().tag(), "CheckPoint_Zone");
  for (int i = 0; i < 20; ++i) {
    // Seeded again before each of the two calls, so both zones start from the same generator
    // state.
    engine::random().set_seed(100 + i);
    const Vec3 a = checkpoint.get_pos_in_zone();
    engine::random().set_seed(100 + i);
    EXPECT_EQ(a, twin.get_pos_in_zone());
  }
}

TEST(CheckPointZone, AZoneWithoutABoxAnswersItsPosition) {
  TestWorld w;
  // No BoxCollider here, so both components fall back to the object's position.
  GameObject& go = w.make("Bare", nullptr, {1, 2, 3});
  CheckPointZone& checkpoint = go.add_component<CheckPointZone>();
  BotZone& zone = go.add_component<BotZone>();
  w.run_frames(1);
  EXPECT_EQ(checkpoint.get_pos_in_zone(), Vec3(1, 2, 3));
  EXPECT_EQ(zone.get_pos_in_zone(), Vec3(1, 2, 3));
}
