#include "engine/ui/font.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include <sys/stat.h>

#include <stb_truetype.h>

#include "engine/core/log.h"
#include "engine/core/utf8.h"

namespace engine {

namespace {
// Estimates used when the font file is missing: an average advance and common line metrics.
constexpr float kFallbackAdvance = 0.55f;
constexpr float kFallbackAscent = 0.9f;
constexpr float kFallbackDescent = -0.25f;
constexpr float kFallbackLineGap = 0.05f;

std::mutex& cache_mutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, FontRef>& cache() {
  static std::map<std::string, FontRef> c;
  return c;
}
std::string& default_path() {
  static std::string p = Font::kDefaultPath;
  return p;
}
/// The default font once resolved (null until first asked for, and again after a path change):
/// labels ask for it every frame, and a copy of the path and a cache search each time add up.
FontRef& default_ref() {
  static FontRef f;
  return f;
}

/// The file's bytes, read in large blocks (a byte-at-a-time stream read was a good part of
/// start-up); false when it cannot be opened. What cannot be read (a directory) comes back empty.
bool read_file(const std::string& path, std::vector<unsigned char>& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st {};
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode))
    out.reserve(static_cast<std::size_t>(st.st_size));
  unsigned char block[1 << 16];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
    out.insert(out.end(), block, block + n);
  std::fclose(f);
  return true;
}
}  // namespace

struct Font::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, line_gap = 0;
  int glyph(char32_t cp) const { return stbtt_FindGlyphIndex(&info, static_cast<int>(cp)); }
};

Font::Font(std::string path) : path_(std::move(path)) {
  auto face = std::make_unique<Face>();
  if (!read_file(path_, face->data)) {
    log().error("Font file '" + path_ + "' cannot be read (" + std::strerror(errno) +
                "); text widths are estimated");
    return;
  }
  const int offset = face->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    log().error("Font file '" + path_ + "' is not a TrueType font; text widths are estimated");
    return;
  }
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->line_gap);
  face_ = std::move(face);
}

Font::~Font() = default;

FontRef Font::load(const std::string& path) {
  std::lock_guard lock(cache_mutex());
  auto it = cache().find(path);
  if (it != cache().end()) return it->second;
  FontRef font(new Font(path));
  cache().emplace(path, font);
  return font;
}

FontRef Font::default_font() {
  std::lock_guard lock(cache_mutex());
  FontRef& f = default_ref();
  if (f) return f;
  const std::string& path = default_path();
  if (auto it = cache().find(path); it != cache().end()) {
    f = it->second;
  } else {
    f = FontRef(new Font(path));
    cache().emplace(path, f);
  }
  return f;
}

void Font::set_default_path(std::string path) {
  std::lock_guard lock(cache_mutex());
  default_path() = std::move(path);
  default_ref().reset();
}

bool Font::valid() const {
  return face_ != nullptr;
}

float Font::scale(float size) const {
  return face_ ? stbtt_ScaleForMappingEmToPixels(&face_->info, size) : size;
}

float Font::advance(char32_t cp, float size) const {
  if (!face_) return cp == U'\n' ? 0 : kFallbackAdvance * size;
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&face_->info, face_->glyph(cp), &adv, &lsb);
  return static_cast<float>(adv) * scale(size);
}

float Font::kerning(char32_t left, char32_t right, float size) const {
  if (!face_) return 0;
  return static_cast<float>(
             stbtt_GetGlyphKernAdvance(&face_->info, face_->glyph(left), face_->glyph(right))) *
         scale(size);
}

float Font::line_width(std::string_view utf8_line, float size) const {
  // Walks the code points in place: labels are measured every frame, and a list of them would be
  // one allocation per label.
  if (!face_) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8_line.size(); ++count) utf8::decode_next(utf8_line, i);
    return kFallbackAdvance * size * static_cast<float>(count);
  }
  const float s = scale(size);
  int units = 0;
  int prev = 0;
  for (std::size_t i = 0; i < utf8_line.size();) {
    const bool first = i == 0;
    const int g = face_->glyph(utf8::decode_next(utf8_line, i));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face_->info, g, &adv, &lsb);
    if (!first) units += stbtt_GetGlyphKernAdvance(&face_->info, prev, g);
    units += adv;
    prev = g;
  }
  return static_cast<float>(units) * s;
}

float Font::text_width(std::string_view utf8, float size) const {
  float widest = 0;
  while (true) {
    const auto nl = utf8.find('\n');
    widest = std::max(widest, line_width(utf8.substr(0, nl), size));
    if (nl == std::string_view::npos) break;
    utf8.remove_prefix(nl + 1);
  }
  return widest;
}

int Font::line_count(std::string_view utf8) {
  int n = 1;
  for (char c : utf8) n += c == '\n';
  return n;
}

float Font::ascent(float size) const {
  return face_ ? static_cast<float>(face_->ascent) * scale(size) : kFallbackAscent * size;
}

float Font::descent(float size) const {
  return face_ ? static_cast<float>(face_->descent) * scale(size) : kFallbackDescent * size;
}

float Font::line_height(float size) const {
  if (!face_) return (kFallbackAscent - kFallbackDescent + kFallbackLineGap) * size;
  return static_cast<float>(face_->ascent - face_->descent + face_->line_gap) * scale(size);
}

float Font::text_height(int line_count, float size, float line_spacing) const {
  if (line_count <= 0) return 0;
  // The last line takes only its own ascent and descent; the gaps between lines follow the spacing.
  return (ascent(size) - descent(size)) +
         static_cast<float>(line_count - 1) * line_height(size) * line_spacing;
}

GlyphBitmap Font::rasterize(char32_t cp, float size) const {
  GlyphBitmap out;
  if (!face_) return out;
  const float s = scale(size);
  const int g = face_->glyph(cp);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&face_->info, g, s, s, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) return out;
  out.width = x1 - x0;
  out.height = y1 - y0;
  out.x_offset = x0;
  out.y_offset = y0;
  out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  stbtt_MakeGlyphBitmap(&face_->info, out.coverage.data(), out.width, out.height, out.width, s, s,
                        g);
  return out;
}

}  // namespace engine
