/*
 * Computes the edit distance of two strings row by row, keeping two rows and only the cells near
 * the diagonal, and gives up once the limit is surely exceeded.
 */
#include "engine/edit_distance.h"

#include <algorithm>
#include <vector>

namespace zarvinek {

std::optional<std::size_t> EditDistanceWithin(std::string_view a, std::string_view b,
                                              std::size_t limit) {
  // Distance is symmetric, so the shorter string sets the row length, and the subtraction below
  // cannot wrap.
  if (a.size() > b.size())
    std::swap(a, b);
  if (b.size() - a.size() > limit)
    return std::nullopt;
  // Only the cells within `limit` of the diagonal can stay within it; the
  // others count as beyond it.
  const std::size_t beyond = limit + 1;
  std::vector<std::size_t> previous(a.size() + 1), current(a.size() + 1);
  for (std::size_t i = 0; i <= a.size(); ++i)
    previous[i] = std::min(i, beyond);
  for (std::size_t j = 1; j <= b.size(); ++j) {
    std::size_t from = j > limit ? j - limit : 0;
    std::size_t to = std::min(a.size(), j + limit);
    current[0] = std::min(j, beyond);
    if (from > 0)
      current[from - 1] = beyond;
    std::size_t rowBest = current[0];
    for (std::size_t i = std::max<std::size_t>(from, 1); i <= to; ++i) {
      std::size_t replace = previous[i - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      std::size_t insert = current[i - 1] + 1;
      std::size_t remove = previous[i] + 1;
      current[i] = std::min({replace, insert, remove, beyond});
      rowBest = std::min(rowBest, current[i]);
    }
    // The next row reads one cell past this band, which would otherwise hold a value from an older
    // row. With limit 1, five letters in `a` and j = 3, the band is 2 to 4, and cells 1 and 5 are
    // set to 2.
    if (to < a.size())
      current[to + 1] = beyond;
    // Later rows build on this one and costs never fall, so no later cell can return within the
    // limit.
    if (rowBest > limit)
      return std::nullopt;
    std::swap(previous, current);
  }
  if (previous[a.size()] > limit)
    return std::nullopt;
  return previous[a.size()];
}

std::size_t SuggestionLimit(std::size_t length) {
  if (length <= 4)
    return 1;
  return length <= 10 ? 2 : 3;
}

}  // namespace zarvinek
