#pragma once
// Process-wide access to the key-value store the game saves into, and where that store lives on
// disk. The app opens the store at start-up and makes it active; the test fixture makes a fresh
// in-memory store active for each test.

#include <filesystem>
#include <memory>

#include "engine/storage/key_value_store.h"

namespace engine {

/// Where the store lives; an empty `data_dir` means the default data directory.
struct StorageSettings {
  /// The directory holding the store file (the app's --data-dir). Created when missing.
  std::filesystem::path data_dir;
};

/// The store file's name inside the data directory.
inline constexpr const char* kStoreFileName = "profile.db";

/// `$XDG_DATA_HOME/round-rush` when that variable holds an absolute path, else
/// `~/.local/share/round-rush`. Throws StorageError when neither can be worked out.
std::filesystem::path default_data_dir();

/// Where the game keeps what it can always make again (compiled shader programs):
/// `$XDG_CACHE_HOME/round-rush` when that variable holds an absolute path, else
/// `~/.cache/round-rush`; empty when neither can be worked out (then nothing is cached).
std::filesystem::path default_cache_dir();

/// Creates the data directory if needed and opens the store file in it. Throws StorageError with
/// one line naming the directory or file when that fails; an existing file is never replaced.
std::unique_ptr<KeyValueStore> open_store(const StorageSettings& settings = {});

/// The active store. With none set it answers a process-wide in-memory store (and says once in the
/// log that nothing will be saved), so tools that never open a store still run.
KeyValueStore& storage();

/// Makes `store` the active store (null: none). The caller keeps it alive while it is active.
void set_storage(KeyValueStore* store);

/// Makes a store active for a scope and puts the previous one back when the scope ends.
class ScopedStorage {
 public:
  /// Activates `store` until destruction.
  explicit ScopedStorage(KeyValueStore& store);
  ~ScopedStorage();
  ScopedStorage(const ScopedStorage&) = delete;
  ScopedStorage& operator=(const ScopedStorage&) = delete;

 private:
  KeyValueStore* previous_;
};

}  // namespace engine
