#pragma once
// The key-value store on disk: one SQLite database file in WAL mode, one transaction per write.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/storage/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// A key-value store in an SQLite file. A file that is not a usable database is never written to.
class SqliteStore final : public KeyValueStore {
 public:
  /// Opens (or creates) the database at `file`. Throws StorageError with one line naming the file
  /// when it cannot be opened, is not a database, is damaged or is read-only; the file is then
  /// left exactly as it was. The parent directory must exist.
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file);
  ~SqliteStore() override;

  /// The value under `key`, or `default_value`; throws StorageError when the read fails.
  std::string get(std::string_view key, std::string_view default_value) const override;
  /// Upserts `key` in one transaction; false with an error line when the write fails.
  bool set(std::string_view key, std::string_view value) override;
  /// Whether `key` is present; throws StorageError when the read fails.
  bool has(std::string_view key) const override;
  /// Deletes `key`; false when absent or when the write fails (logged).
  bool remove(std::string_view key) override;
  /// The database file's path.
  std::string location() const override { return path_.string(); }

 private:
  SqliteStore(std::filesystem::path path, sqlite3* db);
  void prepare_statements();
  [[noreturn]] void fail_read(std::string_view what) const;
  void log_write_error(std::string_view what, std::string_view key) const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
};

}  // namespace engine
