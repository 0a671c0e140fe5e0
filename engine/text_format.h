// Composing the program's texts (result lines, messages, statistics) from a
// printf-like format into a growing string, so that nothing is ever cut.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zarvinek {

/// One value for a directive of `FormatText`: a text for "%s", a character
/// for "%c", a signed number for "%d". Holds a view: the text must outlive
/// the call.
class FormatArg final {
 public:
  FormatArg(std::string_view text) : text_(text) {}
  FormatArg(const std::string& text) : text_(text) {}
  FormatArg(const char* text) : text_(text) {}
  FormatArg(char character) : character_(character), kind_(Kind::kCharacter) {}
  FormatArg(std::int64_t number) : number_(number), kind_(Kind::kNumber) {}

  void AppendTo(std::string& out) const;

 private:
  enum class Kind { kText, kCharacter, kNumber };
  std::string_view text_;
  char character_ = 0;
  std::int64_t number_ = 0;
  Kind kind_ = Kind::kText;
};

/// Replaces `out` with `format`, each "%s", "%c" and "%d" taking the next
/// argument in turn; every other byte is copied as it stands. `out` keeps
/// its capacity, so a caller that reuses it stops allocating once it has
/// grown. REQUIRES: as many arguments as directives.
void FormatText(std::string& out, std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace zarvinek
