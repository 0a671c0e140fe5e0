/*
 * Fills a format in one pass from left to right, so a percent sign inside an argument is never
 * read as a directive.
 */
#include "engine/message_text.h"

namespace zarvinek {

std::string MessageText::In(std::string_view translatedFormat) const {
  std::string text;
  auto next = args.begin();
  std::size_t start = 0;
  for (;;) {
    std::size_t percent = translatedFormat.find('%', start);
    if (percent == std::string_view::npos || percent + 1 == translatedFormat.size())
      break;
    char directive = translatedFormat[percent + 1];
    if (directive != 's' && directive != 'd') {
      // Only the percent is passed, so "%%s" with the argument "x" gives "%x".
      text.append(translatedFormat.substr(start, percent + 1 - start));
      start = percent + 1;
      continue;
    }
    text.append(translatedFormat.substr(start, percent - start));
    // With no argument left, the directive is dropped.
    if (next != args.end())
      text.append(*next++);
    start = percent + 2;
  }
  text.append(translatedFormat.substr(start));
  return text;
}

std::string MessageText::English() const {
  return In(pluralFormat != nullptr && count != 1 ? pluralFormat : format);
}

}  // namespace zarvinek
