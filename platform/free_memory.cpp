/*
 * Trims glibc's heaps, keeping no spare top space; elsewhere does nothing.
 */
#include "platform/free_memory.h"

#include <malloc.h>

namespace zarvinek {

void ReturnFreeMemoryToSystem() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace zarvinek
