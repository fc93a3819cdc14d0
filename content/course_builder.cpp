#include "content/course_builder.h"

#include <cmath>
#include <map>
#include <memory>

#include "content/course_ambience.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/scene/layers.h"
#include "game/bots/bot_zone.h"
#include "game/bots/check_point_zone.h"
#include "game/camera/reset_camera.h"
#include "game/course/active_near_player.h"
#include "game/course/animation_starting_time.h"
#include "game/course/boost_pad.h"
#include "game/course/bullet_controller.h"
#include "game/course/cannon.h"
#include "game/course/cannon_ball.h"
#include "game/course/coin_controller.h"
#include "game/course/finish_line.h"
#include "game/course/gun_controller.h"
#include "game/course/rotate_obstacle.h"
#include "game/course/track_obstacle.h"
#include "game/course/translate_obstacle.h"
#include "game/flow/level_element.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Transform;
using engine::Vec3;

constexpr float kFloorThickness = 1;
// How far a floor reaches past each end of its piece.
constexpr float kJointOverlap = 0.25f;
// The catch volume far below reaches this far past the floors on every side, and is this thick.
constexpr float kCatchMargin = 400;
constexpr float kCatchThickness = 30;
// Each floor has a catch volume of its own close under it: its top lies this far below the
// floor's top (the floor's underside), so a character that leaves the track is knocked out within
// about half a second of falling (1 m takes 0.45 s from rest), long before the camera, which
// rides 9 m above it, could sink to the floors. It reaches this far out to each side of the
// track, and is this thick.
constexpr float kPieceCatchBelow = 1;
constexpr float kPieceCatchSide = 20;
constexpr float kPieceCatchThickness = 6;
// Rails stand wholly outside the floor's width, so they take nothing from the track.
constexpr float kRailThickness = 0.4f;
constexpr float kRadToDeg = 57.2957795f;

// Position and rotation are relative to `parent`. The object keeps scale 1, so children added to
// it keep the sizes they are given.
GameObject& node(Scene& s, Transform& parent, const std::string& name, Vec3 pos,
                 engine::Quat rot = engine::identity()) {
  GameObject& go = s.create_object(name, &parent);
  go.transform().set_local_position(pos);
  go.transform().set_local_rotation(rot);
  return go;
}

// A drawn box; the transform's scale gives its size, so it has no children of its own.
GameObject& visual_box(Scene& s, Transform& parent, const std::string& name, Vec3 pos, Vec3 size,
                       Color color, engine::Quat rot = engine::identity(),
                       engine::PrimitiveType mesh = engine::PrimitiveType::BOX) {
  GameObject& go = node(s, parent, name, pos, rot);
  go.transform().set_local_scale(size);
  auto& mr = go.add_component<engine::MeshRenderer>();
  mr.mesh = mesh;
  mr.material.color = color;
  return go;
}

// A drawn box that also collides (scaled unit box collider).
GameObject& solid_box(Scene& s, Transform& parent, const std::string& name, Vec3 pos, Vec3 size,
                      Color color, bool ground, engine::Quat rot = engine::identity()) {
  GameObject& go = visual_box(s, parent, name, pos, size, color, rot);
  // The collider's own size is left alone: the transform's scale already stretches it to `size`.
  // Setting the size here as well would apply it twice.
  go.add_component<engine::BoxCollider>();
  // Only floors are put on the Ground layer; rails, guide walls and hazard blocks stay on the
  // layer they were created with.
  if (ground) go.set_layer(engine::layers().name_to_layer("Ground"));
  return go;
}

// An invisible tagged trigger box of `size`.
GameObject& trigger_box(Scene& s, Transform& parent, const std::string& name,
                        const std::string& tag, Vec3 pos, Vec3 size,
                        engine::Quat rot = engine::identity()) {
  GameObject& go = node(s, parent, name, pos, rot);
  go.set_tag(tag);
  auto& box = go.add_component<engine::BoxCollider>();
  // The size goes on the collider and not on the transform, unlike in `visual_box`. That is why
  // pads, slime and camera volumes can have children whose offsets and sizes are plain units.
  box.set_size(size);
  box.set_is_trigger(true);
  return go;
}

// Degrees about the vertical axis; a positive turn carries +z towards +x, so 90 makes an object
// face +x.
engine::Quat yaw(float degrees) {
  return engine::euler(0, degrees, 0);
}

// SOLID has no tag of its own. Callers test for it first and build no trigger in that case.
const char* effect_tag(HazardEffect e) {
  switch (e) {
    case HazardEffect::OBSTACLE:
      return "Obstacle_Trigger";
    case HazardEffect::PUSHER:
      return "Pusher";
    case HazardEffect::BUMPER:
      return "Bumper";
    default:
      return "";
  }
}

// The block of a moving hazard: drawn and solid, with a slightly larger tagged trigger around it
// so its effect reaches a character pressed against it. An obstacle block is a trigger alone: it
// knocks out what it touches rather than shoving it.
void hazard_block(Scene& s, GameObject& mover, Vec3 size, HazardEffect effect, Color color) {
  // No solid collider in this branch, and the trigger is exactly as large as the drawn block.
  if (effect == HazardEffect::OBSTACLE) {
    visual_box(s, mover.transform(), "Block", {0, 0, 0}, size, color);
    trigger_box(s, mover.transform(), "Hit", effect_tag(effect), {0, 0, 0}, size);
    return;
  }
  solid_box(s, mover.transform(), "Block", {0, 0, 0}, size, color, false);
  // The 0.3 is added to the full size, so the trigger stands out 0.15 on each side: a block 2 wide
  // gets a trigger 2.3 wide. Without that margin the solid block would stop a character at the
  // trigger's very edge.
  if (effect != HazardEffect::SOLID)
    trigger_box(s, mover.transform(), "Hit", effect_tag(effect), {0, 0, 0}, size + Vec3(0.3f));
}

// Grows one axis-aligned box around all floors. `any` makes the first floor replace the default
// box; merging with the default would let it count as part of the course. Each floor must carry a
// BoxCollider, which `solid_box` provides. With no floors at all the box stays as constructed.
struct Layout {
  engine::Bounds floors;
  bool any = false;
  void add(const GameObject& floor) {
    const engine::Bounds b = floor.get_component<engine::BoxCollider>()->bounds();
    if (!any) {
      floors = b;
      any = true;
    } else {
      floors.encapsulate(b.min());
      floors.encapsulate(b.max());
    }
  }
};

// Two walls along z whose inner faces are flush with the floor's sides: for half width 2 the
// centres lie at x = -2.2 and 2.2. In the names, negative x is R. Ramps do not use this, since
// their rails must also shift along the slope's normal.
void rail_pair(Scene& s, Transform& e, float half_width, float length, float y, float pitch_deg,
               float rail_height, const ThemeSettings& theme) {
  const engine::Quat pitch = engine::euler(pitch_deg, 0, 0);
  for (int side = -1; side <= 1; side += 2) {
    const float x = static_cast<float>(side) * (half_width + kRailThickness / 2);
    solid_box(s, e, side < 0 ? "Rail_R" : "Rail_L", {x, y + rail_height / 2, length / 2},
              {kRailThickness, rail_height, length}, theme.edge, false, pitch);
  }
}

// The floor and walls of one piece, in the element's frame.
std::vector<GameObject*> build_piece(Scene& s, Transform& e, const ElementSettings& el,
                                     const ThemeSettings& theme) {
  // Only the floors are returned, for measuring the course later; rails, stripes and guide walls
  // are left out. Pieces start at z = 0 and run towards +z.
  std::vector<GameObject*> floors;
  const float w = el.width, l = el.length;
  const float rail_height = el.rail_height;
  switch (el.piece) {
    case PieceKind::STRAIGHT:
    case PieceKind::NARROW_BRIDGE:
    case PieceKind::WIDE_PLATFORM: {
      // A little longer than the piece at both ends, so the joints between pieces close.
      floors.push_back(&solid_box(s, e, "Floor", {0, -kFloorThickness / 2, l / 2},
                                  {w, kFloorThickness, l + 2 * kJointOverlap}, theme.floor, true));
      // The rails have the piece's bare length, without the overlap the floor gets.
      if (el.rails) rail_pair(s, e, w / 2, l, 0, 0, rail_height, theme);
      // Edge stripes, so the track's border reads from the camera.
      for (int side = -1; side <= 1; side += 2)
        visual_box(s, e, "Edge", {static_cast<float>(side) * (w / 2 - 0.15f), 0.01f, l / 2},
                   {0.3f, 0.04f, l}, theme.edge);
      break;
    }
    // A turn reads only the width and the angle: the pad is as deep as it is wide, and length and
    // rails have no effect.
    case PieceKind::TURN:
      // The pad square as the track comes in, and the same square turned the way it leaves: the
      // next piece's back edge lies on the second, so a turn of any angle leaves no hole.
      floors.push_back(&solid_box(s, e, "Floor", {0, -kFloorThickness / 2, w / 2},
                                  {w, kFloorThickness, w}, theme.floor, true));
      // Turned about the pad's own centre. It lies 0.01 lower so the two top faces do not share a
      // plane and flicker where they overlap.
      floors.push_back(&solid_box(s, e, "Floor_Out", {0, -kFloorThickness / 2 - 0.01f, w / 2},
                                  {w, kFloorThickness, w}, theme.floor, true, yaw(el.head_turn)));
      break;
    case PieceKind::RAMP: {
      // Length 4 and rise 3 give a slope of 5 and an angle of about 36.9 degrees. The surface's
      // middle is then (0, 1.5, 2) and its normal (0, 0.8, -0.6).
      const float a = std::atan2(el.rise, l);
      const float slope = std::sqrt(l * l + el.rise * el.rise);
      const Vec3 mid{0, el.rise / 2, l / 2};
      const Vec3 normal{0, std::cos(a), -std::sin(a)};
      // Negative, because a positive turn about x would dip the far end instead of raising it.
      const engine::Quat rot = engine::euler(-a * kRadToDeg, 0, 0);
      // Sinks the slab half its thickness along the normal, not straight down, so its top face
      // runs exactly from (0, 0, 0) to (0, rise, length). In the example above the centre comes to
      // (0, 1.1, 2.3).
      GameObject& f = solid_box(s, e, "Floor", mid - normal * (kFloorThickness / 2),
                                {w, kFloorThickness, slope}, theme.floor, true, rot);
      floors.push_back(&f);
      if (el.rails)
        for (int side = -1; side <= 1; side += 2)
          solid_box(s, e, side < 0 ? "Rail_R" : "Rail_L",
                    mid + normal * (rail_height / 2) +
                        Vec3(static_cast<float>(side) * (w / 2 + kRailThickness / 2), 0, 0),
                    {kRailThickness, rail_height, slope}, theme.edge, false, rot);
      break;
    }
    // Nothing is built, but the element still gets its Head_Point in `build`, and that is what
    // keeps the distance.
    case PieceKind::GAP:
      break;
    case PieceKind::FUNNEL: {
      // The floor is a plain rectangle as wide as the wider end; only the guide walls narrow the
      // way. They are built whether or not rails are switched on.
      const float wide = std::max(w, el.width_end);
      floors.push_back(&solid_box(s, e, "Floor", {0, -kFloorThickness / 2, l / 2},
                                  {wide, kFloorThickness, l}, theme.floor, true));
      // Guide walls from the mouth's edges to the neck's.
      const float dx = (w - el.width_end) / 2;
      // A mouth of 10, a neck of 4 and length 4 give dx = 3 and a wall length of 5. The wall
      // centres then lie at 14 / 4 + 0.2 = 3.7 to either side.
      const float len = std::sqrt(l * l + dx * dx);
      for (int side = -1; side <= 1; side += 2) {
        const float sd = static_cast<float>(side);
        // The sign turns each wall's far end towards the middle when the neck is the narrower end,
        // and outwards when it is the wider one.
        const float angle = std::atan2(-sd * dx, l) * kRadToDeg;
        // Centred at half the rail height but 1.5 times as tall, so each wall reaches a quarter of
        // the rail height below the floor's surface and as much above the usual rail top.
        solid_box(s, e, side < 0 ? "Guide_R" : "Guide_L",
                  {sd * ((w + el.width_end) / 4 + kRailThickness / 2), rail_height / 2, l / 2},
                  {kRailThickness, rail_height * 1.5f, len}, theme.edge, false, yaw(angle));
      }
      break;
    }
  }
  return floors;
}

// The catch volume close under one floor: the floor's own frame, as wide again as
// `kPieceCatchSide` on both sides, and no longer than the floor (the next piece has its own, and
// may lie lower, as a ramp going down does).
GameObject& piece_catch(Scene& s, Transform& e, const std::string& name, const GameObject& floor) {
  const Transform& f = floor.transform();
  const Vec3 size = f.local_scale();
  const engine::Quat rot = f.local_rotation();
  const Vec3 centre = f.local_position() +
                      rot * Vec3{0, size.y / 2 - kPieceCatchBelow - kPieceCatchThickness / 2, 0};
  return trigger_box(s, e, name, "Obstacle_Trigger", centre,
                     {size.x + 2 * kPieceCatchSide, kPieceCatchThickness, size.z}, rot);
}

// The catch volume behind the start, as close under the first floor as its own: a racer who turns
// round and runs off the back of the start is caught as soon as one who runs off a side.
GameObject& start_catch(Scene& s, Transform& e, const GameObject& floor) {
  const Transform& f = floor.transform();
  const Vec3 size = f.local_scale();
  const engine::Quat rot = f.local_rotation();
  const Vec3 centre =
      f.local_position() + rot * Vec3{0, size.y / 2 - kPieceCatchBelow - kPieceCatchThickness / 2,
                                      -(size.z + kPieceCatchSide) / 2};
  return trigger_box(s, e, "Catch_Behind", "Obstacle_Trigger", centre,
                     {size.x + 2 * kPieceCatchSide, kPieceCatchThickness, kPieceCatchSide}, rot);
}

// The catch volume of a gap: where the floor would be, so a jump that falls short is caught as
// soon as it drops below the edges.
GameObject& gap_catch(Scene& s, Transform& e, const std::string& name, const ElementSettings& el) {
  const float y = el.head_offset.y / 2 - kPieceCatchBelow - kPieceCatchThickness / 2;
  return trigger_box(s, e, name, "Obstacle_Trigger", {0, y, el.length / 2},
                     {el.width + 2 * kPieceCatchSide, kPieceCatchThickness, el.length});
}

void build_spinner(Scene& s, Transform& e, const std::string& name, const SpinnerSettings& sp,
                   const ThemeSettings& theme) {
  // Bar, hub and triggers are all children of the pivot, so the one rotating component carries
  // them round together.
  GameObject& pivot = node(s, e, name, sp.at);
  pivot.add_component<game::RotateObstacle>().torque = {0, sp.speed, 0};
  solid_box(s, pivot.transform(), "Bar", {0, 0, 0}, {sp.length, sp.thickness, sp.thickness},
            theme.hazard, false);
  visual_box(s, pivot.transform(), "Hub", {0, 0, 0}, Vec3(sp.thickness * 1.8f), theme.edge,
             engine::identity(), engine::PrimitiveType::SPHERE);
  const float half = sp.length / 2;
  // Every effect except a push is the same on both sides of the bar, so one trigger along its
  // whole length is enough; SOLID needs none.
  if (sp.effect != HazardEffect::PUSHER) {
    if (sp.effect != HazardEffect::SOLID)
      trigger_box(s, pivot.transform(), "Hit", effect_tag(sp.effect), {0, 0, 0},
                  {sp.length, sp.thickness + 0.4f, sp.thickness + 0.4f});
    return;
  }
  // Each half of the bar sweeps the other way: a positive turn carries +x towards -z. The pusher
  // volume of each half faces where that half is going, so a hit shoves along the sweep.
  const float sweep = sp.speed >= 0 ? 1.0f : -1.0f;
  // Each volume is half the bar long and centred on its half: a bar of 6 gets two volumes of 3, at
  // x = -1.5 and 1.5.
  for (int side = -1; side <= 1; side += 2) {
    // With a positive speed the +x half is turned by 180 degrees and the -x half not at all; a
    // negative speed swaps them. Speed 0 counts as positive.
    const bool towards_minus_z = (static_cast<float>(side) * sweep) > 0;
    trigger_box(s, pivot.transform(), side > 0 ? "Push_Right" : "Push_Left", "Pusher",
                {static_cast<float>(side) * half / 2, 0, 0},
                {half, sp.thickness + 0.4f, sp.thickness + 0.4f},
                yaw(towards_minus_z ? 180.0f : 0.0f));
  }
}

void build_shuttle(Scene& s, Transform& e, const std::string& name, const ShuttleSettings& sh,
                   const ThemeSettings& theme) {
  // The two end points are siblings of the moving block, not children; as children they would
  // travel along with it.
  GameObject& from = node(s, e, name + "_From", sh.from);
  GameObject& to = node(s, e, name + "_To", sh.to);
  // Facing from `from` to `to`: a pushing block shoves that way.
  const Vec3 d = sh.to - sh.from;
  // Only the horizontal direction counts: a path along +x gives 90 degrees, and a purely vertical
  // one gives 0.
  const float facing = std::atan2(d.x, d.z) * kRadToDeg;
  GameObject& mover = node(s, e, name, sh.from, yaw(facing));
  auto& tr = mover.add_component<game::TranslateObstacle>();
  tr.tr_from = from.transform();
  tr.tr_to = to.transform();
  tr.speed = sh.speed;
  tr.wait_time = sh.wait;
  // The block inherits the mover's turn, so its z size lies along the path and its x size across
  // it. For a path along +x, size.x therefore ends up along the element's z axis.
  hazard_block(s, mover, sh.size, sh.effect, theme.hazard);
}

void build_tracker(Scene& s, Transform& e, const std::string& name, const TrackerSettings& tk,
                   const ThemeSettings& theme) {
  // `start` indexes the list directly, so there must be at least one point and `start` must lie
  // within the list.
  GameObject& mover = node(s, e, name, tk.points[static_cast<std::size_t>(tk.start)]);
  auto& track = mover.add_component<game::TrackObstacle>();
  for (std::size_t i = 0; i < tk.points.size(); ++i) {
    // The points are siblings of the mover for the same reason as a shuttle's ends: they have to
    // stay put while it moves.
    GameObject& p = node(s, e, name + "_Point_" + std::to_string(i), tk.points[i]);
    p.add_component<game::TrackPointObstacle>();
    track.tr_points.emplace_back(p.transform());
  }
  // The same index that chose the mover's position, so the component begins at the point where the
  // block already stands.
  track.starting_index = tk.start;
  track.speed = tk.speed;
  hazard_block(s, mover, tk.size, tk.effect, theme.hazard);
}

engine::TemplateRef ball_template(const CannonSettings& c, const ThemeSettings& theme) {
  const float r = c.ball_radius;
  // Copied out of the settings because the lambda is stored in the template and can run after
  // `build` has returned, when references to the settings might no longer be valid.
  const Color looks[] = {theme.hazard, {0.18f, 0.18f, 0.22f, 1}, theme.accent};
  return std::make_shared<engine::ObjectTemplate>(
      "Cannon_Ball", [r, looks](Scene& s) -> GameObject& {
        GameObject& ball = s.create_object("Cannon_Ball");
        auto& rb = ball.add_component<engine::Rigidbody>();
        // The ball itself is a solid sphere on a moving body; its effect on characters comes from
        // the tagged "Hit" child.
        rb.set_mass(4);
        ball.add_component<engine::SphereCollider>().set_radius(r);
        auto& cb = ball.add_component<game::CannonBall>();
        int i = 0;
        // All three looks are made hidden and handed to the ball component, so the ball shows
        // nothing until one is activated. Each has twice the radius as its scale, to match the
        // collider's diameter.
        for (const Color& look : looks) {
          GameObject& l =
              visual_box(s, ball.transform(), "Look_" + std::to_string(i++), {0, 0, 0}, Vec3(2 * r),
                         look, engine::identity(), engine::PrimitiveType::SPHERE);
          l.set_active(false);
          cb.balls.emplace_back(l);
        }
        GameObject& hit = node(s, ball.transform(), "Hit", {0, 0, 0});
        hit.set_tag("Bumper");
        auto& sc = hit.add_component<engine::SphereCollider>();
        // Slightly larger than the solid sphere, so that touching the ball also means being inside
        // the trigger.
        sc.set_radius(r + 0.15f);
        sc.set_is_trigger(true);
        return ball;
      });
}

void build_cannon(Scene& s, Transform& e, const std::string& name, const CannonSettings& c,
                  const ThemeSettings& theme) {
  // Turn and pitch sit on two nested nodes: the base turns about the vertical, and the muzzle
  // tilts within that turned frame. The drawn barrel hangs on the base and stays level whatever
  // the pitch.
  GameObject& base = node(s, e, name + "_Base", c.at, yaw(c.turn));
  // Four radii long and centred two radii back, so the barrel ends exactly at the muzzle's
  // position.
  visual_box(s, base.transform(), "Barrel", {0, 0, -c.ball_radius * 2},
             {c.ball_radius * 2.4f, c.ball_radius * 2.4f, c.ball_radius * 4},
             {0.2f, 0.2f, 0.25f, 1});
  // Positive pitch in the settings aims upwards, hence the minus, as with the ramp's angle.
  GameObject& muzzle = node(s, base.transform(), name, {0, 0, 0}, engine::euler(-c.pitch, 0, 0));
  auto& cannon = muzzle.add_component<game::Cannon>();
  cannon.fire_timer = c.interval;
  cannon.timer_delay = c.delay;
  cannon.fire_velocity = c.velocity;
  cannon.ball_prefab = ball_template(c, theme);
}

void build_gun(Scene& s, Transform& e, const std::string& name, const GunSettings& g,
               const ThemeSettings& theme) {
  // The body spans z -1.2 to 0.2, which puts the muzzle at 0.4 just in front of it.
  GameObject& gun = node(s, e, name, g.at, yaw(g.turn));
  visual_box(s, gun.transform(), "Body", {0, 0, -0.5f}, {0.8f, 0.8f, 1.4f}, {0.2f, 0.2f, 0.25f, 1});
  GameObject& muzzle = node(s, gun.transform(), "Muzzle", {0, 0, 0.4f});
  auto& controller = gun.add_component<game::GunController>();
  // All bullets are created up front at the muzzle and handed to the controller, so the setting
  // fixes how many objects the gun owns.
  for (int i = 0; i < g.bullets; ++i) {
    GameObject& b = node(s, muzzle.transform(), "Bullet_" + std::to_string(i), {0, 0, 0});
    b.set_tag("Pusher");
    auto& box = b.add_component<engine::BoxCollider>();
    // Larger than the drawn shell in every direction, so a near miss by eye can still count as a
    // hit.
    box.set_size({0.6f, 0.6f, 0.9f});
    box.set_is_trigger(true);
    visual_box(s, b.transform(), "Shell", {0, 0, 0}, {0.35f, 0.35f, 0.7f}, theme.hazard,
               engine::identity(), engine::PrimitiveType::CAPSULE);
    controller.bullets.emplace_back(b.add_component<game::BulletController>());
  }
  // The gun's firing rhythm is a looping clip whose event pulls the trigger.
  auto clip = engine::make_clip("Gun_fire", g.interval, engine::WrapMode::LOOP);
  // The event has to lie inside the loop, so the delay is wrapped and acts as a phase: delay 5
  // with interval 2 places the shot 1 s into each cycle. The interval must be above zero for the
  // remainder to be defined.
  clip->add_event(std::fmod(g.delay, g.interval), "fire");
  auto& player = gun.add_component<engine::ClipPlayer>();
  player.add_clip(clip);
  player.clip = clip;
  player.play_automatically = true;
}

void build_coin(Scene& s, Transform& e, const std::string& name, const CoinSettings& c) {
  // The trigger sits on the root, while everything animated sits on the child. The pick-up clip
  // can therefore scale the picture to nothing without touching the collider.
  GameObject& root = node(s, e, name, c.at);
  auto& sc = root.add_component<engine::SphereCollider>();
  sc.set_radius(0.6f);
  sc.set_is_trigger(true);
  GameObject& vis = node(s, root.transform(), "Coin_Visual", {0, 0, 0});
  auto idle = engine::make_clip("Coin_idle", 2, engine::WrapMode::LOOP);
  // One full turn in 2 s; 360 degrees is the same pose as 0, so the loop shows no jump.
  idle->add_curve(engine::ClipCurve::setter(
      "localRotation.y",
      [](GameObject& g, float v) { g.transform().set_local_rotation(engine::euler(0, v, 0)); },
      {{0, 0}, {2, 360}}));
  auto picked = engine::make_clip("Coin_picked_up", 0.4f);
  // Swells to 1.4 at 0.15 s, then shrinks to 0 exactly at the clip's end, so the coin is no longer
  // visible when the end event is raised.
  picked->add_curve(engine::ClipCurve::uniform_scale({{0, 1}, {0.15f, 1.4f}, {0.4f, 0}}));
  picked->add_end_event("on_anim_picked_up_ended");
  auto& player = vis.add_component<engine::ClipPlayer>();
  player.add_clip(idle);
  player.add_clip(picked);
  // Neither clip starts by itself; the coin component receives the player through `anim`.
  player.play_automatically = false;
  auto& fx = vis.add_component<engine::ParticleEffect>();
  fx.particles_per_play = 16;
  fx.start_color = {1, 0.86f, 0.25f, 1};
  fx.start_size = 0.15f;
  auto& coin = vis.add_component<game::CoinController>();
  coin.anim = player;
  coin.fx = fx;
  visual_box(s, vis.transform(), "Disc", {0, 0, 0}, {0.9f, 0.9f, 0.18f}, {1, 0.82f, 0.2f, 1},
             engine::identity(), engine::PrimitiveType::SPHERE);
}

// A volume that shows a floating chevron while the player's character is inside it.
void build_hint(Scene& s, Transform& e, const std::string& name, const HintSettings& h,
                const ThemeSettings& theme) {
  GameObject& volume = trigger_box(s, e, name, "Untagged", h.box.at, h.box.size);
  // The sign is a sibling of the volume, placed in the element's frame. Without a position of its
  // own it floats 3 units above the centre of the box, not above its top.
  GameObject& sign =
      node(s, e, name + "_Sign", h.has_sign_at ? h.sign_at : h.box.at + Vec3(0, 3, 0));
  // The wings tilt 35 degrees in opposite directions with their inner ends raised, so they form a
  // peak in the middle.
  for (int side = -1; side <= 1; side += 2)
    visual_box(s, sign.transform(), side < 0 ? "Wing_R" : "Wing_L",
               {static_cast<float>(side) * 0.45f, 0, 0}, {1.2f, 0.3f, 0.3f}, theme.accent,
               engine::euler(0, 0, static_cast<float>(side) * -35.0f));
  sign.add_component<game::RotateObstacle>().torque = {0, 90, 0};
  volume.add_component<game::ActiveNearPlayer>().ui_object = sign;
}

// A racer sent into a zone or a checkpoint goes to a point drawn in the box's world bounds. On a
// piece turned in the world those bounds reach past the turned box, and a bot aiming at such a
// corner would stand there for ever without entering the zone. So these boxes stand square to
// the world once the course is laid out, as large as the bounds of the box the file gives in the
// piece's frame: the point drawn always lies in the box. (Laying the course out again puts every
// piece where it was, so they stay square.)
void square_to_the_world(GameObject& box) {
  Transform& t = box.transform();
  auto* collider = box.get_component<engine::BoxCollider>();
  const glm::mat3 turn = glm::mat3_cast(t.rotation());
  const Vec3 size = collider->size();
  Vec3 bounds{0};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) bounds[row] += std::fabs(turn[col][row]) * size[col];
  collider->set_size(bounds);
  t.set_rotation(engine::identity());
}

GameObject& camera_volume(Scene& s, Transform& parent, const std::string& name, Vec3 pos, Vec3 size,
                          Vec3 camera_at) {
  GameObject& v = trigger_box(s, parent, name, "Camera_Trigger", pos, size);
  auto& rc = v.add_component<game::ResetCamera>();
  // `camera_at` is relative to the volume's centre, not to the element. At the start, volume (0,
  // 2, 2) and offset (0, 6, -10) put the camera point at (0, 8, -8) in the element.
  GameObject& at = node(s, v.transform(), "Camera_Position", camera_at);
  rc.camera_position = at.transform();
  rc.transition_speed = 2;
  return v;
}

void build_finish(Scene& s, GameObject& root, const CourseSettings& c, BuiltCourse& out) {
  const ThemeSettings& theme = c.theme;
  // Everything below hangs on this one node with offsets from its origin, so `build` can later
  // move the whole finish by placing the node alone.
  GameObject& line = node(s, root.transform(), "Finish_Line", {0, 0, 0});
  node(s, line.transform(), "Finish_Point", {0, 1, 0});
  auto& finish = line.add_component<game::FinishLine>();
  const float w = c.finish.width;
  // Raised by half its height so that it stands on the floor; the caller gets a pointer to it
  // through `out`.
  out.finish_trigger =
      &trigger_box(s, line.transform(), "Finish_Trigger", "Finish_Trigger",
                   {0, c.finish.height / 2, 0}, {w, c.finish.height, c.finish.depth});
  for (int side = -1; side <= 1; side += 2)
    visual_box(s, line.transform(), side < 0 ? "Post_R" : "Post_L",
               {static_cast<float>(side) * (w / 2 + 0.3f), 2.5f, 0}, {0.6f, 5, 0.6f}, theme.edge);
  visual_box(s, line.transform(), "Banner", {0, 5.2f, 0}, {w + 1.2f, 0.9f, 0.4f}, theme.accent);
  // Pennants along the banner, swaying out of step with one another.
  auto sway = engine::make_clip("Pennant_sway", 1.6f, engine::WrapMode::LOOP);
  // Begins and ends at -12 degrees, so the loop closes without a jerk.
  sway->add_curve(engine::ClipCurve::setter(
      "localRotation.z",
      [](GameObject& g, float v) { g.transform().set_local_rotation(engine::euler(0, 0, v)); },
      {{0, -12}, {0.8f, 12}, {1.6f, -12}}));
  const int pennants = 5;
  for (int i = 0; i < pennants; ++i) {
    // Centres of five equal shares of the width: for width 10 they are -4, -2, 0, 2 and 4.
    const float x = -w / 2 + w * (static_cast<float>(i) + 0.5f) / static_cast<float>(pennants);
    // y = 5.65 is the banner's upper edge (5.2 + 0.45). The cloth is raised by half its height, so
    // it swings about its lower edge.
    GameObject& pennant = node(s, line.transform(), "Pennant_" + std::to_string(i), {x, 5.65f, 0});
    visual_box(s, pennant.transform(), "Cloth", {0, 0.45f, 0}, {0.7f, 0.9f, 0.08f},
               i % 2 ? theme.hazard : theme.edge);
    auto& animator = pennant.add_component<engine::Animator>();
    animator.add_state({"playanim", sway});
    // Start times run 0, 0.2, 0.4, 0.6 and 0.8; equal values would have all pennants swing
    // together.
    pennant.add_component<game::AnimationStartingTime>().start_time =
        static_cast<float>(i) / static_cast<float>(pennants);
  }
  // A chequered strip on the floor.
  for (int i = 0; i < 12; ++i)
    visual_box(s, line.transform(), "Check_" + std::to_string(i),
               {-w / 2 + w / 12 * (static_cast<float>(i) + 0.5f), 0.02f, 0}, {w / 12, 0.04f, 1},
               i % 2 ? Color{0.1f, 0.1f, 0.12f, 1} : Color{0.97f, 0.97f, 0.97f, 1});
  GameObject& confetti = node(s, line.transform(), "Confetti", {0, 5.6f, 0});
  auto& fx = confetti.add_component<engine::ParticleEffect>();
  fx.particles_per_play = 80;
  fx.start_lifetime = 1.6f;
  fx.start_speed = 6;
  fx.start_size = 0.3f;
  fx.spread_angle = 45;
  fx.start_color = theme.accent;
  finish.fx = fx;
  // These two views have no trigger volume, unlike the one from `camera_volume`; the finish line
  // holds them and nothing here sets them off by contact. Both look points lie on the -z side of
  // the line, one low and one high.
  GameObject& ground_view = node(s, line.transform(), "Camera_Ground", {0, 0, 0});
  auto& ground_rc = ground_view.add_component<game::ResetCamera>();
  ground_rc.camera_position =
      node(s, ground_view.transform(), "Camera_Position", {0, 4, -10}).transform();
  GameObject& aerial_view = node(s, line.transform(), "Camera_Aerial", {0, 0, 0});
  auto& aerial_rc = aerial_view.add_component<game::ResetCamera>();
  aerial_rc.camera_position =
      node(s, aerial_view.transform(), "Camera_Position", {0, 18, -14}).transform();
  finish.reset_camera = ground_rc;
  finish.reset_camera_arial = aerial_rc;
}

}  // namespace

BuiltCourse CourseBuilder::build(Scene& s, const CourseSettings& c, std::string name,
                                 Transform* parent) {
  BuiltCourse out;
  GameObject& root = s.create_object(std::move(name), parent);
  out.root = &root;
  out.builder = &root.add_component<game::LevelBuilder>();
  root.add_component<CourseAmbience>().sky = c.theme.sky;
  const ThemeSettings& theme = c.theme;

  std::vector<GameObject*> floors;
  std::map<std::string, game::BotZone*> zones;
  std::vector<std::pair<game::BotZone*, const ZoneSettings*>> links;
  std::vector<GameObject*> aim_boxes;  // zones and checkpoints: racers are sent to points in them
  GameObject* last = nullptr;
  for (std::size_t i = 0; i < c.elements.size(); ++i) {
    const ElementSettings& el = c.elements[i];
    static const char* kPieceNames[] = {"Straight", "Turn",          "Ramp",  "Bridge",
                                        "Gap",      "Wide_Platform", "Funnel"};
    GameObject& e = s.create_object(
        "Element_" + std::to_string(i) + "_" + kPieceNames[static_cast<int>(el.piece)],
        &root.transform());
    e.add_component<game::LevelElement>();
    Transform& et = e.transform();
    node(s, et, "Head_Point", el.head_offset, yaw(el.head_turn));
    node(s, et, "Mid_Point", el.head_offset * 0.5f);
    const std::vector<GameObject*> piece_floors = build_piece(s, et, el, theme);
    for (std::size_t k = 0; k < piece_floors.size(); ++k) {
      floors.push_back(piece_floors[k]);
      out.catch_volumes.push_back(
          &piece_catch(s, et, "Catch_" + std::to_string(k), *piece_floors[k]));
    }
    if (el.piece == PieceKind::GAP) out.catch_volumes.push_back(&gap_catch(s, et, "Catch", el));
    if (i == 0 && !piece_floors.empty())
      out.catch_volumes.push_back(&start_catch(s, et, *piece_floors[0]));

    auto n = [](const char* kind, std::size_t k) {
      return std::string(kind) + "_" + std::to_string(k);
    };
    for (std::size_t k = 0; k < el.spinners.size(); ++k)
      build_spinner(s, et, n("Spinner", k), el.spinners[k], theme);
    for (std::size_t k = 0; k < el.shuttles.size(); ++k)
      build_shuttle(s, et, n("Shuttle", k), el.shuttles[k], theme);
    for (std::size_t k = 0; k < el.trackers.size(); ++k)
      build_tracker(s, et, n("Tracker", k), el.trackers[k], theme);
    for (std::size_t k = 0; k < el.cannons.size(); ++k)
      build_cannon(s, et, n("Cannon", k), el.cannons[k], theme);
    for (std::size_t k = 0; k < el.guns.size(); ++k)
      build_gun(s, et, n("Gun", k), el.guns[k], theme);
    for (std::size_t k = 0; k < el.boost_pads.size(); ++k) {
      const PadSettings& p = el.boost_pads[k];
      GameObject& pad =
          trigger_box(s, et, n("Boost_Pad", k), "Boost_Pad", p.at, p.size, yaw(p.turn));
      pad.add_component<game::BoostPad>();
      visual_box(s, pad.transform(), "Arrow", {0, -p.size.y / 2 + 0.03f, 0},
                 {p.size.x, 0.05f, p.size.z}, theme.accent);
      visual_box(s, pad.transform(), "Chevron", {0, -p.size.y / 2 + 0.06f, p.size.z / 4},
                 {p.size.x * 0.5f, 0.05f, p.size.z * 0.2f}, theme.edge);
    }
    for (std::size_t k = 0; k < el.slime.size(); ++k) {
      const PadSettings& p = el.slime[k];
      GameObject& slime = trigger_box(s, et, n("Slime", k), "Slime", p.at, p.size, yaw(p.turn));
      visual_box(s, slime.transform(), "Goo", {0, -p.size.y / 2 + 0.03f, 0},
                 {p.size.x, 0.06f, p.size.z}, {0.45f, 0.85f, 0.2f, 0.85f});
    }
    for (std::size_t k = 0; k < el.boost_discs.size(); ++k) {
      const RoundSettings& d = el.boost_discs[k];
      GameObject& disc = node(s, et, n("Boost_Disc", k), d.at);
      disc.set_tag("Boost_Disc");
      auto& sc = disc.add_component<engine::SphereCollider>();
      sc.set_radius(d.radius);
      sc.set_is_trigger(true);
      GameObject& spin = node(s, disc.transform(), "Spin", {0, 0, 0});
      spin.add_component<game::RotateObstacle>().torque = {0, 120, 0};
      visual_box(s, spin.transform(), "Disc", {0, 0.02f, 0}, {d.radius * 2, 0.05f, d.radius * 2},
                 theme.accent, engine::identity(), engine::PrimitiveType::SPHERE);
      visual_box(s, spin.transform(), "Stripe", {0, 0.05f, 0}, {d.radius * 1.8f, 0.06f, 0.3f},
                 theme.edge);
    }
    for (std::size_t k = 0; k < el.bumpers.size(); ++k) {
      const RoundSettings& b = el.bumpers[k];
      GameObject& post = node(s, et, n("Bumper", k), b.at);
      post.set_tag("Bumper");
      auto& sc = post.add_component<engine::SphereCollider>();
      sc.set_radius(b.radius + 0.3f);
      sc.set_is_trigger(true);
      GameObject& body =
          visual_box(s, post.transform(), "Post", {0, 0, 0}, Vec3(b.radius * 2), theme.accent,
                     engine::identity(), engine::PrimitiveType::SPHERE);
      body.add_component<engine::SphereCollider>().set_radius(0.5f);
    }
    for (std::size_t k = 0; k < el.pushers.size(); ++k) {
      const PadSettings& p = el.pushers[k];
      GameObject& push = trigger_box(s, et, n("Pusher", k), "Pusher", p.at, p.size, yaw(p.turn));
      visual_box(s, push.transform(), "Plate", {0, -p.size.y / 2 + 0.05f, 0},
                 {p.size.x, 0.1f, p.size.z}, theme.hazard);
    }
    for (std::size_t k = 0; k < el.coins.size(); ++k) build_coin(s, et, n("Coin", k), el.coins[k]);
    for (const ZoneSettings& z : el.zones) {
      GameObject& zo = trigger_box(s, et, "Zone_" + z.name, "Bot_Zone", z.box.at, z.box.size);
      aim_boxes.push_back(&zo);
      game::BotZone& bz = zo.add_component<game::BotZone>();
      zones[z.name] = &bz;
      links.emplace_back(&bz, &z);
    }
    for (std::size_t k = 0; k < el.bot_bumps.size(); ++k)
      trigger_box(s, et, n("Bot_Bump", k), "Bot_Bump", el.bot_bumps[k].at, el.bot_bumps[k].size);
    for (std::size_t k = 0; k < el.checkpoints.size(); ++k) {
      GameObject& cp = trigger_box(s, et, n("CheckPoint", k), "CheckPoint_Zone",
                                   el.checkpoints[k].at, el.checkpoints[k].size);
      cp.add_component<game::CheckPointZone>();
      aim_boxes.push_back(&cp);
    }
    for (std::size_t k = 0; k < el.hints.size(); ++k)
      build_hint(s, et, n("Hint", k), el.hints[k], theme);
    if (i == 0) {
      GameObject& spawns = node(s, et, "Spawn_Points", {0, 0, 0});
      for (std::size_t k = 0; k < c.spawn_points.size(); ++k)
        out.builder->spawn_points.emplace_back(
            node(s, spawns.transform(), n("Spawn", k), c.spawn_points[k]).transform());
      camera_volume(s, et, "Camera_Trigger_Start", {0, 2, 2}, {el.width, 6, 4}, {0, 6, -10});
    }
    last = &e;
  }
  for (auto& [zone, settings] : links)
    for (const std::string& next : settings->next)
      if (auto it = zones.find(next); it != zones.end()) zone->next_zone.emplace_back(*it->second);

  build_finish(s, root, c, out);
  out.builder->build();
  for (GameObject* box : aim_boxes) square_to_the_world(*box);

  // The finish line stands where the last piece ends.
  if (last)
    if (const Transform* head = last->transform().find_child("Head_Point")) {
      Transform& line = *root.transform().find_child("Finish_Line");
      line.set_position_and_rotation(head->position(), head->rotation());
    }

  Layout layout;
  for (GameObject* f : floors) layout.add(*f);
  out.floor_bounds = layout.floors;
  out.floors = floors;
  // The last catch: a thick slab under everything and far wider than the course, so whatever
  // falls past the floors' own catch volumes is caught and knocked out, also when a hit flings
  // it a long way.
  const engine::Bounds& b = layout.floors;
  const float bottom = b.min().y - c.catch_depth;
  const Vec3 size{b.size().x + 2 * kCatchMargin, kCatchThickness, b.size().z + 2 * kCatchMargin};
  out.catch_volume =
      &trigger_box(s, root.transform(), "Catch_Volume", "Obstacle_Trigger", {0, 0, 0}, size);
  out.catch_volume->transform().set_position(
      {b.center.x, bottom - kCatchThickness / 2, b.center.z});
  // The sea the course stands in, a little below the catch volume's top.
  GameObject& sea = visual_box(s, root.transform(), "Backdrop", {0, 0, 0},
                               {(b.size().x + 120) / 5, 1, (b.size().z + 120) / 5}, theme.backdrop,
                               engine::identity(), engine::PrimitiveType::PLANE);
  sea.transform().set_position({b.center.x, bottom + 2, b.center.z});
  return out;
}

}  // namespace content
