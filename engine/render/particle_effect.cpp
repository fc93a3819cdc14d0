/*
 * Computes particles in closed form instead of simulating them. play and stop only record times
 * and flags; append_particles then works out from the scene clock which emission indices are still
 * alive and where each one is now, storing nothing per particle. Changing a public field such as
 * start_speed during a play therefore also moves particles already out. After on_disable, cleared_
 * hides the last play until play runs again.
 */
#include "engine/render/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/renderables.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {

// A particle's direction comes from a hash of its play and index, not from the game's random
// source: drawing must not change what the game draws next.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and stays below
// 1.
float unit(std::uint64_t bits) {
  return static_cast<float>(bits >> 40) / static_cast<float>(1ull << 24);
}

}  // namespace

void ParticleEffect::play() {
  if (!is_active_and_enabled()) return;
  started_at_ = scene().time().time_precise();
  stopped_at_ = -1;
  emitting_ = true;
  cleared_ = false;
  ++play_count_;
}

void ParticleEffect::stop() {
  // A repeated stop keeps the first time, since emitting_ is already false by then.
  if (emitting_ && stopped_at_ < 0) stopped_at_ = scene().time().time_precise();
  emitting_ = false;
}

bool ParticleEffect::is_playing() const {
  if (!emitting_ || !is_active_and_enabled()) return false;
  return looping || scene().time().time_precise() < started_at_ + duration;
}

void ParticleEffect::append_particles(std::vector<Particle>& out) const {
  if (cleared_ || !is_active_and_enabled() || particles_per_play <= 0 || start_lifetime <= 0)
    return;
  const double now = scene().time().time_precise();
  const double interval = std::max(duration, 1e-3f) / particles_per_play;
  // The last emission time: the end of the play, the stop, or now, whichever comes first.
  double end = now;
  // Ends half an interval early so rounding cannot add a particle: with 24 over 1 second,
  // floor(23.5) gives indices 0 to 23.
  if (!looping) end = std::min(end, started_at_ + duration - interval * 0.5);
  if (stopped_at_ >= 0) end = std::min(end, stopped_at_);
  if (end < started_at_) return;
  const auto last = static_cast<std::int64_t>(std::floor((end - started_at_) / interval));
  // Skips particles already dead: 1 second in, with a 0.8 second lifetime and 24 per second,
  // ceil(4.8) starts at index 5.
  const auto first = std::max<std::int64_t>(
      0, static_cast<std::int64_t>(std::ceil((now - start_lifetime - started_at_) / interval)));

  const Vec3 origin = transform().position();
  const Quat rotation = transform().rotation();
  const float cos_spread = std::cos(clamp(spread_angle, 0.0f, 180.0f) * kDeg2Rad);
  for (std::int64_t k = first; k <= last; ++k) {
    const double born = started_at_ + static_cast<double>(k) * interval;
    const auto age = static_cast<float>(now - born);
    if (age < 0 || age >= start_lifetime) continue;
    // The same play and index hash alike on every call, so a particle keeps its direction between
    // frames while a new play gets different ones.
    const std::uint64_t h = mix(static_cast<std::uint64_t>(play_count_) * 0x100000001B3ull +
                                static_cast<std::uint64_t>(k));
    // Uniform over the spherical cap of the cone.
    const float cos_theta = 1 - unit(h) * (1 - cos_spread);
    // Rounding could push the difference below zero, and sqrt would then return NaN.
    const float sin_theta = std::sqrt(std::max(0.0f, 1 - cos_theta * cos_theta));
    const float phi = 6.2831853f * unit(mix(h));
    const Vec3 local{sin_theta * std::cos(phi), cos_theta, sin_theta * std::sin(phi)};
    const Vec3 velocity = rotation * local * start_speed;
    Particle p;
    p.position = origin + velocity * age + Vec3(0, -0.5f * gravity * age * age, 0);
    p.size = start_size;
    p.color = start_color;
    p.color.a *= 1 - age / start_lifetime;
    out.push_back(p);
  }
}

void ParticleEffect::on_enable() {
  scene().service<Renderables>().add(*this);
  if (play_on_awake) play();
}

void ParticleEffect::on_disable() {
  emitting_ = false;
  cleared_ = true;
  if (auto* r = scene().find_service<Renderables>()) r->remove(*this);
}

}  // namespace engine
