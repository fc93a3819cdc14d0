// save_churn: a stand-in for a game that never stops earning, spending and saving, for
// tools/crash_saves.sh to kill at random moments. It plays the profile through DataManager over the
// real store, and journals every record just before it is written ("P <record>") and once the
// write has returned ("S"), so the checker knows which values the store may hold after a kill.
//   save_churn --data-dir DIR --journal FILE [--seed N] [--saves N]

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/storage/key_value_store.h"
#include "engine/storage/storage.h"
#include "game/profile/data_manager.h"

namespace {

// Passes everything to the real store and journals each write around it. One write() per line,
// so a kill leaves whole lines only.
class JournalingStore final : public engine::KeyValueStore {
 public:
  JournalingStore(engine::KeyValueStore& inner, int journal) : inner_(inner), journal_(journal) {}
  std::string get(std::string_view key, std::string_view default_value) const override {
    return inner_.get(key, default_value);
  }
  bool set(std::string_view key, std::string_view value) override {
    line("P " + std::string(value));
    const bool ok = inner_.set(key, value);
    line(ok ? "S" : "F");
    return ok;
  }
  bool has(std::string_view key) const override { return inner_.has(key); }
  bool remove(std::string_view key) override { return inner_.remove(key); }
  std::string location() const override { return inner_.location(); }
  std::string write_error() const override { return inner_.write_error(); }

  void line(const std::string& text) const {
    const std::string l = text + "\n";
    if (::write(journal_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) {
      std::fprintf(stderr, "save_churn: cannot write the journal\n");
      std::_Exit(1);
    }
  }

 private:
  engine::KeyValueStore& inner_;
  int journal_;
};

int usage(const char* why) {
  std::fprintf(stderr,
               "save_churn: %s\nusage: save_churn --data-dir DIR --journal FILE [--seed N] "
               "[--saves N]\n",
               why);
  return 2;
}

// A name of 0 to 40 characters, now and then a long one, with some letters beyond ASCII, so
// records change size and cross pages.
std::string random_name(engine::Random& r) {
  static const char* const kPieces[] = {"a", "Zo", "\xC3\xAB", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
                                        "_", " ",  "7",        "\"",           "\\"};
  const int n = r.range(0, 10) == 0 ? r.range(200, 2000) : r.range(0, 40);
  std::string name;
  for (int i = 0; i < n; ++i) name += kPieces[r.range(0, 10)];
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data_dir, journal_path;
  std::uint64_t seed = 1;
  long saves = -1;  // forever
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (i + 1 >= argc) return usage(("missing value after " + std::string(flag)).c_str());
    const char* value = argv[++i];
    char* end = nullptr;
    if (flag == "--data-dir") {
      data_dir = value;
    } else if (flag == "--journal") {
      journal_path = value;
    } else if (flag == "--seed") {
      seed = std::strtoull(value, &end, 10);
      if (!*value || *end) return usage("--seed takes a whole number");
    } else if (flag == "--saves") {
      saves = std::strtol(value, &end, 10);
      if (!*value || *end || saves < 0) return usage("--saves takes a whole number");
    } else {
      return usage(("unknown flag " + std::string(flag)).c_str());
    }
  }
  if (data_dir.empty() || journal_path.empty()) return usage("--data-dir and --journal are needed");

  const int journal = ::open(journal_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (journal < 0) {
    std::fprintf(stderr, "save_churn: cannot open the journal %s\n", journal_path.c_str());
    return 1;
  }
  engine::log().set_console_level(engine::LogLevel::WARNING);
  std::unique_ptr<engine::KeyValueStore> store;
  try {
    store = engine::open_store({data_dir});
  } catch (const engine::StorageError& e) {
    std::fprintf(stderr, "save_churn: %s\n", e.what());
    return 1;
  }
  JournalingStore journaled(*store, journal);
  engine::set_storage(&journaled);
  engine::Random& r = engine::random();
  r.set_seed(seed);

  game::DataManager& dm = game::DataManager::instance();
  // What this run read: the checker compares it with what it found after the last kill.
  journaled.line("L " + store->get(game::DataManager::kUserDataKey, ""));
  for (long done = 0; saves < 0 || done < saves; ++done) {
    switch (r.range(0, 9)) {
      case 0:
      case 1:
        dm.update_coins(r.range(1, 500));
        break;
      case 2:
        dm.update_coins(-r.range(1, 300));
        break;
      case 3:
        if (dm.unlock_random_skin(r.range(0, 2), r.range(0, 400)) < 0) dm.update_coins(50);
        break;
      case 4:
        dm.update_crowns(r.range(1, 4));
        break;
      case 5:
        dm.set_name(random_name(r));
        break;
      case 6: {
        // Wears an owned skin, as the skin screen lets a player (a locked one is mended on load).
        const int s = r.range(0, game::DataManager::kSkinCount);
        if (dm.user_data.skin_unlocked[static_cast<std::size_t>(s)])
          dm.set_skin(s);
        else
          dm.set_skin(0);
        break;
      }
      case 7:
        dm.pay_reward(r.range(0, 1500), r.range(0, 4));  // a result screen's payment
        break;
      default:
        dm.set_sound_vibration(r.range(0, 2) == 1, r.range(0, 2) == 1);
        break;
    }
  }
  engine::set_storage(nullptr);
  return 0;
}
