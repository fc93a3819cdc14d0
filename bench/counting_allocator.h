#pragma once
// The counting allocator shared by the benchmarks that report heap allocations per frame: linked
// into a benchmark program, it replaces every global operator new and delete, and calls that
// program's hook on each allocation so the program decides what counts (a flag, a thread, a trace).

#include <cstddef>

namespace bench {

/// Called on every operator new with the requested size, before the memory is taken. It runs
/// inside the allocator, so it must not allocate itself.
using AllocationHook = void (*)(std::size_t size);

/// Installs `hook` (null: none); the program's own counting starts and stops inside it.
void set_allocation_hook(AllocationHook hook) noexcept;

}  // namespace bench
