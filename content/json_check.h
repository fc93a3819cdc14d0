#pragma once
// What the data files' readers share (courses, the round table): error lines that name the file
// and the member ("FILE: /rounds/1/slots: what"), and the check that a member is an object with
// only known keys.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/storage/json.h"

namespace content {

/// How a JSON value's type is named in an error line ("an object", "a number", ...).
std::string json_type_name(const engine::Json& j);

/// Collects the error lines of one file.
class JsonCheck {
 public:
  JsonCheck(std::string file, std::vector<std::string>& errors)
      : file_(std::move(file)), errors_(errors) {}

  /// One error line on the member at `path` (a JSON pointer; empty for the whole file), its
  /// control characters written as escapes.
  void fail(const std::string& path, const std::string& what);

  /// The JSON document in `text`, or null (reported) when it is larger than `largest` bytes
  /// ("no `kind` needs that much") or not valid JSON.
  std::optional<engine::Json> document(std::string_view text, std::size_t largest,
                                       const std::string& kind);

  /// Whether `j` is an object; reports every key not in `allowed`.
  bool object(const engine::Json& j, const std::string& path,
              std::initializer_list<std::string_view> allowed);

 private:
  std::string file_;
  std::vector<std::string>& errors_;
};

}  // namespace content
