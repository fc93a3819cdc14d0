/*
 * Gives each finger that is down a small id, held in one map keyed by device and finger. press
 * adds an entry and release removes it, which frees the id for the next press.
 */
#include "engine/platform/pointer_id_map.h"

#include <algorithm>
#include <set>

namespace engine {

int PointerIdMap::press(std::int64_t device, std::int64_t finger) {
  const auto key = std::make_pair(device, finger);
  if (auto it = ids_.find(key); it != ids_.end()) return it->second;
  std::set<int> used;
  for (const auto& [k, id] : ids_) used.insert(id);
  // With ids 0 and 2 taken, the search stops at 1.
  int id = 0;
  while (used.count(id)) ++id;
  ids_.emplace(key, id);
  return id;
}

std::optional<int> PointerIdMap::find(std::int64_t device, std::int64_t finger) const {
  auto it = ids_.find({device, finger});
  if (it == ids_.end()) return std::nullopt;
  return it->second;
}

std::optional<int> PointerIdMap::release(std::int64_t device, std::int64_t finger) {
  auto it = ids_.find({device, finger});
  if (it == ids_.end()) return std::nullopt;
  const int id = it->second;
  ids_.erase(it);
  return id;
}

std::vector<int> PointerIdMap::release_all() {
  std::vector<int> out;
  for (const auto& [k, id] : ids_) out.push_back(id);
  // The map is ordered by device and finger, not by id, hence the sort.
  std::sort(out.begin(), out.end());
  ids_.clear();
  return out;
}

}  // namespace engine
