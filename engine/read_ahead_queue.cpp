/*
 * Turns paths into map keys by the standard hash, or by a test's function while one is set.
 */
#include "engine/read_ahead_queue.h"

#include <functional>

namespace zarvinek {
namespace {

std::uint64_t (*keyOfForTesting)(std::string_view) = nullptr;

}  // namespace

std::uint64_t ReadAheadKeyOf(std::string_view path) {
  if (keyOfForTesting != nullptr)
    return keyOfForTesting(path);
  return std::hash<std::string_view>()(path);
}

// Call it while no other thread makes keys: a plain pointer is written.
void SetReadAheadKeysForTesting(std::uint64_t (*keyOf)(std::string_view)) {
  keyOfForTesting = keyOf;
}

}  // namespace zarvinek
