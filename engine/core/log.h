#pragma once
// The debug log. Behaviours write their few debug lines here; tests capture them through a sink.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Severity of a log line.
enum class LogLevel { INFO, WARNING, ERROR };

/// The process-wide debug log with any number of sinks.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  /// Writes an information line.
  void info(std::string_view line) { write(LogLevel::INFO, line); }
  /// Writes a warning line.
  void warning(std::string_view line) { write(LogLevel::WARNING, line); }
  /// Writes an error line.
  void error(std::string_view line) { write(LogLevel::ERROR, line); }
  /// Writes a line to every sink (and to stderr when the console is on and the level is high
  /// enough).
  void write(LogLevel level, std::string_view line);

  /// Adds a sink; the returned id removes it.
  int add_sink(Sink sink);
  /// Removes a sink added before.
  void remove_sink(int id);
  /// Lines at or above `level` also go to stderr (default: warnings). INFO shows everything.
  void set_console_level(LogLevel level) { console_level_ = level; }
  /// Turns the stderr copy off or on.
  void set_console(bool on) { console_ = on; }

 private:
  struct Entry {
    int id;
    Sink sink;
  };
  std::vector<Entry> sinks_;
  int next_id_ = 1;
  bool console_ = true;
  LogLevel console_level_ = LogLevel::WARNING;
};

/// The debug log.
Log& log();

/// Writes an information line to the debug log.
inline void debug_log(std::string_view line) {
  log().info(line);
}

/// Collects every line written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  /// The captured lines, oldest first.
  const std::vector<std::string>& lines() const { return lines_; }
  /// Whether any captured line contains `text`.
  bool contains(std::string_view text) const;
  /// Forgets the captured lines.
  void clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<std::string> lines_;
};

}  // namespace engine
