#pragma once
// Sound effects made in code: short clips (clicks, coins, hits, jumps, jingles) synthesised from
// tones and noise, so the game has its sounds without shipping or downloading any recording.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

/// The names `synthesize_sound` knows: "click", "coin", "hit_1", "hit_2", "hit_3", "jump",
/// "coins_gain", "coins_buy", "unlock", "win", "lose".
const std::vector<std::string>& synthesized_sound_names();

/// Synthesises the named sound (44.1 kHz mono, 16-bit); the same name always gives the same
/// samples. Each sound is made once per process and shared: asking again (or while another
/// thread makes it, or while `prepare_synthesized_sounds` does) gives the same clip. An unknown
/// name is logged and gives null.
AudioClipRef synthesize_sound(std::string_view name);

/// Starts making every sound of `synthesized_sound_names` on background threads, so that a
/// start-up that asks for them later finds them made (or waits only for the rest of one).
/// Further calls do nothing; the threads are joined at exit.
void prepare_synthesized_sounds();

/// Writes every synthesised sound into `dir` as "<name>.wav"; returns how many were written
/// (each failure is logged).
int write_synthesized_sounds(const std::filesystem::path& dir);

}  // namespace engine
