#pragma once
// The match's balance as one record: the rounds of a match (bots, qualifying slots, the courses
// each is raced on), the tutorial round, the lives of a round and the coins and crowns the result
// screens offer. The game reads it from assets/round_table.json (content/round_table_file.h checks
// and reads it); the defaults below are the shipped file's values, for a scene built without it.

#include <cstddef>
#include <vector>

namespace game {

/// One round of a match.
struct RoundSettings {
  /// Bots racing beside the player (count). Required, 0 to 31.
  int bots = 0;
  /// Qualifying slots: the finishers that go through to the next round (count). Required, 1 to
  /// `bots` + 1.
  int slots = 1;
  /// The courses the round is raced on, one drawn at random for each round (indices into the
  /// game's course list, 0 being the tutorial's). Required, 1 to 8 entries.
  std::vector<int> courses;
};

/// The rounds of a match and what they pay.
struct RoundTable {
  /// The rounds in order, the last being the final (1 to 8 rounds). Default: 15 bots and 12
  /// slots on course 1 or 2, 11 and 8 on course 3, 7 and 5 on course 4, 4 and 1 on course 5.
  std::vector<RoundSettings> rounds = {{15, 12, {1, 2}}, {11, 8, {3}}, {7, 5, {4}}, {4, 1, {5}}};
  /// Coins offered on the lost screen, by the index of the round lost (coins, 0 to 100000 each;
  /// up to 16 entries); a round past the list offers nothing. Default 25, 100, 200, 300, 500.
  std::vector<int> lost_rewards = {25, 100, 200, 300, 500};
  /// Lives the player has in a round (count, 1 to 3: the race shows three icons). Default 3.
  int lives = 3;
  /// The course of the tutorial round, raced alone for one slot (index). Default 0.
  int tutorial_course = 0;
  /// Coins offered for winning the tutorial (coins, 0 to 100000). Default 25.
  int tutorial_coins = 25;
  /// Coins shown (not paid) on the qualified screen (coins, 0 to 100000). Default 60.
  int round_coins = 60;
  /// Coins offered for winning the final (coins, 0 to 100000). Default 500.
  int win_coins = 500;
  /// Crowns paid for a win, the tutorial's or the final's (crowns, 0 to 100). Default 1.
  int win_crowns = 1;
  /// What a collection through a rewarded ad multiplies the coins and crowns by (factor, 1 to
  /// 10). Default 3.
  int ad_multiplier = 3;

  /// The consolation coins of `round` (0 outside the list).
  int lost_reward(int round) const {
    return round >= 0 && static_cast<std::size_t>(round) < lost_rewards.size()
               ? lost_rewards[static_cast<std::size_t>(round)]
               : 0;
  }
  /// The round's row: `round` clamped to the table (the final's beyond it).
  const RoundSettings& round(int round) const {
    const int last = static_cast<int>(rounds.size()) - 1;
    return rounds[static_cast<std::size_t>(round < 0 ? 0 : round > last ? last : round)];
  }
  /// The index of the final round.
  int final_round() const { return static_cast<int>(rounds.size()) - 1; }
};

}  // namespace game
