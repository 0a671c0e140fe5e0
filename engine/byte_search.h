// Searching a stretch of bytes for the first of a few bytes, and counting
// the line feeds in a stretch: what the scanner does through text, names,
// quoted values and comments, and the output through the lines it escapes,
// sixteen bytes at a time where the processor allows it. Header-only so that the scanner's loop
// inlines it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarvinek {

/// The number of set bits of a 16-bit mask, without a branch.
inline unsigned CountBits16(unsigned bits) {
#if defined(__POPCNT__)
  return unsigned(std::popcount(bits));
#else
  bits = bits - ((bits >> 1) & 0x5555u);
  bits = (bits & 0x3333u) + ((bits >> 2) & 0x3333u);
  bits = (bits + (bits >> 4)) & 0x0F0Fu;
  return (bits + (bits >> 8)) & 0x1Fu;
#endif
}

/// The number of line feeds (10) in [from, to). The bytes from
/// `readableFrom` (at most `from`) on may be read too, so that a short
/// stretch at the end is counted in one block.
inline std::int64_t CountLineFeeds(const std::uint8_t* from, const std::uint8_t* to,
                                   const std::uint8_t* readableFrom) {
  std::int64_t count = 0;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i none = _mm_setzero_si128();
  while (to - from >= 16) {
    // Each byte of `sums` counts the line feeds in its column, for at most
    // 255 blocks so that it cannot wrap; then the columns are added up.
    __m128i sums = none;
    const std::uint8_t* stop = from + std::min<std::ptrdiff_t>((to - from) / 16, 255) * 16;
    for (; from < stop; from += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(block, lineFeed));
    }
    const __m128i halves = _mm_sad_epu8(sums, none);
    count += _mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(halves, halves));
  }
  if (from < to && to - readableFrom >= 16) {
    // The last sixteen bytes, of which only those from `from` on count.
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to - 16));
    const auto feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed)));
    return count + CountBits16(feeds >> (16 - (to - from)));
  }
#endif
  for (; from < to; ++from)
    count += *from == '\n';
  return count;
}

/// The first byte in [from, to) that is one of `kStops`, or `to` when there
/// is none. Reads nothing outside [from, to).
template <std::uint8_t... kStops>
inline const std::uint8_t* FindFirstOf(const std::uint8_t* from, const std::uint8_t* to) {
#if defined(__SSE2__)
  for (; to - from >= 16; from += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    __m128i found = _mm_setzero_si128();
    ((found = _mm_or_si128(found, _mm_cmpeq_epi8(block, _mm_set1_epi8(char(kStops))))), ...);
    if (const auto stops = unsigned(_mm_movemask_epi8(found)); stops != 0)
      return from + std::countr_zero(stops);
  }
#endif
  for (; from < to; ++from) {
    if (((*from == kStops) || ...))
      return from;
  }
  return to;
}

/// The first byte in [from, to) that is at most 32 (a space or a control
/// byte) or one of `kStops`, or `to` when there is none. Reads nothing
/// outside [from, to).
template <std::uint8_t... kStops>
inline const std::uint8_t* FindFirstBelowSpaceOr(const std::uint8_t* from, const std::uint8_t* to) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  for (; to - from >= 16; from += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    __m128i found = _mm_cmpeq_epi8(_mm_min_epu8(block, space), block);
    ((found = _mm_or_si128(found, _mm_cmpeq_epi8(block, _mm_set1_epi8(char(kStops))))), ...);
    if (const auto stops = unsigned(_mm_movemask_epi8(found)); stops != 0)
      return from + std::countr_zero(stops);
  }
#endif
  for (; from < to; ++from) {
    if (*from <= ' ' || ((*from == kStops) || ...))
      return from;
  }
  return to;
}

/// The first byte in [from, to) that is not printable ASCII as it stands:
/// a control byte (below 32), DEL, or a byte of 128 and above (where a
/// character of UTF-8 or a lone high byte begins); `to` when there is none.
/// The bytes from `readableFrom` (at most `from`) on may be read too, so
/// that a short stretch at the end is searched in one block.
inline const std::uint8_t* FindFirstNotPlainAscii(const std::uint8_t* from, const std::uint8_t* to,
                                                  const std::uint8_t* readableFrom) {
#if defined(__SSE2__)
  auto found = [](const std::uint8_t* at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // As signed bytes, 128 and above are negative: one comparison finds
    // them and the control bytes alike.
    const __m128i hits = _mm_or_si128(_mm_cmplt_epi8(block, _mm_set1_epi8(' ')),
                                      _mm_cmpeq_epi8(block, _mm_set1_epi8(0x7F)));
    return unsigned(_mm_movemask_epi8(hits));
  };
  for (; to - from >= 16; from += 16) {
    if (const unsigned stops = found(from); stops != 0)
      return from + std::countr_zero(stops);
  }
  if (from < to && to - readableFrom >= 16) {
    const unsigned stops = found(to - 16) >> (16 - (to - from));
    return stops != 0 ? from + std::countr_zero(stops) : to;
  }
#endif
  for (; from < to; ++from) {
    if (*from < 32 || *from >= 0x7F)
      return from;
  }
  return to;
}

}  // namespace zarvinek
