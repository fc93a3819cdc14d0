/*
 * Exercises the storage layer against the real file system and environment, then the JSON text
 * layer that saved data passes through. The directory tests set environment variables for a scope
 * and check the paths that come back; the store tests open stores on temporary directories or swap
 * the active one that storage() returns. The JSON tests go from writing, through strict parsing,
 * to mending damaged text, salvaging named members and reading members into typed variables. Most
 * are tables of cases run in a loop, with the case's name or text attached to a failure. Expected
 * strings are compared byte for byte, so member order and spacing matter.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "engine/storage/json.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/storage.h"
#include "temp_dir.h"
#include "test_world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Sets (or unsets) an environment variable for a scope.
class EnvVar {
 public:
  // The old value is copied into a string before setenv or unsetenv runs, because the pointer
  // getenv returns may be invalidated by either. The name is kept as a bare pointer, so it must
  // outlive the guard, as a literal does.
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  // Puts back what the constructor found. A variable that was unset is unset again rather than set
  // to an empty string, since the two are different states. Nested guards on one name unwind
  // correctly because destructors run in reverse order.
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  // A copy would restore the variable a second time, at a moment when another value may be wanted.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

// An unset, empty or relative XDG value falls back to a path under HOME; an absolute one is used
// with the round-rush directory appended.
TEST(DataAndCacheDirs, FollowTheirXdgVariableElseTheHomeDirectory) {
  const struct {
    const char* variable;
    fs::path (*dir)();
    std::optional<std::string> value;
    std::string expected;
  } cases[] = {
      {"XDG_DATA_HOME", default_data_dir, "/tmp/xdg-data", "/tmp/xdg-data/round-rush"},
      {"XDG_DATA_HOME", default_data_dir, std::nullopt, "/home/player/.local/share/round-rush"},
      {"XDG_DATA_HOME", default_data_dir, "", "/home/player/.local/share/round-rush"},
      // A relative value is ignored.
      {"XDG_DATA_HOME", default_data_dir, "relative/data", "/home/player/.local/share/round-rush"},
      {"XDG_CACHE_HOME", default_cache_dir, "/tmp/xdg-cache", "/tmp/xdg-cache/round-rush"},
      {"XDG_CACHE_HOME", default_cache_dir, std::nullopt, "/home/player/.cache/round-rush"},
      {"XDG_CACHE_HOME", default_cache_dir, "", "/home/player/.cache/round-rush"},
      {"XDG_CACHE_HOME", default_cache_dir, "relative/cache", "/home/player/.cache/round-rush"},
  };
  // Fixing HOME makes the fallback paths the same on every machine, so they can be written out in
  // the table.
  EnvVar home("HOME", "/home/player");
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so a case's value is gone before the next case sets its own.
    EnvVar xdg(c.variable, c.value);
    EXPECT_EQ(c.dir(), fs::path(c.expected)) << c.variable << "=" << c.value.value_or("(unset)");
  }
}

TEST(OpenStore, CreatesTheDataDirectoryAndTheFile) {
  TempDir dir;
  {
    // With no argument, open_store takes its directory from the environment, so the temporary
    // directory stands in for the user's data home.
    EnvVar xdg("XDG_DATA_HOME", dir.path().string());
    auto store = open_store();
    ASSERT_TRUE(store->set("k", "default place"));
    EXPECT_EQ(store->location(), (dir / "round-rush" / kStoreFileName).string());
  }
  // Neither level exists yet, so opening has to create both of them.
  const fs::path chosen = dir / "chosen" / "nested";
  auto store = open_store({chosen});
  EXPECT_EQ(store->location(), (chosen / kStoreFileName).string());
  EXPECT_FALSE(store->has("k"));  // another directory, another store
  // Nothing has been set in this second store, so the file must come from opening it and not from
  // the first write.
  EXPECT_TRUE(fs::is_regular_file(chosen / kStoreFileName));
}

TEST(OpenStore, ADataDirectoryThatIsAFileIsReportedByName) {
  TempDir dir;
  const fs::path not_a_dir = dir / "data";
  write_file(not_a_dir, "mine");
  try {
    open_store({not_a_dir});
    // Reached only if open_store returns; without this line a missing exception would let the test
    // pass.
    ADD_FAILURE() << "opened";
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find(not_a_dir.string()), std::string::npos) << e.what();
  }
  // The failed attempt must leave the existing file's contents as they were.
  EXPECT_EQ(read_file(not_a_dir), "mine");
}

TEST(ActiveStore, ScopesNestAndRestore) {
  // Declared outside the scopes so that both stores can still be inspected after the guards that
  // made them active are gone.
  MemoryStore a, b;
  {
    ScopedStorage use_a(a);
    storage().set("k", "a");
    {
      ScopedStorage use_b(b);
      storage().set("k", "b");
    }
    // The inner scope has ended, so this write must land in a again; b lacking k2 below proves
    // that it did.
    storage().set("k2", "a");
  }
  EXPECT_EQ(a.get("k", ""), "a");
  EXPECT_EQ(a.get("k2", ""), "a");
  EXPECT_EQ(b.get("k", ""), "b");
  EXPECT_FALSE(b.has("k2"));
}

TEST(ActiveStore, EachTestWorldHasItsOwn) {
  {
    TestWorld w;
    storage().set("k", "first world");
    EXPECT_EQ(w.store.get("k", ""), "first world");
  }
  // The first world is destroyed before this one is built. A key that survived would mean tests
  // could see each other's data.
  TestWorld w;
  EXPECT_FALSE(storage().has("k"));
  EXPECT_EQ(&storage(), &w.store);
}

TEST(Json, OutputIsCompactInDeclaredOrder) {
  Json j = Json::object();
  // The keys are added out of alphabetical order on purpose: a sorted object would put alpha first
  // and fail the comparison.
  j["zeta"] = 1;
  j["alpha"] = true;
  j["list"] = {false, 2};
  j["name"] = "a \"b\"";
  EXPECT_EQ(to_json_string(j), R"({"zeta":1,"alpha":true,"list":[false,2],"name":"a \"b\""})");
}

TEST(Json, BytesThatAreNotUtf8StillSerialise) {
  Json j = Json::object();
  // The byte 0xFF never occurs in UTF-8, and the library's default dump throws on it. The expected
  // output has U+FFFD in its place, which is the three bytes EF BF BD.
  j["name"] = std::string("ab\xff");
  EXPECT_EQ(to_json_string(j), "{\"name\":\"ab\xEF\xBF\xBD\"}");
}

TEST(Json, ParseFailsWithoutThrowing) {
  std::string error;
  EXPECT_FALSE(parse_json("{\"a\":", &error));
  EXPECT_FALSE(error.empty());
  // The message must not carry the library's exception prefix, and must fit on one line.
  EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  const auto ok = parse_json(R"( {"b":2,"a":1} )");
  ASSERT_TRUE(ok);
  EXPECT_EQ(to_json_string(*ok), R"({"b":2,"a":1})");  // read order is kept
}

namespace {
// The value's kinds as well as its text: a whole number may be signed or unsigned, which `==` and
// `dump` do not tell apart.
std::string kinds(const Json& j) {
  // Builds a text by recursion. For example, {"a":[1]} gives object[a:array[0:number(u),],]: array
  // items are keyed by their index, and 1 parses as unsigned. A floating-point number gets no
  // suffix.
  std::string out = j.type_name();
  if (j.is_number_unsigned()) out += "(u)";
  // is_number_integer is also true for unsigned values, so those have to be excluded here or they
  // would get both marks.
  if (j.is_number_integer() && !j.is_number_unsigned()) out += "(i)";
  if (j.is_structured()) {
    out += "[";
    for (const auto& item : j.items()) out += item.key() + ":" + kinds(item.value()) + ",";
    out += "]";
  }
  return out;
}
}  // namespace

TEST(Json, ParsedDocumentsAreWhatTheLibraryReadsKindsIncluded) {
  // Every text here, valid or not, must come out as nlohmann's own parser reads it.
  const std::string utf8 = "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"";
  // The integers sit on the edges of the 64-bit kinds. 18446744073709551615 is the largest
  // unsigned value and -9223372036854775808 the smallest signed one; one step beyond either, the
  // library falls back to a double. That change of kind is what the comparison of kinds catches.
  const std::string cases[] = {
      R"({"name":"Cog Works","round":1,"at":[-4.5,1.05,2.0],"on":true,"off":false,"none":null})",
      " \t\r\n[ 1 , [ ] , { } , [[[\"deep\"]]] ] \n",
      R"("esc \" \\ \/ \b \f \n \r \t")",
      R"("\u0041\u00e9\ud83d\ude00")",
      utf8,
      "[0,-0,5,-5,123456789012345678,-123456789012345678]",
      "[1234567890123456789,18446744073709551615,18446744073709551616,-9223372036854775808]",
      "[-9223372036854775809,1.5,-0.0,1e5,1E-3,2.5e+10,1e-400,4.9e-324,0.1e1,1."
      "7976931348623157e308]",
      "true",
      "null",
      "\"\"",
      "\xEF\xBB\xBF{\"bom\":1}",
      // Not JSON.
      "",
      "   ",
      "{",
      "[1,]",
      R"({"a":1,})",
      R"({"a" 1})",
      R"({a:1})",
      "01",
      "1.",
      ".5",
      "-",
      "+1",
      "1e",
      "1e+",
      "[1] x",
      "tru",
      "nul",
      "1e400",
      "\"tab\there\"",
      R"("\x")",
      R"("\u12")",
      R"("\ud800")",
      "\"\xC0\xAF\"",
      "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xE2\x82\"",
      "\"\x80\"",
      "\"open",
      "{\"a\":[1,2}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    // The library itself decides whether a case is valid, so the table holds no expected result
    // and a new text can be added without one.
    const bool valid = Json::accept(text);
    std::string error;
    const auto j = parse_json(text, &error);
    // Must be an ASSERT, because the code below dereferences j when the text is valid.
    ASSERT_EQ(j.has_value(), valid);
    if (!valid) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    // Json::parse throws on bad input, so it is called only after the invalid cases have been
    // skipped.
    const Json want = Json::parse(text);
    EXPECT_EQ(j->dump(), want.dump());
    EXPECT_EQ(kinds(*j), kinds(want));
  }
}

TEST(Json, NumbersNoDoubleHoldsFailTheParseWithoutThrowing) {
  // The largest double is about 1.8e308, so these are well-formed numbers that still have no
  // finite value. They appear as a whole document, as a member and as an array entry.
  for (const char* text : {"1e400", "{\"coins_count\":-1e999}", "[1E+309]"}) {
    std::string error;
    EXPECT_FALSE(parse_json(text, &error)) << text;
    EXPECT_NE(error.find("number overflow"), std::string::npos) << error;
  }
}

TEST(Json, MendingFixesTextDamageAndKeepsEverythingElse) {
  const struct {
    const char* name;
    std::string text, mended;
    // Counts kinds of damage, not places. The huge-number case replaces three numbers (1e400,
    // -1E999 and 2e308) and expects 1; the last case has a bad byte, a lone surrogate and a huge
    // number, and expects 3. Where it is 0, the text must come back unchanged.
    int mends;
  } cases[] = {
      {"clean record", R"({"a":"x\"y\\","n":-12.5e3,"u":"\u00e9\ud83d\ude00"})",
       R"({"a":"x\"y\\","n":-12.5e3,"u":"\u00e9\ud83d\ude00"})", 0},
      {"huge numbers", R"({"a":1e400,"b":[-1E999,2e308,1e308]})",
       R"({"a":1.7976931348623157e308,"b":[-1.7976931348623157e308,1.7976931348623157e308,1e308]})",
       1},
      {"a tiny number is no damage", R"([1e-400])", R"([1e-400])", 0},
      {"digits inside a string stay", R"({"name":"1e400"})", R"({"name":"1e400"})", 0},
      {"a malformed number is left to the parser", R"([01e400,1e400e1])", R"([01e400,1e400e1])", 0},
      {"invalid bytes", "{\"n\":\"a\xff\xc3\"}", "{\"n\":\"a\xEF\xBF\xBD\xEF\xBF\xBD\"}", 1},
      {"lone surrogates", R"(["\ud800x","\uDFFF","\ud800\ud800\udc00"])",
       R"(["\ufffdx","\ufffd","\ufffd\ud800\udc00"])", 1},
      {"an escaped backslash is not an escape", R"(["\\ud800"])", R"(["\\ud800"])", 0},
      {"cut off after a backslash", "[\"\\", "[\"\\", 0},
      {"cut off in a surrogate", R"(["\ud8)", R"(["\ud8)", 0},
      {"control characters in a string", "{\"n\":\"a\x01\tb\x1f\"}",
       R"({"n":"a\u0001\u0009b\u001f"})", 1},
      {"a line break between members is no damage", "{\"a\":1,\n\"b\":2}", "{\"a\":1,\n\"b\":2}",
       0},
      {"every kind at once", "[\"\xfe\\udc00\",1e999]",
       "[\"\xEF\xBF\xBD\\ufffd\",1.7976931348623157e308]", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> mends;
    EXPECT_EQ(mend_json_text(c.text, mends), c.mended);
    EXPECT_EQ(static_cast<int>(mends.size()), c.mends);
  }
  std::vector<std::string> mends;
  ASSERT_TRUE(parse_json(mend_json_text(R"({"c":1e400,"s":"\udc00"})", mends)));
}

TEST(Json, NestingPastTheLimitIsAClearErrorNeverACrash) {
  // A depth of 2 gives [[]], so the depth is the number of containers open at once.
  const auto arrays = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // A depth of 2 gives {"a":{"a":1}}; the innermost 1 is not a container and adds no level.
  const auto objects = [](std::size_t depth) {
    std::string t;
    for (std::size_t i = 0; i < depth; ++i) t += "{\"a\":";
    return t + "1" + std::string(depth, '}');
  };
  const struct {
    const char* name;
    std::string text;
    bool parses;
  } cases[] = {
      {"arrays at the limit", arrays(kMaxJsonDepth), true},
      {"objects at the limit", objects(kMaxJsonDepth), true},
      {"arrays one past it", arrays(kMaxJsonDepth + 1), false},
      {"objects one past it", objects(kMaxJsonDepth + 1), false},
      {"10,000 deep", arrays(10000), false},
      {"100,000 deep, never closed", std::string(100000, '['), false},
      {"1,000,000 deep in a member", "{\"round\":" + arrays(1000000) + "}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto j = parse_json(c.text, &error);
    EXPECT_EQ(j.has_value(), c.parses);
    if (!c.parses) {
      // The never-closed case expects this same message and not one about the text ending early,
      // so the limit must be noticed on the way down, before the end of the input.
      EXPECT_EQ(error,
                "values are nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
  }
}

TEST(Json, ManyMembersParseInLinearTimeAndRepeatedKeysKeepTheirPlace) {
  std::string text = "{";
  // Looking through the earlier keys for each new one would take about 45 billion comparisons at
  // this size, so a slow duplicate check shows up as a test that drags on.
  for (int i = 0; i < 300000; ++i)
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k7\":\"last\",\"z\":true}";
  const auto j = parse_json(text);
  ASSERT_TRUE(j);
  // The 300,000 numbered keys plus z; the second k7 replaces a value and adds no member.
  EXPECT_EQ(j->size(), 300001u);
  EXPECT_EQ((*j)["k7"], "last");  // the last value, as the parser has always read it
  EXPECT_EQ(j->begin().key(), "k0");
  EXPECT_EQ(std::next(j->begin(), 7).key(), "k7");  // in the first one's place
  // A small object repeats a key the same way.
  EXPECT_EQ(to_json_string(*parse_json(R"({"a":1,"b":2,"a":3})")), R"({"a":3,"b":2})");
}

TEST(Json, SalvageReadsEachMemberTheDamageSpared) {
  // Damage costs a plain member its place in the result, but a bad entry inside an array becomes
  // null, so later entries keep their index: [true,trxe,false] reads as [true,null,false]. For a
  // repeated key an unreadable last value is passed over, so 3x gives way to 2.
  const struct {
    const char* name;
    std::string text;
    std::string found;  // what is read, as JSON
  } cases[] = {
      {"whole", R"({"a":1,"b":"x","c":[true,false]})", R"({"a":1,"b":"x","c":[true,false]})"},
      {"the end lost", R"({"a":1,"b":"x","c":[true,fal)", R"({"a":1,"b":"x","c":[true,null]})"},
      {"a brace lost", R"({"a":1,"b":"x","c":[true]")", R"({"a":1,"b":"x","c":[true]})"},
      {"a flipped byte in a value", R"({"a":1x,"b":"x","c":[true]})", R"({"b":"x","c":[true]})"},
      {"a flipped byte in an entry", R"({"a":1,"c":[true,trxe,false]})",
       R"({"a":1,"c":[true,null,false]})"},
      {"a bracket lost", R"({"c":[true,false,"a":1})", R"({"a":1,"c":[true,false]})"},
      {"a quote lost", R"({"a":1,"b":"x,"c":[true]})", R"({"a":1,"c":[true]})"},
      {"a repeated key: the last that reads", R"({"a":1,"a":2,"a":3x})", R"({"a":2})"},
      {"a key inside a string is no key", R"({"b":"\"a\":9","a":1})", R"({"a":1,"b":"\"a\":9"})"},
      {"nothing", "garbage", "{}"},
      {"deep nesting costs its member", "{\"b\":" + std::string(100000, '[') + ",\"a\":1}",
       R"({"a":1,"b":[null]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Found members come out in the order of the requested names, not of the text: in the
    // lost-bracket case c is written first, yet a leads the result.
    EXPECT_EQ(to_json_string(salvage_json_members(c.text, {"a", "b", "c"})), c.found);
  }
}

TEST(Json, SaturatedReadsClampWholeNumbersToTheIntRange) {
  // The values lie just outside the int range (2147483648 is INT_MAX + 1), far outside it, or are
  // no whole number. 300.0 counts as whole, while 2.5 and the string "7" are refused.
  const Json j = *parse_json(
      R"({"int":7,"big":2147483648,"huge":18446744073709551615,"small":-2147483649,)"
      R"("whole":300.0,"far":1.7976931348623157e308,"nfar":-1e300,"frac":2.5,"text":"7"})");
  const struct {
    const char* name;
    bool read;
    int value;
  } cases[] = {
      {"int", true, 7},         {"big", true, INT_MAX}, {"huge", true, INT_MAX},
      {"small", true, INT_MIN}, {"whole", true, 300},   {"far", true, INT_MAX},
      {"nfar", true, INT_MIN},  {"frac", false, 42},    {"text", false, 42},
      {"missing", false, 42},
  };
  for (const auto& c : cases) {
    // A starting value no case produces, so a refused read can be shown to leave the variable
    // alone.
    int v = 42;
    EXPECT_EQ(read_saturated(j, c.name, v), c.read) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
}

TEST(Json, MembersAreReadOnlyWhenTheirTypeFits) {
  // Unlike the saturated read above, read_member refuses an integer outside the int range instead
  // of clamping it, and does not turn 2.5 or "7" into an int.
  const Json j = *parse_json(
      R"({"int":7,"neg":-7,"big":2147483648,"small":-2147483649,"float":2.5,"text":"7","flag":true,"none":null})");
  const struct {
    const char* name;
    bool as_int, as_bool, as_string;
  } cases[] = {
      {"int", true, false, false},      {"neg", true, false, false},
      {"big", false, false, false},     {"small", false, false, false},
      {"float", false, false, false},   {"text", false, false, true},
      {"flag", false, true, false},     {"none", false, false, false},
      {"missing", false, false, false},
  };
  for (const auto& c : cases) {
    // Fresh variables for each name, so a value read for one case cannot pass for the result of
    // the next.
    int i = 42;
    bool b = false;
    std::string s = "unchanged";
    EXPECT_EQ(read_member(j, c.name, i), c.as_int) << c.name;
    EXPECT_EQ(read_member(j, c.name, b), c.as_bool) << c.name;
    EXPECT_EQ(read_member(j, c.name, s), c.as_string) << c.name;
    if (!c.as_int) {
      EXPECT_EQ(i, 42) << c.name;
    }
    if (!c.as_string) {
      EXPECT_EQ(s, "unchanged") << c.name;
    }
  }
  // The loop checks only whether a read succeeds; this confirms that the value itself arrives,
  // sign included.
  int i = 0;
  EXPECT_TRUE(read_member(j, "neg", i));
  EXPECT_EQ(i, -7);
  EXPECT_FALSE(read_member(Json::array({1}), "int", i));  // not an object: nothing to read
}
