#pragma once
// The key-value store on disk: one SQLite database file in WAL mode, one transaction per write.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/storage/file_lock.h"
#include "engine/storage/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// A key-value store in an SQLite file. A file that is not a usable database is never written to.
class SqliteStore final : public KeyValueStore {
 public:
  /// Opens (or creates) the database at `file`, holding the advisory lock `<file>.lock` while
  /// open. Throws StorageError with one line naming the file when another process holds the lock,
  /// or the file cannot be opened, is not a database, is damaged, cannot be written (the file, its
  /// folder or a log another program left is read-only) or has a `kv` of another shape; the file is
  /// then left byte for byte as it was (and no lock file is left behind). The parent directory must
  /// exist.
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file);
  ~SqliteStore() override;

  /// The value under `key`, or `default_value`; throws StorageError when the read fails.
  std::string get(std::string_view key, std::string_view default_value) const override;
  /// Upserts `key` in one transaction, then copies the log into the file (a checkpoint), so the
  /// file alone holds every completed write; false when the write fails (`write_error()` says
  /// why).
  bool set(std::string_view key, std::string_view value) override;
  /// SQLite's reason for the last failed `set`.
  std::string write_error() const override { return write_error_; }
  /// Whether `key` is present; throws StorageError when the read fails.
  bool has(std::string_view key) const override;
  /// Deletes `key`; false when absent or when the write fails (logged).
  bool remove(std::string_view key) override;
  /// The database file's path.
  std::string location() const override { return path_.string(); }

 private:
  SqliteStore(std::filesystem::path path, sqlite3* db, std::unique_ptr<FileLock> lock);
  /// `open`; `again` for its second try after a write was refused as read-only.
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, bool again);
  void prepare_statements();
  void checkpoint();
  [[noreturn]] void fail_read(std::string_view what) const;
  void log_write_error(std::string_view what, std::string_view key) const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  std::string write_error_;
  std::unique_ptr<FileLock> lock_;  // released last, after the database is closed
};

}  // namespace engine
