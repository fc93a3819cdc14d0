#pragma once
// The match's round table on disk (assets/round_table.json): reading it into a `game::RoundTable`
// with one error line per fault, each naming the file and the member ("FILE: /rounds/1/slots:
// must be between 1 and 12, got 13"). The keys are the record's fields; "tutorial" holds
// "course" and "coins". Only "rounds" is required; a member left out keeps its default.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/round_table.h"

namespace content {

/// What reading a round table gave: the table when the file is good, else its error lines.
struct RoundTableReadResult {
  std::optional<game::RoundTable> table;
  std::vector<std::string> errors;
};

/// Reads and checks round tables.
class RoundTableFile {
 public:
  /// The largest file read, in bytes (the shipped one is under 1 KB).
  static constexpr std::size_t kLargestFile = 64 * 1024;
  /// The most rounds a match may have.
  static constexpr int kMostRounds = 8;
  /// The most bots a round may have: a course holds at most 32 spawn points.
  static constexpr int kMostBots = 31;
  /// The most coins one reward may offer.
  static constexpr int kMostCoins = 100000;

  /// Checks `text` (named `file` in the error lines) against a game of `course_count` courses.
  static RoundTableReadResult parse(std::string_view text, const std::string& file,
                                    int course_count);
  /// Reads and checks the file at `path`.
  static RoundTableReadResult read(const std::filesystem::path& path, int course_count);
};

}  // namespace content
