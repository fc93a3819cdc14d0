#pragma once
// The pieces `build_game_scene` puts together, one per screen or panel, in the order the scene is
// built (the order of its objects is the order of these calls). Each fills in the key objects it
// makes in `GameScene` and wires its own buttons to objects built before it; what needs an object
// built later is returned and wired by the caller. Used by content/ only.

#include <vector>

#include "content/course_settings.h"
#include "content/game_scene.h"
#include "content/scene_kit.h"

namespace game {
class PlayerSkinController;
}  // namespace game

namespace content::scene_parts {

using scene_kit::GameObject;
using scene_kit::UiBuilder;

/// The sun, the follow camera rig and its camera, the match with its bots, the player's
/// character and the courses under "Gameplay/Levels".
void build_world(engine::Scene& s, const std::vector<CourseSettings>& courses, GameScene& g);
/// The 3D character preview of the main menu and the skin screen, away from the courses.
void build_preview(engine::Scene& s, GameScene& g);
/// The skin records the skin screen reads ("SkinCatalogue"): nothing drawn.
game::PlayerSkinController& build_skin_catalogue(engine::Scene& s);
/// The canvas every screen sits on; returns its root.
engine::Transform& build_canvas(engine::Scene& s, GameScene& g);

/// The main menu: title, tagline, PLAY, SKINS, STATS and OPTIONS (wired by the session and the
/// stats panel, built later).
void main_menu_screen(UiBuilder& ui, engine::Transform& root, GameScene& g);
/// The keeper of the personal bests ("PersonalBests", by the names of `courses`) and the stats
/// panel the main menu's STATS opens.
void stats_panel(engine::Scene& s, UiBuilder& ui, engine::Transform& root,
                 const std::vector<CourseSettings>& courses, GameScene& g);

/// The skin screen's buttons that lead elsewhere, wired once the session exists.
struct SkinScreenButtons {
  engine::Button* back = nullptr;          ///< Back to the main menu.
  engine::Button* reveal_close = nullptr;  ///< The reveal's NICE! (already hides the reveal).
  engine::Button* reveal_wear = nullptr;  ///< The reveal's WEAR (wears the skin, hides the reveal).
  engine::Button* reveal_back = nullptr;  ///< The reveal's BACK (already hides the reveal).
};
/// The skin screen (two pages of tiles, BUY, +100, BACK) and its new-skin reveal.
SkinScreenButtons skin_screen(engine::Scene& s, UiBuilder& ui, engine::Transform& root,
                              game::PlayerSkinController& catalogue, GameScene& g);

/// The race's screens: ready, countdown, the running race's bar, the controls, the round panel,
/// matchmaking and the result screens, wired to the match.
void race_screens(engine::Scene& s, UiBuilder& ui, engine::Transform& root, GameScene& g);

/// The result screens over the race: qualified / eliminated / winner (`LevelCompleteUI`) and
/// knocked out (`LevelFailedUI`), each wired to its own buttons.
void result_screens(engine::Scene& s, UiBuilder& ui, GameObject& gameplay_ui, GameScene& g);

/// The race's pause menu over the race screens: RESUME, OPTIONS, LEAVE.
void pause_menu(UiBuilder& ui, engine::Transform& root, GameScene& g);

/// The options panel: the sound and vibration rows, RESET LEVEL and CLOSE.
void options_panel(UiBuilder& ui, engine::Transform& root, GameScene& g);

/// A crown of discs on a band, `width` wide, its base centred `offset` below `anchor` of `parent`
/// (the winner screen's, the coin counter's).
void crown(UiBuilder& ui, engine::RectTransform& parent, engine::Vec2 anchor, float width,
           engine::Vec2 offset);

/// The coin and crown counter in the top-right corner with its flying coins and sounds.
void coin_counter(engine::Scene& s, UiBuilder& ui, engine::Transform& root, GameScene& g);
/// The message box, the loading overlay, the screen cover and the block screen, over everything.
void overlays(UiBuilder& ui, engine::Transform& root, GameScene& g);

}  // namespace content::scene_parts
