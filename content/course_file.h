#pragma once
// Reading and checking a course file (JSON, in assets/courses/). A file either reads into a
// complete `CourseSettings` or gives its errors, one line each, in the form
//   <file>: <JSON path of the bad value>: <what is wrong>
// so a designer sees every problem of a file at once and a broken file never starts a game.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/course_settings.h"

namespace content {

/// The outcome of reading one course file: the settings when there was no error, else the errors.
struct CourseReadResult {
  /// The course; empty when any error was found.
  std::optional<CourseSettings> course;
  /// One line per error, each naming the file, the JSON path and the fault.
  std::vector<std::string> errors;
};

/// Reads course files into settings records and checks them.
class CourseFile {
 public:
  /// Reads and checks the file at `path`; a file that cannot be read is one error.
  static CourseReadResult read(const std::filesystem::path& path);
  /// Parses and checks `text`; `file` names it in the error lines.
  static CourseReadResult parse(std::string_view text, const std::string& file);
};

/// `text` with its control characters written as escapes (`\n`, `\x1b`), for a line of output
/// that shows a name from a course file.
std::string printable(const std::string& text);

}  // namespace content
