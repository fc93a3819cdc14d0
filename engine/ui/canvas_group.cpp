/*
 * Folds the enabled groups on an object and its ancestors into one State, walking upwards.
 */
#include "engine/ui/canvas_group.h"

#include "engine/scene/game_object.h"

namespace engine {

CanvasGroup::State CanvasGroup::effective(const GameObject& object) {
  State s;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    bool stop = false;
    t->game_object().for_each_component<CanvasGroup>([&](const CanvasGroup& g) {
      if (!g.enabled()) return;
      s.alpha *= g.alpha;
      s.interactable = s.interactable && g.interactable;
      s.blocks_raycasts = s.blocks_raycasts && g.blocks_raycasts;
      stop = stop || g.ignore_parent_groups;
    });
    // Tested after the object's whole component list, so a group that ignores its parents still
    // counts itself.
    if (stop) break;
  }
  return s;
}

}  // namespace engine
