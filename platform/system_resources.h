// What of the machine a run may use: the processor cores it may run on and
// the address space left below its limit.
#pragma once

#include <cstdint>
#include <optional>

namespace zarvinek {

/// The cores that this process may run on (its affinity mask, as taskset
/// sets it), or every core the system has when the mask cannot be read; at
/// least 1.
unsigned ProcessorCores();

/// The most threads a run uses by default: one for each core it may run
/// on. How many of them it starts, and when, it decides as it goes: see
/// kJobsAsTheRunFinds.
unsigned DefaultJobs();

/// `jobs` of a run that no one gave a number of jobs: it starts workers
/// (up to DefaultJobs() - 1) only once the run shows room for them
/// (engine/worker_start.h).
constexpr unsigned kJobsAsTheRunFinds = 0;

/// What the process may still map below its limit on the address space
/// (ulimit -v), or nothing without a limit.
std::optional<std::uint64_t> AddressSpaceLeft();

/// What a thread of this process maps beside the memory it uses: its
/// stack, and the arena that glibc's allocator reserves for a thread of its
/// own (64 MiB on a 64-bit system).
std::uint64_t AddressSpaceOfAThread();

/// How many of `wanted` threads a run starts when `spaceLeft` bytes of
/// address space are left below its limit (none: no limit) and a thread
/// maps `perThread` bytes of its own: as many as take at most half of what
/// is left, the other half staying for the thread that starts them and
/// what they hand it. Under a limit, threads that would leave it no room
/// end the run with "out of memory"; it goes as fast without them.
unsigned ThreadsThatFit(unsigned wanted, std::optional<std::uint64_t> spaceLeft,
                        std::uint64_t perThread);

/// ThreadsThatFit for this process as it stands: what is left below its
/// limit on the address space, and what a thread of its maps.
unsigned ThreadsThatFitNow(unsigned wanted);

}  // namespace zarvinek
