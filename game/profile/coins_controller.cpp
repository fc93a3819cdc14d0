/*
 * Counts the shown coin number toward the profile's value and moves the counter between its home
 * and a pinned place. DataManager changes the profile first and then calls update_count(), which
 * sets both ends of the count. update() steps through it until the timer reaches 1, when
 * snap_count() reads the profile again and goes idle. Pinning depends on awake() having recorded
 * the home layout.
 */
#include "game/profile/coins_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/profile/data_manager.h"

namespace game {

void CoinsController::awake() {
  instance = this;
  // Cleared first, so a repeated awake() would not list a sprite twice.
  coin_animations.clear();
  for (CoinAnimation* coin : game_object().get_components_in_children<CoinAnimation>(true))
    coin_animations.emplace_back(coin);
  if (const auto* rt = game_object().get_component<engine::RectTransform>())
    home = Place{rt->anchor_min(), rt->anchor_max(), rt->pivot(), rt->anchored_position()};
}

void CoinsController::place_at(engine::Vec2 anchor, engine::Vec2 offset) {
  auto* rt = game_object().get_component<engine::RectTransform>();
  // Without a recorded home the move could not be undone, so the counter stays put.
  if (!rt || !home) return;
  // Anchors and pivot share one point, so the offset runs from the parent's corner to the
  // counter's matching corner.
  rt->set_anchors(anchor, anchor);
  rt->set_pivot(anchor);
  rt->set_anchored_position(offset);
}

void CoinsController::place_home() {
  auto* rt = game_object().get_component<engine::RectTransform>();
  if (!rt || !home) return;
  rt->set_anchors(home->anchor_min, home->anchor_max);
  rt->set_pivot(home->pivot);
  rt->set_anchored_position(home->position);
}

void CoinsController::start() {
  snap_count();
}

void CoinsController::update() {
  if (lerp_timer >= 1) return;
  // In double precision: every int and every step between two of them is exact there, so a count
  // near the largest coin total never rounds past its ends.
  const double from = from_count, to = to_count;
  // From 100 to 250, a timer of 0.5 shows 175. The bounds are sorted with min and max because a
  // loss counts downward.
  const double value = std::floor(from + (to - from) * static_cast<double>(lerp_timer));
  coins_count = static_cast<int>(std::clamp(value, std::min(from, to), std::max(from, to)));
  show_coins();
  // Advanced after drawing, so the first step shows the starting number; the end value comes from
  // snap_count() below.
  lerp_timer += 2 * time().delta_time();
  if (lerp_timer >= 1) snap_count();
}

void CoinsController::show() {
  game_object().set_active(true);
}

void CoinsController::hide() {
  game_object().set_active(false);
}

// Every editor reference is checked before use: a counter left without labels, clips or sounds
// (the bare one of a profile test) still follows the profile instead of crashing it.
void CoinsController::update_count() {
  // Starts from the number on screen, so a change during a count causes no jump: showing 120 on
  // the way to 150, a new total of 200 runs from 120 to 200.
  from_count = coins_count;
  to_count = DataManager::instance().user_data.coins_count;
  PlaySound* sound = nullptr;
  if (from_count < to_count) {
    const engine::Vec3 centre =
        canvas_transform ? canvas_transform->position() : transform().position();
    for (const engine::Ref<CoinAnimation>& coin : coin_animations)
      if (coin) coin->start_anim(centre);
    sound = coins_gain_sound.get();
  } else {
    if (anim) anim->play("Coins_Down");
    sound = coins_buy_sound.get();
  }
  if (sound) sound->play();
  lerp_timer = 0;
}

void CoinsController::update_crowns() {
  if (crown_count_text)
    crown_count_text->text = std::to_string(DataManager::instance().user_data.crowns_count);
}

void CoinsController::snap_count() {
  // Reads the profile, not to_count, so the final number matches the stored total.
  coins_count = DataManager::instance().user_data.coins_count;
  show_coins();
  if (anim) anim->play("Coins_Idle");
  // Marks the counter idle, which makes update() return at once until update_count() sets the
  // timer back to 0.
  lerp_timer = 1;
  update_crowns();
}

void CoinsController::show_coins() {
  if (coins_count_text) coins_count_text->text = std::to_string(coins_count);
}

const engine::MethodTable& CoinsController::methods() const {
  // Built once, on the first call; a method to be called by name needs its entry here.
  static const auto table = engine::MethodTable::of<CoinsController>(
      Behaviour::methods(), {{"show", &CoinsController::show},
                             {"hide", &CoinsController::hide},
                             {"update_count", &CoinsController::update_count},
                             {"update_crowns", &CoinsController::update_crowns}});
  return table;
}

}  // namespace game
