#pragma once
// The settings records of a course file: one record per kind of thing a course holds, each field
// with its default and its unit. Positions are in the frame of the element they belong to: the
// track runs along +z from the element's start, x is across the track, y is up, the floor's top
// is at y = 0. Angles are degrees; a turn is about the vertical axis, a positive one turning +z
// towards +x.

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace content {

/// The track pieces of the course library.
enum class PieceKind {
  STRAIGHT,       ///< a flat floor, `length` long and `width` wide
  TURN,           ///< a square pad `width` on a side where the track changes direction
  RAMP,           ///< a floor that climbs `rise` over its `length`
  NARROW_BRIDGE,  ///< a flat floor without rails, narrow by default
  GAP,            ///< no floor at all: `length` of empty air to jump over
  WIDE_PLATFORM,  ///< a flat floor, wide by default, with rails
  FUNNEL,         ///< a flat floor whose guide walls narrow from `width` to `width_end`
};

/// What touching a moving block does to a character.
enum class HazardEffect {
  OBSTACLE,  ///< knocks the character out ("Obstacle_Trigger"): it returns at its checkpoint
  PUSHER,    ///< shoves the character along the block's forward direction ("Pusher")
  BUMPER,    ///< bounces the character away from the block's centre ("Bumper")
  SOLID,     ///< only blocks the way
};

/// An axis-aligned box volume in an element's frame.
struct VolumeSettings {
  /// Centre of the box, world units in the element's frame. Required.
  engine::Vec3 at{0};
  /// Full size of the box, world units. Default 4 × 3 × 4.
  engine::Vec3 size{4, 3, 4};
};

/// A navigation zone: bots aim at a random point inside it, then at one of its successors.
struct ZoneSettings {
  /// Name, unique in the course; successors are named by it. Required.
  std::string name;
  /// The zone's box (default size 4 × 3 × 4 world units).
  VolumeSettings box;
  /// Names of the zones a bot may head for next. Required, at least one for a reachable zone.
  std::vector<std::string> next;
};

/// A spinning sweeper bar ("spinners"): a solid bar turning about its centre, shoving what it hits.
struct SpinnerSettings {
  /// Pivot, world units. Required.
  engine::Vec3 at{0};
  /// Bar length, world units. Default 8.
  float length = 8;
  /// Bar thickness (and height), world units. Default 0.6.
  float thickness = 0.6f;
  /// Turning speed, degrees per second; negative turns the other way. Default 60.
  float speed = 60;
  /// What the bar does to a character it hits. Default "pusher" (shoved along the sweep).
  HazardEffect effect = HazardEffect::PUSHER;
};

/// A block shuttling between two points ("shuttles").
struct ShuttleSettings {
  /// First end point, world units. Required.
  engine::Vec3 from{0};
  /// Second end point, world units. Required.
  engine::Vec3 to{0};
  /// Block size, world units. Default 2 × 2 × 2.
  engine::Vec3 size{2, 2, 2};
  /// Legs per second (one leg takes 1 / speed seconds whatever its length). Default 0.5.
  float speed = 0.5f;
  /// Rest at each end, seconds. Default 1.
  float wait = 1;
  /// What touching the block does. Default "pusher".
  HazardEffect effect = HazardEffect::PUSHER;
};

/// A block travelling a closed track of points ("trackers").
struct TrackerSettings {
  /// Track points, world units, visited in order and closed back to the first. Required, two or
  /// more, no two consecutive points at the same place.
  std::vector<engine::Vec3> points;
  /// Index of the starting point. Default 0.
  int start = 0;
  /// Travel speed, world units per second. Default 4.
  float speed = 4;
  /// Block size, world units. Default 1.5 × 1.5 × 1.5.
  engine::Vec3 size{1.5f, 1.5f, 1.5f};
  /// What touching the block does. Default "bumper".
  HazardEffect effect = HazardEffect::BUMPER;
};

/// A cannon firing physics balls ("cannons").
struct CannonSettings {
  /// Muzzle position, world units. Required.
  engine::Vec3 at{0};
  /// Aim about the vertical axis, degrees (0 fires along +z of the element). Default 0.
  float turn = 0;
  /// Aim above the horizontal, degrees. Default 0.
  float pitch = 0;
  /// Seconds between shots. Default 3.
  float interval = 3;
  /// Seconds from activation to the first shot. Default 0.
  float delay = 0;
  /// Launch speed of a ball, world units per second. Default 10.
  float velocity = 10;
  /// Ball radius, world units. Default 0.6.
  float ball_radius = 0.6f;
};

/// A gun firing bullets in turn ("guns").
struct GunSettings {
  /// Muzzle position, world units. Required.
  engine::Vec3 at{0};
  /// Aim about the vertical axis, degrees. Default 0.
  float turn = 0;
  /// Number of bullets, fired round-robin. Default 3, at least 1.
  int bullets = 3;
  /// Seconds between shots. Default 1.
  float interval = 1;
  /// Seconds into the firing rhythm at which the gun starts (offsets guns from one another). 0.
  float delay = 0;
};

/// A flat pad on the floor: boost pads, slime, pushers.
struct PadSettings {
  /// Centre, world units. Required.
  engine::Vec3 at{0};
  /// Facing about the vertical axis, degrees: boost pads and pushers push along it. Default 0.
  float turn = 0;
  /// Full size, world units. Default 3 × 0.5 × 3.
  engine::Vec3 size{3, 0.5f, 3};
};

/// A round thing: boost discs and bumpers.
struct RoundSettings {
  /// Centre, world units. Required.
  engine::Vec3 at{0};
  /// Radius, world units. Default 1.
  float radius = 1;
};

/// A coin pickup ("coins").
struct CoinSettings {
  /// Position, world units. Required.
  engine::Vec3 at{0};
};

/// A hint sign that pops up while the player's character is in its volume ("hints"): the
/// tutorial's pointers to a turn or a jump.
struct HintSettings {
  /// The volume that shows the sign (default size 4 × 3 × 4 world units).
  VolumeSettings box;
  /// Where the sign floats, world units. Default 3 above the volume's centre.
  engine::Vec3 sign_at{0};
  /// Whether `sign_at` was given.
  bool has_sign_at = false;
};

/// One element of a course: a track piece and what stands on it.
struct ElementSettings {
  /// Piece kind ("straight", "turn", "ramp", "narrow_bridge", "gap", "wide_platform", "funnel").
  /// Required.
  PieceKind piece = PieceKind::STRAIGHT;
  /// Length along +z, world units. Default 20 (a turn's pad uses `width` instead).
  float length = 20;
  /// Width across the track, world units. Default 12 (narrow bridge 3, wide platform 24).
  float width = 12;
  /// A funnel's width at its far end, world units. Default: `width` / 2.
  float width_end = 0;
  /// A ramp's climb over its length, world units (negative descends). Default 3.
  float rise = 3;
  /// Whether low walls line both sides. Default true except for narrow bridges, gaps and turns.
  bool rails = true;
  /// Height of the rails, world units. Default 1.
  float rail_height = 1;
  /// Where the next element begins: the "Head_Point" offset in this element's frame. Required.
  engine::Vec3 head_offset{0};
  /// How the track turns at the head point, degrees about the vertical axis. Default 0.
  float head_turn = 0;

  std::vector<SpinnerSettings> spinners;    ///< Spinning sweeper bars.
  std::vector<ShuttleSettings> shuttles;    ///< Shuttling blocks.
  std::vector<TrackerSettings> trackers;    ///< Blocks on closed tracks.
  std::vector<CannonSettings> cannons;      ///< Ball cannons.
  std::vector<GunSettings> guns;            ///< Bullet guns.
  std::vector<PadSettings> boost_pads;      ///< Pads that speed a character along their facing.
  std::vector<PadSettings> slime;           ///< Patches that slow a character down.
  std::vector<RoundSettings> boost_discs;   ///< Discs that sweep a character around.
  std::vector<RoundSettings> bumpers;       ///< Posts that bounce a character away.
  std::vector<PadSettings> pushers;         ///< Pads that launch a character along their facing.
  std::vector<CoinSettings> coins;          ///< Coin pickups.
  std::vector<ZoneSettings> zones;          ///< Navigation zones of the bots.
  std::vector<VolumeSettings> bot_bumps;    ///< Volumes where bots jump.
  std::vector<VolumeSettings> checkpoints;  ///< Checkpoint zones.
  std::vector<HintSettings> hints;          ///< Signs shown while the player is near.
};

/// The colours of a course.
struct ThemeSettings {
  /// Track floors (RGB 0–1). Default a warm grey.
  engine::Color floor{0.86f, 0.84f, 0.78f, 1};
  /// Rails, edges and posts. Default white.
  engine::Color edge{0.97f, 0.97f, 0.97f, 1};
  /// Moving and shooting hazards. Default orange.
  engine::Color hazard{0.93f, 0.36f, 0.16f, 1};
  /// Pads, discs and bumpers. Default cyan.
  engine::Color accent{0.2f, 0.78f, 0.9f, 1};
  /// The sky the race camera shows while the course is on. Default light blue.
  engine::Color sky{0.55f, 0.78f, 0.98f, 1};
  /// The backdrop far below the track (the sea the course floats over). Default deep blue.
  engine::Color backdrop{0.16f, 0.38f, 0.62f, 1};
};

/// The finish line at the last element's head point.
struct FinishSettings {
  /// Width of the finish gate, world units. Default 12.
  float width = 12;
  /// Height of the finish trigger, world units. Default 4.
  float height = 4;
  /// Depth of the finish trigger along the track, world units. Default 2.
  float depth = 2;
};

/// A whole course file.
struct CourseSettings {
  /// The name shown for the course. Required.
  std::string name;
  /// The round it is played in: -1 the tutorial, 0–3 the match rounds (3 the final). Required
  /// ("tutorial" or a number in the file).
  int round = 0;
  /// The course's colours.
  ThemeSettings theme;
  /// Start positions in the first element's frame: entry 0 the player, then the bots. Required,
  /// at least as many as the round needs.
  std::vector<engine::Vec3> spawn_points;
  /// The finish gate.
  FinishSettings finish;
  /// How far below the lowest floor the last catch volume lies (the one under the whole course, for
  /// what flies past the catch volumes close under each floor), world units. Default 8.
  float catch_depth = 8;
  /// The elements in track order. Required, at least one.
  std::vector<ElementSettings> elements;
};

/// Spawn points a round needs: 1 + its bot count in the default round table (tutorial -1: 1,
/// rounds 0–3: 16, 12, 8, 5; a later round: the final's).
int spawn_points_needed(int round);

}  // namespace content
