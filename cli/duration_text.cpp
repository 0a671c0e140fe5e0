/*
 * Turns the text of an option into a chrono duration, by two separate readers that share no state.
 * One sums number-and-unit parts into seconds, the other reads a plain decimal number into
 * milliseconds. Both work in integers and write `duration` only on success, so a refused text
 * leaves the caller's value as it was and sets only `error`.
 */
#include "cli/duration_text.h"

#include <cstdint>
#include <utility>

#include "cli/language.h"

namespace zarvinek {
namespace {

// Returns 0 for an unknown unit, which the caller must refuse.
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
    error = TranslatedText(
        "'%s' is no duration: write a whole number and its unit s, m, h, d or w, e.g. 30s, 10m, "
        "2h, 1d, 1h30m",
        {text});
    return false;
  };
  if (text.empty())
    return refuse();
  // Units may come in any order and repeat: "1h30m" gives 3600 + 1800 = 5400. "0s" is accepted as
  // zero.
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
    // Refuses "h" (no digits) and "30" (no unit); past this check `at` is on a character, so
    // reading the unit stays in bounds.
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

bool ParseSeconds(std::string_view text, std::chrono::milliseconds& duration, std::string& error) {
  constexpr std::int64_t kDayMs = 24 * 60 * 60 * 1000;
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // The length limits are settled before any digit is read; "20." and ".5" are refused here too.
  bool digitsOnly = !whole.empty() && whole.size() <= 6 && fraction.size() <= 3 &&
                    (point == std::string_view::npos || !fraction.empty());
  std::int64_t ms = 0;
  for (char c : whole) {
    digitsOnly = digitsOnly && c >= '0' && c <= '9';
    if (digitsOnly)  // at most 6 digits: no overflow
      ms = ms * 10 + (c - '0');
  }
  ms *= 1000;
  // The first fraction digit counts hundreds of milliseconds: "1.25" gives 1000 + 200 + 50 = 1250.
  std::int64_t scale = 100;
  for (char c : fraction) {
    digitsOnly = digitsOnly && c >= '0' && c <= '9';
    ms += digitsOnly ? (c - '0') * scale : 0;
    scale /= 10;
  }
  if (!digitsOnly || ms <= 0 || ms > kDayMs) {
    error = TranslatedText(
        "'%s' is no number of seconds: write one greater than 0 and at most a day, e.g. 20 or 0.5",
        {text});
    return false;
  }
  duration = std::chrono::milliseconds(ms);
  return true;
}

}  // namespace zarvinek
