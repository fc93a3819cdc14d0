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

/// Whether RR_BENCH_ALLOC_TRACE=1 asks for the stack of every counted allocation. The first call
/// also loads the unwinder (its first use allocates), so make it before counting starts.
bool allocation_trace_wanted();

/// Writes the caller's stack to standard error without allocating, under a line naming the
/// allocation (offsets into the binary: `addr2line -f -C -e PROGRAM` names them).
void write_allocation_stack() noexcept;

}  // namespace bench
