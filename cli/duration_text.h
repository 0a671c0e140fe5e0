// Durations as options take them: "30s", "10m", "2h", "1d", "1h30m"; and
// seconds alone, "20" or "0.5".
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace zarvinek {

/// Reads `text` as one or more whole numbers, each followed at once by its
/// unit: s (seconds), m (minutes), h (hours), d (days) or w (weeks); the
/// parts add up ("1h30m" is 90 minutes). No spaces, signs or fractions, and
/// a number needs its unit. Returns false with `error` set (a sentence that
/// quotes the text) for anything else, or for a duration beyond any clock.
bool ParseDuration(std::string_view text, std::chrono::seconds& duration, std::string& error);

/// Reads `text` as a number of seconds greater than 0: whole, or with a
/// fraction of at most three digits after a '.' ("20", "0.5", "1.25"), and
/// at most a day. Returns false with `error` set (a sentence that quotes
/// the text) for anything else.
bool ParseSeconds(std::string_view text, std::chrono::milliseconds& duration, std::string& error);

}  // namespace zarvinek
