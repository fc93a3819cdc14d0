/*
 * Projects a point above the player's character to the screen on each late update, moves the
 * marker there and switches it and the name plate on or off. State checks come before the
 * projection, and one failing hides both. The marker's own active flag is what shown() reports.
 */
#include "game/ui/player_marker.h"

#include "engine/platform/screen.h"
#include "engine/scene/scene.h"
#include "game/character/player_controller.h"
#include "game/flow/gameplay_controller.h"
#include "game/profile/data_manager.h"

namespace game {

bool PlayerMarker::racing() const {
  if (!match) return false;
  // Not under the matchmaking screen, which covers the race while the camera flies in.
  switch (match->gameState()) {
    case GameState::COUNTDOWN:
    case GameState::GO:
      return true;
    default:
      return false;
  }
}

// True in any state but GO, so late_update() combines it with racing(), which leaves just the
// countdown.
bool PlayerMarker::before_start() const {
  return match && match->gameState() != GameState::GO;
}

bool PlayerMarker::shown() const {
  return marker && marker->game_object().active_self();
}

void PlayerMarker::late_update() {
  if (!marker) return;
  bool show =
      racing() && player && camera && camera->is_active_and_enabled() &&
      player->game_object().active_in_hierarchy() &&
      (player->player_state == PlayerState::READY || player->player_state == PlayerState::GO);
  if (show) {
    // Runs after the follow camera's own late update, so the marker sits where this frame draws
    // the character.
    const engine::Vec3 head = player->transform().position() + engine::Vec3(0, head_height, 0);
    const engine::Vec3 p = camera->world_to_screen_point(head);
    const engine::Vec2 screen = scene().service<engine::Screen>().size();
    // Depth is tested as well as the bounds because a point behind the camera can still project to
    // x and y inside the screen. With a margin of 0 on a 1920-pixel width, x = 1920 passes and
    // 1921 does not.
    show = p.z > camera->near_clip_plane && p.x >= -screen_margin &&
           p.x <= screen.x + screen_margin && p.y >= -screen_margin &&
           p.y <= screen.y + screen_margin;
    if (show) {
      point_ = {p.x, p.y};
      // An overlay canvas's world units are screen pixels.
      const engine::Vec3 here = marker->transform().position();
      marker->transform().set_position({p.x, p.y, here.z});
    }
  }
  if (marker->game_object().active_self() != show) marker->game_object().set_active(show);
  const bool name = show && before_start();
  if (name && name_text) {
    const std::string& now = DataManager::instance().user_data.name;
    if (name_text->text != now) {
      // Assigned before measuring so that the plate fits the new name: a preferred width of 100
      // with padding 24 gives 148.
      name_text->text = now;
      if (auto* plate = name_object ? name_object->get_component<engine::RectTransform>() : nullptr)
        plate->set_size_with_current_anchors(engine::RectTransform::Axis::HORIZONTAL,
                                             name_text->preferred_width() + 2 * name_padding);
    }
  }
  if (name_object && name_object->active_self() != name) name_object->set_active(name);
}

}  // namespace game
