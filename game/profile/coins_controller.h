#pragma once

#include <optional>
#include <vector>

#include "engine/animation/clip_player.h"
#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "game/profile/coin_animation.h"
#include "game/ui/play_sound.h"

namespace game {

/// The on-screen coin and crown counter. It follows the profile and never changes it: a coin
/// change counts the shown number to the new value in half a second (a gain with a burst of coin
/// sprites and the gain sound, a loss with the drop clip and the buy sound); crowns show at once.
class CoinsController : public engine::Behaviour {
 public:
  /// The counter of the scene, or null when none has been created.
  static inline engine::Ref<CoinsController> instance;

  /// The point whose world position is the centre of a coin burst (the counter itself if unset).
  engine::Ref<engine::Transform> canvas_transform;
  /// The shown coin number.
  engine::Ref<engine::Text> coins_count_text;
  /// The shown crown number.
  engine::Ref<engine::Text> crown_count_text;
  /// Plays the counter's clips "Coins_Idle" and "Coins_Down".
  engine::Ref<engine::ClipPlayer> anim;
  /// Sound of a gain.
  engine::Ref<PlaySound> coins_gain_sound;
  /// Sound of a loss or a purchase.
  engine::Ref<PlaySound> coins_buy_sound;

  /// Publishes this counter as `instance` and collects the burst's coin sprites below it,
  /// inactive ones included, in hierarchy order.
  void awake() override;
  /// Shows the profile's values before the first frame.
  void start() override;
  /// Advances a running count.
  void update() override;

  /// Shows the counter (activates its object); a count started while hidden runs on from here.
  void show();
  /// Hides the counter (deactivates its object).
  void hide();
  /// The coin count changed: counts from the number shown now to the profile's coins.
  void update_count();
  /// The crown count changed: the crown label shows the profile's crowns at once.
  void update_crowns();
  /// Pins the counter to `anchor` of the screen (also its pivot), `offset` from it, until
  /// `place_home`: a screen whose corner holds something else keeps the counter clear of it.
  void place_at(engine::Vec2 anchor, engine::Vec2 offset);
  /// Puts the counter back where the scene placed it.
  void place_home();

  /// Names callable by buttons and clips ("show", "hide", "update_count", "update_crowns").
  const engine::MethodTable& methods() const override;

 private:
  /// Shows the profile's values at once and ends any count.
  void snap_count();
  void show_coins();

  int coins_count = 0;  // the number shown, not the profile's value
  int from_count = 0;
  int to_count = 0;
  float lerp_timer = 0;  // 0 to 1 while counting; 1 or more when idle
  std::vector<engine::Ref<CoinAnimation>> coin_animations;
  struct Place {
    engine::Vec2 anchor_min, anchor_max, pivot, position;
  };
  std::optional<Place> home;  // where the scene put the counter, kept on awake
};

}  // namespace game
