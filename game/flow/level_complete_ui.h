#pragma once

#include <optional>
#include <string>

#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace game {

class PlaySound;

/// The result screen of a round: disqualified (a consolation reward), qualified (the player's
/// place and the way on) or winner (coins and a crown). The rewards can be tripled by watching a
/// rewarded ad; whichever way is taken, a reward is paid at most once per `show`.
class LevelCompleteUI : public engine::Behaviour {
 public:
  /// The form of the screen.
  enum class UI_TYPE {
    LOST = 0,   ///< Disqualified: a consolation reward, then the main menu.
    ROUND = 1,  ///< Qualified: the player's place, then the next round.
    WIN = 2,    ///< Winner: coins and a crown, then the main menu.
  };

  /// The coin reward text.
  engine::Ref<engine::Text> text_coins_collected;
  /// The crown reward text.
  engine::Ref<engine::Text> text_crowns_collected;
  /// The title.
  engine::Ref<engine::Text> text_title;
  /// The player's place (qualified form only).
  engine::Ref<engine::Text> text_rank;
  /// Collects the tripled reward through a rewarded ad.
  engine::Ref<engine::Button> collect_button;
  /// Collects the reward as offered and leaves.
  engine::Ref<engine::Button> close_button;
  /// Goes on to the next round.
  engine::Ref<engine::Button> next_button;
  /// Shown in the winner form only.
  engine::Ref<engine::GameObject> crown_object;
  /// Shown in the disqualified and qualified forms.
  engine::Ref<engine::GameObject> title_object;
  /// Shown in the qualified form only.
  engine::Ref<engine::GameObject> round_object;
  /// Shown in the disqualified and winner forms.
  engine::Ref<engine::GameObject> reward_object;
  /// Sound of the disqualified form.
  engine::Ref<PlaySound> lost_sound;
  /// First sound of the qualified and winner forms.
  engine::Ref<PlaySound> win_sound;
  /// Second sound of the qualified and winner forms.
  engine::Ref<PlaySound> win_sound2;
  /// The player's time against the course's best, shown when the player finished (may be unset).
  engine::Ref<engine::Text> text_best;
  /// Parent of `text_best`, shown when the player finished.
  engine::Ref<engine::GameObject> best_object;
  /// The "new best!" badge, shown when the round's time beat the course's best.
  engine::Ref<engine::GameObject> new_best_object;

  /// Crowns a win pays (the round table's `win_crowns`, set by the scene).
  int win_crowns = 1;
  /// What a collection through a rewarded ad multiplies the coins and crowns by (the round
  /// table's `ad_multiplier`, set by the scene).
  int ad_multiplier = 3;

  /// Seconds from a collection as offered to leaving the screen (the counter animates meanwhile).
  static constexpr float kCloseDelay = 1;
  /// Seconds from a tripled collection to leaving the screen.
  static constexpr float kAdCloseDelay = 2;

  /// Opens the screen in form `t` offering `coins_collected` coins; `s_rank` is the place text of
  /// the qualified form. Drops whatever an earlier showing still had pending. A reward of 0 coins
  /// offers no ad (there is nothing to triple). The round's end goes to the personal bests.
  void show(int coins_collected, UI_TYPE t, std::optional<std::string> s_rank = std::nullopt);
  /// Collects the reward as offered, then leaves after `kCloseDelay`.
  void on_close_button();
  /// Plays a rewarded ad to collect three times the reward.
  void on_collect_ad();
  /// Goes on to the next round at once.
  void on_next_button();
  /// The rewarded ad closed: collects the tripled reward if the ad reported it.
  void on_rewarded_ad_closed();
  /// The rewarded ad failed: the screen is usable again, nothing is paid.
  void on_ad_failed();
  /// The viewer earned the ad's reward.
  void on_ad_complete();
  /// Names callable by buttons and delayed calls.
  const engine::MethodTable& methods() const override;

  /// The form shown.
  UI_TYPE get_ui_type() const { return ui_type; }
  /// The coins offered.
  int get_coins() const { return coins; }
  /// Whether this showing has paid its reward.
  bool has_paid() const { return paid; }

 private:
  void hide();
  void play_rewareded_ad();
  void collect_ad();
  void delayed_close();
  void close();
  void set_collect_interactable(bool interactable);
  void ad_finished();
  void record_round(UI_TYPE t);

  UI_TYPE ui_type = UI_TYPE::LOST;
  int coins = 0;
  bool reward_complete = false;
  bool paid = false;        // this showing's reward went to the profile
  bool closed = false;      // this showing has been left
  bool ad_pending = false;  // a rewarded ad is out; both paying buttons wait for its outcome
  int ad_request = 0;       // the latest ad request; older requests' callbacks are ignored
};

}  // namespace game
