/*
 * Passes each log line to stderr, if its level is high enough, and to every registered sink;
 * `LogCapture` is one such sink, registered for as long as it lives.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

void Log::write(LogLevel level, std::string_view line) {
  if (console_ && level >= console_level_) {
    const char* prefix =
        level == LogLevel::ERROR ? "error: " : (level == LogLevel::WARNING ? "warning: " : "");
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
  }
  // A sink may add or remove sinks; iterate over a copy.
  const auto sinks = sinks_;
  // A sink removed during this loop still gets the current line; one added gets its first line at
  // the next write.
  for (const auto& e : sinks) e.sink(level, line);
}

int Log::add_sink(Sink sink) {
  sinks_.push_back({next_id_, std::move(sink)});
  // Ids count up from 1 and are not reused after a removal.
  return next_id_++;
}

void Log::remove_sink(int id) {
  std::erase_if(sinks_, [id](const Entry& e) { return e.id == id; });
}

Log& log() {
  static Log instance;
  return instance;
}

LogCapture::LogCapture()
    : id_(log().add_sink([this](LogLevel, std::string_view line) { lines_.emplace_back(line); })) {}

LogCapture::~LogCapture() {
  log().remove_sink(id_);
}

bool LogCapture::contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace engine
