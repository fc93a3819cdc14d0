/*
 * Builds one read-only table of skin looks, where a row's position is its skin index. Each row
 * goes through a helper that fills in whatever the row leaves out, so plain skins need only a body
 * colour. The table is made on the first request and the same array is handed out afterwards.
 */
#include "game/character/skin_look.h"

namespace game {

namespace {
using engine::Color;
using engine::Pattern;
// These three colours stand in for arguments a row omits: dark limbs, a white pattern and a gold
// accessory. Changing one recolours each row that relies on it or names it.
constexpr Color kDark{0.22f, 0.22f, 0.28f, 1};
constexpr Color kWhite{0.97f, 0.97f, 0.97f, 1};
constexpr Color kGold{1.0f, 0.8f, 0.18f, 1};

// Arguments are positional, so a row that sets a late one must spell out those before it. Row 14
// passes NONE, kWhite, 4 and kDark just to reach CROWN, then leaves the accessory gold. All seven
// fields are assigned below, so the defaults in the SkinLook struct never show through in the
// table.
SkinLook look(Color body, Pattern pattern = Pattern::NONE, Color pattern_color = kWhite,
              float scale = 4, Color limbs = kDark, Accessory accessory = Accessory::NONE,
              Color accessory_color = kGold) {
  SkinLook l;
  l.body = body;
  l.pattern = pattern;
  l.pattern_color = pattern_color;
  l.pattern_scale = scale;
  l.limbs = limbs;
  l.accessory = accessory;
  l.accessory_color = accessory_color;
  return l;
}
}  // namespace

const std::array<SkinLook, 24>& SkinLook::catalogue() {
  // Add or move rows with care: inserting one shifts the index of those after it, and the trailing
  // numbers are only comments. A missing row would still compile, leaving a default SkinLook at
  // the end, while a surplus one is a compile error.
  static const std::array<SkinLook, 24> looks = {
      // Tier 0: plain colours and simple patterns.
      look({0.96f, 0.55f, 0.18f, 1}),  // 0 tangerine
      look({0.3f, 0.62f, 0.95f, 1}),   // 1 sky
      look({0.42f, 0.8f, 0.35f, 1}),   // 2 lime
      look({0.93f, 0.34f, 0.42f, 1}),  // 3 cherry
      look({0.98f, 0.86f, 0.3f, 1}, Pattern::NONE, kWhite, 4, {0.55f, 0.35f, 0.2f, 1}),  // 4 sun
      look({0.7f, 0.45f, 0.9f, 1}, Pattern::BELLY, {0.95f, 0.88f, 1.0f, 1}),             // 5 plum
      look({0.96f, 0.96f, 0.96f, 1}, Pattern::BELLY, {0.98f, 0.7f, 0.75f, 1}),           // 6 snow
      look({0.2f, 0.75f, 0.75f, 1}, Pattern::STRIPES, kWhite, 5),                        // 7 lagoon
      look({0.95f, 0.4f, 0.25f, 1}, Pattern::STRIPES, {0.98f, 0.85f, 0.3f, 1}, 4),       // 8 tiger
      look({0.35f, 0.45f, 0.9f, 1}, Pattern::SPOTS, {0.95f, 0.95f, 1.0f, 1}, 5),         // 9 night
      look({0.98f, 0.6f, 0.75f, 1}, Pattern::SPOTS, kWhite, 6),  // 10 bubblegum
      look({0.5f, 0.35f, 0.25f, 1}, Pattern::BELLY, {0.9f, 0.75f, 0.55f, 1}, 4,
           {0.3f, 0.2f, 0.15f, 1}),  // 11 cocoa
      // Tier 1: rarer patterns and accessories.
      look({0.15f, 0.15f, 0.18f, 1}, Pattern::CHECKER, kWhite, 5, kWhite),  // 12 race flag
      look({0.9f, 0.2f, 0.25f, 1}, Pattern::HALVES, {0.2f, 0.4f, 0.95f, 1}, 4, kDark,
           Accessory::CAP, {0.2f, 0.4f, 0.95f, 1}),                                      // 13 duo
      look({0.98f, 0.92f, 0.6f, 1}, Pattern::NONE, kWhite, 4, kDark, Accessory::CROWN),  // 14 king
      look({0.6f, 0.15f, 0.2f, 1}, Pattern::SPOTS, {0.2f, 0.05f, 0.05f, 1}, 5, kDark,
           Accessory::HORNS, kWhite),  // 15 imp
      look({0.85f, 0.85f, 0.88f, 1}, Pattern::BELLY, {0.98f, 0.75f, 0.8f, 1}, 4,
           {0.98f, 0.75f, 0.8f, 1}, Accessory::EARS, {0.85f, 0.85f, 0.88f, 1}),  // 16 bunny
      look({0.96f, 0.96f, 1.0f, 1}, Pattern::NONE, kWhite, 4, {0.75f, 0.8f, 0.95f, 1},
           Accessory::HALO),  // 17 angel
      look({0.45f, 0.9f, 0.55f, 1}, Pattern::SPOTS, {0.25f, 0.6f, 0.3f, 1}, 7, kDark,
           Accessory::ANTENNA, {0.95f, 0.3f, 0.5f, 1}),  // 18 alien
      look({0.2f, 0.2f, 0.25f, 1}, Pattern::STRIPES, {0.95f, 0.95f, 0.95f, 1}, 6, kWhite,
           Accessory::TOP_HAT, {0.1f, 0.1f, 0.12f, 1}),  // 19 magician
      look({0.98f, 0.7f, 0.8f, 1}, Pattern::CHECKER, kWhite, 6, kDark, Accessory::BOW,
           {0.9f, 0.2f, 0.45f, 1}),  // 20 sweetheart
      look({0.1f, 0.35f, 0.6f, 1}, Pattern::HALVES, {0.98f, 0.85f, 0.2f, 1}, 4, kDark,
           Accessory::CAP, {0.98f, 0.85f, 0.2f, 1}),  // 21 coach
      look({0.95f, 0.75f, 0.15f, 1}, Pattern::STRIPES, {0.15f, 0.12f, 0.1f, 1}, 5, kDark,
           Accessory::ANTENNA, {0.15f, 0.12f, 0.1f, 1}),  // 22 bee
      look({0.75f, 0.25f, 0.95f, 1}, Pattern::CHECKER, {0.3f, 0.95f, 0.9f, 1}, 4, kGold,
           Accessory::CROWN),  // 23 legend
  };
  return looks;
}

}  // namespace game
