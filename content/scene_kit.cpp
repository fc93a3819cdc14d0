/*
 * Makes what the game scene's screens share: one click sound and two sprites, created once per
 * `UiBuilder`, and named child objects that are either placed at a local position or given a
 * synthesized sound to play.
 */
#include "content/scene_kit.h"

#include "engine/audio/sound_synth.h"
#include "engine/ui/sprite_factory.h"
#include "game/ui/play_sound.h"

namespace content::scene_kit {

UiBuilder::UiBuilder(Scene& s) : s_(s) {
  click_ = engine::synthesize_sound("click");
  // `image` draws it sliced, so this one small sprite serves cards, pills and buttons of different
  // sizes.
  round_ = engine::SpriteFactory::rounded_rect(96, 96, 40);
  disc_ = engine::SpriteFactory::circle(96);
}

GameObject& world_object(Scene& s, const std::string& name, engine::Transform* parent, Vec3 pos) {
  GameObject& go = s.create_object(name, parent);
  go.transform().set_local_position(pos);
  return go;
}

game::PlaySound& sound(Scene& s, engine::Transform& parent, const char* name, const char* clip,
                       bool fx_2) {
  auto& ps = s.create_object(name, &parent).add_component<game::PlaySound>();
  ps.clip = engine::synthesize_sound(clip);
  ps.fx_2 = fx_2;
  return ps;
}

}  // namespace content::scene_kit
