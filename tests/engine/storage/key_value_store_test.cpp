/*
 * Runs one set of tests against each key-value store, in memory and on SQLite, so both must behave
 * alike. Each entry in kBackends supplies a name and a factory, and the fixture calls the factory
 * to give every test a new store. A new backend joins by adding an entry to that table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/memory_store.h"
#include "engine/storage/sqlite_store.h"
#include "temp_dir.h"

using namespace engine;

namespace {

struct Backend {
  const char* name;
  // Receives the test's directory for backends that need a file; the in-memory one ignores it.
  std::function<std::unique_ptr<KeyValueStore>(const TempDir&)> make;
};

const Backend kBackends[] = {
    {"Memory", [](const TempDir&) { return std::make_unique<MemoryStore>(); }},
    {"Sqlite", [](const TempDir& dir) { return SqliteStore::open(dir / "profile.db"); }},
};

// The order of the members matters: dir must exist before the factory uses it, and being declared
// first it is destroyed after the store.
class KeyValueStoreTest : public ::testing::TestWithParam<Backend> {
 protected:
  TempDir dir;
  std::unique_ptr<KeyValueStore> store = GetParam().make(dir);
};

}  // namespace

TEST_P(KeyValueStoreTest, AnAbsentKeyAnswersTheDefault) {
  EXPECT_EQ(store->get("user_data", "empty"), "empty");
  EXPECT_FALSE(store->has("user_data"));
  EXPECT_FALSE(store->remove("user_data"));
}

TEST_P(KeyValueStoreTest, SetReplacesAndRemoveDeletesOnlyItsKey) {
  ASSERT_TRUE(store->set("a", "1"));
  ASSERT_TRUE(store->set("b", "2"));
  ASSERT_TRUE(store->set("a", "3"));
  EXPECT_EQ(store->get("a", "x"), "3");
  EXPECT_TRUE(store->has("a"));
  EXPECT_TRUE(store->remove("a"));
  EXPECT_FALSE(store->has("a"));
  EXPECT_EQ(store->get("a", "x"), "x");
  EXPECT_EQ(store->get("b", "x"), "2");
}

TEST_P(KeyValueStoreTest, KeysAndValuesAreKeptVerbatim) {
  // The explicit length keeps all three characters; built from the literal alone, the string would
  // stop at the zero and hold just "a".
  const std::string nul_inside("a\0b", 3);
  const struct {
    std::string key, value;
  } cases[] = {
      {"empty value", ""},  // present but empty is not the same as absent
      {"", "empty key"},
      {"quotes", R"({"name":"it's \"me\""})"},
      {"x'); DROP TABLE kv; --", "a key that looks like SQL"},
      {"value that looks like SQL", "'); DELETE FROM kv; --"},
      {"unicode", "Jöröm 🏁 名前"},
      {"nul", nul_inside},
      {"long", std::string(1 << 20, 'z')},
  };
  // All pairs are written before any is read, so a key that damaged another entry would show up in
  // the second loop.
  for (const auto& c : cases) ASSERT_TRUE(store->set(c.key, c.value)) << c.key;
  for (const auto& c : cases) {
    EXPECT_TRUE(store->has(c.key)) << c.key;
    EXPECT_EQ(store->get(c.key, "absent"), c.value) << c.key;
  }
}

// The backend's name becomes part of each test's name, so it must be unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, KeyValueStoreTest, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.name); });
