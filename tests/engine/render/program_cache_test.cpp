// The program cache's files: what is stored under a key comes back whole for that key only, and
// a damaged, foreign or stale file is a miss rather than bytes handed to the driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/program_cache.h"
#include "temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

ProgramBinary binary_of(const std::string& text, std::uint32_t format = 7) {
  return {format, std::vector<std::uint8_t>(text.begin(), text.end())};
}

std::string text_of(const ProgramBinary& b) {
  return {b.bytes.begin(), b.bytes.end()};
}

/// Names of what the folder holds.
std::vector<std::string> files_in(const fs::path& dir) {
  // Sorted because a directory iterator gives its entries in no specified order.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(ProgramCache, KeepsWhatIsStoredUnderItsKeyOnly) {
  TempDir dir;
  const ProgramCache cache(dir / "nested" / "programs");  // made on the first store
  // The folder does not exist yet: loading from it is a plain miss, not an error.
  EXPECT_FALSE(cache.load("mesh"));
  // The format differs from the helper's default of 7, so the check below shows that this very
  // number was stored and read back.
  ASSERT_TRUE(cache.store("mesh", binary_of("mesh bytes", 42)));
  ASSERT_TRUE(cache.store("ui", binary_of("ui bytes")));

  const auto mesh = cache.load("mesh");
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->format, 42u);
  EXPECT_EQ(text_of(*mesh), "mesh bytes");
  EXPECT_EQ(text_of(*cache.load("ui")), "ui bytes");
  EXPECT_FALSE(cache.load("particle"));

  // Storing under a known key replaces its content. The file count at the end shows that no second
  // file was left for it.
  ASSERT_TRUE(cache.store("mesh", binary_of("newer mesh bytes")));
  EXPECT_EQ(text_of(*cache.load("mesh")), "newer mesh bytes");
  // A second cache on the same folder (the next start) finds the same.
  EXPECT_EQ(text_of(*ProgramCache(dir / "nested" / "programs").load("ui")), "ui bytes");
  EXPECT_EQ(files_in(dir / "nested" / "programs").size(), 2u) << "one file per key, no leftovers";
}

TEST(ProgramCache, ADamagedOrForeignFileIsAMiss) {
  TempDir dir;
  const ProgramCache cache(dir.path());
  ASSERT_TRUE(cache.store("key", binary_of("the driver's program bytes")));
  ASSERT_TRUE(cache.store("other key", binary_of("another program")));
  const fs::path file = cache.file_for("key");
  const std::string good = read_file(file);
  // A valid file in itself, but written for another key. Placed under the first key's name it must
  // still miss, so the name alone cannot decide a hit.
  const std::string other = read_file(cache.file_for("other key"));
  // The cases below change bytes up to offset 23 and cut at 20, so the file has to be longer than
  // that for them to do what they say.
  ASSERT_GT(good.size(), 32u);

  // Takes the string by value, so the good bytes stay intact for the next case; one character is
  // exchanged and the length stays the same.
  auto with_byte = [](std::string s, std::size_t at, char c) { return s.replace(at, 1, 1, c); };
  const struct {
    const char* what;
    // A std::string keeps its length beside its bytes, so contents with zero bytes in them reach
    // the file whole.
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut inside the header", good.substr(0, 20)},
      {"cut inside the bytes", good.substr(0, good.size() - 1)},
      {"a byte more", good + "x"},
      {"a byte of the program changed", with_byte(good, good.size() - 3, '#')},
      {"another magic", with_byte(good, 0, 'X')},
      {"another key's file under this name", other},
      {"a byte count of zero", with_byte(with_byte(good, 20, 0), 21, 0)},
      {"a byte count beyond the limit", with_byte(good, 23, 0x7f)},
      {"text", "not a program at all"},
  };
  // Each case overwrites the same path, so the content is the only thing that differs between a
  // miss here and the hit at the end.
  for (const auto& c : cases) {
    write_file(file, c.bytes);
    EXPECT_FALSE(cache.load("key")) << c.what;
  }
  // The control: if loading failed for some reason other than the damage, the cases above would
  // pass all the same, but this one would not.
  write_file(file, good);
  EXPECT_TRUE(cache.load("key")) << "the undamaged file still reads";
}

TEST(ProgramCache, WithoutAFolderOrWhereNoneCanBeMadeNothingIsStored) {
  const ProgramCache none;
  EXPECT_FALSE(none.enabled());
  EXPECT_FALSE(none.store("key", binary_of("bytes")));
  EXPECT_FALSE(none.load("key"));

  TempDir dir;
  // A regular file in the middle of the path stops the folder from being made, whatever rights the
  // test runs with.
  write_file(dir / "taken", "a file where the folder would go");
  const ProgramCache blocked(dir / "taken" / "programs");
  EXPECT_FALSE(blocked.store("key", binary_of("bytes")));
  // The failed store must leave the file that stood in its way as it was.
  EXPECT_EQ(read_file(dir / "taken"), "a file where the folder would go");

  const ProgramCache cache(dir / "programs");
  // This folder can be made, so the refusal comes from the empty binary, and the load after it
  // shows that no entry was left behind.
  EXPECT_FALSE(cache.store("key", ProgramBinary{}));  // nothing to keep
  EXPECT_FALSE(cache.load("key"));
}
