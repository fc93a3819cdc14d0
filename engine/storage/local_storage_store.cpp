/*
 * Keeps each key as one localStorage item, through small JavaScript functions that C++ calls with
 * pointers. Those functions catch whatever the page throws and turn it into a status, so no
 * JavaScript exception crosses into C++. Text comes back through out-pointers as malloc'd copies,
 * which the C++ side must free. Opening installs the shared copying helper and probes the storage
 * first; the other operations rely on that helper being there.
 */
#include "engine/storage/local_storage_store.h"

#include <emscripten.h>

#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

namespace {

// Each call answers a status: 0 done, 1 absent (reads), 2 the quota is full (writes), 3 any other
// refusal, whose message is then in *error (malloc'd, the caller frees it).

// clang-format off
// rrPageString(text): a copy of `text` in the game's memory (malloc'd, UTF-8).
EM_JS(void, rr_local_storage_helpers, (), {
  globalThis.rrPageString = function(text) {
    // The extra byte holds the terminating NUL that stringToUTF8 writes and take() relies on.
    const size = lengthBytesUTF8(text) + 1;
    const p = _malloc(size);
    stringToUTF8(text, p, size);
    return p;
  };
});

EM_JS(int, rr_local_storage_probe, (char** error), {
  try {
    // Merely reading this property can throw when the page is denied storage, so it sits inside
    // the try.
    const s = window.localStorage;
    if (!s) throw new Error("this page has no localStorage");
    s.getItem("round-rush/");
    return 0;
  } catch (e) {
    // HEAPU32 is indexed in 4-byte words, so the byte address is shifted: address 4096 is element
    // 1024.
    HEAPU32[error >> 2] = rrPageString(String(e && e.message || e));
    return 3;
  }
});

EM_JS(int, rr_local_storage_get, (const char* key, char** value, char** error), {
  try {
    const v = window.localStorage.getItem(UTF8ToString(key));
    // Only null means absent; an empty string is a stored value and is returned as one.
    if (v === null) return 1;
    HEAPU32[value >> 2] = rrPageString(v);
    return 0;
  } catch (e) {
    HEAPU32[error >> 2] = rrPageString(String(e && e.message || e));
    return 3;
  }
});

EM_JS(int, rr_local_storage_set, (const char* key, const char* value, char** error), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 0;
  } catch (e) {
    if (e && (e.name === "QuotaExceededError" || e.code === 22 || e.code === 1014)) return 2;
    HEAPU32[error >> 2] = rrPageString(String(e && e.message || e));
    return 3;
  }
});

EM_JS(int, rr_local_storage_remove, (const char* key, char** error), {
  try {
    const s = window.localStorage, k = UTF8ToString(key);
    // removeItem gives no sign that the item was missing, so presence is checked first.
    if (s.getItem(k) === null) return 1;
    s.removeItem(k);
    return 0;
  } catch (e) {
    HEAPU32[error >> 2] = rrPageString(String(e && e.message || e));
    return 3;
  }
});
// clang-format on

std::string item(std::string_view key) {
  // Key "a" becomes item "round-rush/a".
  return std::string(LocalStorageStore::kPrefix).append(key);
}

/// Takes a string the page allocated.
std::string take(char* text) {
  // A null pointer reads as an empty string, and freeing it does nothing.
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

}  // namespace

std::unique_ptr<LocalStorageStore> LocalStorageStore::open() {
  // Must precede the probe, whose catch branch already calls rrPageString.
  rr_local_storage_helpers();
  char* error = nullptr;
  if (rr_local_storage_probe(&error) != 0)
    throw StorageError("cannot use the browser's localStorage: " + take(error));
  return std::unique_ptr<LocalStorageStore>(new LocalStorageStore());
}

std::string LocalStorageStore::get(std::string_view key, std::string_view default_value) const {
  char* value = nullptr;
  char* error = nullptr;
  const int status = rr_local_storage_get(item(key).c_str(), &value, &error);
  if (status == 1) return std::string(default_value);
  if (status != 0)
    throw StorageError("cannot read '" + std::string(key) + "' from localStorage: " + take(error));
  return take(value);
}

bool LocalStorageStore::set(std::string_view key, std::string_view value) {
  char* error = nullptr;
  const int status = rr_local_storage_set(item(key).c_str(), std::string(value).c_str(), &error);
  if (status == 0) return true;
  // Status 2 leaves `error` null, so there is nothing to free on that branch.
  write_error_ = status == 2 ? "database or disk is full" : take(error);
  return false;
}

bool LocalStorageStore::has(std::string_view key) const {
  char* value = nullptr;
  char* error = nullptr;
  const int status = rr_local_storage_get(item(key).c_str(), &value, &error);
  if (status == 1) return false;
  if (status != 0)
    throw StorageError("cannot read '" + std::string(key) + "' from localStorage: " + take(error));
  // The read copied the whole value out although only its presence matters here.
  std::free(value);
  return true;
}

bool LocalStorageStore::remove(std::string_view key) {
  char* error = nullptr;
  const int status = rr_local_storage_remove(item(key).c_str(), &error);
  if (status == 0) return true;
  if (status != 1)
    log().error("Cannot remove '" + std::string(key) + "' from localStorage: " + take(error));
  return false;
}

}  // namespace engine
