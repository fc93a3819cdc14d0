/*
 * Keeps the scene's cameras in the order they were added and answers each query by walking that
 * list, skipping empty references and cameras that are not active and enabled.
 */
#include "engine/render/cameras.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"

namespace engine {

void Cameras::add(Camera& camera) {
  // Adding a camera twice leaves it at its first place in the order.
  if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end())
    cameras_.emplace_back(camera);
}

void Cameras::remove(Camera& camera) {
  // References that have become empty are swept out as well.
  std::erase_if(cameras_, [&](const Ref<Camera>& c) { return !c || c.get() == &camera; });
}

std::vector<Camera*> Cameras::all() const {
  std::vector<Camera*> out;
  for (const Ref<Camera>& c : cameras_)
    if (c && c->is_active_and_enabled()) out.push_back(c.get());
  return out;
}

Camera* Cameras::main() const {
  // Asked every frame by the renderer and the camera rigs: walked in place, no list made.
  Camera* first = nullptr;
  for (const Ref<Camera>& c : cameras_) {
    if (!c || !c->is_active_and_enabled()) continue;
    if (c->game_object().compare_tag("MainCamera")) return c.get();
    if (!first) first = c.get();
  }
  return first;
}

Camera* Cameras::drawn_last() const {
  Camera* main_camera = main();
  Camera* best = nullptr;
  for (const Ref<Camera>& c : cameras_) {
    if (!c || !c->is_active_and_enabled()) continue;
    // The strict comparison keeps the earlier camera on a tie unless the later one is main: depths
    // 0, 1, 1 pick the second, or the third if that is main.
    if (!best || c->depth > best->depth || (c->depth == best->depth && c.get() == main_camera))
      best = c.get();
  }
  return best;
}

}  // namespace engine
