#pragma once
// Where the shipped courses live and in which order the game uses them, and the course check
// behind `round-rush --check-courses`.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace content {

/// The game's data directory: $RR_ASSETS_DIR when set, else the source tree's assets/.
std::filesystem::path assets_dir();

/// The six shipped course files in game order: 0 the tutorial, 1 and 2 for the first round,
/// 3, 4 and 5 (the final) for the rounds after it.
std::vector<std::filesystem::path> shipped_course_files();

/// The shipped round table: assets/round_table.json.
std::filesystem::path shipped_round_table_file();

/// Whether `path` names a round table rather than a course: its file name begins with
/// "round_table".
bool is_round_table_file(const std::filesystem::path& path);

/// Checks course files and round tables (every shipped course and the shipped round table when
/// `files` names none; empty names are skipped; a round table is checked against the six shipped
/// courses): one line per error on `err`, one "ok" line per good file on `out`. Returns 0 when
/// every file is good, 2 otherwise.
int check_courses(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

}  // namespace content
