#pragma once
// A key-value store that lives in memory only: the test fixture's store, and the stand-in when the
// game runs without a saved profile.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "engine/storage/key_value_store.h"

namespace engine {

/// A key-value store held in memory; nothing is written anywhere.
class MemoryStore final : public KeyValueStore {
 public:
  /// The value under `key`, or `default_value` when absent.
  std::string get(std::string_view key, std::string_view default_value) const override;
  /// Sets `key` to `value`; succeeds unless `fail_writes` is on.
  bool set(std::string_view key, std::string_view value) override;
  /// "the disk is full (simulated)" once a write has failed.
  std::string write_error() const override { return write_error_; }
  /// Whether `key` is present.
  bool has(std::string_view key) const override;
  /// Deletes `key`; false when it was absent.
  bool remove(std::string_view key) override;
  /// "memory".
  std::string location() const override { return "memory"; }

  /// Number of successful `set` calls so far, so tests can see that each change wrote once.
  std::size_t set_count() const { return set_count_; }
  /// Number of keys held.
  std::size_t size() const { return values_.size(); }
  /// While on, every `set` fails and changes nothing, as on a full disk (for tests).
  bool fail_writes = false;

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::size_t set_count_ = 0;
  std::string write_error_;
};

}  // namespace engine
