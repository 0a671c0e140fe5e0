// A message for the user, kept as its English format and the texts that
// fill it, so that the program that shows it can give it in its user's
// language (the format is the key of its translation) and still write the
// English where a machine reads it (the JSON and SARIF reports).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvinek {

struct MessageText {
  /// The English format: "%s" and "%d" take `args` in turn.
  const char* format = "";
  /// For a message whose words follow a count: the format for a count
  /// other than 1, and the count. Null for every other message.
  const char* pluralFormat = nullptr;
  std::int64_t count = 0;
  std::vector<std::string> args;

  /// The message in `translatedFormat` (a translation of the format).
  std::string In(std::string_view translatedFormat) const;
  /// The message in English.
  std::string English() const;
};

/// A message of `format`. The name marks the format for the catalogue of
/// the program's messages.
inline MessageText EnglishMessage(const char* format, std::vector<std::string> args = {}) {
  return MessageText{format, nullptr, 0, std::move(args)};
}

/// A message whose words follow `count`: `one` for 1, `many` for the rest.
inline MessageText EnglishPluralMessage(const char* one, const char* many, std::int64_t count,
                                        std::vector<std::string> args) {
  return MessageText{one, many, count, std::move(args)};
}

}  // namespace zarvinek
