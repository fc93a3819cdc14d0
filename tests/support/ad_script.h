#pragma once
// A script of network answers for tests of the rewarded-ad path: each step fires one event on a
// test ad, or runs one frame so that queued events reach the game.

#include <functional>
#include <vector>

#include "engine/ads/test_ad_network.h"

/// One step of an ad script.
enum class AdStep {
  LOADED,           // the ad loaded
  EXPIRED_AT_SHOW,  // it loaded, but is gone by the time the game shows it
  FAILED,           // the load failed
  OPENING,          // the video opened
  REWARD,           // the viewer earned the reward
  CLOSED,           // the video closed
  FRAME,            // one frame tick
};

/// Plays `steps` on `ad`; `frame` runs one frame tick.
inline void play_ad_script(engine::ads::TestAdNetwork::Ad& ad, const std::vector<AdStep>& steps,
                           const std::function<void()>& frame) {
  for (AdStep step : steps) switch (step) {
      case AdStep::LOADED:
        ad.fire_loaded();
        break;
      case AdStep::EXPIRED_AT_SHOW:
        ad.fire_loaded();
        ad.set_loaded(false);
        break;
      case AdStep::FAILED:
        ad.fire_failed_to_load();
        break;
      case AdStep::OPENING:
        ad.fire_opening();
        break;
      case AdStep::REWARD:
        ad.fire_user_earned_reward();
        break;
      case AdStep::CLOSED:
        ad.fire_closed();
        break;
      case AdStep::FRAME:
        frame();
        break;
    }
}
