#include "engine/storage/sqlite_store.h"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr const char* kGetSql = "SELECT value FROM kv WHERE key = ?1";
constexpr const char* kSetSql =
    "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
    "excluded.value";
constexpr const char* kRemoveSql = "DELETE FROM kv WHERE key = ?1";

// SQLite's messages are one line already; this keeps ours one line whatever a future version says.
std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

// SQLite's reason, with the system's where SQLite's alone would mislead: a full disk shows up as
// "disk I/O error" when it strikes while the log or its index is made.
std::string error_text(sqlite3* db) {
  if (!db) return "out of memory";
  std::string sqlite_says = one_line(sqlite3_errmsg(db));
  const int system = sqlite3_system_errno(db);
  if (system == ENOSPC || system == EDQUOT || sqlite3_errcode(db) == SQLITE_FULL)
    return "the disk is full (" + sqlite_says + ")";
  if (system == EROFS) return "the file system is read-only (" + sqlite_says + ")";
  if (system != 0 && sqlite_says.find("I/O error") != std::string::npos)
    return sqlite_says + " (" + std::strerror(system) + ")";
  return sqlite_says;
}

// Why SQLite opened the file read-only, in words the player can act on.
std::string read_only_reason(const std::filesystem::path& file) {
  const std::string dir = file.has_parent_path() ? file.parent_path().string() : ".";
  if (::access(file.c_str(), W_OK) != 0) {
    if (errno == EROFS)
      return "the file system holding it is read-only, so progress could not be saved";
    return "the file is read-only, so progress could not be saved";
  }
  if (::access(dir.c_str(), W_OK) != 0)
    return "its folder " + dir + " is read-only, so progress could not be saved";
  // A log or its index another program left read-only lets the file be read but no write in.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string log_file = file.string() + suffix;
    if (::access(log_file.c_str(), F_OK) == 0 && ::access(log_file.c_str(), W_OK) != 0)
      return "its log file " + log_file + " is read-only, so progress could not be saved";
  }
  // The file is writable, yet SQLite will only read it: the header's format versions (bytes 18
  // and 19, 1 or 2 in any file SQLite writes) say a newer format or damage.
  std::ifstream in(file, std::ios::binary);
  char header[20] = {};
  if (in.read(header, sizeof header)) {
    const int write_version = static_cast<unsigned char>(header[18]);
    const int read_version = static_cast<unsigned char>(header[19]);
    if (write_version > 2 || read_version > 2)
      return "its header is damaged or from a newer format (byte " +
             std::string(write_version > 2
                             ? "18, the write version, is " + std::to_string(write_version)
                             : "19, the read version, is " + std::to_string(read_version)) +
             " where 1 or 2 belongs), so it can only be read and progress could not be saved";
  }
  return "SQLite opens it read-only, so progress could not be saved";
}

// Removes `file` when this open made it: a refused store must leave nothing behind, and a
// read-only connection leaves its log and index files when it closes.
void remove_if_made(const std::string& file, bool existed_before) {
  std::error_code ec;
  if (!existed_before) std::filesystem::remove(file, ec);
}

// A bound string_view may have a null data pointer, which SQLite would store as NULL, not "".
const char* text_of(std::string_view s) {
  return s.data() ? s.data() : "";
}

// Leaves a statement ready for its next use however the step ended.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
  ~StatementUse() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* s_;
};

// What a failed query said: SQLite's reason and whether it was refused as read-only.
struct QueryError {
  std::string text;
  bool read_only = false;
  void take(sqlite3* db) {
    text = error_text(db);
    read_only = (sqlite3_extended_errcode(db) & 0xff) == SQLITE_READONLY;
  }
};

// Runs a statement that returns at most one text row; false with `error` set when it fails.
bool query_text(sqlite3* db, const char* sql, std::string& row, QueryError& error) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    error.take(db);
    return false;
  }
  const int rc = sqlite3_step(stmt);
  bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
  if (rc == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    row = text ? text : "";
  }
  if (!ok) error.take(db);
  sqlite3_finalize(stmt);
  return ok;
}

// Why the file's "kv" is not the key-value table the store needs, in `problem` (empty when it is
// or there is none yet); false when the query fails.
bool check_kv_shape(sqlite3* db, std::string& problem, QueryError& error) {
  std::string row;
  if (!query_text(db, "SELECT type FROM sqlite_master WHERE name = 'kv' COLLATE NOCASE", row,
                  error))
    return false;
  if (!row.empty() && row != "table") {
    problem = "it holds " + (row == "index" ? std::string("an ") : std::string("a ")) + row +
              " named kv where the key-value table belongs";
    return true;
  }
  if (row != "table") return true;
  for (const char* sql : {kGetSql, kSetSql, kRemoveSql}) {
    sqlite3_stmt* probe = nullptr;
    const bool usable = sqlite3_prepare_v2(db, sql, -1, &probe, nullptr) == SQLITE_OK;
    const std::string why = usable ? "" : error_text(db);
    sqlite3_finalize(probe);
    if (!usable) {
      problem = "its key-value table is not usable (" + why + ")";
      return true;
    }
  }
  return true;
}

enum class WriteProbe { WRITES, READ_ONLY, FAILED };

// Begins a write transaction and rolls it back, writing nothing. Any refusal but a read-only one
// (a writer of another program holding the file) is left to the saves, as before the probe.
WriteProbe probe_write(sqlite3* db, QueryError& error) {
  std::string row;
  if (!query_text(db, "BEGIN IMMEDIATE", row, error))
    return error.read_only ? WriteProbe::READ_ONLY : WriteProbe::WRITES;
  return query_text(db, "ROLLBACK", row, error) ? WriteProbe::WRITES : WriteProbe::FAILED;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& file) {
  return open(file, false);
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& file, bool again) {
  const std::string where = file.string();
  auto failure = [&](const std::string& why) {
    // However SQLite words it, a start on a disk with no room left is a full disk.
    struct statvfs fs {};
    const std::string dir = file.has_parent_path() ? file.parent_path().string() : ".";
    if (why.find("disk is full") == std::string::npos && ::statvfs(dir.c_str(), &fs) == 0 &&
        fs.f_bavail == 0)
      return StorageError("cannot open the store " + where + ": the disk is full (" + why + ")");
    return StorageError("cannot open the store " + where + ": " + why);
  };

  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw failure("it is not a regular file");

  // The lock comes before the database is even opened: a second game process is turned away
  // without touching the file.
  auto lock = std::make_unique<FileLock>(std::filesystem::path(where + ".lock"), file);

  // A log left by a program that died: refusing the file must not fold it in (see `fail`).
  const bool had_log = std::filesystem::exists(where + "-wal", ec);
  const bool had_index = std::filesystem::exists(where + "-shm", ec);

  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(where.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // From here every failure closes the connection before throwing; nothing has been written.
  auto fail = [&](const std::string& why) {
    // The last connection to close folds the write-ahead log into the file: a log another
    // program left stays as it is; one this open made is removed by the close as usual.
    if (db && had_log) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    // Nothing was written through this connection, so a log it made is empty; its index is
    // only shared memory. Left behind (read-only, like the file) they would fail every save once
    // the file is writable again.
    remove_if_made(where + "-wal", had_log);
    remove_if_made(where + "-shm", had_index);
    lock->release_and_remove_if_created();
    return failure(why);
  };
  if (rc != SQLITE_OK) throw fail(db ? error_text(db) : one_line(sqlite3_errstr(rc)));
  sqlite3_busy_timeout(db, 2000);
  // A query SQLite refuses as a write to a read-only database (its folder or a log is
  // read-only) is explained as a read-only file is.
  std::string row;
  QueryError error;
  auto query_failed = [&] { return fail(error.read_only ? read_only_reason(file) : error.text); };

  // Reading the header comes first: a file that is not a database is reported before any
  // statement that could write to it runs.
  if (!query_text(db, "PRAGMA schema_version", row, error)) throw query_failed();
  if (sqlite3_db_readonly(db, "main") == 1) throw fail(read_only_reason(file));
  if (!query_text(db, "PRAGMA quick_check", row, error)) throw query_failed();
  if (row != "ok") throw fail("the database is damaged (" + one_line(row) + ")");
  // A "kv" of another shape (a database that is not ours) is refused here, before the switch to
  // WAL below rewrites the header: a refused file stays byte for byte as it was.
  std::string foreign;
  if (!check_kv_shape(db, foreign, error)) throw query_failed();
  if (!foreign.empty()) throw fail(foreign);

  // WAL with a full sync on every commit: a crash or a power cut leaves the last committed value.
  if (!query_text(db, "PRAGMA journal_mode=WAL", row, error)) throw query_failed();
  if (row != "wal")
    log().warning("the store " + where + " runs in journal mode \"" + row +
                  "\" (WAL is not available here); writes stay atomic");
  if (!query_text(db, "PRAGMA synchronous=FULL", row, error)) throw query_failed();
  if (!query_text(
          db,
          "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID",
          row, error))
    throw query_failed();
  // Whether a write can go in at all, found now rather than at the first save: a log or index
  // another program left read-only lets the file be read and refuses every write. SQLite gives
  // such files, when empty, the database's permissions as it opens them, so a second open
  // usually writes; past that the store is refused like a read-only file.
  const WriteProbe probe = probe_write(db, error);
  if (probe == WriteProbe::FAILED || (probe == WriteProbe::READ_ONLY && again))
    throw query_failed();
  if (probe == WriteProbe::READ_ONLY) {
    (void)fail(error.text);
    return open(file, true);
  }

  std::unique_ptr<SqliteStore> store(new SqliteStore(file, db, std::move(lock)));
  store->prepare_statements();
  return store;
}

SqliteStore::SqliteStore(std::filesystem::path path, sqlite3* db, std::unique_ptr<FileLock> lock)
    : path_(std::move(path)), db_(db), lock_(std::move(lock)) {}

void SqliteStore::prepare_statements() {
  const std::pair<const char*, sqlite3_stmt**> statements[] = {
      {kGetSql, &get_}, {kSetSql, &set_}, {kRemoveSql, &remove_}};
  for (const auto& [sql, out] : statements) {
    // A "kv" table of another shape (a database that is not ours) fails here, before any write.
    if (sqlite3_prepare_v2(db_, sql, -1, out, nullptr) != SQLITE_OK)
      throw StorageError("cannot open the store " + location() +
                         ": its key-value table is not usable (" + error_text(db_) + ")");
  }
}

SqliteStore::~SqliteStore() {
  sqlite3_finalize(get_);
  sqlite3_finalize(set_);
  sqlite3_finalize(remove_);
  // The last read-write close checkpoints the WAL into the main file.
  sqlite3_close(db_);
}

void SqliteStore::fail_read(std::string_view what) const {
  throw StorageError("cannot read " + std::string(what) + " from the store " + location() + ": " +
                     error_text(db_));
}

void SqliteStore::log_write_error(std::string_view what, std::string_view key) const {
  log().error("cannot " + std::string(what) + " \"" + std::string(key) + "\" in the store " +
              location() + ": " + error_text(db_));
}

std::string SqliteStore::get(std::string_view key, std::string_view default_value) const {
  StatementUse use(get_);
  sqlite3_bind_text(get_, 1, text_of(key), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(get_);
  if (rc == SQLITE_DONE) return std::string(default_value);
  if (rc != SQLITE_ROW) fail_read("\"" + std::string(key) + "\"");
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(get_, 0)))
              : std::string();
}

bool SqliteStore::set(std::string_view key, std::string_view value) {
  StatementUse use(set_);
  sqlite3_bind_text(set_, 1, text_of(key), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(set_, 2, text_of(value), static_cast<int>(value.size()), SQLITE_STATIC);
  // Outside an explicit transaction one statement is one transaction of its own.
  if (sqlite3_step(set_) != SQLITE_DONE) {
    write_error_ = error_text(db_);
    return false;
  }
  checkpoint();
  return true;
}

void SqliteStore::checkpoint() {
  // The commit is durable in the log already; copying it into the file at once means a log
  // that is lost later (a backup of the file alone, a cleaner) loses nothing. A checkpoint that
  // cannot run now (a reader holds the log, the disk is full) leaves the commit in the log, where
  // the next one or the close folds it in.
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

bool SqliteStore::has(std::string_view key) const {
  StatementUse use(get_);
  sqlite3_bind_text(get_, 1, text_of(key), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(get_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail_read("\"" + std::string(key) + "\"");
  return rc == SQLITE_ROW;
}

bool SqliteStore::remove(std::string_view key) {
  StatementUse use(remove_);
  sqlite3_bind_text(remove_, 1, text_of(key), static_cast<int>(key.size()), SQLITE_STATIC);
  if (sqlite3_step(remove_) != SQLITE_DONE) {
    log_write_error("delete", key);
    return false;
  }
  return sqlite3_changes(db_) > 0;
}

}  // namespace engine
