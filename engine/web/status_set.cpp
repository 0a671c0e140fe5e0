#include "engine/web/status_set.h"

#include <algorithm>

namespace zarvinek::web {
namespace {

constexpr int kLowestStatus = 100;
constexpr int kHighestStatus = 999;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// A status code of three digits, or -1.
int StatusCode(std::string_view text) {
  text = Trimmed(text);
  if (text.size() != 3 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  int code = (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
  return code >= kLowestStatus && code <= kHighestStatus ? code : -1;
}

}  // namespace

StatusSet::StatusSet() : ranges_{{200, 299}} {}

bool StatusSet::Parse(std::string_view text, StatusSet& set, MessageText& error) {
  std::vector<Range> ranges;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    std::string_view part =
        text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    std::size_t dots = part.find("..");
    int first = StatusCode(part.substr(0, dots));
    int last = dots == std::string_view::npos ? first : StatusCode(part.substr(dots + 2));
    if (first < 0 || last < 0 || last < first) {
      error = EnglishMessage(
          "'%s' is no status code (100 to 999) nor range of them (FROM..TO, e.g. 200..299)",
          {std::string(Trimmed(part))});
      return false;
    }
    ranges.push_back({first, last});
    if (comma == std::string_view::npos)
      break;
    start = comma + 1;
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const Range& a, const Range& b) { return a.first < b.first; });
  set.ranges_.clear();
  for (const Range& range : ranges) {
    if (!set.ranges_.empty() && range.first <= set.ranges_.back().last + 1)
      set.ranges_.back().last = std::max(set.ranges_.back().last, range.last);
    else
      set.ranges_.push_back(range);
  }
  return true;
}

bool StatusSet::Contains(int status) const {
  return std::any_of(ranges_.begin(), ranges_.end(), [status](const Range& range) {
    return status >= range.first && status <= range.last;
  });
}

std::string StatusSet::Text() const {
  std::string text;
  for (const Range& range : ranges_) {
    if (!text.empty())
      text += ',';
    text += std::to_string(range.first);
    if (range.last != range.first)
      text.append("..").append(std::to_string(range.last));
  }
  return text;
}

}  // namespace zarvinek::web
