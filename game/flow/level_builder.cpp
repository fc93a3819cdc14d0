/*
 * Chains a course's elements in one pass: each is prepared, posed on the head point before it,
 * then becomes the anchor for the next.
 */
#include "game/flow/level_builder.h"

#include "engine/scene/game_object.h"

namespace game {

void LevelBuilder::build() {
  elements.clear();
  for (LevelElement* e : game_object().get_components_in_children<LevelElement>(false))
    elements.emplace_back(e);
  // Left over from an earlier build, it would keep the first element from starting at the origin.
  last_head_point = nullptr;

  for (auto& element : elements) {
    element->prepare();
    engine::Transform& t = element->transform();
    if (last_head_point && last_head_point->Head_Point) {
      // Read now: the previous element has just been placed.
      const engine::Transform& head = *last_head_point->Head_Point;
      t.set_position_and_rotation(head.position(), head.rotation());
    } else if (!last_head_point) {
      // First element only: one that follows an element without a head point keeps its own pose.
      t.set_position_and_rotation(engine::dir::zero, engine::identity());
    }
    last_head_point = element;
  }

  Finish_Position = transform().find("Finish_Line/Finish_Point");
}

}  // namespace game
