#pragma once
// What a desktop (or a gamepad) adds to the touch game: arrows/WASD and space on the gameplay
// controls, Escape and Enter on the screens' buttons, and the drawn rewarded ad.

#include "content/game_scene.h"
#include "engine/scene/scene.h"

namespace content {

/// Names of the buttons Escape presses ("Back", "Close"; in a race it opens the leave prompt).
bool is_back_button_name(std::string_view name);
/// Names of the buttons Enter presses ("Play", "Next", "Continue", "Collect", "Close").
bool is_main_button_name(std::string_view name);

/// Adds an object "DesktopControls" to a built (not yet awake) game scene with `KeyControls` on
/// the gameplay controls, `KeyShortcuts` over every button of the scene by those names (the ones
/// drawn last first), the `LeavePrompt` (a panel "LeavePrompt" on the game's canvas) and the
/// `AdScreenView`.
void add_desktop_controls(engine::Scene& scene, const GameScene& game);

}  // namespace content
