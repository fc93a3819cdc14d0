#pragma once
// The stick of the gameplay controls, as the input tests build it.

#include "engine/core/math.h"
#include "engine/platform/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/character/player_input.h"
#include "game/character/virtual_stick.h"
#include "test_world.h"

/// On the default 1080 x 1920 screen (one canvas unit per pixel): a stick area over the
/// lower-left quarter (540 x 800) with a 200-unit base and an 80-unit knob in its middle, centred
/// at (270, 400), wired to a PlayerInput on the controls object. Nothing has ticked yet, so a
/// test can still set the stick's options.
struct StickRig {
  TestWorld w;
  engine::Input& input = w.scene.service<engine::Input>();
  engine::Canvas& canvas = engine::Canvas::create(w.scene, "Canvas");
  engine::RectTransform& controls =
      engine::RectTransform::create(w.scene, "Controls", &canvas.transform());
  engine::RectTransform& area = controls.create_child("Stick");
  engine::RectTransform& base = area.create_child("Base");
  engine::RectTransform& knob = area.create_child("Knob");
  game::VirtualStick& stick = area.game_object().add_component<game::VirtualStick>();
  game::PlayerInput& player_input = controls.game_object().add_component<game::PlayerInput>();

  static constexpr engine::Vec2 kCentre{270, 400};

  StickRig() {
    controls.stretch_to_parent();
    area.set_anchors({0, 0}, {0, 0});
    area.set_pivot({0, 0});
    area.set_size_delta({540, 800});
    area.set_anchored_position({0, 0});
    area.game_object().add_component<engine::Image>().color = engine::Color::clear();
    for (engine::RectTransform* r : {&base, &knob}) {
      r->set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
      r->set_anchored_position({0, 0});
      r->game_object().add_component<engine::Image>();
    }
    base.set_size_delta({200, 200});
    knob.set_size_delta({80, 80});
    stick.base_transform = base;
    stick.tip_transform = knob;
    player_input.virtual_stick = stick;
  }
};
