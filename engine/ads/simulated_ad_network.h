#pragma once
// The ad network of the game as it ships here: no servers, believable timing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ads/ad_network.h"
#include "engine/ads/ad_screen.h"

namespace engine::ads {

/// A network that fakes the traffic of a real one: a load answers after a delay with an ad or
/// with "no fill" (by its fill rate, drawn from its own seeded source so the game's random
/// sequence is untouched); a shown ad opens at once, grants the reward when the video ends if the
/// viewer watches to the end, and closes a moment later (or closes early without a reward).
/// On game time its timers advance with the frames of the scene that made the ad; on real time a
/// worker thread raises the events, which the ad's channel carries onto the main thread.
class SimulatedAdNetwork : public AdNetwork {
 public:
  /// What the network's timers run on.
  enum class Clock { GAME, REAL };

  /// Tuning of the simulation; a change applies to later loads and shows.
  struct Config {
    Clock clock = Clock::GAME;
    float initialize_delay = 0.1f;  ///< seconds until the initialisation completes
    float load_delay = 1.0f;        ///< seconds from a load to its answer
    float fill_rate = 1.0f;         ///< chance in [0, 1] that a load gets an ad
    bool watch_to_end = true;       ///< the viewer watches the whole video (and earns the reward)
    float ad_duration = 5.0f;       ///< length of the video
    float close_delay = 0.5f;       ///< from the end of the video to the viewer closing it
    float skip_after = 2.0f;        ///< when a viewer who does not watch to the end closes
    std::uint64_t seed = 1;         ///< seed of the fill draws
  };

  /// A network with the default tuning (game time).
  SimulatedAdNetwork();
  /// A network with `config`.
  explicit SimulatedAdNetwork(Config config);
  /// Stops the worker thread; pending events are dropped.
  ~SimulatedAdNetwork() override;

  /// Whether `id` has the form this network accepts, "publisher/unit": two non-empty parts of at
  /// most 64 letters, digits, '-', '_' or '.'. Loads for any other id fail as invalid requests.
  static bool is_valid_ad_unit_id(std::string_view id);

  /// The current tuning.
  Config config() const;
  /// Replaces the tuning (the fill draws restart from the new seed).
  void set_config(const Config& config);

  void initialize(std::shared_ptr<AdEventChannel> channel, Callback on_complete) override;
  std::shared_ptr<RewardedAd> create_rewarded_ad(const std::string& ad_unit_id,
                                                 std::shared_ptr<AdEventChannel> channel) override;
  void update(const AdEventChannel& channel, float dt) override;
  /// Hands the showing ad's state to the ad screen, if one is set.
  void render() override;

  /// Sets the ad screen the network draws into (null: none, as when headless). Not owned.
  void set_screen(AdScreen* screen);
  /// Whether an ad is being shown.
  bool is_showing() const;
  /// The viewer closes the showing ad now: a viewer who saw the video to its end has had the
  /// reward, one who closes earlier gets none. Does nothing when no ad is showing.
  void close_showing_ad();

 private:
  struct Core;
  class Ad;
  std::shared_ptr<Core> core_;
};

}  // namespace engine::ads
