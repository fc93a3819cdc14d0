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
  w.run_seconds(0.2f);
  EXPECT_FALSE(fx.is_playing());

  fx.looping = true;
  fx.play();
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
  EXPECT_EQ(fx.play_count(), 0);
  root.set_active(true);
  EXPECT_FALSE(fx.is_playing());

  fx.play();
  go.set_active(false);
  go.set_active(true);
  EXPECT_FALSE(fx.is_playing()) << "deactivation ends the emission";
  fx.set_enabled(false);
  fx.play();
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
  EXPECT_EQ(fx.play_count(), 2);
}
