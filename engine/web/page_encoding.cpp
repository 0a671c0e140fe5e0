#include "engine/web/page_encoding.h"

#include <cstddef>

namespace zarvinek::web {
namespace {

using Byte = std::uint8_t;

constexpr char32_t kReplacement = 0xFFFD;

bool IsLeadSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsTrailSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Hands each code point of the UTF-16 text [p, end) to `emit`, in the byte
// order `kLittleEndian` says, with U+FFFD for what does not decode.
template <bool kLittleEndian, typename Emit>
void DecodeUtf16(const Byte* p, const Byte* end, Emit&& emit) {
  char32_t lead = 0;  // a lead surrogate waiting for its trail, or 0
  for (; end - p >= 2; p += 2) {
    char32_t unit = kLittleEndian ? char32_t(p[0] | p[1] << 8) : char32_t(p[0] << 8 | p[1]);
    if (lead != 0) {
      char32_t waiting = lead;
      lead = 0;
      if (IsTrailSurrogate(unit)) {
        emit(0x10000 + ((waiting - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      emit(kReplacement);  // and `unit` is read on its own
    }
    if (IsLeadSurrogate(unit)) {
      lead = unit;
    } else if (IsTrailSurrogate(unit)) {
      emit(kReplacement);
    } else {
      emit(unit);
    }
  }
  if (lead != 0 || p != end)
    emit(kReplacement);
}

std::size_t Utf8Size(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

char* PutUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    *out++ = char(c);
  } else if (c < 0x800) {
    *out++ = char(0xC0 | c >> 6);
    *out++ = char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = char(0xE0 | c >> 12);
    *out++ = char(0x80 | (c >> 6 & 0x3F));
    *out++ = char(0x80 | (c & 0x3F));
  } else {
    *out++ = char(0xF0 | c >> 18);
    *out++ = char(0x80 | (c >> 12 & 0x3F));
    *out++ = char(0x80 | (c >> 6 & 0x3F));
    *out++ = char(0x80 | (c & 0x3F));
  }
  return out;
}

// Two passes, the first for the size: the decoded text takes what it needs,
// not the half more that the worst case (every unit three bytes) would.
template <bool kLittleEndian>
std::string_view DecodeToUtf8(std::string_view text, std::string& decoded) {
  const Byte* begin = reinterpret_cast<const Byte*>(text.data());
  const Byte* end = begin + text.size();
  std::size_t size = 0;
  DecodeUtf16<kLittleEndian>(begin, end, [&size](char32_t c) { size += Utf8Size(c); });
  if (decoded.size() < size) {
    decoded = std::string();  // the old text need not be copied over
    decoded.resize(size);
  }
  char* out = decoded.data();
  DecodeUtf16<kLittleEndian>(begin, end, [&out](char32_t c) { out = PutUtf8(c, out); });
  return std::string_view(decoded.data(), size);
}

}  // namespace

PageEncoding EncodingOfPage(std::string_view page) {
  if (page.starts_with("\xEF\xBB\xBF"))
    return PageEncoding::kUtf8;
  if (page.starts_with("\xFF\xFE"))
    return PageEncoding::kUtf16Le;
  if (page.starts_with("\xFE\xFF"))
    return PageEncoding::kUtf16Be;
  return PageEncoding::kBytes;
}

std::string_view PageText(std::string_view page, std::string& decoded) {
  switch (EncodingOfPage(page)) {
    case PageEncoding::kBytes:
      return page;
    case PageEncoding::kUtf8:
      return page.substr(3);
    case PageEncoding::kUtf16Le:
      return DecodeToUtf8<true>(page.substr(2), decoded);
    case PageEncoding::kUtf16Be:
      return DecodeToUtf8<false>(page.substr(2), decoded);
  }
  return page;
}

}  // namespace zarvinek::web
