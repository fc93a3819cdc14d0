// asset-dump DIR: writes the assets the game makes in code — the 24 skin tile pictures
// ("skin_tile_<i>.png") and the synthesised sounds ("<name>.wav") — into DIR, to look at and
// listen to them outside the game.

#include <cstdio>
#include <filesystem>
#include <string>

#include "content/character_content.h"
#include "engine/audio/sound_synth.h"
#include "engine/ui/sprite_factory.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: asset-dump DIR\n");
    return argc == 2 ? 0 : 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "asset-dump: %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  int failed = 0;
  for (int i = 0; i < 24; ++i) {
    const auto path = dir / ("skin_tile_" + std::to_string(i) + ".png");
    if (!engine::SpriteFactory::save_png(*content::skin_tile_sprite(i), path.string())) ++failed;
  }
  const int sounds = engine::write_synthesized_sounds(dir);
  std::printf("%s: 24 skin tiles, %d sounds\n", dir.string().c_str(), sounds);
  return failed ? 1 : 0;
}
