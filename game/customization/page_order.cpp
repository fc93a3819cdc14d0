#include "game/customization/page_order.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace game {

namespace {

// The rule, as the culture-aware comparison of the platforms the pages were named on applies it
// to ASCII (the root collation order):
//   1. Primary: the names are compared character by character with case ignored. Characters sort
//      in this order: control characters, white space, punctuation and symbols (in the order of
//      kPunctuation below), the digits 0 to 9, then the letters a to z. Digits are characters,
//      not numbers, so "Page10" sorts before "Page9". A name that is a prefix of the other sorts
//      first ("Page" before "Page1").
//   2. Only when the names are equal ignoring case: the first position where the case differs
//      decides, a lower-case letter before an upper-case one ("page1" before "Page1").
// So "apple" sorts before "Banana" although 'B' has the smaller code. Bytes outside ASCII (not
// expected in page names) sort after the letters by their value.
constexpr std::string_view kWhitespace = "\t\n\v\f\r ";
constexpr std::string_view kPunctuation = "_-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";

constexpr int kControlBase = 0;
constexpr int kWhitespaceBase = kControlBase + 32;
constexpr int kPunctuationBase = kWhitespaceBase + static_cast<int>(kWhitespace.size());
constexpr int kDigitBase = kPunctuationBase + static_cast<int>(kPunctuation.size());
constexpr int kLetterBase = kDigitBase + 10;
constexpr int kOtherBase = kLetterBase + 26;

constexpr std::array<int, 256> make_primary_weights() {
  std::array<int, 256> w{};
  for (int c = 0; c < 256; ++c) {
    if (c >= '0' && c <= '9') {
      w[c] = kDigitBase + (c - '0');
    } else if (c >= 'a' && c <= 'z') {
      w[c] = kLetterBase + (c - 'a');
    } else if (c >= 'A' && c <= 'Z') {
      w[c] = kLetterBase + (c - 'A');
    } else if (c < 128) {
      w[c] = kControlBase + c;  // control characters; overwritten below for the others
    } else {
      w[c] = kOtherBase + c;
    }
  }
  for (std::size_t i = 0; i < kWhitespace.size(); ++i)
    w[static_cast<unsigned char>(kWhitespace[i])] = kWhitespaceBase + static_cast<int>(i);
  for (std::size_t i = 0; i < kPunctuation.size(); ++i)
    w[static_cast<unsigned char>(kPunctuation[i])] = kPunctuationBase + static_cast<int>(i);
  w[127] = kControlBase + 31;  // DEL is a control character too
  return w;
}

constexpr std::array<int, 256> kPrimary = make_primary_weights();

int primary(char c) {
  return kPrimary[static_cast<unsigned char>(c)];
}
bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}

}  // namespace

int compare_page_names(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (const int d = primary(a[i]) - primary(b[i]); d != 0) return d < 0 ? -1 : 1;
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Same letters: lower case first at the first difference in case.
  for (std::size_t i = 0; i < n; ++i)
    if (is_upper(a[i]) != is_upper(b[i])) return is_upper(a[i]) ? 1 : -1;
  return 0;
}

std::vector<engine::Transform*> order_pages_by_name(engine::Transform& parent) {
  std::vector<engine::Transform*> pages;
  for (engine::Transform* child : parent.children())
    if (child->game_object().active_self()) pages.push_back(child);
  std::stable_sort(pages.begin(), pages.end(), [](engine::Transform* x, engine::Transform* y) {
    return compare_page_names(x->game_object().name(), y->game_object().name()) < 0;
  });
  for (std::size_t k = 0; k < pages.size(); ++k) pages[k]->set_sibling_index(static_cast<int>(k));
  return pages;
}

}  // namespace game
