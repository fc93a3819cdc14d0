#include "game/bots/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "game/bots/bot_zone.h"
#include "game/character/player_controller.h"
#include "game/character/virtual_stick.h"
#include "game/course/rotate_obstacle.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_builder.h"

namespace game {

namespace {

/// A press is held this many frames, so the button sees a press and not a flicker.
constexpr int kJumpHoldFrames = 2;
/// Shortest time between two jumps decided on the ground.
constexpr float kJumpCooldown = 0.45f;
/// Below this horizontal speed (m/s) a steered character counts as standing still.
constexpr float kStillSpeed = 0.6f;
/// Closer than this (m, horizontally) the goal counts as reached.
constexpr float kGoalReached = 0.4f;
/// From the body's centre to just outside its capsule, where the obstacle ray starts (m).
constexpr float kBodyClearance = 0.6f;
/// How far ahead the obstacle ray looks: this much, and more the faster the character runs.
constexpr float kObstacleLook = 0.8f;
constexpr float kObstacleLookPerSpeed = 0.12f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kPi = 3.14159265f;
/// Keep this far (m) from the hub of a spinning bar, where the bar is always.
constexpr float kHubClearance = 3.0f;
/// Half the width a spinning bar's push reaches, plus the body's radius (m).
constexpr float kBarHalfWidth = 1.0f;
/// Speed assumed for a character that is about to set off (m/s).
constexpr float kAssumedRunSpeed = 6.5f;
/// How far ahead in time a way through a spinning bar's circle is foreseen, in steps of this
/// much; a circle further off than `kSpinnerEnterWithin` does not hold the character back yet.
constexpr float kSpinnerLookAhead = 2.5f;
constexpr float kSpinnerStep = 0.05f;
constexpr float kSpinnerEnterWithin = 0.6f;
/// The longest wait at a spinning bar's rim (s), and how long it then runs on regardless. A
/// player waits for a clear gap only briefly before shouldering past a bar that only pushes.
constexpr float kLongestWait = 1.5f;
constexpr float kCommitTime = 2.5f;
/// The share of a zone's half-size that the autopilot aims into.
constexpr float kZoneInner = 0.25f;

engine::Vec3 flat(engine::Vec3 v) {
  return {v.x, 0, v.z};
}

}  // namespace

void Autopilot::awake() {
  player_ = engine::Ref<PlayerController>(game_object().get_component<PlayerController>());
  pad_ = ControlPadDriver(scene().service<engine::Input>(), stick, jump_button);
  random_.set_seed(seed);
  ground_mask_ = engine::layers().get_mask({"Ground"});
  obstacle_mask_ = ~(ground_mask_ | engine::layers().get_mask({"Ignore Raycast"}));
}

void Autopilot::on_disable() {
  pad_.release_all();
}

void Autopilot::aim_past(BotZone& zone) {
  // A zone that names itself as its successor is the end of the line: the finish lies beyond.
  int live = 0;
  for (const auto& z : zone.next_zone)
    if (z && z.get() != &zone) ++live;
  BotZone* target = nullptr;
  if (live > 0) {
    int pick = random_.range(0, live);
    for (const auto& z : zone.next_zone)
      if (z && z.get() != &zone && pick-- == 0) target = z.get();
  }
  heading_ = engine::Ref<BotZone>(target);  // without a successor it heads for the finish
  react_timer_ = draw_reaction();
}

bool Autopilot::in_tutorial() const {
  const GameplayController* match = GameplayController::instance.get();
  return match && match->is_tutorial() && match->current_level;
}

float Autopilot::draw_reaction() {
  // The tutorial races nobody: there it reacts at once, like it steers true.
  if (reaction_time <= 0 || in_tutorial()) return 0;
  return random_.range(0.5f * reaction_time, 1.5f * reaction_time);
}

bool Autopilot::inside(const BotZone& zone, engine::Vec3 position) const {
  const auto* box = zone.game_object().get_component<engine::BoxCollider>();
  if (!box) return false;
  const engine::Bounds b = box->bounds();
  // The footprint counts, whatever the height: a zone is a stretch of the course.
  return position.x >= b.min().x && position.x <= b.max().x && position.z >= b.min().z &&
         position.z <= b.max().z;
}

engine::Vec3 Autopilot::aim_point(engine::Vec3 position) const {
  BotZone* zone = heading_.get();
  if (!zone) return goal_;
  const auto* box = zone->game_object().get_component<engine::BoxCollider>();
  if (!box) return zone->transform().position();
  // The nearest point of the zone's inner part: it cuts corners like a player does, but keeps
  // off the zone's rim, which on a narrow course is near the edge.
  const engine::Bounds b = box->bounds();
  const engine::Vec3 inner = b.extents * kZoneInner;
  return glm::clamp(position, b.center - inner, b.center + inner);
}

void Autopilot::on_trigger_enter(engine::Collider& other) {
  const std::string& tag = other.game_object().tag();
  if (tag == "Bot_Zone") {
    if (auto* zone = other.game_object().get_component<BotZone>()) aim_past(*zone);
  } else if (tag == "Bot_Bump") {
    bump_pending_ = true;
  }
}

bool Autopilot::ground_ahead(engine::Vec3 position, engine::Vec3 direction, float distance) const {
  const engine::Vec3 origin = position + direction * distance + engine::Vec3(0, 0.5f, 0);
  return scene().service<engine::PhysicsWorld>().ray_hits(origin, {0, -1, 0}, gap_depth + 1.5f,
                                                          ground_mask_);
}

bool Autopilot::obstacle_ahead(engine::Vec3 position, engine::Vec3 direction, float speed) const {
  // A knee-high ray from just outside the body: a bar, a block or a low wall in the way is
  // jumped; the ground, the course's own slopes and other racers are not obstacles.
  const engine::Vec3 origin = position + direction * kBodyClearance + engine::Vec3(0, -0.45f, 0);
  const auto hit = scene().service<engine::PhysicsWorld>().raycast(
      origin, direction, kObstacleLook + speed * kObstacleLookPerSpeed, obstacle_mask_);
  return hit && hit->collider && hit->collider->game_object().tag() != "Player";
}

void Autopilot::find_spinners(LevelBuilder* level) {
  spinners_of_ = engine::Ref<LevelBuilder>(level);
  spinners_.clear();
  if (!level) return;
  for (RotateObstacle* r : level->game_object().get_components_in_children<RotateObstacle>()) {
    float reach = 0;
    for (auto* box : r->game_object().get_components_in_children<engine::BoxCollider>())
      if (!box->is_trigger()) {
        const engine::Bounds b = box->bounds();
        reach = std::max(reach, std::max(b.extents.x, b.extents.z));
      }
    if (reach > 0) spinners_.push_back({engine::Ref<RotateObstacle>(r), reach});
  }
}

engine::Vec3 Autopilot::around_hubs(engine::Vec3 position, engine::Vec3 goal) const {
  for (const Spinner& s : spinners_) {
    const RotateObstacle* r = s.obstacle.get();
    if (!r || !r->game_object().active_in_hierarchy()) continue;
    const engine::Vec3 hub = r->transform().position();
    const engine::Vec3 path = flat(goal - position);
    const float length = engine::length(path);
    if (length < 1e-3f) continue;
    const engine::Vec3 along = path / length;
    const engine::Vec3 to_hub = flat(hub - position);
    const float ahead = glm::dot(to_hub, along);
    if (ahead < 0 || ahead > length + kHubClearance) continue;
    const engine::Vec3 side = to_hub - along * ahead;  // from the path to the hub
    const float miss = engine::length(side);
    if (miss >= kHubClearance) continue;
    // Pass the hub on the side where running on goes round with the bar: the bar then sweeps
    // the way through slowly and leaves gaps to run through; against it, it never does.
    const engine::Vec3 left(-along.z, 0, along.x);
    engine::Vec3 away = left;
    const float omega = r->torque.y;
    const engine::Vec3 q = left * kHubClearance;
    const engine::Vec3 q_next = q + along * 0.1f;
    const float turn =
        std::remainder(std::atan2(-q_next.z, q_next.x) - std::atan2(-q.z, q.x), 2 * kPi);
    if ((turn > 0) != (omega > 0)) away = -left;
    return engine::Vec3(hub.x, goal.y, hub.z) + away * kHubClearance;
  }
  return goal;
}

namespace {

/// The angle (degrees) by which a bar turning at `omega` must still turn to lie over the point at
/// offset `d` from its hub, less the half-width it and the body have there: 0 when it is already
/// over the body.
float turn_until_over(engine::Vec3 d, float bar_angle, float omega) {
  const float radius = std::max(engine::length(d), 0.3f);
  const float my_angle = std::atan2(-d.z, d.x);
  float gap = (omega > 0 ? my_angle - bar_angle : bar_angle - my_angle) * kRadToDeg;
  gap = std::fmod(std::fmod(gap, 180.0f) + 180.0f, 180.0f);  // the bar is a line: 180° apart
  const float half_width = std::atan(kBarHalfWidth / radius) * kRadToDeg;
  // Over the body until it has turned past by the same half-width on the other side.
  if (gap > 180.0f - half_width) return 0;
  return std::max(0.0f, gap - half_width);
}

}  // namespace

bool Autopilot::bar_in_the_way(engine::Vec3 position, engine::Vec3 direction, float speed) const {
  const float run = std::max(speed, kAssumedRunSpeed);
  for (const Spinner& s : spinners_) {
    const RotateObstacle* r = s.obstacle.get();
    if (!r || !r->game_object().active_in_hierarchy()) continue;
    const float omega = r->torque.y;  // degrees per second; positive carries +x towards -z
    if (std::abs(omega) < 1e-3f) continue;
    const engine::Vec3 hub = r->transform().position();
    const float sweep = s.reach + kBarHalfWidth;
    if (engine::length(flat(position - hub)) <= sweep) continue;  // inside: keep going
    const engine::Vec3 bar = r->transform().right();
    const float bar_angle = std::atan2(-bar.z, bar.x);
    // Run on along the way through the bar's circle and see whether the bar would be there.
    bool entered = false;
    for (float t = 0; t <= kSpinnerLookAhead; t += kSpinnerStep) {
      const engine::Vec3 d = flat(position + direction * (run * t) - hub);
      if (engine::length(d) > sweep) {
        if (entered) break;                  // out the other side
        if (t > kSpinnerEnterWithin) break;  // too far off to matter yet
        continue;
      }
      entered = true;
      const float turned = std::abs(omega) * t * (1 / kRadToDeg);
      const float angle_then = bar_angle + (omega > 0 ? turned : -turned);
      if (turn_until_over(d, angle_then, omega) < std::abs(omega) * kSpinnerStep) return true;
    }
  }
  return false;
}

void Autopilot::jump() {
  pad_.press_jump();
  jump_frames_ = kJumpHoldFrames;
  ++jumps_;
}

void Autopilot::update() {
  const float dt = time().delta_time();
  if (jump_frames_ > 0 && --jump_frames_ == 0) pad_.release_jump();
  jump_cooldown_ = std::max(0.0f, jump_cooldown_ - dt);

  PlayerController* p = player_.get();
  if (!p || !p->rigidbody || p->player_state != PlayerState::GO) {
    stand_down();
    return;
  }
  if (!racing_) {  // the start signal, or placed again after a knock-out: it sets off late
    racing_ = true;
    react_timer_ = draw_reaction();
    held_direction_ = engine::Vec3(0);
  }
  react_timer_ = std::max(0.0f, react_timer_ - dt);

  const engine::Vec3 position = p->rigidbody->position();
  choose_goal(position);
  const engine::Vec3 to_goal = flat(around_hubs(position, goal_) - position);
  const float to_goal_length = engine::length(to_goal);
  if (to_goal_length < kGoalReached) {
    pad_.release_stick();
    return;
  }
  engine::Vec3 direction = to_goal / to_goal_length;
  if (!react(direction)) return;
  const bool grounded = p->get_is_grounded();
  const engine::Vec3 velocity = p->rigidbody->velocity();
  const float speed = engine::length(flat(velocity));
  if (waits_for_bar(grounded, position, direction, speed, dt)) return;
  hold_with_thumb(direction, dt);
  jump_or_dive(*p, grounded, position, direction, velocity, dt);
}

void Autopilot::stand_down() {
  pad_.release_stick();
  bump_pending_ = false;
  still_timer_ = 0;
  racing_ = false;
}

void Autopilot::choose_goal(engine::Vec3 position) {
  // A zone of a course that has been put away (the last round's) means nothing any more.
  if (heading_ && !heading_->game_object().active_in_hierarchy()) heading_ = engine::Ref<BotZone>();
  // Already inside the zone it heads for (it was inside when that zone became the goal, so no
  // trigger will tell it, or the zone's trigger sits higher or lower than the character runs):
  // on to the next one. Zones in a loop stop after one lap.
  for (int hops = 0; hops < 4 && heading_ && inside(*heading_, position); ++hops)
    aim_past(*heading_);
  GameplayController* match = GameplayController::instance.get();
  LevelBuilder* level = match ? match->current_level.get() : nullptr;
  if (level != spinners_of_.get()) find_spinners(level);
  if (heading_) {
    goal_ = aim_point(position);
    return;
  }
  goal_ = level && level->Finish_Position ? level->Finish_Position->position()
                                          : position + engine::Vec3(0, 0, 10);
}

bool Autopilot::react(engine::Vec3& direction) {
  // Until it reacts to a change it runs on the way it ran (or, at the start, stands).
  if (react_timer_ > 0) {
    if (engine::length(held_direction_) == 0) {
      pad_.release_stick();
      still_timer_ = 0;
      return false;
    }
    direction = held_direction_;
  }
  held_direction_ = direction;
  return true;
}

bool Autopilot::waits_for_bar(bool grounded, engine::Vec3 position, engine::Vec3 direction,
                              float speed, float dt) {
  // A spinning bar would catch it on the way through: wait at the rim for the bar to go by.
  // A player who has waited a whole turn without seeing a gap goes for it.
  commit_timer_ = std::max(0.0f, commit_timer_ - dt);
  if (grounded && commit_timer_ <= 0 && bar_in_the_way(position, direction, speed)) {
    wait_timer_ += dt;
    if (wait_timer_ < kLongestWait) {
      pad_.release_stick();
      still_timer_ = 0;
      return true;
    }
    commit_timer_ = kCommitTime;
  }
  wait_timer_ = 0;
  return false;
}

void Autopilot::hold_with_thumb(engine::Vec3 direction, float dt) {
  // A thumb on a touch stick is never exact: the way it holds is off by a small angle that
  // changes now and then, which costs time on the straights and a fall now and then off a
  // narrow bridge. The tutorial races nobody, so there it steers true.
  noise_timer_ -= dt;
  if (in_tutorial()) {
    noise_angle_ = 0;
  } else if (noise_timer_ <= 0) {
    noise_timer_ = steering_noise_period;
    noise_angle_ = random_.range(-steering_noise, steering_noise) / kRadToDeg;
  }
  const float cos_miss = std::cos(noise_angle_), sin_miss = std::sin(noise_angle_);
  pad_.hold_stick({direction.x * cos_miss - direction.z * sin_miss,
                   direction.x * sin_miss + direction.z * cos_miss});
}

void Autopilot::jump_or_dive(PlayerController& p, bool grounded, engine::Vec3 position,
                             engine::Vec3 direction, engine::Vec3 velocity, float dt) {
  if (grounded) dived_ = false;
  const float speed = engine::length(flat(velocity));
  bool want_jump = bump_pending_ || obstacle_ahead(position, direction, speed);
  if (grounded && !ground_ahead(position, direction, gap_look_ahead)) want_jump = true;
  if (grounded && speed < kStillSpeed) {
    still_timer_ += dt;
    if (still_timer_ > stuck_time) {
      want_jump = true;
      still_timer_ = 0;
    }
  } else {
    still_timer_ = 0;
  }
  if (want_jump && grounded && jump_cooldown_ <= 0 && jump_frames_ == 0) {
    jump();
    jump_cooldown_ = kJumpCooldown;
    bump_pending_ = false;
    return;
  }
  // Falling with nothing below and nothing ahead: the jump will not make it, the dive might.
  if (!grounded && !dived_ && jump_frames_ == 0 && velocity.y < 0 && p.get_can_dive() &&
      !ground_ahead(position, direction, 0) && !ground_ahead(position, direction, 2.5f)) {
    jump();
    dived_ = true;
  }
}

}  // namespace game
