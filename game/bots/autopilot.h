#pragma once
// The player's character played by the machine: it follows the same navigation zones the bots
// follow, but aims through the middle of each zone, jumps gaps it sees coming and the "Bot_Bump"
// volumes, jumps out of a spot where it is stuck, and dives across a gap that a jump alone does
// not clear. It plays through the on-screen stick and jump button, like a thumb would, and with a
// player's flaws: a thumb that misses the way by a few degrees and a moment's delay before it
// reacts to the start and to each zone reached.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "game/bots/control_pad_driver.h"

namespace game {

class BotZone;
class LevelBuilder;
class PlayerController;
class RotateObstacle;
class VirtualStick;

/// Steers the player's character (the behaviour sits on the character's scene object).
class Autopilot : public engine::Behaviour {
 public:
  /// The on-screen stick it drags.
  engine::Ref<VirtualStick> stick;
  /// The on-screen jump button it presses.
  engine::Ref<engine::RectTransform> jump_button;
  /// Seed of its own choices between successor zones (the game's random source is left alone).
  std::uint64_t seed = 1;
  /// How far ahead of the character the ground is probed for a gap, in metres.
  float gap_look_ahead = 1.6f;
  /// How deep below the probe point ground must be to count as ground, in metres.
  float gap_depth = 3.0f;
  /// Seconds of standing still while steering before it jumps to get free.
  float stuck_time = 0.8f;
  /// Largest angle, in degrees, by which its thumb misses the way it means to go; a new miss is
  /// drawn from its seeded random source every `steering_noise_period` seconds.
  float steering_noise = 16.0f;
  /// Seconds between two draws of the steering miss.
  float steering_noise_period = 0.5f;
  /// Typical seconds between what it reacts to and its thumb reacting: it sets off that long
  /// after the start signal, and on reaching a zone it runs on the way it ran for that long before
  /// it turns for the next one. Each reaction takes between half and one and a half times this,
  /// drawn from its seeded random source.
  float reaction_time = 0.2f;

  void awake() override;
  void on_disable() override;
  void update() override;
  void on_trigger_enter(engine::Collider& other) override;

  /// The point it heads for now.
  engine::Vec3 goal() const { return goal_; }
  /// Whether it heads for a zone (else for the course's finish).
  bool has_zone() const { return static_cast<bool>(heading_); }
  /// The zone it heads for, or null (then it heads for the finish).
  BotZone* heading() const { return heading_.get(); }
  /// Jumps it decided on so far (diagnostics and tests).
  int jumps() const { return jumps_; }

 private:
  /// Aims at the middle of a successor of `zone`.
  void aim_past(BotZone& zone);
  /// A spinning bar of the course: where it turns and how far it reaches.
  struct Spinner {
    engine::Ref<RotateObstacle> obstacle;
    float reach = 0;
  };
  /// Finds the spinning bars of `level` (once per course).
  void find_spinners(LevelBuilder* level);
  /// The goal moved aside so that the way there keeps clear of every spinner's hub.
  engine::Vec3 around_hubs(engine::Vec3 position, engine::Vec3 goal) const;
  /// Whether a spinning bar would catch the character on its way through the bar's circle if it
  /// ran on now along `direction`.
  bool bar_in_the_way(engine::Vec3 position, engine::Vec3 direction, float speed) const;
  /// Whether `position` lies over the footprint of `zone`'s box.
  bool inside(const BotZone& zone, engine::Vec3 position) const;
  /// Where to steer for now: the nearest point of the inner part of the zone it heads for.
  engine::Vec3 aim_point(engine::Vec3 position) const;
  /// Whether the ground probe `distance` ahead along `direction` finds ground.
  bool ground_ahead(engine::Vec3 position, engine::Vec3 direction, float distance) const;
  /// Whether something solid that is neither ground nor a racer stands knee-high just ahead.
  bool obstacle_ahead(engine::Vec3 position, engine::Vec3 direction, float speed) const;
  /// Lets go of the stick while the character is not racing (not placed yet, knocked out,
  /// finished), so that the next start is reacted to afresh.
  void stand_down();
  /// Sets `goal_`: the aim point of the zone it heads for (moving on past zones it is already
  /// inside), or the course's finish when it heads for no zone.
  void choose_goal(engine::Vec3 position);
  /// Until it reacts to the last change, replaces `direction` by the way it ran before (false:
  /// it stands still this frame); then remembers `direction` as the way it runs.
  bool react(engine::Vec3& direction);
  /// Whether it stands at a spinning bar's rim this frame, waiting for the bar to go by.
  bool waits_for_bar(bool grounded, engine::Vec3 position, engine::Vec3 direction, float speed,
                     float dt);
  /// Holds the stick along `direction`, off by the thumb's miss of the moment.
  void hold_with_thumb(engine::Vec3 direction, float dt);
  /// Jumps for a gap, an obstacle, a bump volume or to get free when stuck; dives when a fall
  /// from a jump would not make it.
  void jump_or_dive(PlayerController& p, bool grounded, engine::Vec3 position,
                    engine::Vec3 direction, engine::Vec3 velocity, float dt);
  /// Starts a press of the jump button (held a couple of frames, then let go).
  void jump();
  /// Whether the tutorial's course is being raced (there it plays without a player's flaws).
  bool in_tutorial() const;
  /// Draws how long the next reaction takes, in seconds.
  float draw_reaction();

  engine::Ref<PlayerController> player_;
  ControlPadDriver pad_;
  engine::Random random_;
  engine::Vec3 goal_{0, 0, 0};
  engine::Ref<BotZone> heading_;
  engine::Ref<LevelBuilder> spinners_of_;
  std::vector<Spinner> spinners_;
  bool bump_pending_ = false;
  int jump_frames_ = 0;      // frames left before the finger leaves the jump button
  float jump_cooldown_ = 0;  // seconds before it may press again
  float still_timer_ = 0;
  float wait_timer_ = 0;    // seconds it has waited at a spinning bar's rim
  float commit_timer_ = 0;  // seconds it runs on past a bar without waiting again
  bool dived_ = false;
  float noise_timer_ = 0;  // seconds before the next steering miss is drawn
  float noise_angle_ = 0;  // the steering miss now, radians
  int ground_mask_ = 0;
  int obstacle_mask_ = 0;
  int jumps_ = 0;
  float react_timer_ = 0;                 // seconds before it reacts to the last change
  engine::Vec3 held_direction_{0, 0, 0};  // the way it ran before that change (none: standing)
  bool racing_ = false;                   // whether it was racing in the last frame
};

}  // namespace game
