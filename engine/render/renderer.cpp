/*
 * Resolves the live scene into one reused frame per render step and passes it to the backend. The
 * screen size and light go in first, then, if a camera draws, its matrices, meshes and particles,
 * and last the UI. The mesh, particle and UI steps each append to their own list in `frame_`, so
 * the frame must be emptied before they run. A backend that draws nothing is handed `frame_`
 * without a rebuild.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/cameras.h"
#include "engine/render/headless_render_backend.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/renderables.h"
#include "engine/render/ui_quad_builder.h"
#include "engine/scene/scene.h"
#include "engine/ui/sprite_factory.h"
#include "engine/ui/ui_system.h"

namespace engine {

Renderer::Renderer(Scene& scene)
    : SceneService(scene), backend_(std::make_unique<HeadlessRenderBackend>()) {
  // Services run their render step in the order they were made: the UI builds its draw list in
  // its own step, which has to come before ours.
  scene.service<UISystem>();
  frame_.particles.reserve(1024);  // a burst of confetti fits without growing the list
}

Renderer::~Renderer() = default;

void Renderer::set_backend(std::unique_ptr<RenderBackend> backend) {
  // Null becomes a headless backend, so `backend_` is never null and the other methods use it
  // unchecked. `frame_count()` then reads the new backend's own count.
  backend_ = backend ? std::move(backend) : std::make_unique<HeadlessRenderBackend>();
}

const RenderFrame& Renderer::build_frame() {
  // Text quads hold plain pointers into the glyph cache, so the trim comes before `add_ui()` takes
  // new ones.
  glyphs_.trim();
  frame_.clear();
  const Screen& screen = scene().service<Screen>();
  frame_.width = screen.width();
  frame_.height = screen.height();
  frame_.ambient_color = ambient_color;

  for (Light* light : scene().service<Renderables>().lights()) {
    // The first enabled directional light wins; with none, the light colour stays at the black
    // that `clear()` left.
    if (light->type != Light::Type::DIRECTIONAL) continue;
    frame_.light_direction = light->direction();
    const Color c = light->color;
    // A negative intensity counts as 0, which gives black, the frame's sign for no light.
    const float k = std::max(light->intensity, 0.0f);
    frame_.light_color = {c.r * k, c.g * k, c.b * k, 1};
    break;
  }

  // With no camera the meshes and particles are left out, but the UI is still built.
  if (Camera* cam = scene().service<Cameras>().drawn_last()) {
    frame_.has_camera = true;
    frame_.render_scale = effective_render_scale();
    frame_.clear_color = cam->background_color;
    frame_.view = cam->view_matrix();
    frame_.projection = cam->projection_matrix();
    add_meshes(cam->transform().position(), cam->culling_mask);
    add_particles();
  }
  add_ui();
  return frame_;
}

float Renderer::effective_render_scale() const {
  // 0.1 becomes 0.25 and 2 becomes 1; zero, a negative value or NaN gives 1.
  return render_scale > 0 ? std::clamp(render_scale, kMinRenderScale, 1.0f) : 1.0f;
}

void Renderer::add_meshes(Vec3 eye, int culling_mask) {
  std::vector<SeeThrough>& see_through = see_through_;
  see_through.clear();
  for (MeshRenderer* m : scene().service<Renderables>().meshes()) {
    const int layer = m->game_object().layer();
    // The range is tested before the shift, which is undefined for a negative count or one above
    // 31. A mask of 5 (bits 0 and 2) draws layers 0 and 2 and skips layer 1.
    if (layer < 0 || layer > 31 || (culling_mask & (1 << layer)) == 0) continue;
    MeshDraw d;
    d.mesh = m->mesh;
    d.model = m->transform().local_to_world();
    d.color = m->material.color;
    d.unlit = m->material.unlit;
    d.pattern = m->material.pattern;
    d.pattern_color = m->material.pattern_color;
    d.pattern_scale = m->material.pattern_scale;
    if (d.color.a <= 0) continue;
    if (d.see_through())
      see_through.push_back({sqr_length(m->transform().position() - eye), see_through.size(), d});
    else
      frame_.meshes.push_back(d);
  }
  // See-through meshes blend over what is behind them, so the farthest goes first; equal
  // distances keep their order (std::sort with the order as a tie-break: stable_sort would take
  // a buffer from the heap every frame).
  std::sort(see_through.begin(), see_through.end(), [](const SeeThrough& a, const SeeThrough& b) {
    // The distances are squared, which sorts the same without a square root. Squared distances 4,
    // 9, 9 with orders 0, 1, 2 are drawn in the order 1, 2, 0.
    return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
  });
  for (const SeeThrough& s : see_through) frame_.meshes.push_back(s.draw);
}

void Renderer::add_particles() {
  for (ParticleEffect* fx : scene().service<Renderables>().particle_effects())
    fx->append_particles(frame_.particles);
}

void Renderer::add_ui() {
  UiQuadBuilder builder(glyphs_);
  for (const DrawItem& item : scene().service<UISystem>().draw_list())
    builder.append(item, frame_.ui);
}

void Renderer::render() {
  if (backend_->draws())
    backend_->draw(build_frame());
  else
    backend_->draw(frame_);
}

bool Renderer::save_screenshot(const std::string& path) {
  Sprite shot;
  shot.name = path;
  if (!backend_->read_pixels(shot) || shot.width <= 0 || shot.height <= 0) {
    log().error(path + ": no screenshot: the " + backend_->name() + " renderer keeps no pixels");
    return false;
  }
  return SpriteFactory::save_png(shot, path);
}

}  // namespace engine
