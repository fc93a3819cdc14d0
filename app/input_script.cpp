/*
 * Turns script text into a list of input events, one for a line that is not blank, or throws a
 * ScriptError at the first line it cannot accept. load_input_script reads the file piece by piece
 * and hands the text to parse_input_script, which cuts it into lines, drops comments and passes
 * what is left to parse_line. The helpers report a fault through fail without knowing where they
 * are; the line loop catches that and adds file and line number. Words travel between the helpers
 * as views into the caller's text, so the events own copies of their paths.
 */
#include "app/input_script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace app {

namespace {

using engine::Key;
using Kind = ScriptEvent::Kind;

// The count in the type must match the list: one too small does not compile, one too large leaves
// entries with an empty name, which key_from_name would match for an empty word.
constexpr std::array<std::pair<std::string_view, Key>, 19> kNamedKeys{{
    {"space", Key::SPACE},
    {"return", Key::RETURN},
    {"enter", Key::RETURN},
    {"escape", Key::ESCAPE},
    {"esc", Key::ESCAPE},
    {"pause", Key::PAUSE},
    {"tab", Key::TAB},
    {"backspace", Key::BACKSPACE},
    {"delete", Key::DELETE},
    {"left", Key::LEFT},
    {"right", Key::RIGHT},
    {"up", Key::UP},
    {"down", Key::DOWN},
    {"home", Key::HOME},
    {"end", Key::END},
    {"left-shift", Key::LEFT_SHIFT},
    {"right-shift", Key::RIGHT_SHIFT},
    {"left-control", Key::LEFT_CONTROL},
    {"right-control", Key::RIGHT_CONTROL},
}};

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

// Carriage returns go too, so lines ending in CR LF read like the others; one in the middle of a
// line stays part of its word.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (is_space(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (is_space(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

/// The line without its comment: '#' at the start or after a blank begins one.
std::string_view strip_comment(std::string_view line) {
  // A '#' inside a word is text: 'tap Canvas/A#1 # go' is cut at the second one.
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || is_space(line[i - 1]))) return line.substr(0, i);
  return line;
}

/// Splits off the first word.
std::pair<std::string_view, std::string_view> first_word(std::string_view s) {
  s = trim(s);
  std::size_t end = 0;
  while (end < s.size() && !is_space(s[end])) ++end;
  return {s.substr(0, end), trim(s.substr(end))};
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  for (;;) {
    auto [w, rest] = first_word(s);
    if (w.empty()) return out;
    out.push_back(w);
    s = rest;
  }
}

/// A decimal number, all of `s`; no infinities, no NaN.
bool parse_number(std::string_view s, double& out) {
  if (s.empty()) return false;
  if (s.front() == '+') s.remove_prefix(1);
#if defined(__cpp_lib_to_chars)
  // The fixed form stops at an exponent: '1e3' leaves 'e3' unread and is refused by the end check
  // below. On failure `out` may already be written, so it counts only when the result is true.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
#else
  // A standard library without floating-point from_chars (the browser build's): the same fixed
  // form checked here, then read by strtod (the game never changes the C locale).
  std::size_t digits = 0, points = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else if (c != '-' || i != 0)
      return false;
  }
  if (digits == 0 || points > 1) return false;
  // strtod needs a terminating null, which a view into the text does not have.
  const std::string text(s);
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out);
#endif
}

/// A time in seconds, "2.5" or "2.5s", from 0 up to kLongestScriptTime.
bool parse_seconds(std::string_view s, double& out) {
  if (!s.empty() && s.back() == 's') s.remove_suffix(1);
  return parse_number(s, out) && out >= 0 && out <= kLongestScriptTime;
}

class LineError {
 public:
  std::string what;
};

[[noreturn]] void fail(std::string what) {
  throw LineError{std::move(what)};
}

std::string in_quotes(std::string_view s) {
  return "'" + std::string(s) + "'";
}

/// A path to a scene object: names joined by '/', none of them empty.
std::string parse_path(std::string_view command, std::string_view s) {
  if (s.empty()) fail(std::string(command) + " needs the path of an object");
  if (s.front() == '/' || s.back() == '/' || s.find("//") != std::string_view::npos)
    fail("bad object path " + in_quotes(s) + ": names joined by '/', none of them empty");
  return std::string(s);
}

void expect_no_more(std::string_view command, std::string_view rest) {
  if (!rest.empty()) fail(std::string(command) + " takes no " + in_quotes(rest));
}

ScriptEvent parse_line(std::string_view body) {
  const auto [command, rest] = first_word(body);
  ScriptEvent e;
  if (command == "wait") {
    e.kind = Kind::WAIT;
    const auto w = words(rest);
    if (w.size() != 1) fail("wait needs one time in seconds, e.g. 'wait 2.5'");
    if (!parse_seconds(w[0], e.seconds))
      fail("bad time " + in_quotes(w[0]) + ": seconds from 0 to 86400");
  } else if (command == "wait-for") {
    e.kind = Kind::WAIT_FOR;
    e.seconds = kDefaultWaitForTimeout;
    std::string_view path = rest;
    // The last word is a timeout only if it reads as a time, so names may hold blanks:
    // 'Canvas/Play Button' stays whole. A path that itself ends in a number needs a timeout after
    // it: 'Canvas/Level 2 30' waits 30 s for 'Canvas/Level 2'.
    const auto space = rest.find_last_of(" \t");
    if (space != std::string_view::npos) {
      // A local, because parse_seconds can write a value it then refuses, which would overwrite
      // the default timeout.
      double timeout = 0;
      if (parse_seconds(rest.substr(space + 1), timeout)) {
        e.seconds = timeout;
        path = trim(rest.substr(0, space));
      }
    }
    e.path = parse_path(command, path);
  } else if (command == "tap") {
    e.kind = Kind::TAP;
    e.path = parse_path(command, rest);
  } else if (command == "press" || command == "release") {
    if (rest != "jump")
      fail(std::string(command) + " works on the jump button: '" + std::string(command) + " jump'");
    e.kind = command == "press" ? Kind::PRESS_JUMP : Kind::RELEASE_JUMP;
  } else if (command == "jump") {
    expect_no_more(command, rest);
    e.kind = Kind::JUMP;
  } else if (command == "stick") {
    const auto w = words(rest);
    if (w.size() == 1 && w[0] == "off") {
      e.kind = Kind::STICK_OFF;
      return e;
    }
    if (w.size() != 3) fail("stick needs a direction and a time, e.g. 'stick 0 1 2.5', or 'off'");
    double x = 0;
    double y = 0;
    if (!parse_number(w[0], x) || !parse_number(w[1], y) || std::abs(x) > 1e6 || std::abs(y) > 1e6)
      fail("bad stick direction " + in_quotes(std::string(w[0]) + " " + std::string(w[1])) +
           ": two numbers, x to the right and y up");
    // Only the direction counts, not how far it reaches: 'stick 3 4 1' has length 5 and gives
    // (0.6, 0.8), as 'stick 6 8 1' does.
    const double length = std::sqrt(x * x + y * y);
    if (!(length > 1e-6)) fail("the stick direction 0 0 points nowhere");
    if (!parse_seconds(w[2], e.seconds))
      fail("bad time " + in_quotes(w[2]) + ": seconds from 0 to 86400");
    e.kind = Kind::STICK;
    e.direction = {static_cast<float>(x / length), static_cast<float>(y / length)};
  } else if (command == "key" || command == "key-down" || command == "key-up") {
    const auto w = words(rest);
    if (w.size() != 1) fail(std::string(command) + " needs one key name, e.g. 'key space'");
    e.key = key_from_name(w[0]);
    if (e.key == Key::UNKNOWN) fail("unknown key " + in_quotes(w[0]));
    e.kind = command == "key" ? Kind::KEY : command == "key-down" ? Kind::KEY_DOWN : Kind::KEY_UP;
  } else if (command == "seed") {
    const auto w = words(rest);
    std::uint64_t seed = 0;
    // An unsigned from_chars refuses a minus sign and reports overflow as an error; the made-up
    // failure keeps w[0] from being read when there is no word.
    const auto r = w.size() == 1 ? std::from_chars(w[0].data(), w[0].data() + w[0].size(), seed)
                                 : std::from_chars_result{nullptr, std::errc::invalid_argument};
    if (w.size() != 1 || r.ec != std::errc() || r.ptr != w[0].data() + w[0].size())
      fail("seed needs one whole number from 0 to 18446744073709551615, e.g. 'seed 7'");
    e.kind = Kind::SEED;
    e.seed = seed;
  } else {
    fail("unknown command " + in_quotes(command) +
         " (wait, wait-for, tap, press, release, jump, stick, key, key-down, key-up, seed)");
  }
  return e;
}

}  // namespace

// Names are lower case: 'A' is UNKNOWN. The arithmetic below relies on Key holding the letters,
// the digits and F1 to F12 as consecutive values.
Key key_from_name(std::string_view name) {
  for (const auto& [n, k] : kNamedKeys)
    if (n == name) return k;
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
    return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'a'));
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return static_cast<Key>(static_cast<int>(Key::NUM_0) + (name[0] - '0'));
  if ((name.size() == 2 || name.size() == 3) && name[0] == 'f') {
    int n = 0;
    const auto r = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    // 'f12' gives F1 + 11; the range also refuses 'f0' and 'f-1', which read as numbers.
    if (r.ec == std::errc() && r.ptr == name.data() + name.size() && n >= 1 && n <= 12)
      return static_cast<Key>(static_cast<int>(Key::F1) + (n - 1));
  }
  return Key::UNKNOWN;
}

InputScript parse_input_script(std::string_view text, const std::string& file) {
  InputScript script;
  script.file = file;
  // A byte order mark some editors put first would otherwise read as part of the first command.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const auto end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // Without a last newline `end` is npos, and npos + 1 wraps to 0: the same text would be read
    // again forever.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    try {
      // Runs before comments are stripped, so it holds for them too. Without the unsigned cast,
      // bytes of UTF-8 names could be negative and count as control characters.
      for (const char c : raw)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') || c == 0x7f)
          fail("control character in the line");
      const std::string_view body = trim(strip_comment(raw));
      if (body.empty()) continue;
      ScriptEvent e = parse_line(body);
      e.line = line_number;
      script.events.push_back(std::move(e));
    } catch (const LineError& e) {
      throw ScriptError(file + ":" + std::to_string(line_number) + ": " + e.what);
    }
  }
  return script;
}

InputScript load_input_script(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw ScriptError(path + ": cannot read the script: it is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(path + ": cannot read the script");
  // Read in pieces up to the limit, so an endless source (/dev/zero, a FIFO that never ends)
  // or a huge file costs no more memory than the largest script allowed.
  std::string text;
  char buffer[64 * 1024];
  // The last piece is usually short: read fails on it but gcount still counts its bytes. 100 KiB
  // comes as 65536, then 36864 bytes, then 0, which ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kLargestScriptBytes)
      throw ScriptError(path + ": cannot read the script: it is larger than " +
                        std::to_string(kLargestScriptBytes / (1024 * 1024)) + " MB");
  }
  // The loop ends alike at the end of the file and on a read error; bad() tells them apart.
  if (in.bad()) throw ScriptError(path + ": cannot read the script");
  return parse_input_script(text, path);
}

}  // namespace app
