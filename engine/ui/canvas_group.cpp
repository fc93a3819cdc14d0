#include "engine/ui/canvas_group.h"

#include "engine/scene/game_object.h"

namespace engine {

CanvasGroup::State CanvasGroup::effective(const GameObject& object) {
  State s;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->game_object().get_components<CanvasGroup>()) {
      if (!g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocks_raycasts = s.blocks_raycasts && g->blocks_raycasts;
      stop = stop || g->ignore_parent_groups;
    }
    if (stop) break;
  }
  return s;
}

}  // namespace engine
