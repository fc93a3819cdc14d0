/*
 * Follows a target's world pose each update, and stays put when the target is null.
 */
#include "game/course/copy_pos_rot.h"

namespace game {

void CopyPosRot::update() {
  const engine::Transform* source = target.get();
  if (!source) return;
  if (copy_position) transform().set_position(source->position());
  if (copy_rotation) transform().set_rotation(source->rotation());
}

}  // namespace game
