// The world of the game scene: light, cameras, the match and its courses, the 3D preview.

#include <string>

#include "content/character_content.h"
#include "content/scene_parts.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "game/bots/bots_manager.h"
#include "game/camera/camera_controller.h"
#include "game/character/player_controller.h"
#include "game/character/player_skin_controller.h"
#include "game/customization/ui_3d_panel.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/race_standings.h"
#include "game/ui/camera_ui_3d.h"
#include "game/ui/global_canvas.h"

namespace content::scene_parts {

using namespace scene_kit;

namespace {

// The follow camera: a rig whose volume meets the courses' camera volumes, the race camera on it.
void follow_camera(Scene& s, GameScene& g) {
  GameObject& rig = s.create_object("CameraRig");
  g.camera_rig = &rig.add_component<game::CameraController>();
  // The rig's own volume meets the courses' camera volumes; a kinematic body makes it report.
  rig.add_component<engine::Rigidbody>().set_is_kinematic(true);
  auto& rig_volume = rig.add_component<engine::SphereCollider>();
  rig_volume.set_radius(0.5f);
  rig_volume.set_is_trigger(true);
  GameObject& cam = world_object(s, "Main_Camera", &rig.transform(), {0, 1.5f, -11});
  cam.set_tag("MainCamera");
  g.camera = &cam.add_component<engine::Camera>();
  g.camera->background_color = kSkyBack;
  g.camera->field_of_view = 55;
  g.camera_rig->tr_camera = cam.transform();
  g.camera_rig->camera_target_rot = engine::euler(25, 0, 0);
  rig.transform().set_rotation(engine::euler(25, 0, 0));
}

}  // namespace

void build_world(Scene& s, const std::vector<CourseSettings>& courses, GameScene& g) {
  GameObject& sun = s.create_object("Sun");
  sun.transform().set_rotation(engine::euler(50, -30, 0));
  sun.add_component<engine::Light>().intensity = 0.8f;
  s.service<engine::Renderer>().ambient_color = {0.45f, 0.47f, 0.55f, 1};

  follow_camera(s, g);

  GameObject& gameplay = s.create_object("Gameplay");
  g.match = &gameplay.add_component<game::GameplayController>();
  g.bots = &gameplay.add_component<game::BotsManager>();
  g.bots->player_prefab = character_template("Bot");
  g.standings = &gameplay.add_component<game::RaceStandings>();
  g.standings->match = *g.match;
  GameObject& player_go =
      game::build_character(s, character_parts("Player"), &gameplay.transform());
  g.player = player_go.get_component<game::PlayerController>();
  GameObject& levels = s.create_object("Levels", &gameplay.transform());
  g.levels_root = &levels.transform();
  for (std::size_t i = 0; i < courses.size(); ++i)
    g.courses.push_back(CourseBuilder::build(
        s, courses[i], "Course_" + std::to_string(i) + "_" + courses[i].name, &levels.transform()));
}

void build_preview(Scene& s, GameScene& g) {
  // CameraUI3D holds its camera at world (0, h, 18), h from the screen's shape: the preview stands
  // 9 beyond it along +z (where the sun lights what faces the camera), in a part of the world the
  // courses (inactive in the menus) leave empty.
  GameObject& preview_go = world_object(s, "UI3D", nullptr, {0, 0, 27});
  g.preview = &preview_go.add_component<game::UI3DPanel>();
  GameObject& preview_cam =
      world_object(s, "PreviewCamera", &preview_go.transform(), {0, 3.8f, -9});
  preview_cam.transform().look_at({0, 1.2f, 27});
  auto& pc = preview_cam.add_component<engine::Camera>();
  pc.depth = 1;
  pc.field_of_view = 40;
  pc.background_color = {0.98f, 0.84f, 0.5f, 1};
  g.preview->camera_ui3d = preview_cam.add_component<game::CameraUI3D>();
  GameObject& preview_character =
      world_object(s, "PreviewCharacter", &preview_go.transform(), {0, 1, 0});
  // Faces the camera (bodies face +z), turned a little to show its side.
  preview_character.transform().set_rotation(engine::euler(0, 200, 0));
  g.preview->my_skin_controller = preview_character.add_component<game::PlayerSkinController>();
  add_skins(s, preview_character.transform(), true);
  GameObject& stage = world_object(s, "Stage", &preview_go.transform(), {0, -0.1f, 0});
  stage.transform().set_local_scale({0.5f, 1, 0.5f});
  auto& stage_mesh = stage.add_component<engine::MeshRenderer>();
  stage_mesh.mesh = engine::PrimitiveType::PLANE;
  stage_mesh.material.color = {1, 0.93f, 0.75f, 1};
  g.preview->stage = stage;
}

game::PlayerSkinController& build_skin_catalogue(Scene& s) {
  GameObject& catalogue = s.create_object("SkinCatalogue");
  auto& catalogue_skins = catalogue.add_component<game::PlayerSkinController>();
  add_skins(s, catalogue.transform(), false);
  return catalogue_skins;
}

engine::Transform& build_canvas(Scene& s, GameScene& g) {
  engine::Canvas& canvas = engine::Canvas::create(s, "GlobalCanvas");
  canvas.set_reference_resolution({1080, 1920});
  // The whole 1080 × 1920 layout stays on screen at any window shape: a taller phone or a
  // landscape window gets room around it instead of squeezing or clipping it.
  canvas.set_scale_mode(engine::Canvas::ScaleMode::EXPAND);
  g.global_canvas = &canvas.game_object().add_component<game::GlobalCanvas>();
  return canvas.transform();
}

}  // namespace content::scene_parts
