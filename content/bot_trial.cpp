/*
 * Races one bot from each spawn point of a freshly built course and gathers finish times, deaths
 * and the longest stretch without progress. Everything is read from outside the bots: after each
 * tick their state is compared with that of the tick before, and the zone they head for tells how
 * far they are. The scene lives only for the call, so the result keeps names and numbers, not
 * references into it.
 */
#include "content/bot_trial.h"

#include <algorithm>
#include <map>

#include "content/character_content.h"
#include "content/course_builder.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/scene.h"
#include "game/bots/bot_controller.h"
#include "game/bots/bot_zone.h"
#include "game/character/player_controller.h"
#include "game/flow/gameplay_controller.h"

namespace content {

namespace {

// "<element>/<zone>" of the zone a bot heads for.
std::string zone_name(const engine::Ref<game::BotController>& bot) {
  if (!bot || !bot->current_zone) return "none";
  const engine::Transform& z = bot->current_zone->game_object().transform();
  return (z.parent() ? z.parent()->game_object().name() + "/" : "") + z.game_object().name();
}

}  // namespace

BotTrialResult run_bot_trial(const CourseSettings& course, std::uint64_t seed, float time_limit) {
  // The generator is shared, so it is seeded before the course is built and the bots draw their
  // random values.
  engine::random().set_seed(seed);
  BotTrialResult result;
  engine::Scene scene;
  // The match machine only has to exist: idle, it takes no winners, so every bot races to the end.
  scene.create_object("Match").add_component<game::GameplayController>();
  const BuiltCourse built = CourseBuilder::build(scene, course, "Course");
  scene.tick(1.0f / 60);

  // Zones in track order: how far along a bot is, by the zone it is heading for.
  std::map<const game::BotZone*, int> order;
  // The size is read before the insertion, so zones are numbered 0, 1, 2 in the order the search
  // returns them; progress is only right while that is track order.
  for (game::BotZone* z : built.root->get_components_in_children<game::BotZone>(true))
    order.emplace(z, static_cast<int>(order.size()));

  struct Racer {
    engine::Ref<game::PlayerController> pc;
    engine::Ref<game::BotController> bot;
    game::PlayerState last = game::PlayerState::INACTIVE;
    // Starts below the first index, so heading for zone 0 already counts as progress.
    int progress = -1;
    double progress_time = 0;
    bool finished = false;
  };
  std::vector<Racer> racers;
  const engine::TemplateRef tmpl = character_template("Bot");
  for (const auto& spawn : built.builder->spawn_points) {
    engine::GameObject& go = scene.instantiate(*tmpl);
    auto* pc = go.get_component<game::PlayerController>();
    pc->first_init(engine::random().range(0, 24), true);
    pc->set_ready(spawn->position(), engine::identity());
    racers.push_back({*pc, go.get_component<game::BotController>()});
  }
  result.bots = static_cast<int>(racers.size());
  scene.tick(1.0f / 60);
  const double start = scene.time().time_precise();
  for (Racer& r : racers) {
    r.pc->set_go();
    r.last = game::PlayerState::GO;
    r.progress_time = start;
  }

  engine::Bounds finish = built.finish_trigger->get_component<engine::BoxCollider>()->bounds();
  // The finish test takes a single point, the bot's position after the tick, so the box is widened
  // to accept one just outside it.
  finish.extents += engine::Vec3(1.5f);
  int left = result.bots;
  // Only finishers lower the count; a bot that dies and never finishes keeps the trial running to
  // the time limit.
  while (left > 0 && scene.time().time_precise() - start < time_limit) {
    scene.tick(1.0f / 60);
    const double now = scene.time().time_precise();
    for (Racer& r : racers) {
      if (r.finished || !r.pc) continue;
      const game::PlayerState state = r.pc->player_state;
      // Leaving GO for INACTIVE is counted once, on the tick it is seen; a bot must be back in GO
      // before another death can count.
      if (r.last == game::PlayerState::GO && state == game::PlayerState::INACTIVE) {
        if (finish.contains(r.pc->transform().position())) {
          r.finished = true;
          --left;
          result.finish_times.push_back(static_cast<float>(now - start));
        } else {
          ++result.deaths;
          result.death_zones.push_back(zone_name(r.bot));
        }
      }
      r.last = state;
      if (r.finished) continue;
      if (r.bot && r.bot->current_zone) {
        auto it = order.find(r.bot->current_zone.get());
        // Only a new furthest zone restarts the clock: a bot thrown back from zone 7 to zone 5
        // counts as stalled until it heads for zone 8.
        if (it != order.end() && it->second > r.progress) {
          r.progress = it->second;
          r.progress_time = now;
        }
      }
      if (static_cast<float>(now - r.progress_time) > result.longest_stall) {
        result.longest_stall = static_cast<float>(now - r.progress_time);
        result.stall_zone = zone_name(r.bot);
        result.stall_position = r.pc->transform().position();
        result.stall_state = static_cast<int>(r.pc->player_state);
      }
    }
  }
  return result;
}

}  // namespace content
