/*
 * Reads and checks the course files and the round table, then assembles the whole game scene from
 * them, gathering pointers to its key objects in one `GameScene`. Reading comes first and throws
 * before any object is created, so a bad file leaves the scene untouched. The build steps share
 * that `GameScene`, so their order matters: the canvas comes before the screens placed on it, and
 * the session comes last because it dereferences the controllers and buttons.
 */
#include "content/game_scene.h"

#include <string>
#include <utility>

#include "content/course_catalog.h"
#include "content/course_file.h"
#include "content/round_table_file.h"
#include "content/scene_parts.h"
#include "engine/audio/sound_synth.h"
#include "game/ads/ad_manager.h"
#include "game/customization/customization_controller.h"
#include "game/customization/skin_unlocked_controller.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/main_menu_controller.h"
#include "game/flow/session_manager.h"
#include "game/ui/audio_controller.h"
#include "game/ui/options_ui.h"
#include "game/ui/pause_menu.h"

namespace content {

CourseLoadError::CourseLoadError(std::vector<std::string> lines)
    : std::runtime_error([&] {
        // The base class is built before `lines_`, so the text is joined while `lines` is still
        // whole; only then is it moved. Two lines "a" and "b" give "a\nb", with no newline at the
        // end.
        std::string all;
        for (const std::string& l : lines) all += (all.empty() ? "" : "\n") + l;
        return all;
      }()),
      lines_(std::move(lines)) {}

namespace {

using engine::Scene;

// The courses and the round table the scene is built from; every error of every file in one
// `CourseLoadError`.
std::pair<std::vector<CourseSettings>, game::RoundTable> read_courses(
    const GameSceneOptions& options) {
  const auto files = options.course_files.empty() ? shipped_course_files() : options.course_files;
  std::vector<std::string> errors;
  std::vector<CourseSettings> out;
  // Reading goes on after a bad file, so one throw can report the faults of all of them.
  for (const auto& f : files) {
    CourseReadResult r = CourseFile::read(f);
    errors.insert(errors.end(), r.errors.begin(), r.errors.end());
    // A file that gives no course is skipped, which shifts the courses after it; if it reported an
    // error, the throw below discards the shortened list.
    if (r.course) out.push_back(std::move(*r.course));
  }
  // The table's course indices name the game's six course slots, whatever the files: a shorter
  // list plays its last course for an index past its end.
  RoundTableReadResult table = RoundTableFile::read(
      options.round_table_file.empty() ? shipped_round_table_file() : options.round_table_file,
      static_cast<int>(shipped_course_files().size()));
  errors.insert(errors.end(), table.errors.begin(), table.errors.end());
  if (!errors.empty()) throw CourseLoadError(std::move(errors));
  // `table.table` can be dereferenced unchecked: `RoundTableFile` leaves it empty only when it has
  // added an error, and any error has thrown by now.
  return {std::move(out), std::move(*table.table)};
}

// The screens' state machine, wired to the buttons that change screens, and the sound and ads
// services.
void session_and_services(Scene& s, const scene_parts::SkinScreenButtons& skins, GameScene& g) {
  engine::GameObject& session_go = s.create_object("Session");
  g.session = &session_go.add_component<game::SessionManager>();
  g.session->gameplay_controller = *g.match;
  g.session->mainmenu_controller = *g.main_menu;
  g.session->customization_controller = *g.customization;
  g.play_button->on_click.add_listener(*g.session, &game::SessionManager::go_gameplay);
  g.customization_button->on_click.add_listener(*g.session,
                                                &game::SessionManager::go_customization_menu);
  g.options_button->on_click.add_listener(*g.options, &game::OptionsUI::show);
  skins.back->on_click.add_listener(*g.session, &game::SessionManager::go_main_menu);
  // Each button on the reveal leads back to the skin screen; only the skin screen's own back
  // button goes to the main menu.
  for (engine::Button* b : {skins.reveal_close, skins.reveal_wear, skins.reveal_back})
    b->on_click.add_listener(*g.session, &game::SessionManager::go_customization_menu);

  engine::GameObject& audio_go = s.create_object("Audio");
  g.audio = &audio_go.add_component<game::AudioController>();
  g.audio->coin_collected = engine::synthesize_sound("coin");
  for (const char* hit : {"hit_1", "hit_2", "hit_3"})
    g.audio->hits.push_back(engine::synthesize_sound(hit));
  g.ads = &s.create_object("Ads").add_component<game::AdManager>();
}

}  // namespace

GameScene build_game_scene(Scene& s, const GameSceneOptions& options) {
  auto [course_settings, round_table] = read_courses(options);
  GameScene g;
  scene_parts::UiBuilder ui(s);

  scene_parts::build_world(s, course_settings, g);
  // `build_world` must have set `g.match` by now. The table is moved out, so nothing further down
  // may read `round_table`; `course_settings` stays whole for the stats panel.
  g.match->round_table = std::move(round_table);
  scene_parts::build_preview(s, g);
  game::PlayerSkinController& catalogue = scene_parts::build_skin_catalogue(s);
  g.skin_catalogue = &catalogue;

  engine::Transform& root = scene_parts::build_canvas(s, g);
  scene_parts::main_menu_screen(ui, root, g);
  // These buttons are handed on separately because `session_and_services` has to wire them too.
  const scene_parts::SkinScreenButtons skins = scene_parts::skin_screen(s, ui, root, catalogue, g);
  scene_parts::race_screens(s, ui, root, g);
  scene_parts::pause_menu(ui, root, g);
  scene_parts::options_panel(ui, root, g);
  // Linked here because the two panels come from separate calls and both must exist first.
  g.pause_menu->options = *g.options;
  scene_parts::stats_panel(s, ui, root, course_settings, g);
  scene_parts::coin_counter(s, ui, root, g);
  scene_parts::overlays(ui, root, g);
  session_and_services(s, skins, g);
  return g;
}

}  // namespace content
