#pragma once
// The hook through which the simulated network's ad screen gets drawn.

#include <string>

namespace engine::ads {

/// What the ad screen shows while a simulated ad plays.
struct AdScreenState {
  std::string ad_unit_id;
  float elapsed = 0;           ///< seconds since the ad opened
  float duration = 0;          ///< length of the video in seconds
  bool reward_earned = false;  ///< the video has played to its end
};

/// Draws the simulated network's full-screen ad. The UI layer implements it (a headless game has
/// none); its close button calls `SimulatedAdNetwork::close_showing_ad`.
class AdScreen {
 public:
  virtual ~AdScreen() = default;
  /// Called in every render step while an ad is showing.
  virtual void draw(const AdScreenState& state) = 0;
};

}  // namespace engine::ads
