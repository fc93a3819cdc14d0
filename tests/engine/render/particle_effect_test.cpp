/*
 * Steps particle effects through simulated time and checks when they play, how many plays are
 * counted and which particles are out. The tests set the component's fields, run the world, then
 * play, stop or toggle activation and read the state back. Playing and having particles out are
 * separate states: emission can end while particles live on, whereas deactivation ends both.
 */
#include <gtest/gtest.h>

#include "engine/render/particle_effect.h"
#include "test_world.h"

using namespace engine;

TEST(ParticleEffect, PlaysForItsDurationAndCountsPlays) {
  TestWorld w;
  GameObject& go = w.make("FX_Jump");
  ParticleEffect& fx = go.add_component<ParticleEffect>();
  fx.duration = 0.5f;
  w.run_frames(1);
  EXPECT_FALSE(fx.is_playing());
  fx.play();
  fx.play();  // a restart is a play of its own
  EXPECT_TRUE(fx.is_playing());
  EXPECT_EQ(fx.play_count(), 2);
  w.run_seconds(0.4f);
  EXPECT_TRUE(fx.is_playing());
  // Now 0.6 s have passed since the restart, beyond the 0.5 s duration; the check before it, at
  // 0.4 s, fell inside.
  w.run_seconds(0.2f);
  EXPECT_FALSE(fx.is_playing());

  fx.looping = true;
  fx.play();
  // Ten times the duration, so only looping can keep it playing.
  w.run_seconds(5);
  EXPECT_TRUE(fx.is_playing());
  fx.stop();
  EXPECT_FALSE(fx.is_playing());
  EXPECT_EQ(fx.play_count(), 3);
}

TEST(ParticleEffect, InactiveEffectsDoNotPlay) {
  TestWorld w;
  GameObject& root = w.make("Coin");
  GameObject& go = w.make("Sparkle", &root);
  ParticleEffect& fx = go.add_component<ParticleEffect>();
  fx.looping = true;
  w.run_frames(1);

  root.set_active(false);
  fx.play();
  // The object itself is still active; its inactive parent is enough to refuse the play. The
  // refused play is not remembered either, so reactivating the parent starts nothing.
  EXPECT_EQ(fx.play_count(), 0);
  root.set_active(true);
  EXPECT_FALSE(fx.is_playing());

  fx.play();
  go.set_active(false);
  go.set_active(true);
  EXPECT_FALSE(fx.is_playing()) << "deactivation ends the emission";
  fx.set_enabled(false);
  fx.play();
  // Of the two plays asked for since the parent came back, the one on the disabled component is
  // refused, which leaves a count of 1.
  EXPECT_EQ(fx.play_count(), 1);
}

TEST(ParticleEffect, PlayOnAwakeStartsOnEveryActivation) {
  TestWorld w;
  GameObject& go = w.make("Confetti");
  ParticleEffect& fx = go.add_component<ParticleEffect>();
  fx.play_on_awake = true;
  w.run_frames(1);
  EXPECT_TRUE(fx.is_playing());
  go.set_active(false);
  go.set_active(true);
  // One play from the first activation and one from the second. No frame runs in between, so the
  // count must rise within set_active itself.
  EXPECT_EQ(fx.play_count(), 2);
}

namespace {
std::vector<ParticleEffect::Particle> particles_of(const ParticleEffect& fx) {
  std::vector<ParticleEffect::Particle> out;
  fx.append_particles(out);
  return out;
}
}  // namespace

TEST(ParticleEffect, ABurstEmitsOverItsDurationAndDiesAfterItsLifetime) {
  TestWorld w;
  ParticleEffect& fx = w.make("Dust", nullptr, {0, 1, 0}).add_component<ParticleEffect>();
  fx.duration = 0.5f;
  fx.particles_per_play = 10;
  fx.start_lifetime = 1;
  fx.gravity = 0;
  w.run_frames(1);
  EXPECT_TRUE(particles_of(fx).empty()) << "nothing before the first play";

  fx.play();
  w.run_seconds(0.25f);
  // Ten particles over 0.5 s is one every 0.05 s, so five are due after 0.25 s; the range allows
  // for one more at the boundary.
  const std::size_t halfway = particles_of(fx).size();
  EXPECT_GE(halfway, 5u);
  EXPECT_LE(halfway, 6u);
  // At 0.75 s emission is over, yet the oldest particle is younger than its 1 s lifetime, so all
  // ten are out together.
  w.run_seconds(0.5f);
  const auto all = particles_of(fx);
  EXPECT_EQ(all.size(), 10u);
  for (const auto& p : all) {
    EXPECT_GT(p.position.y, 1) << "they leave upwards, inside the cone";
    EXPECT_LT(p.color.a, 1) << "and fade as they age";
    EXPECT_FLOAT_EQ(p.size, fx.start_size);
  }
  // At 1.75 s even a particle emitted at the very end, 0.5 s, has passed its last moment at 1.5 s.
  w.run_seconds(1);
  EXPECT_TRUE(particles_of(fx).empty());
  EXPECT_FALSE(fx.is_playing());
}

TEST(ParticleEffect, ALoopingEffectKeepsASteadyCloudUntilStoppedAndDeactivationClearsIt) {
  TestWorld w;
  GameObject& go = w.make("Confetti");
  ParticleEffect& fx = go.add_component<ParticleEffect>();
  fx.looping = true;
  fx.play_on_awake = true;
  fx.duration = 1;
  fx.particles_per_play = 20;
  fx.start_lifetime = 0.5f;
  w.run_seconds(3);
  // Twenty particles a second that live 0.5 s each leave about ten alive at once, however long the
  // loop has run.
  const std::size_t steady = particles_of(fx).size();
  EXPECT_GE(steady, 9u);
  EXPECT_LE(steady, 11u);

  fx.stop();
  w.run_seconds(0.25f);
  EXPECT_GT(particles_of(fx).size(), 0u) << "particles out live their life";
  EXPECT_LT(particles_of(fx).size(), steady);
  w.run_seconds(0.5f);
  EXPECT_TRUE(particles_of(fx).empty());

  // Otherwise the reactivation below would start a new play, and the last check could not tell new
  // particles from old ones.
  fx.play_on_awake = false;
  fx.play();
  w.run_seconds(1);
  ASSERT_FALSE(particles_of(fx).empty());
  go.set_active(false);
  EXPECT_TRUE(particles_of(fx).empty());
  go.set_active(true);
  EXPECT_TRUE(particles_of(fx).empty()) << "nothing is left from before";
}

TEST(ParticleEffect, TheSamePlayGivesTheSameParticles) {
  // Each run builds its own world, so equal results cannot come from shared state. The positions
  // are compared exactly, without a tolerance.
  auto run = [] {
    TestWorld w;
    GameObject& go = w.make("Sparkle", nullptr, {2, 0, 3});
    // A quarter turn about z takes up, (0,1,0), to (-1,0,0), so particles leaving x = 2 must end
    // up below 2.
    go.transform().set_rotation(euler(0, 0, 90));  // the cone points along -x
    ParticleEffect& fx = go.add_component<ParticleEffect>();
    w.run_frames(1);
    fx.play();
    w.run_seconds(0.3f);
    return particles_of(fx);
  };
  const auto a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_LT(a[i].position.x, 2) << "they follow the object's rotation";
  }
}
