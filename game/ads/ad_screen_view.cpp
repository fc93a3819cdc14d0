/*
 * Draws the simulated network's rewarded ad and passes a press of its close button back to that
 * network. The UI is built once, hidden, and enabling the view registers it as the network's
 * screen. From then on the network drives it: each draw call shows the overlay, refreshes its
 * parts from the ad's state and notes the frame number. No call announces the end of an ad;
 * late_update infers it from that number going stale.
 */
#include "game/ads/ad_screen_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ads/ad_network.h"
#include "engine/ads/simulated_ad_network.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sprite_factory.h"

namespace game {

using engine::Color;
using engine::RectTransform;
using engine::Vec2;

namespace {

// Null when the active network is not the simulated one, so callers test the result and otherwise
// do nothing.
engine::ads::SimulatedAdNetwork* simulated_network() {
  return dynamic_cast<engine::ads::SimulatedAdNetwork*>(&engine::ads::network());
}

// An element of `size` (canvas units) whose centre sits at `anchor` of the parent plus `offset`.
RectTransform& element(engine::Scene& scene, const char* name, RectTransform& parent, Vec2 anchor,
                       Vec2 offset, Vec2 size) {
  RectTransform& rt = RectTransform::create(scene, name, &parent.transform());
  rt.set_anchors(anchor, anchor);
  rt.set_pivot({0.5f, 0.5f});
  rt.set_anchored_position(offset);
  rt.set_size_delta(size);
  return rt;
}

engine::Text& label(RectTransform& rt, const std::string& text, int size, Color color) {
  auto& t = rt.game_object().add_component<engine::Text>();
  t.text = text;
  t.font_size = size;
  t.color = color;
  t.alignment = engine::TextAlignment::MIDDLE_CENTER;
  return t;
}

// A colour wheel for the "video": hue in turns.
Color hue(float h) {
  // Each channel swings between 0.15 and 0.95, a third of a turn apart; h = 0 gives about (0.95,
  // 0.35, 0.35), a soft red.
  auto channel = [&](float offset) {
    return 0.55f + 0.4f * std::cos(2 * 3.14159265f * (h + offset));
  };
  return {channel(0), channel(1.0f / 3), channel(2.0f / 3), 1};
}

}  // namespace

std::string AdScreenView::countdown_text(const engine::ads::AdScreenState& state) {
  if (state.reward_earned) return "Reward earned!";
  const float left = std::max(state.duration - state.elapsed, 0.0f);
  // Rounds up to whole seconds. The small margin absorbs float error: 3.0004 s left shows 3, not
  // 4.
  return "Reward in " + std::to_string(static_cast<int>(std::ceil(left - 1e-3f)));
}

void AdScreenView::awake() {
  build();
}

void AdScreenView::build() {
  engine::Scene& s = scene();
  engine::Canvas& canvas = engine::Canvas::create(s, "Ad_Canvas", &transform());
  // Copied only here, so a sort_order set after awake has no effect on the canvas.
  canvas.sort_order = sort_order;
  canvas.set_reference_resolution({1080, 1920});
  canvas.set_scale_mode(engine::Canvas::ScaleMode::EXPAND);  // as the game's own canvas
  canvas.set_match_width_or_height(0.5f);

  RectTransform& overlay = RectTransform::create(s, "Ad_Screen", &canvas.transform());
  overlay.set_anchors({0, 0}, {1, 1});
  overlay.set_size_delta({0, 0});
  overlay_ = overlay;
  // The backdrop takes every touch: nothing under the ad can be pressed while it plays.
  overlay.game_object().add_component<engine::Image>().color = {0.05f, 0.05f, 0.08f, 0.96f};

  title_ = label(element(s, "Ad_Title", overlay, {0.5f, 1}, {0, -260}, {900, 100}),
                 "Sponsored video", 56, {0.8f, 0.8f, 0.85f, 1});

  RectTransform& video = element(s, "Ad_Video", overlay, {0.5f, 0.5f}, {0, 150}, {900, 900});
  auto& panel = video.game_object().add_component<engine::Image>();
  panel.sprite = engine::SpriteFactory::rounded_rect(96, 96, 24, Color::white(), "ad_panel");
  panel.type = engine::Image::Type::SLICED;
  // This is the panel that draw recolours, not the full-screen image on the overlay.
  backdrop_ = panel;
  label(element(s, "Ad_Slogan", video, {0.5f, 0.5f}, {0, -300}, {860, 120}), "Round Rush Gold!", 72,
        Color::white());
  RectTransform& ball = element(s, "Ad_Ball", video, {0.5f, 0.5f}, {0, 0}, {220, 220});
  ball.game_object().add_component<engine::Image>().sprite =
      engine::SpriteFactory::circle(128, {1.0f, 0.85f, 0.2f, 1}, "ad_coin");
  ball_ = ball;

  RectTransform& bar = element(s, "Ad_Progress", overlay, {0.5f, 0.5f}, {0, -360}, {900, 28});
  bar.game_object().add_component<engine::Image>().color = {1, 1, 1, 0.2f};
  RectTransform& fill = RectTransform::create(s, "Ad_Progress_Fill", &bar.transform());
  // Pinned to the bar's left edge at full height with its pivot on the left, so a growing width
  // extends the fill to the right.
  fill.set_anchors({0, 0}, {0, 1});
  fill.set_pivot({0, 0.5f});
  fill.set_size_delta({0, 0});
  fill.game_object().add_component<engine::Image>().color = {1.0f, 0.82f, 0.2f, 1};
  progress_ = fill;

  countdown_ = label(element(s, "Ad_Countdown", overlay, {0.5f, 0.5f}, {0, -460}, {900, 100}), "",
                     60, Color::white());

  RectTransform& close = element(s, "Ad_Close", overlay, {1, 1}, {-120, -130}, {140, 140});
  auto& face = close.game_object().add_component<engine::Image>();
  face.sprite = engine::SpriteFactory::circle(128, {1, 1, 1, 0.9f}, "ad_close");
  auto& button = close.game_object().add_component<engine::Button>();
  button.on_click.add_listener(*this, [this] { this->close(); });
  close_ = button;
  close_label_ = label(element(s, "Ad_Close_Label", close, {0.5f, 0.5f}, {0, 0}, {140, 140}), "X",
                       64, {0.1f, 0.1f, 0.12f, 1});

  overlay.game_object().set_active(false);
}

void AdScreenView::on_enable() {
  if (auto* net = simulated_network()) net->set_screen(this);
}

void AdScreenView::on_disable() {
  // The network was given a plain pointer to this view, so it is withdrawn before the view stops
  // drawing.
  if (auto* net = simulated_network()) net->set_screen(nullptr);
  if (overlay_) overlay_->game_object().set_active(false);
}

// Leaves the overlay alone: it disappears once the network stops drawing.
void AdScreenView::close() {
  if (auto* net = simulated_network()) net->close_showing_ad();
}

void AdScreenView::draw(const engine::ads::AdScreenState& state) {
  if (!overlay_) return;
  drawn_frame_ = scene().time().frame_count();
  overlay_->game_object().set_active(true);
  countdown_->text = countdown_text(state);
  // A duration of zero counts as finished, which also avoids dividing by zero.
  const float done =
      state.duration > 0 ? std::clamp(state.elapsed / state.duration, 0.0f, 1.0f) : 1;
  // 900 is the width build gives the bar; change both together.
  progress_->set_size_delta({900 * done, 0});
  // The "video": the panel cycles through colours and a coin bounces across it.
  backdrop_->color = hue(state.elapsed * 0.15f);
  const float t = state.elapsed;
  // The absolute sine makes the coin bounce off a floor at y = -60, up to 160. With x within 300
  // either way, the 220-unit coin stays inside the 900-unit panel.
  ball_->set_anchored_position({300 * std::sin(t * 1.7f), 220 * std::abs(std::sin(t * 3.1f)) - 60});
  close_label_->text = state.reward_earned ? "X" : ">>";
}

// A draw from the previous frame still counts: drawn in frame 10, the overlay survives this step
// in frame 11 and is hidden in frame 12 if no draw came between.
void AdScreenView::late_update() {
  // The network draws the ad in every render step while it shows: a frame without a draw means
  // the ad has closed.
  if (overlay_ && overlay_->game_object().active_self() &&
      drawn_frame_ < scene().time().frame_count() - 1)
    overlay_->game_object().set_active(false);
}

}  // namespace game
