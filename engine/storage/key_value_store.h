#pragma once
// The persistent key-value store of strings the game keeps its profile in, and the error that
// opening or reading one reports.

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

/// A store that cannot be opened, created or read; the message is one line naming the file.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A key-value store of strings. Used from the main thread only.
class KeyValueStore {
 public:
  KeyValueStore() = default;
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;
  virtual ~KeyValueStore() = default;

  /// The value under `key`, or `default_value` when the key is absent. Throws StorageError when
  /// the store cannot be read, so that a failed read is never mistaken for a missing key.
  virtual std::string get(std::string_view key, std::string_view default_value) const = 0;
  /// Sets `key` to `value` in one transaction: afterwards the store holds the old value or the new
  /// one, never a mix. Returns false when the write failed (a full or read-only disk); then
  /// `write_error()` says why. Nothing is logged: the caller knows what the value was for and says
  /// so once, however many writes fail in a row.
  virtual bool set(std::string_view key, std::string_view value) = 0;
  /// Why the last failed `set` failed, in a few words ("database or disk is full"); empty before
  /// any failure.
  virtual std::string write_error() const { return {}; }
  /// Whether `key` is present. Throws StorageError when the store cannot be read.
  virtual bool has(std::string_view key) const = 0;
  /// Deletes `key`; returns false when it was absent or the write failed (a failure is logged).
  virtual bool remove(std::string_view key) = 0;
  /// Where the store lives, for log lines: the file's path, or "memory".
  virtual std::string location() const = 0;
};

}  // namespace engine
