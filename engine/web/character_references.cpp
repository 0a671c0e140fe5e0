#include "engine/web/character_references.h"

#include <algorithm>
#include <array>

namespace zarvinek::web {

namespace {

bool IsAsciiAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

const NamedCharacterReference* FindName(std::string_view name) {
  std::span<const NamedCharacterReference> table = NamedCharacterReferences();
  auto found = std::lower_bound(
      table.begin(), table.end(), name,
      [](const NamedCharacterReference& entry, std::string_view key) { return entry.name < key; });
  return found != table.end() && found->name == name ? &*found : nullptr;
}

// The characters that windows-1252 puts at 0x80 to 0x9F; 0 where it has
// none, so that the number stays as it is.
constexpr std::array<std::uint16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

const NamedCharacterReference* LongestNamedCharacterReference(std::string_view text) {
  // Every name is letters and digits, the most of them ending in ';'. Only
  // the whole run of letters and digits can be followed by the ';'; a
  // shorter match is one of the old names without it.
  constexpr std::size_t kLongestName = 32;
  std::size_t run = 0;
  while (run < text.size() && run < kLongestName && IsAsciiAlphanumeric(text[run]))
    ++run;
  if (run == 0)
    return nullptr;
  if (run < text.size() && text[run] == ';') {
    if (const NamedCharacterReference* found = FindName(text.substr(0, run + 1)))
      return found;
  }
  for (std::size_t length = std::min(run, kLongestNameWithoutSemicolon); length >= 2; --length) {
    if (const NamedCharacterReference* found = FindName(text.substr(0, length)))
      return found;
  }
  return nullptr;
}

std::uint32_t NumericCharacterReferenceValue(std::uint64_t number) {
  if (number == 0 || number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF))
    return 0xFFFD;
  if (number >= 0x80 && number <= 0x9F && kWindows1252High[number - 0x80] != 0)
    return kWindows1252High[number - 0x80];
  return std::uint32_t(number);
}

void AppendUtf8(std::uint32_t codePoint, std::string& out) {
  if (codePoint < 0x80) {
    out.push_back(char(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(char(0xC0 | (codePoint >> 6)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(char(0xE0 | (codePoint >> 12)));
    out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (codePoint >> 18)));
    out.push_back(char(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  }
}

}  // namespace zarvinek::web
