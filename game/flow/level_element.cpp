/*
 * Looks both markers up by name, replacing references from any earlier call.
 */
#include "game/flow/level_element.h"

namespace game {

void LevelElement::prepare() {
  Head_Point = nullptr;
  Mid_Point = nullptr;
  Head_Point = transform().find_child("Head_Point");
  Mid_Point = transform().find_child("Mid_Point");
}

}  // namespace game
