#pragma once
// The standard fade-out of a panel: a clip "Fadeout_canvas_fast" running the panel's canvas group
// alpha from 1 to 0 and calling the panel's `fadeout_ended()` at its end, plus the appearance clip
// that brings the alpha back when the panel is shown again. Content and tests build panels with it.

#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_player.h"
#include "engine/scene/game_object.h"

namespace game {

/// Name of the clip a panel's `hide()` plays.
inline constexpr const char* kFadeoutClipName = "Fadeout_canvas_fast";
/// Name of the clip a panel plays when it becomes active.
inline constexpr const char* kFadeinClipName = "Fadein_canvas_fast";
/// Length of both standard clips, in seconds.
inline constexpr float kPanelFadeSeconds = 0.25f;

/// The fade-out clip: canvas group alpha 1 to 0 over `seconds`, then "fadeout_ended".
engine::AnimationClipRef make_fadeout_clip(float seconds = kPanelFadeSeconds);
/// The appearance clip: canvas group alpha 0 to 1 over `seconds`.
engine::AnimationClipRef make_fadein_clip(float seconds = kPanelFadeSeconds);
/// Gives `panel` a canvas group (when it has none) and a clip player that holds the fade-out clip
/// and plays the appearance clip whenever the panel becomes active; returns the player.
engine::ClipPlayer& add_panel_fade(engine::GameObject& panel, float seconds = kPanelFadeSeconds);

}  // namespace game
