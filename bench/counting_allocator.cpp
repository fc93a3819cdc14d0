/*
 * Replaces the global operator new and delete so that heap allocations can be observed. Each new
 * form goes through counted_alloc(), which tells the installed hook the size and then takes the
 * memory; each delete form ends in counted_free(). The hook is one atomic pointer shared by all
 * threads, and direct malloc() calls do not reach it.
 */
#include "counting_allocator.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Initialised at compile time, so allocations made by other static constructors already read a
// valid null.
std::atomic<bench::AllocationHook> g_hook{nullptr};

void* counted_alloc(std::size_t size, std::size_t align = 0) {
  // Runs inside operator new: a hook that itself uses new comes back here. It sees the size asked
  // for, before 0 is raised to 1.
  if (bench::AllocationHook hook = g_hook.load(std::memory_order_relaxed)) hook(size);
  // malloc(0) may return null, which operator new would take for exhausted memory and throw.
  if (size == 0) size = 1;
  void* p = nullptr;
  // malloc() already meets alignments up to max_align_t; a 64-byte one takes the other branch.
  // free() accepts memory from both, so one counted_free() serves every delete.
  if (align > alignof(std::max_align_t)) {
    if (::posix_memalign(&p, align, size) != 0) p = nullptr;
  } else {
    p = std::malloc(size);
  }
  return p;
}

// Out of line, so the compiler never pairs a new-expression with a bare free() it can see.
[[gnu::noinline]] void counted_free(void* p) noexcept {
  std::free(p);
}

}  // namespace

namespace bench {
void set_allocation_hook(AllocationHook hook) noexcept {
  g_hook.store(hook, std::memory_order_relaxed);
}

bool allocation_trace_wanted() {
  const char* trace = std::getenv("RR_BENCH_ALLOC_TRACE");
  if (!trace || *trace != '1') return false;
  // The first backtrace() may load a library and allocate; doing it here keeps that out of a later
  // call made during an allocation.
  void* warm[1];
  ::backtrace(warm, 1);
  return true;
}

// Writes straight to descriptor 2 and avoids backtrace_symbols(), which would allocate its result.
// At most 24 frames are shown.
void write_allocation_stack() noexcept {
  void* frames[24];
  const int n = ::backtrace(frames, 24);
  static const char kRule[] = "-- allocation in a frame\n";
  [[maybe_unused]] const auto written = ::write(2, kRule, sizeof kRule - 1);
  ::backtrace_symbols_fd(frames, n, 2);
}
}  // namespace bench

void* operator new(std::size_t size) {
  if (void* p = counted_alloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = counted_alloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
  if (void* p = counted_alloc(size, static_cast<std::size_t>(align))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
  if (void* p = counted_alloc(size, static_cast<std::size_t>(align))) return p;
  throw std::bad_alloc();
}
// The nothrow forms hand a failed allocation back as null instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return counted_alloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return counted_alloc(size);
}
void operator delete(void* p) noexcept {
  counted_free(p);
}
void operator delete[](void* p) noexcept {
  counted_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  counted_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  counted_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  counted_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  counted_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  counted_free(p);
}
