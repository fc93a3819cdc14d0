#pragma once
// The drawn body of a character in one skin: a rounded body in the skin's colours and pattern, a
// face, hands and feet, what it wears, and a soft shadow on the ground under it. Its pose follows
// the character's animation controller ("State" and "Speed"), so every animation state reads at
// a glance: idle sway, run bob, charge crouch, jump stretch, dive lean, landing squash, stunned
// tumble.

#include <limits>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "game/character/skin_look.h"

namespace game {

/// Builds a skin's body on its object the first time it is shown and poses it every frame. Put it
/// on the root of a skin model (next to `Skin`): hidden skins cost nothing.
class CharacterVisual : public engine::Behaviour {
 public:
  /// How the body moves in one animation state, as offsets from standing still.
  struct Pose {
    /// Lift of the body above its feet point.
    engine::Vec3 offset{0};
    /// Squash (y below 1) and stretch (y above 1).
    engine::Vec3 scale{1};
    /// Degrees about x (lean forward), y (twist) and z (sway sideways).
    engine::Vec3 tilt{0};
    /// Hands from down (-1) to up (1), and swinging fore and aft (-1 to 1).
    float hands_raise = 0;
    float hands_swing = 0;
    /// Feet swinging fore and aft (-1 to 1).
    float feet_swing = 0;
  };

  /// Colours, pattern and accessory.
  SkinLook look;
  /// The controller whose "State" and "Speed" drive the pose (null: the first one in the
  /// object's parents, looked up when the body is built).
  engine::Ref<engine::Animator> animator;
  /// Where the feet are, from the object's origin (the character's capsule is 2 units tall,
  /// centred on it).
  engine::Vec3 feet_offset{0, -1, 0};
  /// Whether a shadow is drawn on the ground below.
  bool cast_shadow = true;
  /// How far down the shadow looks for ground.
  float shadow_reach = 25;

  /// The pose of `state` (an animation state value) at `speed`, `clock` seconds into the visual's
  /// life and `state_time` seconds after the state began.
  static Pose pose_for(int state, float speed, float clock, float state_time);

  /// The pose shown now (eased towards the state's own).
  const Pose& pose() const { return current_; }
  /// The object holding the body's parts (null until the body is built).
  engine::Transform* body_root() const { return root_.get(); }
  /// The shadow's renderer (null until built or when it casts none). It is placed only while the
  /// scene's renderer draws (a window), in the frame's late update.
  engine::MeshRenderer* shadow() const { return shadow_.get(); }
  /// Rays cast down to place the shadow so far (one per drawn frame while it is shown).
  long shadow_rays() const { return shadow_rays_; }

  void awake() override;
  void late_update() override;

 private:
  struct Part {
    engine::Ref<engine::Transform> transform;
    engine::Vec3 rest;
  };
  // The half angles of one axis of the body's tilt, kept while that angle repeats.
  struct TiltAxis {
    engine::HalfAngle half(float degrees);
    bool valid = false;
    float of = 0;
    engine::HalfAngle value;
  };
  void build();
  engine::Transform& part(const char* name, engine::Transform& parent, engine::PrimitiveType mesh,
                          engine::Vec3 position, engine::Vec3 scale, engine::Color color);
  void build_accessory(engine::Transform& head);
  void apply(float clock);
  void place_shadow();

  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::MeshRenderer> shadow_;
  Part hands_[2];
  Part feet_[2];
  Part pupils_[2];
  Pose current_;
  int state_ = -1;
  float state_time_ = 0;
  float clock_ = 0;
  long shadow_rays_ = 0;
  // The controller whose parameters were looked up, and what was found.
  engine::Ref<engine::Animator> bound_animator_;
  engine::Animator::ParameterId state_parameter_;
  engine::Animator::ParameterId speed_parameter_;
  // The easing factor of the last frame's delta.
  float ease_dt_ = std::numeric_limits<float>::quiet_NaN();
  float ease_ = 0;
  // The body's rotation as last set, and the tilt it was made from.
  bool rotation_set_ = false;
  engine::Vec3 rotation_tilt_{0};
  engine::Quat rotation_{1, 0, 0, 0};
  TiltAxis tilt_axes_[3];
};

}  // namespace game
