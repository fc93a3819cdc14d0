#include "engine/render/program_cache.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace engine {

namespace {

// A file: magic (8 bytes), the key's check (8), the format (4), the byte count (4), the bytes'
// check (8), then the bytes. Numbers little-endian.
constexpr std::array<char, 8> kMagic = {'R', 'R', 'P', 'R', 'O', 'G', '0', '1'};
constexpr std::size_t kHeaderSize = 32;

/// FNV-1a over `bytes` from `basis`.
std::uint64_t fnv1a(const void* bytes, std::size_t n, std::uint64_t basis) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::uint64_t h = basis;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

constexpr std::uint64_t kNameBasis = 14695981039346656037ull;
// A second, independent basis: the file name says which file, this says it is the right one.
constexpr std::uint64_t kCheckBasis = 0x6c62272e07bb0142ull;

void put(std::uint8_t* out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t get(const std::uint8_t* in, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return v;
}

/// Closes the file when the scope ends.
struct FileCloser {
  std::FILE* f;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
};

}  // namespace

ProgramCache::ProgramCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

std::filesystem::path ProgramCache::file_for(std::string_view key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.bin",
                static_cast<unsigned long long>(fnv1a(key.data(), key.size(), kNameBasis)));
  return dir_ / name;
}

std::optional<ProgramBinary> ProgramCache::load(std::string_view key) const {
  if (!enabled()) return std::nullopt;
  std::FILE* f = std::fopen(file_for(key).c_str(), "rb");
  if (!f) return std::nullopt;
  FileCloser closer{f};
  std::uint8_t header[kHeaderSize];
  if (std::fread(header, 1, kHeaderSize, f) != kHeaderSize) return std::nullopt;
  if (std::memcmp(header, kMagic.data(), kMagic.size()) != 0) return std::nullopt;
  if (get(header + 8, 8) != fnv1a(key.data(), key.size(), kCheckBasis)) return std::nullopt;
  ProgramBinary binary;
  binary.format = static_cast<std::uint32_t>(get(header + 16, 4));
  const std::size_t size = static_cast<std::size_t>(get(header + 20, 4));
  if (size == 0 || size > kMaxBytes) return std::nullopt;
  binary.bytes.resize(size);
  if (std::fread(binary.bytes.data(), 1, size, f) != size) return std::nullopt;
  if (std::fgetc(f) != EOF) return std::nullopt;  // longer than it says: not a file we wrote
  if (get(header + 24, 8) != fnv1a(binary.bytes.data(), size, kNameBasis)) return std::nullopt;
  return binary;
}

bool ProgramCache::store(std::string_view key, const ProgramBinary& binary) const {
  if (!enabled() || binary.bytes.empty() || binary.bytes.size() > kMaxBytes) return false;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) return false;
  const std::filesystem::path target = file_for(key);
  // Written beside the target under a name of this process's own, then renamed over it.
  std::filesystem::path part = target;
  part += ".part" + std::to_string(::getpid());
  std::uint8_t header[kHeaderSize];
  std::memcpy(header, kMagic.data(), kMagic.size());
  put(header + 8, fnv1a(key.data(), key.size(), kCheckBasis), 8);
  put(header + 16, binary.format, 4);
  put(header + 20, binary.bytes.size(), 4);
  put(header + 24, fnv1a(binary.bytes.data(), binary.bytes.size(), kNameBasis), 8);
  bool written = false;
  if (std::FILE* f = std::fopen(part.c_str(), "wb")) {
    written = std::fwrite(header, 1, kHeaderSize, f) == kHeaderSize &&
              std::fwrite(binary.bytes.data(), 1, binary.bytes.size(), f) == binary.bytes.size();
    written = std::fclose(f) == 0 && written;
  }
  if (written) std::filesystem::rename(part, target, ec);
  if (!written || ec) {
    std::filesystem::remove(part, ec);
    return false;
  }
  return true;
}

}  // namespace engine
