/*
 * Parses a refresh value in one pass from left to right, with `position` as the cursor. The time
 * is checked for its form and dropped, a separator must follow it, and what remains is the URL,
 * with or without "url=" before it.
 */
#include "engine/web/meta_refresh.h"

namespace zarvinek::web {
namespace {

bool IsAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::string_view> RefreshUrl(std::string_view input) {
  std::size_t position = 0;
  // Gives '\0' past the end, so the comparisons below need no bounds check of their own.
  auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };
  auto skipWhitespace = [&] {
    while (position < input.size() && IsAsciiWhitespace(input[position]))
      ++position;
  };

  skipWhitespace();
  std::size_t timeStart = position;
  while (position < input.size() && IsAsciiDigit(input[position]))
    ++position;
  if (position == timeStart && at(position) != '.')
    return std::nullopt;
  while (position < input.size() && (IsAsciiDigit(input[position]) || input[position] == '.'))
    ++position;
  if (position >= input.size())
    return std::nullopt;  // a time alone: the page reloads itself
  char c = input[position];
  if (c != ';' && c != ',' && !IsAsciiWhitespace(c))
    return std::nullopt;
  skipWhitespace();
  if (at(position) == ';' || at(position) == ',')
    ++position;
  skipWhitespace();
  if (position >= input.size())
    return std::nullopt;

  // "url=" is optional; a word that only begins like it is the URL itself.
  std::string_view url = input.substr(position);
  // Stays true when the rest does not begin with 'u', so "5; 'a.html'" loses its quotes too. A
  // failed match falls back on `url`, taken before the word: "5; urls.html" gives "urls.html".
  bool skipQuotes = true;
  if (at(position) == 'U' || at(position) == 'u') {
    ++position;
    if (at(position) == 'R' || at(position) == 'r') {
      ++position;
    } else {
      skipQuotes = false;
    }
    if (skipQuotes && (at(position) == 'L' || at(position) == 'l')) {
      ++position;
    } else {
      skipQuotes = false;
    }
    if (skipQuotes) {
      skipWhitespace();
      if (at(position) == '=') {
        ++position;
        skipWhitespace();
      } else {
        skipQuotes = false;
      }
    }
  }
  if (!skipQuotes)
    return url;
  char quote = at(position);
  if (quote != '\'' && quote != '"')
    return input.substr(position);
  url = input.substr(position + 1);
  // Without a closing quote, find gives npos and the whole rest is kept.
  return url.substr(0, url.find(quote));
}

}  // namespace zarvinek::web
