/*
 * Dresses the demo course in plain meshes and adds ground, light, camera, a title and a button
 * that cycles through fixed viewpoints. The course is built first because floors, obstacle blocks
 * and the finish gate become children of its objects and so follow their position and movement.
 * The camera's start, the button's label and the click handler read one shared view list,
 * beginning with its first entry.
 */
#include "content/demo_scene.h"

#include <memory>

#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_factory.h"

namespace content {

namespace {

constexpr engine::Color kObstacle{0.93f, 0.36f, 0.16f, 1};
constexpr engine::Color kFloor{0.86f, 0.84f, 0.78f, 1};
constexpr engine::Color kGround{0.38f, 0.62f, 0.33f, 1};
constexpr engine::Color kFinish{0.98f, 0.98f, 0.98f, 1};
constexpr engine::Color kSky{0.52f, 0.74f, 0.95f, 1};

// The scale goes on a new child, so `parent` and its other children keep their proportions.
engine::MeshRenderer& box(engine::Scene& s, engine::Transform& parent, const char* name,
                          engine::Vec3 pos, engine::Vec3 size, engine::Color color) {
  engine::GameObject& go = s.create_object(name, &parent);
  go.transform().set_local_position(pos);
  go.transform().set_local_scale(size);
  auto& mr = go.add_component<engine::MeshRenderer>();
  mr.mesh = engine::PrimitiveType::BOX;
  mr.material.color = color;
  return mr;
}

// Position comes first because `look_at` takes the direction from where the camera already stands.
void place(engine::Camera& cam, const DemoView& v) {
  cam.transform().set_position(v.position);
  cam.transform().look_at(v.target);
}

}  // namespace

// World coordinates that fit the laid-out course: Finish looks just above the last head point, so
// changing a piece's length means moving the views too. The list must not be empty, since its
// users call `front()` and take a remainder by `size()`.
const std::vector<DemoView>& demo_views() {
  static const std::vector<DemoView> views{
      {"Overview", {6, 28, -32}, {11, 0, 27}},
      {"Start line", {0, 4.5f, -7}, {0, 1, 12}},
      {"Finish", {6, 8, 43}, {25, 2.5f, 50}},
  };
  return views;
}

DemoScene build_demo_scene(engine::Scene& s) {
  DemoScene d;
  d.course = build_demo_course(s);

  // Floors under each track piece, a little longer so the joints close; each lies a hair below
  // the one before, so where two overlap one of them shows rather than both flickering.
  int piece = 0;
  for (engine::Transform* t : d.course.builder->transform().children()) {
    // The finish line is also a child of the course but no track piece, so it gets no floor and
    // uses up no `piece` number.
    if (!t->game_object().get_component<game::LevelElement>()) continue;
    const engine::Transform* head = t->find_child("Head_Point");
    const float len = head ? head->local_position().z : 10;
    const float sink = 0.02f * static_cast<float>(piece++);
    // The slab runs from z = -4 to len + 4. Those 4 units are half its width of 8, so at the
    // right-angle turn the two slabs fill the corner. The tops lie at 0, -0.02 and -0.04.
    box(s, *t, "Floor", {0, -0.25f - sink, len / 2}, {8, 0.5f, len + 8}, kFloor);
  }
  box(s, d.course.spinner->transform(), "Spinner_Bar", {0, 0.25f, 0}, {7, 0.6f, 0.6f}, kObstacle);
  box(s, d.course.shuttle->transform(), "Shuttle_Block", {0, 0.5f, 0}, {1.6f, 1.5f, 1.6f},
      kObstacle);
  box(s, d.course.tracker->transform(), "Tracker_Block", {0, 0.5f, 0}, {1.2f, 1.2f, 1.2f},
      kObstacle);

  engine::Transform& finish = *d.course.builder->transform().find("Finish_Line");
  // The line already stands at the last head point, so the gate is given in local coordinates. The
  // posts reach in to x = 3.95, just over the floor's edge at 4.
  box(s, finish, "Finish_Post_L", {-4.2f, 2, 0}, {0.5f, 4, 0.5f}, kFinish);
  box(s, finish, "Finish_Post_R", {4.2f, 2, 0}, {0.5f, 4, 0.5f}, kFinish);
  box(s, finish, "Finish_Banner", {0, 4.2f, 0}, {9, 0.8f, 0.3f}, kFinish);
  engine::GameObject& confetti = s.create_object("Confetti", &finish);
  confetti.transform().set_local_position({0, 4.6f, 0});
  d.confetti = &confetti.add_component<engine::ParticleEffect>();
  d.confetti->looping = true;
  d.confetti->play_on_awake = true;
  d.confetti->duration = 1;
  d.confetti->particles_per_play = 60;
  d.confetti->start_lifetime = 1.6f;
  d.confetti->start_speed = 6;
  d.confetti->start_size = 0.35f;
  d.confetti->spread_angle = 40;
  d.confetti->start_color = {1, 0.85f, 0.2f, 1};

  engine::GameObject& ground = s.create_object("Ground");
  // Kept under the deepest floor slab, whose underside is at -0.54.
  ground.transform().set_position({10, -0.6f, 25});
  ground.transform().set_local_scale({40, 1, 40});
  auto& ground_mesh = ground.add_component<engine::MeshRenderer>();
  ground_mesh.mesh = engine::PrimitiveType::PLANE;
  ground_mesh.material.color = kGround;

  engine::GameObject& sun = s.create_object("Sun");
  sun.transform().set_rotation(engine::euler(50, -30, 0));
  sun.add_component<engine::Light>().intensity = 0.75f;
  s.service<engine::Renderer>().ambient_color = {0.4f, 0.43f, 0.5f, 1};

  engine::GameObject& cam = s.create_object("Main_Camera");
  cam.set_tag("MainCamera");
  d.camera = &cam.add_component<engine::Camera>();
  d.camera->background_color = kSky;
  d.camera->field_of_view = 55;
  place(*d.camera, demo_views().front());

  // The UI: a title band at the top and a button at the bottom that changes the viewpoint.
  engine::Canvas& canvas = engine::Canvas::create(s, "Demo_Canvas");
  engine::RectTransform& band = canvas.rect_transform().create_child("Title_Band");
  band.set_anchors({0, 1}, {1, 1});
  band.set_pivot({0.5f, 1});
  // With anchors on both top corners, a width delta of 0 means the full canvas width.
  band.set_size_delta({0, 220});
  band.set_anchored_position({0, 0});
  auto& band_image = band.game_object().add_component<engine::Image>();
  band_image.color = {0.05f, 0.08f, 0.16f, 0.55f};
  band_image.raycast_target = false;
  engine::RectTransform& title = band.create_child("Title");
  title.stretch_to_parent();
  d.title = &title.game_object().add_component<engine::Text>();
  d.title->text = "Round Rush";
  d.title->font_size = 110;
  d.title->alignment = engine::TextAlignment::MIDDLE_CENTER;
  d.title->color = engine::Color::white();
  d.title->raycast_target = false;

  engine::RectTransform& button = canvas.rect_transform().create_child("View_Button");
  button.set_anchors({0.5f, 0}, {0.5f, 0});
  button.set_pivot({0.5f, 0});
  button.set_size_delta({620, 160});
  button.set_anchored_position({0, 120});
  auto& button_image = button.game_object().add_component<engine::Image>();
  button_image.sprite = engine::SpriteFactory::rounded_rect(96, 96, 40);
  button_image.type = engine::Image::Type::SLICED;
  button_image.color = {1, 0.78f, 0.16f, 1};
  d.view_button = &button.game_object().add_component<engine::Button>();
  d.view_button->target_graphic = button_image;
  engine::RectTransform& label = button.create_child("Label");
  label.stretch_to_parent();
  d.view_label = &label.game_object().add_component<engine::Text>();
  d.view_label->text = "View: " + demo_views().front().name;
  d.view_label->font_size = 60;
  d.view_label->alignment = engine::TextAlignment::MIDDLE_CENTER;
  d.view_label->color = {0.16f, 0.1f, 0.05f, 1};
  // The label covers the whole button, so it is kept out of raycasts and leaves the click to the
  // button's image.
  d.view_label->raycast_target = false;

  // The index must outlive this function, so the handler holds it through a shared pointer. It
  // starts at 0 to match the view already placed.
  auto view = std::make_shared<std::size_t>(0);
  engine::Ref<engine::Camera> camera = *d.camera;
  engine::Ref<engine::Text> view_label = *d.view_label;
  // Three views give 0, 1, 2, then 0 again. Camera and label are tested separately at each click,
  // so one can be gone and the other still updates.
  d.view_button->on_click.add_listener(*d.view_button, [view, camera, view_label] {
    *view = (*view + 1) % demo_views().size();
    if (camera) place(*camera, demo_views()[*view]);
    if (view_label) view_label->text = "View: " + demo_views()[*view].name;
  });
  return d;
}

}  // namespace content
