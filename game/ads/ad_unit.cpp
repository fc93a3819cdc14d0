#include "game/ads/ad_unit.h"

#include <utility>

#include "engine/ads/ad_service.h"
#include "engine/scene/scene.h"

namespace game {

void AdUnit::loadAd(engine::Callback callback) {
  ad_loaded_callback.set(std::move(callback));
  if (state != AdStateEnum::EMPTY) return;
  state = AdStateEnum::LOADING;
  rewarded_ad = scene().service<engine::ads::AdService>().create_rewarded_ad(adId);
  // A dropped ad can still deliver a late event (a reward after the close); the handlers go
  // through a live reference so an event that outlives the unit finds nothing to call.
  const engine::Ref<AdUnit> self(this);
  rewarded_ad->closed.subscribe([self](auto& sender, const auto& e) {
    if (self) self->onAdClosed(sender, e);
  });
  rewarded_ad->loaded.subscribe([self](auto& sender, const auto& e) {
    if (self) self->onAdLoaded(sender, e);
  });
  rewarded_ad->failed_to_load.subscribe([self](auto& sender, const auto& e) {
    if (self) self->onAdFailedToLoad(sender, e);
  });
  rewarded_ad->opening.subscribe([self](auto& sender, const auto& e) {
    if (self) self->onAdOpening(sender, e);
  });
  rewarded_ad->user_earned_reward.subscribe([self](auto& sender, const auto& e) {
    if (self) self->HandleUserEarnedReward(sender, e);
  });
  rewarded_ad->load(engine::ads::AdRequest::default_request());
}

bool AdUnit::playAd(engine::Callback callback, engine::Callback callback_reward) {
  ad_callback.set(std::move(callback));
  ad_reward_callback.set(std::move(callback_reward));
  if (state != AdStateEnum::LOADED) return false;
  if (rewarded_ad && rewarded_ad->is_loaded()) {
    state = AdStateEnum::PLAYING;
    rewarded_ad->show();
    return true;
  }
  setState(AdStateEnum::EMPTY);
  return false;
}

bool AdUnit::playOrLoad(engine::Callback callback) {
  if (playAd(std::move(callback), nullptr)) return true;
  loadAd(nullptr);
  return false;
}

void AdUnit::setState(AdStateEnum newState) {
  const AdStateEnum old = state;
  state = newState;
  if (newState == AdStateEnum::EMPTY && old == AdStateEnum::PLAYING) {
    invoke_callback();  // the ad has been closed
  } else if (old == AdStateEnum::LOADING &&
             (newState == AdStateEnum::LOADED || newState == AdStateEnum::EMPTY)) {
    invoke_loaded_callback();  // the load has completed, either way
  }
}

void AdUnit::onAdLoaded(engine::ads::RewardedAd&, const engine::ads::AdEventArgs&) {
  if (state != AdStateEnum::LOADING) return;
  state = AdStateEnum::LOADED;
  invoke_loaded_callback();
}

void AdUnit::onAdFailedToLoad(engine::ads::RewardedAd&, const engine::ads::AdError&) {
  if (state != AdStateEnum::LOADING) return;
  setState(AdStateEnum::EMPTY);
}

void AdUnit::onAdOpening(engine::ads::RewardedAd&, const engine::ads::AdEventArgs&) {
  if (state != AdStateEnum::LOADED) return;
  state = AdStateEnum::PLAYING;
}

void AdUnit::onAdClosed(engine::ads::RewardedAd&, const engine::ads::AdEventArgs&) {
  // Only the flag: the callers' screens react in the unit's next frame tick, never inside the
  // network's closed handler.
  if (state != AdStateEnum::PLAYING) return;
  adClosedEventCalled = true;
}

void AdUnit::HandleUserEarnedReward(engine::ads::RewardedAd&, const engine::ads::AdReward&) {
  invoke_reward_callback();
}

void AdUnit::update() {
  if (!adClosedEventCalled) return;
  adClosedEventCalled = false;
  onAdClosedDelayed();
}

void AdUnit::onAdClosedDelayed() {
  setState(AdStateEnum::EMPTY);
  if (reloadOnClosed) loadAd(nullptr);
}

}  // namespace game
