#pragma once
// What the screens of the game scene are built with: the menus' palette, `UiBuilder` (anchored
// rectangles, images, texts, buttons and panels on the 1080 x 1920 reference canvas) and two
// small helpers for scene objects. Used by content/scene_*.cpp only.

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "game/ui/button_sound.h"

namespace game {
class PlaySound;
}  // namespace game

namespace content::scene_kit {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Scene;
using engine::Vec2;
using engine::Vec3;

// The palette of the menus.
constexpr Color kInk{0.12f, 0.1f, 0.22f, 1};
constexpr Color kPaper{1, 1, 1, 1};
constexpr Color kSun{1, 0.78f, 0.16f, 1};
constexpr Color kMint{0.3f, 0.85f, 0.62f, 1};
constexpr Color kCoral{0.96f, 0.42f, 0.38f, 1};
constexpr Color kSky{0.4f, 0.66f, 0.98f, 1};
constexpr Color kShade{0.06f, 0.05f, 0.14f, 0.72f};
constexpr Color kSkyBack{0.55f, 0.78f, 0.98f, 1};

// Builds the UI: every element is placed by anchors in the 1080 x 1920 reference frame.
class UiBuilder {
 public:
  /// Makes the click sound and the rounded and round sprites every screen shares.
  explicit UiBuilder(Scene& s);

  // A rectangle of `size` whose pivot sits at `anchor` of the parent, moved by `offset`.
  RectTransform& rect(const std::string& name, engine::Transform& parent, Vec2 anchor, Vec2 size,
                      Vec2 offset = {0, 0}) {
    RectTransform& rt = RectTransform::create(s_, name, &parent);
    rt.set_anchors(anchor, anchor);
    rt.set_pivot(anchor);
    rt.set_size_delta(size);
    rt.set_anchored_position(offset);
    return rt;
  }
  RectTransform& full(const std::string& name, engine::Transform& parent) {
    RectTransform& rt = RectTransform::create(s_, name, &parent);
    rt.stretch_to_parent();
    return rt;
  }
  engine::Image& image(RectTransform& rt, Color color, const engine::SpriteRef& sprite = nullptr,
                       bool raycast = false) {
    auto& img = rt.game_object().add_component<engine::Image>();
    img.color = color;
    img.sprite = sprite;
    if (sprite) img.type = engine::Image::Type::SLICED;
    img.raycast_target = raycast;
    return img;
  }
  engine::Text& text(RectTransform& rt, const std::string& value, int size, Color color = kPaper,
                     engine::TextAlignment align = engine::TextAlignment::MIDDLE_CENTER) {
    auto& t = rt.game_object().add_component<engine::Text>();
    t.text = value;
    t.font_size = size;
    t.color = color;
    t.alignment = align;
    t.raycast_target = false;
    return t;
  }
  engine::Text& label(const std::string& name, engine::Transform& parent, Vec2 anchor, Vec2 size,
                      Vec2 offset, const std::string& value, int font_size, Color color = kPaper) {
    return text(rect(name, parent, anchor, size, offset), value, font_size, color);
  }
  // A rounded button with a label and the click sound.
  engine::Button& button(const std::string& name, engine::Transform& parent, Vec2 anchor, Vec2 size,
                         Vec2 offset, const std::string& caption, Color color, Color ink = kInk) {
    RectTransform& rt = rect(name, parent, anchor, size, offset);
    engine::Image& img = image(rt, color, round_, true);
    auto& b = rt.game_object().add_component<engine::Button>();
    b.target_graphic = img;
    rt.game_object().add_component<game::ButtonSound>().clip = click_;
    if (!caption.empty()) text(full("Label", rt), caption, size.y > 150 ? 72 : 52, ink);
    return b;
  }
  // A full-screen panel, optionally shaded.
  GameObject& panel(const std::string& name, engine::Transform& parent, bool shaded = false,
                    Color shade = kShade) {
    RectTransform& rt = full(name, parent);
    if (shaded) image(rt, shade, nullptr, true);
    return rt.game_object();
  }

  // The same, under a UI element.
  RectTransform& rect(const std::string& name, RectTransform& parent, Vec2 anchor, Vec2 size,
                      Vec2 offset = {0, 0}) {
    return rect(name, parent.game_object().transform(), anchor, size, offset);
  }
  RectTransform& full(const std::string& name, RectTransform& parent) {
    return full(name, parent.game_object().transform());
  }
  engine::Text& label(const std::string& name, RectTransform& parent, Vec2 anchor, Vec2 size,
                      Vec2 offset, const std::string& value, int font_size, Color color = kPaper) {
    return label(name, parent.game_object().transform(), anchor, size, offset, value, font_size,
                 color);
  }
  engine::Button& button(const std::string& name, RectTransform& parent, Vec2 anchor, Vec2 size,
                         Vec2 offset, const std::string& caption, Color color, Color ink = kInk) {
    return button(name, parent.game_object().transform(), anchor, size, offset, caption, color,
                  ink);
  }

  const engine::SpriteRef& disc() const { return disc_; }
  const engine::SpriteRef& round() const { return round_; }

 private:
  Scene& s_;
  engine::AudioClipRef click_;
  engine::SpriteRef round_;
  engine::SpriteRef disc_;
};

/// A scene object named `name` under `parent` at local position `pos`.
GameObject& world_object(Scene& s, const std::string& name, engine::Transform* parent, Vec3 pos);

/// A sound player named `name` under `parent` with the synthesized clip `clip` (on the second
/// effects channel when `fx_2`).
game::PlaySound& sound(Scene& s, engine::Transform& parent, const char* name, const char* clip,
                       bool fx_2 = false);

}  // namespace content::scene_kit
