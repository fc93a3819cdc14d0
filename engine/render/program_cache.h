#pragma once
// Linked shader programs kept on disk between runs, so that a start on a driver seen before
// needs no shader compiler: a software driver spends more on starting its compiler than on the
// game's shaders. One file per program, named by a hash of the driver and the program's sources;
// a missing, damaged or stale file is only a miss (the program is compiled and stored again).
// This file knows nothing of OpenGL: the backend hands it the driver's bytes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

/// A linked program as the driver hands it out: its binary format and bytes.
struct ProgramBinary {
  std::uint32_t format = 0;         ///< the driver's format number for the bytes
  std::vector<std::uint8_t> bytes;  ///< what the driver gave; opaque to us
};

/// A folder of stored programs; one with an empty folder stores and finds nothing.
class ProgramCache {
 public:
  /// Largest program file accepted, in bytes (a real one is a few kilobytes).
  static constexpr std::size_t kMaxBytes = 16u << 20;

  /// A cache in `dir`, made when the first program is stored; empty for none.
  explicit ProgramCache(std::filesystem::path dir = {});

  /// True when the cache has a folder.
  bool enabled() const { return !dir_.empty(); }
  /// The program stored under `key`, if a whole, undamaged file for exactly that key is there.
  std::optional<ProgramBinary> load(std::string_view key) const;
  /// Stores `binary` under `key`, replacing what was there; false when it cannot, in which case
  /// no partial file is left (readers never see a half-written one).
  bool store(std::string_view key, const ProgramBinary& binary) const;
  /// The file that holds the program of `key`.
  std::filesystem::path file_for(std::string_view key) const;

 private:
  std::filesystem::path dir_;
};

}  // namespace engine
