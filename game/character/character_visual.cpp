#include "game/character/character_visual.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"

namespace game {

using engine::Color;
using engine::PrimitiveType;
using engine::Transform;
using engine::Vec3;

namespace {

// The values the character writes to the animation parameter "State".
enum AnimState {
  IDLE = 1,
  RUN = 2,
  CHARGE = 3,
  JUMP = 4,
  JUMP_LAND = 5,
  DIVE = 6,
  DIVE_LAND = 7,
  CHARGE_AIR = 8,
  STUNNED = 9,
  JUMP_END = 10,
  STUNNED_GROUND = 11,
};

constexpr Color kEyeWhite{0.98f, 0.98f, 0.98f, 1};
constexpr Color kPupil{0.08f, 0.08f, 0.1f, 1};
constexpr Color kCheek{1.0f, 0.55f, 0.6f, 1};
constexpr Color kShadow{0, 0, 0, 0.45f};
constexpr float kHeadTop = 1.78f;  // top of the body, from the feet
constexpr float kPi = 3.14159265f;

// How quickly the shown pose follows the state's: most of the way in about a tenth of a second.
constexpr float kEaseRate = 16;

float wave(float t) {
  return std::sin(t);
}

CharacterVisual::Pose lerp(const CharacterVisual::Pose& a, const CharacterVisual::Pose& b,
                           float k) {
  CharacterVisual::Pose p;
  p.offset = a.offset + (b.offset - a.offset) * k;
  p.scale = a.scale + (b.scale - a.scale) * k;
  p.tilt = a.tilt + (b.tilt - a.tilt) * k;
  p.hands_raise = a.hands_raise + (b.hands_raise - a.hands_raise) * k;
  p.hands_swing = a.hands_swing + (b.hands_swing - a.hands_swing) * k;
  p.feet_swing = a.feet_swing + (b.feet_swing - a.feet_swing) * k;
  return p;
}

}  // namespace

CharacterVisual::Pose CharacterVisual::pose_for(int state, float speed, float clock,
                                                float state_time) {
  Pose p;
  switch (state) {
    case RUN: {
      // A step per half cycle: the body bobs on every step, leans into the run, and hands and
      // feet swing against each other.
      const float t = clock * 11 * std::clamp(speed, 0.3f, 2.0f);
      p.offset.y = std::abs(wave(t)) * 0.14f;
      p.tilt.x = 14;
      p.tilt.z = wave(t) * 5;
      p.feet_swing = wave(t);
      p.hands_swing = -wave(t);
      p.hands_raise = 0.1f;
      break;
    }
    case CHARGE:
    case CHARGE_AIR:
      // Gathering for a jump or a dive: low and wide, hands down.
      p.scale = {1.14f, 0.76f, 1.14f};
      p.tilt.x = state == CHARGE_AIR ? 20 : 6;
      p.hands_raise = -0.6f;
      break;
    case JUMP:
      // Stretched upwards, arms up.
      p.scale = {0.88f, 1.2f, 0.88f};
      p.hands_raise = 1;
      p.feet_swing = -0.3f;
      break;
    case JUMP_END:
      // Falling: a little stretched, arms flailing.
      p.scale = {0.95f, 1.06f, 0.95f};
      p.hands_raise = 0.7f + 0.2f * wave(clock * 16);
      p.feet_swing = 0.3f * wave(clock * 10);
      break;
    case JUMP_LAND:
    case DIVE_LAND: {
      // Squashed on touching down, springing back within a quarter of a second.
      const float a = std::clamp(1 - state_time / 0.25f, 0.0f, 1.0f);
      p.scale = {1 + 0.22f * a, 1 - 0.3f * a, 1 + 0.22f * a};
      p.hands_raise = -0.4f * a;
      if (state == DIVE_LAND) {
        // Belly down on the ground, getting up as the squash wears off.
        p.tilt.x = 80 * std::clamp(1 - state_time / 0.5f, 0.0f, 1.0f);
        p.offset.y = 0.1f;
      }
      break;
    }
    case DIVE:
      // Flying head first, arms forward.
      p.tilt.x = 72;
      p.offset = {0, 0.45f, 0};
      p.scale = {0.95f, 1.08f, 0.95f};
      p.hands_raise = 1;
      p.hands_swing = 0.6f;
      p.feet_swing = -0.4f;
      break;
    case STUNNED:
    case STUNNED_GROUND: {
      // Knocked silly: tumbling wobble, limbs all over the place.
      const float t = clock * 13;
      // A twist that swings to and fro: an ever-growing spin would unwind when the pose eases.
      p.tilt = {25 * wave(t * 0.7f), 50 * wave(t * 0.45f), 35 * wave(t)};
      p.offset.y = 0.1f + 0.1f * std::abs(wave(t * 0.5f));
      p.hands_raise = wave(t * 1.3f);
      p.hands_swing = wave(t * 0.9f);
      p.feet_swing = wave(t * 1.1f);
      break;
    }
    case IDLE:
    default: {
      // Standing: breathing and swaying gently.
      const float t = clock * 2.2f;
      p.tilt.z = 4 * wave(t);
      p.scale = {1 - 0.015f * wave(t * 2), 1 + 0.03f * wave(t * 2), 1 - 0.015f * wave(t * 2)};
      p.hands_raise = -0.1f + 0.08f * wave(t * 2);
      break;
    }
  }
  return p;
}

void CharacterVisual::awake() {
  build();
}

Transform& CharacterVisual::part(const char* name, Transform& parent, PrimitiveType mesh,
                                 Vec3 position, Vec3 scale, Color color) {
  engine::GameObject& go = scene().create_object(name, &parent);
  go.transform().set_local_position(position);
  go.transform().set_local_scale(scale);
  auto& r = go.add_component<engine::MeshRenderer>();
  r.mesh = mesh;
  r.material.color = color;
  return go.transform();
}

void CharacterVisual::build() {
  if (root_) return;
  if (!animator)
    if (auto* a = game_object().get_component_in_parent<engine::Animator>()) animator = *a;

  Transform& root = scene().create_object("Body", &transform()).transform();
  root.set_local_position(feet_offset);
  root_ = root;

  Transform& body = part("Body_Shape", root, PrimitiveType::CAPSULE, {0, 0.9f, 0},
                         {0.92f, 0.88f, 0.84f}, look.body);
  auto* skin = body.game_object().get_component<engine::MeshRenderer>();
  skin->material.pattern = look.pattern;
  skin->material.pattern_color = look.pattern_color;
  skin->material.pattern_scale = look.pattern_scale;

  // The face looks along +z, the way the character runs.
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -0.17f : 0.17f;
    part("Eye", root, PrimitiveType::SMALL_SPHERE, {x, 1.3f, 0.33f}, {0.24f, 0.27f, 0.2f},
         kEyeWhite);
    Transform& pupil = part("Pupil", root, PrimitiveType::SMALL_SPHERE, {x, 1.3f, 0.43f},
                            {0.12f, 0.15f, 0.06f}, kPupil);
    pupils_[side] = {pupil, pupil.local_position()};
    part("Cheek", root, PrimitiveType::SMALL_SPHERE, {x * 1.7f, 1.1f, 0.35f}, {0.12f, 0.06f, 0.04f},
         kCheek);
    Transform& hand = part("Hand", root, PrimitiveType::SMALL_SPHERE, {x * 3.0f, 0.8f, 0.02f},
                           {0.26f, 0.26f, 0.26f}, look.limbs);
    hands_[side] = {hand, hand.local_position()};
    Transform& foot = part("Foot", root, PrimitiveType::SMALL_SPHERE, {x * 1.25f, 0.1f, 0.06f},
                           {0.28f, 0.2f, 0.38f}, look.limbs);
    feet_[side] = {foot, foot.local_position()};
  }
  part("Mouth", root, PrimitiveType::SMALL_SPHERE, {0, 1.1f, 0.4f}, {0.14f, 0.05f, 0.05f}, kPupil);
  build_accessory(root);

  if (cast_shadow) {
    // Its own object beside the body: it stays flat on the ground whatever the body does.
    engine::GameObject& go = scene().create_object("Shadow", &transform());
    auto& r = go.add_component<engine::MeshRenderer>();
    r.mesh = PrimitiveType::SMALL_SPHERE;
    r.material.color = kShadow;
    r.material.unlit = true;
    r.material.pattern = engine::Pattern::BLOB;
    shadow_ = r;
  }
  apply(0);
}

void CharacterVisual::build_accessory(Transform& root) {
  const Color c = look.accessory_color;
  const float top = kHeadTop;
  switch (look.accessory) {
    case Accessory::NONE:
      break;
    case Accessory::CAP:
      part("Cap", root, PrimitiveType::SPHERE, {0, top - 0.12f, -0.02f}, {0.8f, 0.42f, 0.78f}, c);
      part("Cap_Brim", root, PrimitiveType::BOX, {0, top - 0.1f, 0.38f}, {0.6f, 0.05f, 0.32f}, c);
      break;
    case Accessory::CROWN:
      for (int i = 0; i < 5; ++i) {
        const float a = static_cast<float>(i) * 2 * kPi / 5;
        Transform& spike =
            part("Crown_Point", root, PrimitiveType::BOX,
                 {0.2f * std::sin(a), top + 0.08f, 0.2f * std::cos(a)}, {0.12f, 0.26f, 0.12f}, c);
        spike.set_local_euler_angles({0, a * 180 / kPi, 0});
      }
      part("Crown_Band", root, PrimitiveType::SPHERE, {0, top - 0.02f, 0}, {0.56f, 0.12f, 0.56f},
           c);
      break;
    case Accessory::HORNS:
      for (int side = -1; side <= 1; side += 2) {
        Transform& horn =
            part("Horn", root, PrimitiveType::CAPSULE,
                 {0.24f * static_cast<float>(side), top, 0.05f}, {0.12f, 0.14f, 0.12f}, c);
        horn.set_local_euler_angles({0, 0, -25.0f * static_cast<float>(side)});
      }
      break;
    case Accessory::EARS:
      for (int side = -1; side <= 1; side += 2) {
        Transform& ear =
            part("Ear", root, PrimitiveType::SPHERE,
                 {0.2f * static_cast<float>(side), top + 0.18f, 0}, {0.18f, 0.5f, 0.1f}, c);
        ear.set_local_euler_angles({0, 0, -12.0f * static_cast<float>(side)});
        part("Ear_Inside", ear, PrimitiveType::SMALL_SPHERE, {0, 0, 0.3f}, {0.6f, 0.8f, 0.5f},
             kCheek);
      }
      break;
    case Accessory::HALO: {
      Transform& halo =
          part("Halo", root, PrimitiveType::SPHERE, {0, top + 0.3f, 0}, {0.62f, 0.06f, 0.62f}, c);
      halo.game_object().get_component<engine::MeshRenderer>()->material.unlit = true;
      break;
    }
    case Accessory::ANTENNA:
      for (int side = -1; side <= 1; side += 2) {
        Transform& stalk = part("Antenna", root, PrimitiveType::BOX,
                                {0.13f * static_cast<float>(side), top + 0.12f, 0},
                                {0.04f, 0.34f, 0.04f}, look.limbs);
        stalk.set_local_euler_angles({0, 0, -15.0f * static_cast<float>(side)});
        part("Antenna_Tip", root, PrimitiveType::SMALL_SPHERE,
             {0.18f * static_cast<float>(side), top + 0.3f, 0}, {0.14f, 0.14f, 0.14f}, c);
      }
      break;
    case Accessory::TOP_HAT:
      part("Hat_Brim", root, PrimitiveType::BOX, {0, top - 0.04f, 0}, {0.72f, 0.05f, 0.72f}, c);
      part("Hat_Crown", root, PrimitiveType::BOX, {0, top + 0.2f, 0}, {0.46f, 0.46f, 0.46f}, c);
      part("Hat_Band", root, PrimitiveType::BOX, {0, top + 0.02f, 0}, {0.48f, 0.08f, 0.48f},
           {0.85f, 0.15f, 0.2f, 1});
      break;
    case Accessory::BOW:
      for (int side = -1; side <= 1; side += 2)
        part("Bow_Loop", root, PrimitiveType::SMALL_SPHERE,
             {0.14f * static_cast<float>(side) + 0.16f, top - 0.02f, 0.1f}, {0.22f, 0.16f, 0.1f},
             c);
      part("Bow_Knot", root, PrimitiveType::SMALL_SPHERE, {0.16f, top - 0.02f, 0.12f},
           {0.09f, 0.09f, 0.09f}, c);
      break;
  }
}

void CharacterVisual::late_update() {
  if (!root_) return;
  const float dt = scene().time().delta_time();
  engine::Animator* a = animator.get();
  if (a && a != bound_animator_.get()) {
    // The parameters are found by name once per controller, not every frame.
    bound_animator_ = a;
    state_parameter_ = a->parameter_id("State");
    speed_parameter_ = a->parameter_id("Speed");
  }
  const int state = a ? a->get_integer(state_parameter_) : IDLE;
  const float speed = a ? a->get_float(speed_parameter_) : 1;
  if (state != state_) {
    state_ = state;
    state_time_ = 0;
  } else {
    state_time_ += dt;
  }
  clock_ += dt;
  const Pose target = pose_for(state, speed, clock_, state_time_);
  // A landing squash is over in a quarter of a second: it is shown as it is, not eased away.
  const bool snap = state == JUMP_LAND || state == DIVE_LAND;
  if (snap) {
    current_ = target;
  } else {
    if (!(dt == ease_dt_)) {  // the frame's delta rarely changes: so does the easing factor
      ease_dt_ = dt;
      ease_ = 1 - std::exp(-kEaseRate * dt);
    }
    current_ = lerp(current_, target, ease_);
  }
  apply(clock_);
  place_shadow();
}

namespace {

bool same_bits(Vec3 a, Vec3 b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same_bits(engine::Quat a, engine::Quat b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Writes a local position only when it differs, bit for bit, from the one the part holds: a part
// at rest (pupils looking ahead, feet still) then leaves its transform and its children clean.
inline void place(Transform& t, Vec3 p) {
  if (!same_bits(t.local_position(), p)) t.set_local_position(p);
}

}  // namespace

engine::HalfAngle CharacterVisual::TiltAxis::half(float degrees) {
  if (!valid || std::memcmp(&degrees, &of, sizeof degrees) != 0) {
    valid = true;
    of = degrees;
    value = engine::half_angle(degrees);
  }
  return value;
}

void CharacterVisual::apply(float clock) {
  Transform& root = *root_;
  const Pose& p = current_;
  place(root, feet_offset + p.offset);
  // The rotation is worked out again only for a new tilt, or when something else turned the body.
  if (!rotation_set_ || !same_bits(p.tilt, rotation_tilt_) ||
      !same_bits(root.local_rotation(), rotation_)) {
    root.set_local_rotation(engine::euler(
        tilt_axes_[0].half(p.tilt.x), tilt_axes_[1].half(p.tilt.y), tilt_axes_[2].half(p.tilt.z)));
    rotation_set_ = true;
    rotation_tilt_ = p.tilt;
    rotation_ = root.local_rotation();
  }
  if (!same_bits(root.local_scale(), p.scale)) root.set_local_scale(p.scale);
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? 1.0f : -1.0f;  // the two sides swing against each other
    if (hands_[side].transform)
      place(*hands_[side].transform,
            hands_[side].rest + Vec3{0.06f * std::max(p.hands_raise, 0.0f) * -s,
                                     0.45f * p.hands_raise, 0.3f * p.hands_swing * s});
    if (feet_[side].transform)
      place(*feet_[side].transform,
            feet_[side].rest +
                Vec3{0, 0.12f * std::max(p.feet_swing * s, 0.0f), 0.3f * p.feet_swing * s});
    if (pupils_[side].transform) {
      // Dizzy eyes roll round while stunned; otherwise they look ahead.
      const bool dizzy = state_ == STUNNED || state_ == STUNNED_GROUND;
      const Vec3 roll =
          dizzy ? Vec3{0.05f * std::cos(clock * 12 * s), 0.05f * std::sin(clock * 12 * s), 0}
                : Vec3{0};
      place(*pupils_[side].transform, pupils_[side].rest + roll);
    }
  }
}

void CharacterVisual::place_shadow() {
  if (!shadow_) return;
  // The shadow is only seen in a drawn frame: headless, its long ray down would be the costliest
  // query of a race frame for nothing. The ray leaves the physics world as it is, so a drawn run
  // plays exactly as a headless one.
  auto* renderer = scene().find_service<engine::Renderer>();
  if (!renderer || !renderer->backend().draws()) return;
  ++shadow_rays_;
  engine::MeshRenderer& r = *shadow_;
  const Vec3 from = transform().position();
  const int ground = engine::layers().get_mask({"Ground"});
  const auto hit = scene().service<engine::PhysicsWorld>().raycast_no_sync(from, {0, -1, 0},
                                                                           shadow_reach, ground);
  if (!hit) {
    r.set_enabled(false);
    return;
  }
  r.set_enabled(true);
  // Smaller and fainter the higher the character is above the ground.
  const float height = std::max(hit->distance + feet_offset.y, 0.0f);
  const float k = std::clamp(1 - height / 8, 0.35f, 1.0f);
  Transform& t = r.transform();
  t.set_position(hit->point + hit->normal * 0.03f);
  t.set_rotation(engine::from_to_rotation(Vec3{0, 1, 0}, hit->normal));
  t.set_local_scale(Vec3{1.25f * k, 0.02f, 1.25f * k});
  r.material.color.a = kShadow.a * k;
}

}  // namespace game
