#include <gtest/gtest.h>
#include <unistd.h>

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
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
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
  SqliteStore::open(file)->set("user_data", "old");
  EXPECT_EXIT(
      {
        auto store = SqliteStore::open(file);
        store->set("user_data", "new");
        store.release();  // no close, no checkpoint: as if the game were killed here
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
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
           s->set("user_data", std::string(10000, 'x'));
         }
         std::string bytes = read_file(p);
         // Keep the 100-byte header (so it still looks like a database), wreck the pages.
         for (std::size_t i = 100; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
         write_file(p, bytes);
       }},
      {"directory", "not a regular file", [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "profile.db";
    c.make(file);
    const auto names_before = names_in(dir.path());
    const std::string bytes_before = fs::is_regular_file(file) ? read_file(file) : "";
    try {
      SqliteStore::open(file);
      ADD_FAILURE() << "opened";
    } catch (const StorageError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(file.string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    EXPECT_EQ(names_in(dir.path()), names_before);
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(read_file(file), bytes_before);
    }
  }
}

TEST(SqliteStore, RefusesAReadOnlyFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root can write to any file";
  TempDir dir;
  const fs::path file = dir / "profile.db";
  SqliteStore::open(file)->set("user_data", "saved");
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_THROW(SqliteStore::open(file), StorageError);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(SqliteStore::open(file)->get("user_data", ""), "saved");
}

TEST(SqliteStore, AnEmptyFileBecomesAnEmptyStore) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  write_file(file, "");
  auto store = SqliteStore::open(file);
  EXPECT_FALSE(store->has("user_data"));
  EXPECT_TRUE(store->set("user_data", "v"));
}
