#pragma once
// The key-value store in the browser: the page's localStorage, one item per key under a prefix of
// the game's own. One `set` is one setItem, which the browser applies whole or not at all.

#include <memory>
#include <string>
#include <string_view>

#include "engine/storage/key_value_store.h"

namespace engine {

/// A key-value store in the page's localStorage (browser build only).
class LocalStorageStore final : public KeyValueStore {
 public:
  /// The prefix of every item the game keeps.
  static constexpr const char* kPrefix = "round-rush/";

  /// Opens the page's localStorage. Throws StorageError with one line when the page has none or
  /// may not use it (storage switched off, a sandboxed frame).
  static std::unique_ptr<LocalStorageStore> open();

  /// The value under `key`, or `default_value`; throws StorageError when the read fails.
  std::string get(std::string_view key, std::string_view default_value) const override;
  /// Sets `key`; false when the browser refuses the write (`write_error()` says why: a full
  /// quota reads "database or disk is full", as a full disk does on the desktop).
  bool set(std::string_view key, std::string_view value) override;
  std::string write_error() const override { return write_error_; }
  /// Whether `key` is present; throws StorageError when the read fails.
  bool has(std::string_view key) const override;
  /// Deletes `key`; false when absent or when the browser refuses (logged).
  bool remove(std::string_view key) override;
  /// "localStorage".
  std::string location() const override { return "localStorage"; }

 private:
  LocalStorageStore() = default;
  std::string write_error_;
};

}  // namespace engine
