/*
 * Dresses the game's bare character and supplies the skins with their models and pictures.
 * character_parts passes decorate along as the hook that gives a character root its animation
 * states, jump sound, particle settings, skins and ragdoll limbs. The skin index ties the rest
 * together: add_skins makes a model per index, skin_tile_sprite keeps one sprite per index, and
 * draw_tile paints it on a Canvas64 from the catalogue entry that the drawn model also uses. The
 * sprites are kept for the life of the program and shared between scenes, while the models are
 * made anew for each parent.
 */
#include "content/character_content.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/audio/sound_synth.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/particle_effect.h"
#include "engine/ui/sprite_factory.h"
#include "game/character/character_visual.h"
#include "game/character/player_controller.h"
#include "game/character/player_skin_controller.h"
#include "game/character/ragdoll.h"
#include "game/character/skin.h"
#include "game/character/skin_look.h"
#include "game/customization/customization_controller.h"
#include "game/profile/data_manager.h"
#include "game/ui/play_sound.h"

namespace content {

namespace {

// A name's position here is its "State" value (Idle is 1, Stunned is 9), so reordering the list
// changes which number selects which state.
constexpr const char* kStateNames[] = {"None",       "Idle",      "Run",      "Charge",
                                       "Jump",       "Jump_Land", "Dive",     "Dive_Land",
                                       "Charge_Air", "Stunned",   "Jump_End", "Stunned_Ground"};
constexpr int kStateCount = static_cast<int>(sizeof(kStateNames) / sizeof(kStateNames[0]));

// A clip per animation state; the drawn body poses itself from "State", so the clips give each
// state its length and wrap. Looping states run until the character writes another state.
void add_animation_states(engine::Animator& animator) {
  struct ClipSpec {
    float length;
    bool loop;
  };
  // Matches kStateNames by position. An entry too many fails to compile, but one too few silently
  // leaves a clip of length zero that does not loop.
  const ClipSpec specs[kStateCount] = {
      {1, true},      // None
      {1.2f, true},   // Idle
      {0.5f, true},   // Run, scaled by "Speed"
      {0.2f, false},  // Charge
      {0.4f, false},  // Jump
      {0.2f, false},  // Jump_Land
      {0.4f, false},  // Dive
      {0.3f, false},  // Dive_Land
      {0.5f, false},  // Charge_Air
      {0.6f, true},   // Stunned
      {0.6f, true},   // Jump_End
      {0.8f, false},  // Stunned_Ground
  };
  // Starts at 1, so None gets no state, and a "State" of 0 meets none of the conditions added
  // here.
  for (int s = 1; s < kStateCount; ++s) {
    auto clip =
        engine::make_clip(kStateNames[s], specs[s].length,
                          specs[s].loop ? engine::WrapMode::LOOP : engine::WrapMode::CLAMP_FOREVER);
    // The 2 is Run's position in kStateNames, so moving Run in that list means changing this
    // number too.
    animator.add_state({kStateNames[s], clip, 1, s == 2 ? "Speed" : ""});
    animator.add_transition(
        {"", kStateNames[s], {{"State", engine::ConditionMode::EQUALS, static_cast<float>(s)}}});
  }
  animator.layers[0].default_state = "Idle";
}

// Hands and feet as ragdoll limbs: kinematic, their colliders off, until a ragdoll frees them.
void add_limbs(engine::Scene& scene, engine::GameObject& root, game::Ragdoll& ragdoll) {
  const engine::Vec3 limbs[] = {
      {-0.55f, 0.1f, 0}, {0.55f, 0.1f, 0}, {-0.25f, -0.85f, 0}, {0.25f, -0.85f, 0}};
  const char* names[] = {"Limb_Hand_L", "Limb_Hand_R", "Limb_Foot_L", "Limb_Foot_R"};
  for (int i = 0; i < 4; ++i) {
    engine::GameObject& limb = scene.create_object(names[i], &root.transform());
    limb.transform().set_local_position(limbs[i]);
    auto& rb = limb.add_component<engine::Rigidbody>();
    rb.set_is_kinematic(true);
    rb.set_mass(0.1f);
    auto& sc = limb.add_component<engine::SphereCollider>();
    sc.set_radius(0.18f);
    sc.set_enabled(false);
    ragdoll.rigidbodies.emplace_back(rb);
  }
}

// The root must already carry an Animator and a PlaySound. The particle effect may be absent, and
// its settings are then skipped.
void decorate(engine::GameObject& root) {
  engine::Scene& scene = root.scene();
  auto* animator = root.get_component<engine::Animator>();
  add_animation_states(*animator);
  auto* sound = root.get_component<game::PlaySound>();
  sound->clip = engine::synthesize_sound("jump");
  if (auto* fx = root.get_component_in_children<engine::ParticleEffect>(true)) {
    fx->particles_per_play = 14;
    fx->start_lifetime = 0.45f;
    fx->start_speed = 2.5f;
    fx->start_size = 0.22f;
    fx->spread_angle = 80;
    fx->start_color = {1, 1, 1, 0.85f};
  }
  engine::GameObject& skins = scene.create_object("Skins", &root.transform());
  add_skins(scene, skins.transform(), true);
  auto& ragdoll = root.add_component<game::Ragdoll>();
  ragdoll.animator = animator;
  ragdoll.rigidbody = root.get_component<engine::Rigidbody>();
  add_limbs(scene, root, ragdoll);
}

// Pixel helpers for the tile pictures.
/// A channel value in 0..1 as a byte: std::lround(v * 255) (halves away from zero), done inline
/// for the usual case, since a start paints some 300,000 channels.
inline std::uint8_t channel_byte(float v) {
  const float scaled = v * 255;
  // The negated test also sends NaN to lround, away from the int cast below, which would be
  // undefined for it. Negatives go there too, because the cast truncates them towards zero.
  if (!(scaled >= 0 && scaled < 65536)) return static_cast<std::uint8_t>(std::lround(scaled));
  const int whole = static_cast<int>(scaled);  // exact: scaled - whole is its fraction
  // For v = 0.5, scaled is 127.5, whole is 127 and the fraction 0.5 rounds it up to 128. A result
  // above 255 would wrap in the byte, so v must not exceed 1.
  return static_cast<std::uint8_t>(whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

// An RGBA picture, four bytes a pixel, row by row, transparent at first. Pixel (1, 2) starts at
// byte (2 * 96 + 1) * 4 = 772.
struct Canvas64 {
  static constexpr int kSize = 96;
  std::vector<std::uint8_t> px = std::vector<std::uint8_t>(kSize * kSize * 4, 0);
  void put(int x, int y, engine::Color c) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    std::uint8_t* p = &px[static_cast<std::size_t>((y * kSize + x) * 4)];
    const float a = c.a;
    if (a >= 1) {  // opaque: the blend below comes to the colour itself
      p[0] = channel_byte(c.r);
      p[1] = channel_byte(c.g);
      p[2] = channel_byte(c.b);
      p[3] = 255;
      return;
    }
    // Weights the new colour by its alpha and the stored one by the rest: white at alpha 0.5 over
    // black gives 0.5, stored as 128.
    const float r = c.r * a + p[0] / 255.0f * (1 - a);
    const float g = c.g * a + p[1] / 255.0f * (1 - a);
    const float b = c.b * a + p[2] / 255.0f * (1 - a);
    p[0] = channel_byte(r);
    p[1] = channel_byte(g);
    p[2] = channel_byte(b);
    // Alphas add up, and the cap keeps a sum such as 0.5 + 0.75 from wrapping in the byte.
    p[3] = channel_byte(std::min(1.0f, a + p[3] / 255.0f));
  }
  // Fills the ellipse centred (cx, cy) with radii (rx, ry); `shade(x, y)` picks each pixel's
  // colour.
  template <typename Shade>
  void ellipse(float cx, float cy, float rx, float ry, Shade&& shade) {
    // Only the rows and columns the ellipse can reach (a pixel more each way) are tested.
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - rx)) - 1);
    // The end is exclusive: a centre of 48 and a radius of 30 give columns 17 to 78.
    const int x1 = std::min(kSize, static_cast<int>(std::ceil(cx + rx)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - ry)) - 1);
    const int y1 = std::min(kSize, static_cast<int>(std::ceil(cy + ry)) + 1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // The half tests the pixel's centre, and dividing by the radius makes the edge 1, so radii
        // must not be zero. For the body, column 18 gives -0.98 (inside) and column 17 gives -1.02
        // (outside).
        const float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
        const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
        if (dx * dx + dy * dy <= 1) put(x, y, shade(x, y));
      }
  }
  // x1 and y1 are exclusive: (30, 14, 66, 24) paints 36 by 10 pixels.
  void rect(int x0, int y0, int x1, int y1, engine::Color c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) put(x, y, c);
  }
};

// A portrait of the skin's body: its colour and pattern, a face, and what it wears.
std::vector<std::uint8_t> draw_tile(int index) {
  // Needs a valid catalogue index; skin_tile_sprite lets only 0 to kSkinCount - 1 through.
  const game::SkinLook& look = game::SkinLook::catalogue()[static_cast<std::size_t>(index)];
  Canvas64 c;
  const float cx = 48, cy = 56, rx = 30, ry = 34;
  c.ellipse(cx, cy, rx, ry, [&](int x, int y) {
    // Offsets from the corner (18, 22) of the body's bounding box. Only pixels inside the ellipse
    // are shaded, so neither is negative, which the casts, fmod and % 2 below rely on.
    const float fx = static_cast<float>(x) - (cx - rx), fy = static_cast<float>(y) - (cy - ry);
    // The body is 60 pixels wide, so a pattern_scale of 6 gives cells of 10 pixels. The max avoids
    // a division by zero and limits a cell to the body's width.
    const float cell = 60.0f / std::max(1.0f, look.pattern_scale);
    bool pattern = false;
    switch (look.pattern) {
      case engine::Pattern::STRIPES:
        pattern = static_cast<int>(fy / cell) % 2 == 1;
        break;
      case engine::Pattern::SPOTS: {
        // Measured from the middle of the cell, so each cell holds one dot with a radius of about
        // 0.28 cells (the root of 0.08).
        const float u = std::fmod(fx, cell) - cell / 2, v = std::fmod(fy, cell) - cell / 2;
        pattern = u * u + v * v < cell * cell * 0.08f;
        break;
      }
      case engine::Pattern::CHECKER:
        pattern = (static_cast<int>(fx / cell) + static_cast<int>(fy / cell)) % 2 == 1;
        break;
      case engine::Pattern::HALVES:
        pattern = x >= static_cast<int>(cx);
        break;
      case engine::Pattern::BELLY: {
        // An oval with radii 16.5 and 17, its centre 12 pixels below the body's.
        const float u = (static_cast<float>(x) - cx) / (rx * 0.55f);
        const float v = (static_cast<float>(y) - (cy + 12)) / (ry * 0.5f);
        pattern = u * u + v * v < 1;
        break;
      }
      default:
        break;
    }
    return pattern ? look.pattern_color : look.body;
  });
  // Eyes.
  const engine::Color white{1, 1, 1, 1}, dark{0.1f, 0.1f, 0.14f, 1};
  for (int side = -1; side <= 1; side += 2) {
    const float ex = cx + static_cast<float>(side) * 10;
    c.ellipse(ex, cy - 8, 7, 8, [&](int, int) { return white; });
    c.ellipse(ex + 1, cy - 7, 3.5f, 4.5f, [&](int, int) { return dark; });
  }
  // Hands.
  for (int side = -1; side <= 1; side += 2)
    c.ellipse(cx + static_cast<float>(side) * (rx + 2), cy + 10, 6, 6,
              [&](int, int) { return look.limbs; });
  const engine::Color a = look.accessory_color;
  // Painted last, so that what the skin wears covers the body where they overlap.
  switch (look.accessory) {
    case game::Accessory::CAP:
      c.ellipse(cx, cy - ry + 6, 22, 10, [&](int, int) { return a; });
      c.rect(static_cast<int>(cx), static_cast<int>(cy - ry + 8), static_cast<int>(cx + 28),
             static_cast<int>(cy - ry + 12), a);
      break;
    case game::Accessory::CROWN:
      c.rect(30, 14, 66, 24, a);
      // The points start at 30, 44 and 58, so the last one ends at 66, flush with the band.
      for (int k = 0; k < 3; ++k) c.rect(30 + k * 14, 6, 38 + k * 14, 14, a);
      break;
    case game::Accessory::HORNS:
      for (int side = -1; side <= 1; side += 2)
        c.ellipse(cx + static_cast<float>(side) * 18, cy - ry + 2, 5, 10,
                  [&](int, int) { return a; });
      break;
    case game::Accessory::EARS:
      for (int side = -1; side <= 1; side += 2)
        c.ellipse(cx + static_cast<float>(side) * 14, cy - ry - 6, 6, 16,
                  [&](int, int) { return a; });
      break;
    case game::Accessory::HALO:
      c.ellipse(cx, 8, 20, 5, [&](int, int) { return a; });
      c.ellipse(cx, 8, 14, 2.5f, [&](int, int) { return engine::Color{0, 0, 0, 0}; });
      break;
    case game::Accessory::ANTENNA:
      c.rect(static_cast<int>(cx) - 1, 6, static_cast<int>(cx) + 2, static_cast<int>(cy - ry + 2),
             dark);
      c.ellipse(cx, 6, 5, 5, [&](int, int) { return a; });
      break;
    case game::Accessory::TOP_HAT:
      c.rect(34, 4, 62, 22, a);
      c.rect(26, 20, 70, 25, a);
      break;
    case game::Accessory::BOW:
      c.ellipse(cx - 9, cy - ry + 2, 9, 6, [&](int, int) { return a; });
      c.ellipse(cx + 9, cy - ry + 2, 9, 6, [&](int, int) { return a; });
      break;
    default:
      break;
  }
  // px is a member, so returning it without the move would copy its 36,864 bytes.
  return std::move(c.px);
}

}  // namespace

// A number outside the list gives an empty name instead of reading past the array.
const char* animation_state_name(int state) {
  return state >= 0 && state < kStateCount ? kStateNames[state] : "";
}

engine::SpriteRef skin_tile_sprite(int index) {
  static std::array<engine::SpriteRef, game::DataManager::kSkinCount> tiles;
  if (index < 0 || index >= game::DataManager::kSkinCount) return nullptr;
  // A reference, so that the first call for an index fills the slot that later calls return. The
  // painter captures index by value because it can run after this function has returned.
  auto& t = tiles[static_cast<std::size_t>(index)];
  // Only the skin screen and the results table show the tiles: painted when first drawn.
  if (!t)
    t = engine::SpriteFactory::painted("skin_tile_" + std::to_string(index), Canvas64::kSize,
                                       Canvas64::kSize, [index] { return draw_tile(index); });
  return t;
}

// With `drawn` false the models carry just their index, price and sprite: they get no visual, and
// their active state is left alone.
void add_skins(engine::Scene& scene, engine::Transform& parent, bool drawn) {
  for (int i = 0; i < game::DataManager::kSkinCount; ++i) {
    engine::GameObject& model = scene.create_object("Skin_" + std::to_string(i), &parent);
    auto& skin = model.add_component<game::Skin>();
    skin.index = i;
    // Skins 0 to 11 take the first tier's price, the rest the second's.
    skin.price = game::CustomizationController::kTierPrices[i < 12 ? 0 : 1];
    skin.sprite = skin_tile_sprite(i);
    if (drawn) {
      model.add_component<game::CharacterVisual>().look =
          game::SkinLook::catalogue()[static_cast<std::size_t>(i)];
      // One skin is shown at a time; a hidden one builds its body only when first shown. Until
      // an `init` picks one, the profile's own skin stands there.
      model.set_active(i == game::DataManager::instance().user_data.current_skin);
    }
  }
}

// Stores decorate without running it, so nothing is created in a scene here.
game::CharacterParts character_parts(std::string name) {
  game::CharacterParts parts;
  parts.name = std::move(name);
  parts.decorate = decorate;
  return parts;
}

engine::TemplateRef character_template(std::string name) {
  return game::make_character_template(character_parts(std::move(name)));
}

}  // namespace content
