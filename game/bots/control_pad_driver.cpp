#include "game/bots/control_pad_driver.h"

#include "engine/platform/input.h"
#include "engine/ui/canvas.h"
#include "game/character/virtual_stick.h"

namespace game {

ControlPadDriver::ControlPadDriver(engine::Input& input, engine::Ref<VirtualStick> stick,
                                   engine::Ref<engine::RectTransform> jump_button)
    : input_(&input), stick_(std::move(stick)), jump_button_(std::move(jump_button)) {}

bool ControlPadDriver::has_stick() const {
  return input_ && stick_ && stick_->base_transform && stick_->base_transform->canvas();
}

bool ControlPadDriver::has_jump_button() const {
  return input_ && jump_button_;
}

engine::Vec2 ControlPadDriver::stick_origin() const {
  // The stick measures the knob from the base's drawn centre, so a finger that lands there drags
  // in exactly the direction asked for.
  if (!stick_->hide_on_release) return stick_->base_transform->screen_rect().center();
  // A floating stick puts its base wherever the finger lands: the middle of its area will do.
  const auto* area = stick_->game_object().get_component<engine::RectTransform>();
  return area ? area->screen_rect().center() : stick_->base_transform->screen_rect().center();
}

float ControlPadDriver::stick_reach() const {
  const engine::Canvas* canvas = stick_->base_transform->canvas();
  const float scale = canvas ? canvas->scale_factor() : 1.0f;
  return stick_->max_distance * scale * kReach;
}

void ControlPadDriver::hold_stick(engine::Vec2 direction) {
  if (!has_stick()) return;
  const float length = engine::length(direction);
  if (!(length > 0)) return;
  const float reach = stick_reach();
  const engine::Vec2 point = stick_origin_ + direction * (reach / length);
  if (stick_held_) {
    // A thumb that stays put sends nothing; the stick keeps what it read. Only a stick that was
    // reset meanwhile (its character placed again) needs the finger to move again.
    const bool reset = stick_->velocity == 0;
    if (!reset && engine::distance(point, stick_point_) < reach * kSteadyShare) return;
  } else {
    stick_origin_ = stick_origin();
    input_->press(stick_origin_, kStickPointer);
    stick_held_ = true;
  }
  stick_point_ = stick_origin_ + direction * (reach / length);
  input_->move(stick_point_, kStickPointer);
}

void ControlPadDriver::release_stick() {
  if (!stick_held_) return;
  stick_held_ = false;
  input_->release(stick_point_, kStickPointer);
}

void ControlPadDriver::press_jump() {
  if (jump_held_ || !has_jump_button()) return;
  jump_point_ = jump_button_->screen_rect().center();
  input_->press(jump_point_, kJumpPointer);
  jump_held_ = true;
}

void ControlPadDriver::release_jump() {
  if (!jump_held_) return;
  jump_held_ = false;
  input_->release(jump_point_, kJumpPointer);
}

void ControlPadDriver::release_all() {
  release_stick();
  release_jump();
}

}  // namespace game
