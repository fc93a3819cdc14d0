#include "engine/render/particle_effect.h"

#include "engine/scene/scene.h"

namespace engine {

void ParticleEffect::play() {
  if (!is_active_and_enabled()) return;
  started_at_ = scene().time().time_precise();
  emitting_ = true;
  ++play_count_;
}

void ParticleEffect::stop() {
  emitting_ = false;
}

bool ParticleEffect::is_playing() const {
  if (!emitting_ || !is_active_and_enabled()) return false;
  return looping || scene().time().time_precise() < started_at_ + duration;
}

void ParticleEffect::on_enable() {
  if (play_on_awake) play();
}

void ParticleEffect::on_disable() {
  emitting_ = false;
}

}  // namespace engine
