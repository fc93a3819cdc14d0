/*
 * Runs a rewarded-video request in two steps: the callbacks are stored while the ad unit loads,
 * then handed to that unit for playing. Init must have added the unit first.
 */
#include "game/ads/ad_manager.h"

#include <utility>

#include "engine/ads/ad_service.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace game {

void AdManager::awake() {
  instance = this;
  Init();
}

void AdManager::Init() {
  // Requests do not wait for the initialisation to complete.
  scene().service<engine::ads::AdService>().initialize(
      [] { engine::debug_log("AdMob initialized"); });
  AdUnit& unit = game_object().add_component<AdUnit>();
  rewarded_ad = unit;
  unit.state = AdUnit::AdStateEnum::EMPTY;
  unit.reloadOnClosed = false;
  unit.adId = rewarded_id;
}

void AdManager::set_rewarded_id(std::string id) {
  rewarded_id = std::move(id);
  // Before Init there is no unit to update; the stored id is enough, as Init copies it.
  if (rewarded_ad) rewarded_ad->adId = rewarded_id;
}

void AdManager::load_and_play_rewarded_video(engine::Callback cb_closed, engine::Callback cb_failed,
                                             engine::Callback cb_reward) {
  ad_callback = std::move(cb_closed);
  ad_callback2 = std::move(cb_failed);
  ad_callback3 = std::move(cb_reward);
  const engine::Ref<AdManager> self(this);
  // A failed load runs this too: the unit is then EMPTY, so playAd refuses and the failed callback
  // runs.
  rewarded_ad->loadAd([self] {
    if (self) self->play_rewarded_ad();
  });
}

void AdManager::play_rewarded_ad() {
  if (rewarded_ad->playAd(ad_callback, ad_callback3)) return;
  // A caller that passed no failed callback gets no notice rather than a crash.
  if (ad_callback2) ad_callback2();
}

}  // namespace game
