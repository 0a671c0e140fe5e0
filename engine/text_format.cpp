/*
 * Fills a printf-like format from left to right; each argument is written by its own kind, the
 * directive letter marking only the place, so a number given to "%s" still prints as digits.
 */
#include "engine/text_format.h"

#include <charconv>

namespace zarvinek {

void FormatArg::AppendTo(std::string& out) const {
  switch (kind_) {
    case Kind::kText:
      out.append(text_);
      break;
    case Kind::kCharacter:
      out.push_back(character_);
      break;
    case Kind::kNumber: {
      char digits[24];
      auto [end, error] = std::to_chars(digits, digits + sizeof digits, number_);
      (void)error;  // 24 bytes hold every 64-bit number
      out.append(digits, end);
      break;
    }
  }
}

void FormatText(std::string& out, std::string_view format, std::initializer_list<FormatArg> args) {
  out.clear();
  const FormatArg* next = args.begin();
  std::size_t start = 0;
  for (;;) {
    std::size_t percent = format.find('%', start);
    if (percent == std::string_view::npos || percent + 1 == format.size())
      break;
    char directive = format[percent + 1];
    if (directive != 's' && directive != 'c' && directive != 'd') {
      // Copies through the '%' only and looks again from the next byte, so "%%d" with 5 gives
      // "%5".
      out.append(format.substr(start, percent + 1 - start));
      start = percent + 1;
      continue;
    }
    out.append(format.substr(start, percent - start));
    // A directive with no argument left is dropped from the output.
    if (next != args.end())
      (next++)->AppendTo(out);
    start = percent + 2;
  }
  out.append(format.substr(start));
}

}  // namespace zarvinek
