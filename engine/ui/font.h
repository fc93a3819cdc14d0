#pragma once
// A TrueType font read with stb_truetype: advance widths, kerning and line metrics for measuring
// text (headless too), and glyph bitmaps for the renderer. A font that cannot be read logs one
// line and still answers, with estimated metrics, so a missing file never stops the game.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font;
/// How text labels hold a font (fonts are immutable and shared).
using FontRef = std::shared_ptr<const Font>;

/// An 8-bit coverage bitmap of one glyph.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int x_offset = 0;                    // from the pen position to the bitmap's left edge, pixels
  int y_offset = 0;                    // from the baseline to the bitmap's top row, pixels, y down
  std::vector<std::uint8_t> coverage;  // width * height bytes, rows top to bottom
};

/// A font face. Sizes are em sizes: a size of 40 maps the font's em square onto 40 units.
class Font {
 public:
  /// Debian's fonts-dejavu-core, which the setup script installs.
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  /// The font in `path`, read once per path and shared. A missing or broken file writes one error
  /// line naming it and gives a font with estimated metrics (`valid()` false).
  static FontRef load(const std::string& path);
  /// The default font (kDefaultPath unless changed), used by labels without a font of their own.
  static FontRef default_font();
  /// Changes the file of the default font (the app may ship its own).
  static void set_default_path(std::string path);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// The file it was read from.
  const std::string& path() const { return path_; }
  /// False when the file could not be read as a font; metrics are then estimates.
  bool valid() const;

  /// Horizontal advance of one character.
  float advance(char32_t cp, float size) const;
  /// Kerning adjustment between two neighbouring characters (usually negative or zero).
  float kerning(char32_t left, char32_t right, float size) const;
  /// Width of one line of UTF-8 text (line breaks are not interpreted).
  float line_width(std::string_view utf8_line, float size) const;
  /// Width of the widest line of UTF-8 text, lines split at '\n'.
  float text_width(std::string_view utf8, float size) const;
  /// Height of `line_count` lines with `line_spacing` times the font's line height between them.
  float text_height(int line_count, float size, float line_spacing = 1) const;
  /// Distance from one baseline to the next.
  float line_height(float size) const;
  /// Height above the baseline.
  float ascent(float size) const;
  /// Depth below the baseline (negative).
  float descent(float size) const;
  /// The glyph of `cp` rendered at `size` pixels (empty for spaces and in an invalid font).
  GlyphBitmap rasterize(char32_t cp, float size) const;

  /// Number of lines in `utf8` ('\n' separated; an empty text has one).
  static int line_count(std::string_view utf8);

 private:
  struct Face;
  explicit Font(std::string path);
  float scale(float size) const;

  std::string path_;
  std::unique_ptr<Face> face_;
};

}  // namespace engine
