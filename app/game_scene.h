#pragma once
// Builds the scene a run plays: the game, or the small demo course the image tests draw.

#include <optional>

#include "app/game_handles.h"
#include "engine/scene/scene.h"

namespace app {

/// Builds the game scene into `scene` (not yet awake) and returns the handles the app plays it
/// through; none when this build has no game scene to offer. A bad course file throws
/// `content::CourseLoadError` before anything is built.
std::optional<GameHandles> build_game(engine::Scene& scene);

}  // namespace app
