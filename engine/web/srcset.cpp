#include "engine/web/srcset.h"

namespace zarvinek::web {
namespace {

bool IsAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Skips the descriptors of one candidate, from `position` (after its URL)
// to just past the comma that ends them, or to the end.
std::size_t SkipDescriptors(std::string_view input, std::size_t position) {
  enum class State { kInDescriptor, kInParens, kAfterDescriptor };
  while (position < input.size() && IsAsciiWhitespace(input[position]))
    ++position;
  State state = State::kInDescriptor;
  for (; position < input.size(); ++position) {
    char c = input[position];
    switch (state) {
      case State::kInDescriptor:
        if (IsAsciiWhitespace(c))
          state = State::kAfterDescriptor;
        else if (c == ',')
          return position + 1;
        else if (c == '(')
          state = State::kInParens;
        break;
      case State::kInParens:
        if (c == ')')
          state = State::kInDescriptor;
        break;
      case State::kAfterDescriptor:
        if (!IsAsciiWhitespace(c)) {
          state = State::kInDescriptor;
          --position;  // read again in the descriptor
        }
        break;
    }
  }
  return position;
}

}  // namespace

void SplitSrcset(std::string_view input, std::vector<std::string_view>& urls) {
  urls.clear();
  std::size_t position = 0;
  while (true) {
    while (position < input.size() &&
           (IsAsciiWhitespace(input[position]) || input[position] == ','))
      ++position;
    if (position >= input.size())
      return;
    std::size_t start = position;
    while (position < input.size() && !IsAsciiWhitespace(input[position]))
      ++position;
    std::string_view url = input.substr(start, position - start);
    if (url.back() == ',') {
      while (!url.empty() && url.back() == ',')
        url.remove_suffix(1);
    } else {
      position = SkipDescriptors(input, position);
    }
    // Never empty: the URL began with a byte that is no comma.
    urls.push_back(url);
  }
}

}  // namespace zarvinek::web
