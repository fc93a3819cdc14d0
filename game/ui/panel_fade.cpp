/*
 * Builds the two clips that fade a panel and attaches them to it. Both take their curve from
 * alpha_curve(), but only the fade-out carries an end event, which hands control back to the
 * panel.
 */
#include "game/ui/panel_fade.h"

#include "engine/ui/canvas_group.h"

namespace game {

namespace {

engine::ClipCurve alpha_curve(float from, float to, float seconds) {
  return engine::ClipCurve::component<engine::CanvasGroup>(
      "CanvasGroup.alpha", [](engine::CanvasGroup& g, float a) { g.alpha = a; },
      {{0, from}, {seconds, to}});
}

}  // namespace

engine::AnimationClipRef make_fadeout_clip(float seconds) {
  auto clip = engine::make_clip(kFadeoutClipName, seconds);
  clip->add_curve(alpha_curve(1, 0, seconds));
  // OptionsUI and LoadingScreen list this name in methods(), and their handlers deactivate the
  // panel.
  clip->add_end_event("fadeout_ended");
  return clip;
}

engine::AnimationClipRef make_fadein_clip(float seconds) {
  auto clip = engine::make_clip(kFadeinClipName, seconds);
  clip->add_curve(alpha_curve(0, 1, seconds));
  return clip;
}

engine::ClipPlayer& add_panel_fade(engine::GameObject& panel, float seconds) {
  if (!panel.get_component<engine::CanvasGroup>()) panel.add_component<engine::CanvasGroup>();
  // Unlike the canvas group, the player is added without a check, so call this once per panel.
  auto& player = panel.add_component<engine::ClipPlayer>();
  player.add_clip(make_fadeout_clip(seconds));
  // Without it a panel faded out once would come back at alpha 0: invisible, yet taking touches.
  player.clip = make_fadein_clip(seconds);
  player.play_automatically = true;
  return player;
}

}  // namespace game
