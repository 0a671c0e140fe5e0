// What the fuzz targets share: a check that stops the program with a
// message, so that a property that fails is reported like a crash, both by
// libFuzzer and by the replay of the corpora under ctest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

/// The entry point of every target, called once per input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace zarvinek::fuzz {

[[noreturn]] inline void Fail(const char* file, int line, const char* condition,
                              std::string_view detail) {
  std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, condition);
  if (!detail.empty())
    std::fprintf(stderr, "  %.*s\n", int(detail.size()), detail.data());
  std::abort();
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zarvinek::fuzz

/// Aborts with `detail` (anything convertible to std::string_view) when
/// `condition` is false.
#define FUZZ_CHECK(condition, detail)                                                   \
  do {                                                                                  \
    if (!(condition))                                                                   \
      ::zarvinek::fuzz::Fail(__FILE__, __LINE__, #condition, std::string_view(detail)); \
  } while (false)
