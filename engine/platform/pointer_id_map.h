#pragma once
// Pointer ids for touches: the platform names a finger by a device and a finger number of its
// own; the game numbers fingers from 0, the lowest number free when a finger touches, so the
// first finger down is always 0 (the mouse is kMousePointerId, -1).

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

/// Maps platform finger ids onto the game's pointer ids.
class PointerIdMap {
 public:
  /// The pointer id of a finger that went down: the smallest id not held by another finger (the
  /// one it already has when the platform lost its release).
  int press(std::int64_t device, std::int64_t finger);
  /// The pointer id of a finger that is down, if it is.
  std::optional<int> find(std::int64_t device, std::int64_t finger) const;
  /// Frees the id of a finger that went up and returns it (nothing for an unknown finger).
  std::optional<int> release(std::int64_t device, std::int64_t finger);
  /// Frees every id (the window lost the touches) and returns them in ascending order.
  std::vector<int> release_all();
  /// Number of fingers down.
  std::size_t size() const { return ids_.size(); }

 private:
  std::map<std::pair<std::int64_t, std::int64_t>, int> ids_;
};

}  // namespace engine
