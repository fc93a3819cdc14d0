#pragma once
// The simulated network's rewarded ad, drawn: a full-screen overlay with a little animated
// "video", the seconds left until the reward, a progress bar and a close button. Closing before
// the end forfeits the reward, as a real network does.

#include "engine/ads/ad_screen.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

/// The ad screen of the simulated network, on a canvas of its own above everything else. It
/// builds its UI when it wakes and shows it only while an ad is showing.
class AdScreenView : public engine::Behaviour, public engine::ads::AdScreen {
 public:
  /// Sort order of its canvas (above the game's screens and overlays).
  int sort_order = 1000;

  /// The overlay (shown while an ad plays).
  engine::GameObject* overlay() const { return overlay_ ? &overlay_->game_object() : nullptr; }
  /// The countdown label ("Reward in 3", then "Reward earned!").
  const engine::Text* countdown() const { return countdown_.get(); }
  /// The close button.
  engine::Button* close_button() const { return close_.get(); }
  /// The countdown's text for `state`.
  static std::string countdown_text(const engine::ads::AdScreenState& state);

  /// Called by the network in every render step while an ad shows.
  void draw(const engine::ads::AdScreenState& state) override;

  /// Builds the canvas, the overlay (hidden) and its parts.
  void awake() override;
  /// Becomes the simulated network's ad screen.
  void on_enable() override;
  /// Stops being the network's ad screen and hides the overlay.
  void on_disable() override;
  /// Hides the overlay once a frame has passed without a draw: the ad has closed.
  void late_update() override;

 private:
  void build();
  void close();

  engine::Ref<engine::RectTransform> overlay_;
  engine::Ref<engine::Text> countdown_;
  engine::Ref<engine::Text> title_;
  engine::Ref<engine::RectTransform> progress_;
  engine::Ref<engine::RectTransform> ball_;
  engine::Ref<engine::Image> backdrop_;
  engine::Ref<engine::Button> close_;
  engine::Ref<engine::Text> close_label_;
  long drawn_frame_ = -2;
};

}  // namespace game
