#pragma once
// The game's music, made in code like its sound effects: three looping themes and the short
// stingers of a match, written as note events and played by a small synthesiser (drums, bass,
// chord stabs, pads, lead, bells, a ping-pong echo). Nothing is rendered ahead: a stream makes
// its samples as the mix asks for them, so a run that plays no music makes none.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A piece of music being played: stereo frames made on demand, always the same for the same
/// piece and rate.
class MusicStream {
 public:
  virtual ~MusicStream() = default;
  /// Writes the next `frames` stereo frames (interleaved left, right) into `out`.
  virtual void render(float* out, int frames) = 0;
  /// Frames of one pass: a theme starts again from its top after this many frames, a stinger
  /// ends (its last notes ring on for `tail()` frames more).
  virtual std::int64_t length() const = 0;
  /// Frames a stinger's last notes ring on after its length; 0 for a theme.
  virtual std::int64_t tail() const = 0;
  /// Whether the piece repeats without end (a theme) or plays once (a stinger).
  virtual bool loops() const = 0;
};

/// The looping themes: "menu", "race", "final".
const std::vector<std::string>& music_theme_names();
/// The stingers played once: "count" (a countdown beep), "go", "qualified", "win", "lose".
const std::vector<std::string>& music_stinger_names();

/// A stream of the theme or stinger `name` at `rate` frames per second; null (logged) for a
/// name it does not know.
std::unique_ptr<MusicStream> make_music(std::string_view name, int rate);

}  // namespace engine
