// The one case folding of the program: only the ASCII letters a to z count
// as the same as A to Z; every other byte, UTF-8 and code page 1250 letters
// among them, stays as it is. Paths are compared under it when case does not
// count, and so are the stand-in's class names. Pure functions; no Qt.
#pragma once

#include <string>
#include <string_view>

namespace zarvinek {

/// `c` with a to z turned into A to Z.
constexpr char FoldAsciiLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// `c` with A to Z turned into a to z, as HTML and URLs spell their names.
constexpr char LowerAsciiLetter(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// `text` with A to Z turned into a to z.
inline std::string LoweredAscii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    c = LowerAsciiLetter(c);
  return lowered;
}

/// True when `a` and `b` are equal with a to z folded.
constexpr bool EqualFoldingAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiLetter(a[i]) != FoldAsciiLetter(b[i]))
      return false;
  }
  return true;
}

/// Turns a to z in `text` into A to Z.
inline void FoldAsciiInPlace(std::string& text) {
  for (char& c : text)
    c = FoldAsciiLetter(c);
}

/// `text` with a to z turned into A to Z.
inline std::string FoldedAscii(std::string_view text) {
  std::string folded(text);
  FoldAsciiInPlace(folded);
  return folded;
}

}  // namespace zarvinek
