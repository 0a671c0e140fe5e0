// How far apart two words are, for "did you mean ...?".
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zarvinek {

/// The Levenshtein distance of `a` and `b` (bytes inserted, deleted or
/// replaced) when it is at most `limit`; nullopt when it is more. Takes
/// time in proportion to the length of the shorter word times `limit`, so
/// that a word can be held against every id of a large page.
std::optional<std::size_t> EditDistanceWithin(std::string_view a, std::string_view b,
                                              std::size_t limit);

/// How far a misspelt word of `length` bytes may lie from a word meant by
/// it: one edit for a short word, up to three for a long one.
std::size_t SuggestionLimit(std::size_t length);

}  // namespace zarvinek
