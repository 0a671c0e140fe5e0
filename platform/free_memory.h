// Giving memory that a program has freed back to the system.
#pragma once

namespace zarvinek {

/// Returns to the system the free memory that the allocator keeps, in
/// every thread's heap, so that memory freed by threads that have ended
/// does not stay counted against the program. Costs a walk over the free
/// lists: for after a large release, not for every one.
void ReturnFreeMemoryToSystem();

}  // namespace zarvinek
