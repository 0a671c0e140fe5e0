#include "cli/duration_text.h"

#include <cstdint>
#include <utility>

namespace zarvinek {
namespace {

std::int64_t SecondsOfUnit(char unit) {
  switch (unit) {
    case 's':
      return 1;
    case 'm':
      return 60;
    case 'h':
      return 60 * 60;
    case 'd':
      return 24 * 60 * 60;
    case 'w':
      return 7 * 24 * 60 * 60;
    default:
      return 0;
  }
}

}  // namespace

bool ParseDuration(std::string_view text, std::chrono::seconds& duration, std::string& error) {
  auto refuse = [&] {
    // Appended piece by piece: GCC 12 warns of a restrict overlap, wrongly,
    // where a literal is added in front of a temporary string.
    std::string message;
    message.append("'").append(text).append("' is no duration: write a whole number and ");
    message.append("its unit s, m, h, d or w, e.g. 30s, 10m, 2h, 1d, 1h30m");
    error = std::move(message);
    return false;
  };
  if (text.empty())
    return refuse();
  std::int64_t total = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::int64_t number = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
      if (__builtin_mul_overflow(number, 10, &number) ||
          __builtin_add_overflow(number, text[at] - '0', &number))
        return refuse();
    }
    if (digits == 0 || at == text.size())
      return refuse();
    std::int64_t unit = SecondsOfUnit(text[at++]);
    std::int64_t part = 0;
    if (unit == 0 || __builtin_mul_overflow(number, unit, &part) ||
        __builtin_add_overflow(total, part, &total))
      return refuse();
  }
  duration = std::chrono::seconds(total);
  return true;
}

}  // namespace zarvinek
