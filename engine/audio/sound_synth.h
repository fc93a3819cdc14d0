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

/// The named sound (44.1 kHz mono, 16-bit); the same name always gives the same samples. The
/// clip is deferred: its length is known at once, its samples are made the first time anything
/// plays or reads it (a headless run that never renders its sound makes none). Each name is one
/// clip per process, shared by every thread that asks. An unknown name is logged and gives null.
AudioClipRef synthesize_sound(std::string_view name);

/// Starts making the samples of every sound of `synthesized_sound_names` on background threads,
/// so that none is made on the main thread when it first plays (the audio device calls it once a
/// sound card is open). Further calls do nothing; the threads are joined at exit.
void prepare_synthesized_sounds();

/// Writes every synthesised sound into `dir` as "<name>.wav"; returns how many were written
/// (each failure is logged).
int write_synthesized_sounds(const std::filesystem::path& dir);

}  // namespace engine
