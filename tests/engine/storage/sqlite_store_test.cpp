/*
 * Exercises the SQLite-backed key-value store against real files: values that persist, files it
 * has to refuse, a profile held by one process at a time, and disks that take no more writes. A
 * typical test prepares a file, opens the store on it, and then compares the values, or the file's
 * bytes and its folder's names, with what was there before. Kills, changes of user, mounts and
 * size limits happen in child processes started by EXPECT_EXIT, which report through their exit
 * status. An open store locks its file, so a test closes one store before it opens the next,
 * unless the refusal is what it checks.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/sqlite_store.h"
#include "temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  // Names only, without descending into subfolders: comparing two such sets shows a file that
  // appeared or vanished, while changed contents need a comparison of bytes.
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// A database made by another program: `sql` run on a fresh file in SQLite's default rollback
// journal mode, so switching it to WAL would change its header.
void make_foreign_database(const fs::path& p, const char* sql) {
  sqlite3* db = nullptr;
  // A fatal failure here returns from this helper only; the calling test goes on.
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  // The message was allocated by SQLite and has to be freed by it; it stays null on success, which
  // sqlite3_free accepts.
  sqlite3_free(error);
  sqlite3_close(db);
}

// One of our stores with header byte `at` set to `value`.
void make_damaged_header(const fs::path& p, std::size_t at, unsigned char value) {
  // The store is a temporary that closes at the end of this statement, so the file is complete
  // before its bytes are read and patched below.
  SqliteStore::open(p)->set("user_data", "saved");
  std::string bytes = read_file(p);
  bytes[at] = static_cast<char>(value);
  write_file(p, bytes);
}

// Runs `body` in a child process as an ordinary user (root writes to read-only files), with
// `dir` open to that user; the child's exit status is the test's answer.
void as_ordinary_user(const fs::path& dir, const std::function<int()>& body) {
  // The folder may belong to root, and the child could not create files in it after giving up
  // root.
  fs::permissions(dir, fs::perms::all);
  // The change of user cannot be undone, so it happens in a child. The group goes first, because
  // after setuid the process may no longer change it. Status 90 means that root could not be given
  // up. A failed EXPECT inside the child would not reach the parent, so body has to return a
  // nonzero status and print its reason to stderr.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(90);
        std::_Exit(body());
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

TEST(SqliteStore, ValuesOutliveTheConnection) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  {
    auto store = SqliteStore::open(file);
    ASSERT_TRUE(store->set("user_data", "first"));
    ASSERT_TRUE(store->set("user_data", "second"));
    ASSERT_TRUE(store->set("other", "kept"));
    ASSERT_TRUE(store->remove("other"));
    EXPECT_EQ(store->location(), file.string());
  }
  // The block above has closed the first store, so these values come from the disk and not from a
  // live connection.
  auto store = SqliteStore::open(file);
  EXPECT_EQ(store->get("user_data", "empty"), "second");
  EXPECT_FALSE(store->has("other"));
}

TEST(SqliteStore, WritesGoThroughTheWriteAheadLog) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  {
    auto store = SqliteStore::open(file);
    ASSERT_TRUE(store->set("k", "v"));
    EXPECT_TRUE(fs::exists(dir / "profile.db-wal"));
  }
  // Closing checkpoints the log into the file and removes it.
  EXPECT_FALSE(fs::exists(dir / "profile.db-wal"));
  EXPECT_EQ(SqliteStore::open(file)->get("k", ""), "v");
}

TEST(SqliteStore, AWriteSurvivesAProcessThatDiesWithoutClosing) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  // Closed again within this statement; a store still open here would make the child's open fail
  // on the lock.
  SqliteStore::open(file)->set("user_data", "old");
  EXPECT_EXIT(
      {
        auto store = SqliteStore::open(file);
        store->set("user_data", "new");
        store.release();  // no close, no checkpoint: as if the game were killed here
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The child exited without running the store's destructor, so this open has to find the new
  // value with no orderly close behind it.
  EXPECT_EQ(SqliteStore::open(file)->get("user_data", "empty"), "new");
}

TEST(SqliteStore, RefusesAFileItCannotUseAndLeavesItAlone) {
  struct Case {
    const char* name;
    std::string reason;  // part of the message
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"text file", "file is not a database",
       [](const fs::path& p) {
         write_file(p, "{\"coins_count\":9000}\nmy notes, not a database\n");
       }},
      {"damaged database", "",
       [](const fs::path& p) {
         {
           auto s = SqliteStore::open(p);
           // A value larger than a database page spills onto further pages, which leaves plenty
           // beyond the header to wreck.
           s->set("user_data", std::string(10000, 'x'));
         }
         std::string bytes = read_file(p);
         // Keep the 100-byte header (so it still looks like a database), wreck the pages.
         for (std::size_t i = 100; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
         write_file(p, bytes);
       }},
      {"directory", "not a regular file", [](const fs::path& p) { fs::create_directory(p); }},
      {"kv without a unique key", "its key-value table is not usable",
       [](const fs::path& p) {
         // The column names are right here, but key is neither a primary key nor unique; the next
         // case has the wrong columns altogether.
         make_foreign_database(p,
                               "CREATE TABLE kv(key TEXT, value TEXT);"
                               "INSERT INTO kv VALUES('user_data', 'theirs');");
       }},
      {"kv with other columns", "its key-value table is not usable",
       [](const fs::path& p) {
         make_foreign_database(p, "CREATE TABLE kv(id INTEGER PRIMARY KEY);");
       }},
      {"kv is a view", "it holds a view named kv",
       [](const fs::path& p) {
         // Reading this view would give the right columns, so a check of columns alone would not
         // tell it from a usable table.
         make_foreign_database(p,
                               "CREATE TABLE t(key TEXT PRIMARY KEY, value TEXT);"
                               "CREATE VIEW kv AS SELECT key, value FROM t;");
       }},
      {"KV is a view (names ignore case)", "it holds a view named kv",
       [](const fs::path& p) {
         // SQLite compares names without regard to case, so KV takes the name kv, and the expected
         // message spells it in lower case.
         make_foreign_database(p,
                               "CREATE TABLE t(key TEXT PRIMARY KEY, value TEXT);"
                               "CREATE VIEW KV AS SELECT key, value FROM t;");
       }},
      {"header byte 18 damaged",
       "its header is damaged or from a newer format (byte 18, the write version, is 3",
       [](const fs::path& p) { make_damaged_header(p, 18, 3); }},
      {"header byte 18 far off", "byte 18, the write version, is 255",
       [](const fs::path& p) { make_damaged_header(p, 18, 255); }},
      {"kv is an index", "it holds an index named kv",
       [](const fs::path& p) {
         // Tables, views and indexes share one set of names in SQLite, so a table kv cannot be
         // created beside this index.
         make_foreign_database(p, "CREATE TABLE t(a TEXT); CREATE INDEX kv ON t(a);");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "profile.db";
    c.make(file);
    // Taken after make, because the cases built with SqliteStore already have its lock file beside
    // the database.
    const auto names_before = names_in(dir.path());
    const std::string bytes_before = fs::is_regular_file(file) ? read_file(file) : "";
    try {
      SqliteStore::open(file);
      // Reached only when open did not throw; an exception of another type escapes the handler and
      // fails the test too.
      ADD_FAILURE() << "opened";
    } catch (const StorageError& e) {
      const std::string message = e.what();
      // Whatever the reason, the message has to name the file, contain the expected text and stay
      // on one line.
      EXPECT_NE(message.find(file.string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    // A refused open may leave no log, index or lock file that was not there before.
    EXPECT_EQ(names_in(dir.path()), names_before);
    if (fs::is_regular_file(file)) {
      // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure output.
      EXPECT_TRUE(read_file(file) == bytes_before) << "the refused file was changed";
    }
  }
}

TEST(SqliteStore, RefusesAReadOnlyFile) {
  // This test changes permissions in its own process, where root would not be bound by them; the
  // next one gives up root in a child and so runs for either user.
  if (geteuid() == 0) GTEST_SKIP() << "root can write to any file";
  TempDir dir;
  const fs::path file = dir / "profile.db";
  SqliteStore::open(file)->set("user_data", "saved");
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_THROW(SqliteStore::open(file), StorageError);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(SqliteStore::open(file)->get("user_data", ""), "saved");
}

TEST(SqliteStore, ARefusedReadOnlyFileLeavesNothingBehindAndOpensOnceWritable) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  as_ordinary_user(dir.path(), [&] {
    // The child creates the file itself, since only a file's owner may change its permissions
    // below.
    SqliteStore::open(file)->set("user_data", "saved");
    const auto names_before = names_in(dir.path());
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    try {
      SqliteStore::open(file);
      std::fprintf(stderr, "opened a read-only file\n");
      // Each step returns its own status, 1 to 5, so the exit code tells which one failed.
      return 1;
    } catch (const StorageError& e) {
      if (std::string(e.what()).find("the file is read-only") == std::string::npos) {
        std::fprintf(stderr, "message: %s\n", e.what());
        return 2;
      }
    }
    // A log or index created during the refused open could have taken on the file's read-only
    // permissions and blocked later writes.
    if (names_in(dir.path()) != names_before) {
      for (const auto& n : names_in(dir.path())) std::fprintf(stderr, "left: %s\n", n.c_str());
      return 3;
    }
    // Writable again: saving works (a log or index left read-only would refuse every write).
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    auto store = SqliteStore::open(file);
    if (!store->set("user_data", "saved again")) {
      std::fprintf(stderr, "write failed: %s\n", store->write_error().c_str());
      return 4;
    }
    return store->get("user_data", "") == "saved again" ? 0 : 5;
  });
}

TEST(SqliteStore, WhatCannotBeWrittenIsSaidAtTheOpenAndWhatAnotherProgramLeftIsKept) {
  // What makes the store unwritable, and what the open must say (empty: it opens and saves).
  enum class Place { FOLDER, EMPTY_LOGS, FILLED_INDEX };
  const struct {
    Place place;
    const char* what;
    const char* says;
  } cases[] = {
      {Place::FOLDER, "a read-only folder", "/store is read-only, so progress could not be saved"},
      // As an earlier version left them after refusing a read-only file: SQLite gives empty ones
      // the file's permissions as it opens them, and the second try writes.
      {Place::EMPTY_LOGS, "an empty log and index left read-only", ""},
      {Place::FILLED_INDEX, "an index with content left read-only",
       "profile.db-shm is read-only, so progress could not be saved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path folder = dir / "store";  // made by the ordinary user, who may change it
    const fs::path file = folder / "profile.db";
    as_ordinary_user(dir.path(), [&] {
      fs::create_directory(folder);
      SqliteStore::open(file)->set("user_data", "saved");
      const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
      for (const char* suffix : {"-wal", "-shm"}) {
        if (c.place == Place::FOLDER) break;
        const fs::path log_file = file.string() + suffix;
        // Only the index of the FILLED_INDEX case gets content; its log, and both files of
        // EMPTY_LOGS, have zero length.
        write_file(log_file, c.place == Place::FILLED_INDEX && std::string(suffix) == "-shm"
                                 ? std::string(32768, '\0')
                                 : std::string());
        fs::permissions(log_file, read_only);
      }
      // The execute bit stays, so files in the folder can still be reached and read; what is
      // denied is creating or removing entries.
      if (c.place == Place::FOLDER) fs::permissions(folder, read_only | fs::perms::owner_exec);
      const auto names_before = names_in(folder);
      const std::string bytes_before = read_file(file);
      // Stays empty if the open succeeds, which lets the checks below tell an opened store from a
      // refused one.
      std::string refused;
      try {
        auto store = SqliteStore::open(file);
        if (!store->set("user_data", "saved again")) {
          std::fprintf(stderr, "opened, but the write failed: %s\n", store->write_error().c_str());
          return 1;
        }
        if (store->get("user_data", "") != "saved again") return 2;
      } catch (const StorageError& e) {
        refused = e.what();
      }
      // Write permission comes back whatever the outcome, since files cannot be removed from a
      // folder without it.
      fs::permissions(folder, fs::perms::owner_all);
      if (*c.says == 0) {
        if (!refused.empty()) std::fprintf(stderr, "refused: %s\n", refused.c_str());
        return refused.empty() ? 0 : 3;
      }
      // This also catches an open that wrongly succeeded: the expected text is not found in an
      // empty message, and "(opened)" is printed.
      if (refused.find(c.says) == std::string::npos) {
        std::fprintf(stderr, "said: %s\n", refused.empty() ? "(opened)" : refused.c_str());
        return 4;
      }
      // Refused, the store is as it was: the file, and what another program left beside it.
      return read_file(file) == bytes_before && names_in(folder) == names_before ? 0 : 5;
    });
  }
}

TEST(SqliteStore, AFullDiskAtStartIsCalledAFullDisk) {
  if (geteuid() != 0) GTEST_SKIP() << "a small file system of its own needs root";
  TempDir dir;
  // The child fills the 64k file system with 4096-byte blocks until a write fails, so the store
  // starts with no room for its own files. The mount belongs to the child's namespace and
  // disappears with it.
  EXPECT_EXIT(
      {
        // A private mount namespace, so the tiny file system is this child's alone.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
          // Even root may be denied a mount, for example in a container. The child cannot skip the
          // test for its parent, so it exits with success.
          std::fprintf(stderr, "no mount: skipped\n");
          std::_Exit(0);
        }
        const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
        try {
          SqliteStore::open(dir / "profile.db");
          std::fprintf(stderr, "opened on a full disk\n");
        } catch (const StorageError& e) {
          // Printed before the check so that an unexpected reason shows up in the failure; any
          // message that does not name the full disk falls through to status 1.
          std::fprintf(stderr, "refused: %s\n", e.what());
          if (std::string(e.what()).find("the disk is full") != std::string::npos) std::_Exit(0);
        }
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SqliteStore, EachWriteReachesTheFileItselfSoALostLogLosesNothing) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  // A folder of its own, so that the copied file is later opened with no log beside it.
  TempDir copy;
  EXPECT_EXIT(
      {
        auto store = SqliteStore::open(file);
        store->set("user_data", "first");
        store->set("user_data", "second");
        // The file alone, as a crash that also lost the log would leave it.
        fs::copy_file(file, copy / "profile.db");
        store.release();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The copy was made while the store was still open, before a close could move the log into the
  // file, so "second" must have reached the file as part of the write.
  EXPECT_EQ(SqliteStore::open(copy / "profile.db")->get("user_data", ""), "second");
}

TEST(SqliteStore, AnEmptyFileBecomesAnEmptyStore) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  write_file(file, "");
  auto store = SqliteStore::open(file);
  EXPECT_FALSE(store->has("user_data"));
  EXPECT_TRUE(store->set("user_data", "v"));
}

TEST(SqliteStore, ARefusedDatabaseKeepsTheWriteAheadLogAnotherProgramLeft) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  // Another program's database in WAL mode, its last writes still in the log when it died.
  EXPECT_EXIT(
      {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; CREATE TABLE kv(key TEXT, value TEXT);"
                     "INSERT INTO kv VALUES('user_data', 'theirs');",
                     nullptr, nullptr, nullptr);
        std::_Exit(0);  // no close, so no checkpoint
      },
      ::testing::ExitedWithCode(0), "");
  // Guards the setup: if the child had left no log, the comparisons below would prove nothing.
  ASSERT_TRUE(fs::exists(dir / "profile.db-wal"));
  const auto names_before = names_in(dir.path());
  const std::string db_before = read_file(file);
  const std::string wal_before = read_file(dir / "profile.db-wal");
  // The kv table has no unique key, so it is refused. An ordinary SQLite open and close could move
  // the log into the database and delete it, which the three comparisons after this would reveal.
  EXPECT_THROW(SqliteStore::open(file), StorageError);
  EXPECT_EQ(names_in(dir.path()), names_before);
  EXPECT_TRUE(read_file(file) == db_before) << "the refused database was changed";
  EXPECT_TRUE(read_file(dir / "profile.db-wal") == wal_before) << "its log was changed";
}

// -- one process per profile

TEST(SqliteStore, ASecondOpenIsRefusedWhileTheFirstHoldsTheProfile) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  auto first = SqliteStore::open(file);
  ASSERT_TRUE(first->set("user_data", "first's"));
  const std::string bytes_before = read_file(file);
  try {
    SqliteStore::open(file);
    ADD_FAILURE() << "opened twice";
  } catch (const StorageError& e) {
    // Holder and refused caller are the same process here, so the process number in the message is
    // this test's own.
    EXPECT_EQ(std::string(e.what()),
              "cannot open the store " + file.string() + ": another round-rush (process " +
                  std::to_string(getpid()) + ") is using this profile; quit it first");
  }
  // Another process is refused the same way (the lock is the kernel's, not this process's).
  EXPECT_EXIT(
      {
        try {
          SqliteStore::open(file);
        } catch (const StorageError&) {
          // Status 3 stands for the refusal, so neither an open that succeeds, which exits with 0,
          // nor a crash can pass for it.
          std::_Exit(3);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_TRUE(read_file(file) == bytes_before) << "the refused open changed the file";
  EXPECT_EQ(first->get("user_data", ""), "first's");  // the holder is untouched
  // Two refused opens must not have cost the holder its lock or its ability to write.
  ASSERT_TRUE(first->set("user_data", "still first's"));
  // Closing the store frees the profile; without this the open on the next line would be refused
  // as well.
  first.reset();
  EXPECT_EQ(SqliteStore::open(file)->get("user_data", ""), "still first's");
}

TEST(SqliteStore, AHolderThatDiesWithoutClosingFreesTheProfile) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  EXPECT_EXIT(
      {
        auto store = SqliteStore::open(file);
        store->set("user_data", "v");
        store.release();  // killed while holding it
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The child never closed its store, so this open works only if the lock ended with the process,
  // although the lock file remains.
  EXPECT_EQ(SqliteStore::open(file)->get("user_data", ""), "v");
  EXPECT_TRUE(fs::exists(dir / "profile.db.lock"));  // left in place: removing it would race
}

// -- a disk that stops taking writes

TEST(SqliteStore, AFullDiskFailsTheWriteKeepsTheOldValueAndTheNextWriteRetries) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  // Saved and closed before the child lowers its limit, so there is an old value for the failed
  // write to preserve.
  SqliteStore::open(file)->set("user_data", "old");
  // In a child, so the file size limit (the kernel's own "disk full" for this process) ends with
  // it.
  EXPECT_EXIT(
      {
        auto store = SqliteStore::open(file);
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        rlimit tight = limit;
        tight.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &tight);
        const bool written = store->set("user_data", std::string(20000, 'n'));
        const std::string why = store->write_error();
        const std::string after = store->get("user_data", "");
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool retried = store->set("user_data", "new");
        if (written || why.empty() || after != "old" || !retried) {
          // Four things must hold: the 20000-byte write fails, it gives a reason, the old value
          // can still be read under the limit, and a write succeeds once the limit is lifted. Only
          // the soft limit was set to 0, so the process may raise it again. SIGXFSZ has to be
          // ignored because by default it would kill the child at the first oversized write.
          std::fprintf(stderr, "written=%d why='%s' after='%s' retried=%d\n", written, why.c_str(),
                       after.substr(0, 10).c_str(), retried);
          std::_Exit(1);
        }
        std::fprintf(stderr, "failed with: %s\n", why.c_str());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "failed with: ");
  // Read by the parent from the disk, this shows that the retry was really saved and the failed
  // value left no trace.
  EXPECT_EQ(SqliteStore::open(file)->get("user_data", ""), "new");
}
