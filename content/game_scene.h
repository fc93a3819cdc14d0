#pragma once
// The one game scene: the singletons, the main menu over the 3D preview, the customization screen,
// the match with its six courses read from assets/courses/, the player's character and the bot
// roster, the follow camera, the touch controls, the match's panels and result screens, options,
// and the overlays. Every button is wired to the operation it stands for. Laid out on a
// 1080 x 1920 portrait reference canvas.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/course_builder.h"
#include "engine/scene/scene.h"

namespace engine {
class Button;
class Camera;
class RectTransform;
class Text;
}  // namespace engine

namespace game {
class AdManager;
class AudioController;
class BotsManager;
class CameraController;
class CoinsController;
class CustomizationController;
class FadeScreen;
class GameplayController;
class GlobalCanvas;
class LevelCompleteUI;
class LevelFailedUI;
class LevelPanelUI;
class LoadingScreen;
class MainMenuController;
class MatchmakingController;
class OptionsUI;
class PauseMenu;
class PersonalBests;
class PlayerController;
class PlayerInput;
class PlayerSkinController;
class RaceStandings;
class ResultsTable;
class SessionManager;
class SkinUnlockedController;
class StatsPanel;
class UI3DPanel;
class UIMessageBox;
class VirtualStick;
class WatchController;
}  // namespace game

namespace content {

/// A course file or a round table that cannot be played: `what()` holds every error line of every
/// bad file.
class CourseLoadError : public std::runtime_error {
 public:
  /// The error lines, one per fault.
  explicit CourseLoadError(std::vector<std::string> lines);
  /// Each fault on a line of its own, as the checker reports it.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

/// What the scene is built from.
struct GameSceneOptions {
  /// The six course files in game order; empty: the shipped ones.
  std::vector<std::filesystem::path> course_files;
  /// The round table (rounds, lives, rewards); empty: the shipped one.
  std::filesystem::path round_table_file = {};
};

/// The key objects of the built scene, for the app, its autopilot and the tests.
struct GameScene {
  game::SessionManager* session = nullptr;                 ///< The screens' state machine.
  game::GameplayController* match = nullptr;               ///< The match state machine.
  game::BotsManager* bots = nullptr;                       ///< The bot roster.
  game::PlayerController* player = nullptr;                ///< The player's character.
  game::PlayerInput* controls = nullptr;                   ///< The touch controls' facade.
  game::VirtualStick* stick = nullptr;                     ///< The on-screen stick.
  engine::RectTransform* jump_button = nullptr;            ///< The jump button's rectangle.
  game::CameraController* camera_rig = nullptr;            ///< The follow camera rig.
  engine::Camera* camera = nullptr;                        ///< The race camera.
  game::MainMenuController* main_menu = nullptr;           ///< The main menu.
  engine::Button* play_button = nullptr;                   ///< Main menu: into a match.
  engine::Button* customization_button = nullptr;          ///< Main menu: to the skins.
  engine::Button* options_button = nullptr;                ///< Main menu: the options panel.
  engine::Button* stats_button = nullptr;                  ///< Main menu: the stats panel.
  game::StatsPanel* stats_panel = nullptr;                 ///< The personal bests and history.
  game::PersonalBests* personal_bests = nullptr;           ///< Keeps the stats beside the profile.
  game::UI3DPanel* preview = nullptr;                      ///< The 3D character preview.
  game::CustomizationController* customization = nullptr;  ///< The skin screen.
  game::SkinUnlockedController* reveal = nullptr;          ///< The unlocked-skin reveal.
  engine::Button* ready_button = nullptr;                  ///< Ready panel: starts matchmaking.
  engine::Button* leave_button = nullptr;                  ///< In-race: gives the round up.
  engine::Button* pause_button = nullptr;                  ///< In-race: opens the pause menu.
  game::PauseMenu* pause_menu = nullptr;                   ///< The race's pause menu.
  game::MatchmakingController* matchmaking = nullptr;      ///< The matchmaking screen.
  game::LevelPanelUI* round_panel = nullptr;               ///< The round progress panel.
  game::LevelCompleteUI* result = nullptr;                 ///< The result screens.
  game::LevelFailedUI* failed = nullptr;                   ///< The failed screen.
  game::RaceStandings* standings = nullptr;                ///< The round's places and times.
  game::ResultsTable* results_table = nullptr;             ///< The result screens' table.
  game::WatchController* watch = nullptr;                  ///< Watching after the player is out.
  game::PlayerSkinController* skin_catalogue = nullptr;    ///< The skin records.
  game::OptionsUI* options = nullptr;                      ///< The options panel.
  game::UIMessageBox* message_box = nullptr;               ///< The message box.
  game::LoadingScreen* loading = nullptr;                  ///< The loading overlay.
  game::FadeScreen* fade = nullptr;                        ///< The screen cover.
  game::CoinsController* coins = nullptr;                  ///< The coin and crown counter.
  game::AudioController* audio = nullptr;                  ///< The sound controller.
  game::AdManager* ads = nullptr;                          ///< The rewarded-ad service.
  game::GlobalCanvas* global_canvas = nullptr;             ///< The canvas every screen sits on.
  engine::Transform* levels_root = nullptr;                ///< The courses' parent.
  std::vector<BuiltCourse> courses;                        ///< The six courses in game order.
};

/// Builds the whole game into `scene` (not yet awake: the first tick starts it). Throws
/// `CourseLoadError` when a course file or the round table is bad, before anything is built.
GameScene build_game_scene(engine::Scene& scene, const GameSceneOptions& options = {});

}  // namespace content
