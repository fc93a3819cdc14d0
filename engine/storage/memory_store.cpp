/*
 * Keeps string pairs in an ordered map; a write first checks the public failure switch, and only
 * one that goes through reaches the map and the counter.
 */
#include "engine/storage/memory_store.h"

namespace engine {

std::string MemoryStore::get(std::string_view key, std::string_view default_value) const {
  // The map's transparent comparator lets a string_view be looked up without building a
  // std::string first.
  auto it = values_.find(key);
  return it == values_.end() ? std::string(default_value) : it->second;
}

bool MemoryStore::set(std::string_view key, std::string_view value) {
  if (fail_writes) {
    write_error_ = "the disk is full (simulated)";
    return false;
  }
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), std::string(value));
  else
    it->second.assign(value);
  ++set_count_;
  return true;
}

bool MemoryStore::has(std::string_view key) const {
  return values_.find(key) != values_.end();
}

bool MemoryStore::remove(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

}  // namespace engine
