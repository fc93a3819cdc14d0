#pragma once
// A bots-only round on one course, for balancing courses: every spawn point gets a bot, the bots
// race until all have finished or the time runs out, and the trial reports who finished when,
// how often they were knocked out and how long any of them went without getting closer.

#include <cstdint>
#include <string>
#include <vector>

#include "content/course_settings.h"
#include "engine/core/math.h"

namespace content {

/// What one bots-only round on a course gave.
struct BotTrialResult {
  /// Bots that raced (one per spawn point).
  int bots = 0;
  /// Finish times in seconds from the start, of the bots that finished, in finishing order.
  std::vector<float> finish_times;
  /// Knock-outs (obstacles and falls) over all bots.
  int deaths = 0;
  /// The longest time any bot went without reaching a zone further along the course, seconds
  /// (bots that finished count only until their finish).
  float longest_stall = 0;
  /// Per knock-out, the zone the bot was heading for (where the course bites).
  std::vector<std::string> death_zones;
  /// The zone the bot with the longest stall was heading for while it stalled.
  std::string stall_zone;
  /// Where that bot stood when its stall was longest (world units).
  engine::Vec3 stall_position{0};
  /// That bot's character state then (a `PlayerState` value).
  int stall_state = 0;
};

/// Runs one bots-only round of `course` with the random source seeded by `seed`, for at most
/// `time_limit` seconds of game time (headless, fixed 1/60 s frames).
BotTrialResult run_bot_trial(const CourseSettings& course, std::uint64_t seed,
                             float time_limit = 180);

}  // namespace content
