#include "game/ui/tutorial_prompts.h"

#include "engine/platform/input.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "game/character/key_controls.h"
#include "game/character/player_controller.h"
#include "game/character/player_input.h"
#include "game/flow/gameplay_controller.h"

namespace game {

namespace {

// "Arrow keys / WASD": the arrows by their common name when they are the four arrows, and the
// letters spelt out in the order up, left, down, right.
std::string move_keys() {
  using K = KeyControls;
  const bool arrows = K::kUp.arrow == engine::Key::UP && K::kLeft.arrow == engine::Key::LEFT &&
                      K::kDown.arrow == engine::Key::DOWN && K::kRight.arrow == engine::Key::RIGHT;
  std::string out;
  if (arrows) {
    out = "Arrow keys";
  } else {
    for (const K::DirectionKeys& k : {K::kUp, K::kLeft, K::kDown, K::kRight})
      out += std::string(out.empty() ? "" : " ") + engine::key_name(k.arrow);
  }
  out += " / ";
  for (const K::DirectionKeys& k : {K::kUp, K::kLeft, K::kDown, K::kRight})
    out += engine::key_name(k.letter);
  return out;
}

}  // namespace

std::string TutorialPrompts::prompt(Step step, engine::InputDevice device) {
  using engine::InputDevice;
  // A pad's A button arrives as the jump key and its stick as the arrows (the window backend's
  // mapping), so a pad player is told about the pad's own.
  const std::string jump = device == InputDevice::KEYBOARD  ? engine::key_name(KeyControls::kJump)
                           : device == InputDevice::GAMEPAD ? "A"
                                                            : "Tap JUMP";
  switch (step) {
    case Step::MOVE:
      return device == InputDevice::KEYBOARD  ? move_keys() + " to move"
             : device == InputDevice::GAMEPAD ? "Left stick to move"
                                              : "Drag the stick to move";
    case Step::JUMP:
      return jump + " to jump";
    case Step::DIVE:
      return jump + " again in the air to dive";
    case Step::DONE:
      break;
  }
  return "";
}

void TutorialPrompts::start() {
  if (text) font_size_ = text->font_size;
  if (panel) panel->set_active(false);
}

void TutorialPrompts::show_line(const std::string& line) {
  text->text = line;
  // A longer wording (the touch one, another language) gets a smaller size rather than running
  // past its plate.
  text->font_size = font_size_;
  const auto* box = text->game_object().get_component<engine::RectTransform>();
  const float room = box ? box->rect().width : 0;
  while (room > 0 && text->font_size > kSmallestFont && text->preferred_width() > room)
    text->font_size -= 2;
}

TutorialPrompts::Step TutorialPrompts::step() const {
  if (steered_ < kMoveTime) return Step::MOVE;
  if (!jumped_) return Step::JUMP;
  if (!dived_) return Step::DIVE;
  return Step::DONE;
}

void TutorialPrompts::restart() {
  steered_ = 0;
  jumped_ = false;
  dived_ = false;
}

bool TutorialPrompts::near_jump_place() const {
  bool any = false;
  const engine::Vec3 at = player->transform().position();
  for (const auto& place : jump_places) {
    if (!place || !place->game_object().active_in_hierarchy()) continue;
    any = true;
    engine::Vec3 d = place->position() - at;
    d.y = 0;
    if (engine::length(d) <= jump_lead) return true;
  }
  return !any;
}

void TutorialPrompts::update() {
  const bool racing =
      match && player && match->is_tutorial() && match->gameState() == GameState::GO;
  if (racing && !racing_) restart();
  racing_ = racing;
  bool show = false;
  if (racing && player->player_state == PlayerState::GO) {
    if (controls && controls->virtual_stick && controls->virtual_stick->velocity >= kSteering)
      steered_ += time().delta_time();
    switch (player->action_state) {
      case PlayerActionState::CHARGE:
      case PlayerActionState::JUMP_START:
        jumped_ = true;
        break;
      case PlayerActionState::CHARGE_AIR:
      case PlayerActionState::DIVE_START:
      case PlayerActionState::DIVE_END:
        jumped_ = true;  // a dive starts from a jump
        dived_ = true;
        break;
      default:
        break;
    }
    const Step now = step();
    show = now != Step::DONE && (now != Step::JUMP || near_jump_place());
    if (show && text) {
      const std::string line = prompt(now, scene().service<engine::Input>().last_device());
      if (text->text != line) show_line(line);
    }
  }
  if (panel && panel->active_self() != show) panel->set_active(show);
}

}  // namespace game
