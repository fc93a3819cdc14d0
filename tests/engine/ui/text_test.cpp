/*
 * Checks text measurement from fonts up to labels, and the UTF-8 handling of the strings involved.
 * The font tests compare widths and heights with each other instead of with fixed pixel values,
 * first on the default font and then on fonts that failed to load. The label tests expect a Text
 * to report the size its font gives for the same string. The UTF-8 tests run a table of valid and
 * malformed byte strings through the helpers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/utf8.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "test_world.h"

using namespace engine;

TEST(Font, MeasuresWithTheRealFont) {
  TestWorld w;
  FontRef f = Font::default_font();
  ASSERT_TRUE(f->valid()) << "fonts-dejavu-core is installed by tools/setup.sh";
  EXPECT_GT(f->line_width("WWW", 40), f->line_width("iii", 40) * 2) << "proportional widths";
  EXPECT_NEAR(f->line_width("Hello", 80), 2 * f->line_width("Hello", 40), 1e-3f)
      << "widths scale with size";
  EXPECT_NEAR(f->line_width("AB", 40),
              f->advance(U'A', 40) + f->advance(U'B', 40) + f->kerning(U'A', U'B', 40), 1e-3f);
  EXPECT_LT(f->kerning(U'A', U'V', 40), 0) << "pairs like AV are kerned";
  EXPECT_FLOAT_EQ(f->line_width("", 40), 0);
  // One two-byte character measures as one glyph, not as two broken ones.
  EXPECT_NEAR(f->line_width("\xC3\xA9", 40), f->advance(U'\u00E9', 40), 1e-4f);
  // The widest line decides the width of a multi-line text, here the middle one of three.
  EXPECT_NEAR(f->text_width("ab\nlonger line\nc", 40), f->line_width("longer line", 40), 1e-4f);
  EXPECT_GT(f->text_height(2, 40), f->text_height(1, 40) * 1.5f);
  EXPECT_GT(f->ascent(40), 0);
  EXPECT_LT(f->descent(40), 0);
  EXPECT_TRUE(w.log_lines().empty());
}

TEST(Font, RasterisesGlyphsForTheRenderer) {
  FontRef f = Font::default_font();
  GlyphBitmap g = f->rasterize(U'O', 32);
  ASSERT_GT(g.width, 10);
  ASSERT_GT(g.height, 10);
  // Bitmap offsets count downwards, so above the baseline is negative here, while ascent() is
  // positive for the same direction.
  EXPECT_LT(g.y_offset, 0) << "the glyph stands above the baseline";
  int inked = 0;
  // Each comparison adds 0 or 1, so this counts the pixels covered by more than about half.
  for (auto c : g.coverage) inked += c > 128;
  EXPECT_GT(inked, 20);
  EXPECT_EQ(f->rasterize(U' ', 32).width, 0);
}

TEST(Font, AMissingOrBrokenFileLogsOnceAndStillMeasures) {
  TestWorld w;
  const std::string missing = "/nonexistent/fonts/Missing.ttf";
  FontRef f = Font::load(missing);
  EXPECT_FALSE(f->valid());
  // This must be an ASSERT: with an empty log, the index below would read out of bounds.
  ASSERT_EQ(w.log_lines().size(), 1u);
  EXPECT_NE(w.log_lines()[0].find("Font file '/nonexistent/fonts/Missing.ttf' cannot be read"),
            std::string::npos);
  EXPECT_GT(f->line_width("abc", 40), 0);
  // Estimated widths grow with the character count: six letters measure twice as wide as three.
  EXPECT_NEAR(f->line_width("abcdef", 40), 2 * f->line_width("abc", 40), 1e-4f);
  EXPECT_GT(f->line_height(40), 40);
  EXPECT_EQ(f->rasterize(U'a', 40).width, 0);
  Font::load(missing);
  EXPECT_EQ(w.log_lines().size(), 1u) << "a font is read (and reported) once";

  const auto junk = std::filesystem::temp_directory_path() / "rr_font_test_junk.ttf";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load reads it.
  std::ofstream(junk) << "this is not a font";
  FontRef broken = Font::load(junk.string());
  EXPECT_FALSE(broken->valid());
  EXPECT_TRUE(w.logged("is not a TrueType font; text widths are estimated"));
  std::filesystem::remove(junk);

  Text label;  // not on a scene object: measuring needs none
  label.font = f;
  label.text = "Player";
  EXPECT_GT(label.preferred_width(), 0);
}

TEST(Text, PreferredSizeFollowsTextFontAndSize) {
  Text label;
  label.text = "Play";
  label.font_size = 40;
  // Kept before the size changes, because the label measures with its current font_size.
  const float w40 = label.preferred_width();
  label.font_size = 80;
  EXPECT_NEAR(label.preferred_width(), 2 * w40, 1e-3f);
  label.text = "Play\nagain";
  EXPECT_NEAR(label.preferred_width(), Font::default_font()->line_width("again", 80), 1e-3f);
  EXPECT_NEAR(label.preferred_height(), Font::default_font()->text_height(2, 80), 1e-3f);
}

TEST(Utf8, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    const char* name;
    std::string in;
    std::string sanitized;
    // Counted in characters after replacement: the cut-off case has two letters plus two stray
    // bytes, each replaced separately, which makes 4.
    std::size_t length;
  } cases[] = {
      {"ascii", "Bob", "Bob", 3},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 3},
      {"stray continuation byte", "a\x80z", "a\xEF\xBF\xBDz", 3},
      {"0xFF", "\xFF", "\xEF\xBF\xBD", 1},
      {"cut-off sequence", "ab\xE2\x82", "ab\xEF\xBF\xBD\xEF\xBF\xBD", 4},
      {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", 2},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},
      {"a real replacement character", "\xEF\xBF\xBD", "\xEF\xBF\xBD", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::sanitize(c.in), c.sanitized) << c.name;
    EXPECT_EQ(utf8::length(c.in), c.length) << c.name;
    EXPECT_TRUE(utf8::is_valid(utf8::sanitize(c.in))) << c.name;
    // Input is valid exactly when sanitizing leaves it unchanged, which includes a replacement
    // character that was already there.
    EXPECT_EQ(utf8::is_valid(c.in), c.in == c.sanitized) << c.name;
  }
  // The input is five bytes long; the two characters kept take three of them.
  EXPECT_EQ(utf8::truncate("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t") << "cut by characters, not bytes";
  EXPECT_EQ(utf8::encode(utf8::decode("Zo\xC3\xAB")), "Zo\xC3\xAB");
}
