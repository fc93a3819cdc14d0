/*
 * Works out the per-user data and cache directories, opens the platform's store and holds the
 * process-wide pointer to the active one. open_store() only hands its result to the caller;
 * storage() answers with it once set_storage() or a ScopedStorage has put it in `active`. That
 * pointer owns nothing and has no lock, so the owner must keep the store alive while it is set.
 */
#include "engine/storage/storage.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/memory_store.h"
#ifdef __EMSCRIPTEN__
#include "engine/storage/local_storage_store.h"
#else
#include "engine/storage/sqlite_store.h"
#endif

namespace engine {

namespace {

KeyValueStore* active = nullptr;

// The home directory from $HOME, else from the password database (a service started without one).
std::filesystem::path home_dir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  // A user without an entry gives a zero return and a null `result`, so both are tested. pw_dir
  // points into `buffer`; returning it as a path copies the text before the buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir && *result->pw_dir)
    return result->pw_dir;
  return {};
}

}  // namespace

std::filesystem::path default_data_dir() {
  // The XDG base directory rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    std::filesystem::path p(xdg);
    if (p.is_absolute()) return p / "round-rush";
  }
  const std::filesystem::path home = home_dir();
  if (home.empty())
    throw StorageError(
        "cannot find a data directory: neither XDG_DATA_HOME nor HOME is set (use --data-dir)");
  return home / ".local" / "share" / "round-rush";
}

std::filesystem::path default_cache_dir() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
    std::filesystem::path p(xdg);
    if (p.is_absolute()) return p / "round-rush";
  }
  const std::filesystem::path home = home_dir();
  // An empty home is passed on as it is: appending to it would give the relative path
  // .cache/round-rush, under the working directory.
  return home.empty() ? home : home / ".cache" / "round-rush";
}

std::unique_ptr<KeyValueStore> open_store(const StorageSettings& settings) {
#ifdef __EMSCRIPTEN__
  // In the browser the profile lives in the page's localStorage, whatever the data directory.
  (void)settings;
  return LocalStorageStore::open();
#else
  const std::filesystem::path dir =
      settings.data_dir.empty() ? default_data_dir() : settings.data_dir;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec)
    throw StorageError("cannot create the data directory " + dir.string() + ": " + ec.message());
  if (!std::filesystem::is_directory(dir, ec))
    throw StorageError("cannot use the data directory " + dir.string() + ": it is not a directory");
  return SqliteStore::open(dir / kStoreFileName);
#endif
}

KeyValueStore& storage() {
  if (active) return *active;
  static MemoryStore fallback;
  static bool warned = false;
  if (!warned) {
    warned = true;
    log().warning("no store was opened: the profile is kept in memory only and will not be saved");
  }
  return fallback;
}

void set_storage(KeyValueStore* store) {
  active = store;
}

// previous_ takes the old pointer before the body replaces it, so nested scopes unwind to the
// outer store, provided they end in reverse order.
ScopedStorage::ScopedStorage(KeyValueStore& store) : previous_(active) {
  active = &store;
}

ScopedStorage::~ScopedStorage() {
  active = previous_;
}

}  // namespace engine
