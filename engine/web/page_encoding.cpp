#include "engine/web/page_encoding.h"

#include <cstddef>
#include <cstring>

#include "engine/web/meta_charset.h"
#include "platform/legacy_text.h"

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

// Whether `text` is ASCII alone, eight bytes at a time.
bool IsAscii(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if ((word & 0x8080808080808080u) != 0)
      return false;
  }
  for (; p < end; ++p) {
    if (Byte(*p) >= 0x80)
      return false;
  }
  return true;
}

// Whether `text` is well-formed UTF-8: no overlong form, no surrogate,
// nothing above U+10FFFF, no sequence cut off.
bool IsUtf8(std::string_view text) {
  const Byte* p = reinterpret_cast<const Byte*>(text.data());
  const Byte* end = p + text.size();
  while (p < end) {
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if ((word & 0x8080808080808080u) == 0) {
        p += 8;
        continue;
      }
    }
    const Byte lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    std::size_t size;
    Byte low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      size = 3;
      if (lead == 0xE0)
        low = 0xA0;
      if (lead == 0xED)
        high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      size = 4;
      if (lead == 0xF0)
        low = 0x90;
      if (lead == 0xF4)
        high = 0x8F;
    } else {
      return false;
    }
    if (std::size_t(end - p) < size || p[1] < low || p[1] > high)
      return false;
    for (std::size_t i = 2; i < size; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF)
        return false;
    }
    p += size;
  }
  return true;
}

// windows-1252, the encoding of every page that declares none and is not
// UTF-8, and of those that declare ISO-8859-1 or ASCII: decoded here, for
// its 0x80 to 0x9F are not ISO-8859-1's controls but for five bytes.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string_view DecodeWindows1252(std::string_view text, std::string& decoded) {
  decoded.clear();
  decoded.reserve(text.size() + text.size() / 2);
  char buffer[4];
  for (char c : text) {
    const Byte byte = Byte(c);
    if (byte < 0x80) {
      decoded.push_back(c);
      continue;
    }
    const char32_t code = byte < 0xA0 ? kWindows1252High[byte - 0x80] : char32_t(byte);
    decoded.append(buffer, std::size_t(PutUtf8(code, buffer) - buffer));
  }
  return decoded;
}

std::string_view DecodeLegacy(std::string_view text, std::string_view encoding,
                              std::string& decoded) {
  if (encoding == "utf-8")
    return text;
  if (encoding == "replacement") {
    // An encoding whose pages a browser refuses to read: one U+FFFD.
    decoded.assign(text.empty() ? "" : "\xEF\xBF\xBD");
    return decoded;
  }
  // Of these encodings only ISO-2022-JP reads ASCII otherwise (after an
  // escape byte).
  if (IsAscii(text) && (encoding != "iso-2022-jp" || text.find('\x1B') == std::string_view::npos))
    return text;
  if (encoding != "windows-1252") {
    decoded.clear();
    if (AppendDecodedLegacyText(encoding, text, decoded))
      return decoded;
  }
  return DecodeWindows1252(text, decoded);
}

std::string_view EncodingWithoutMark(std::string_view page) {
  if (std::optional<std::string_view> declared = DeclaredEncoding(page))
    return *declared;
  return IsUtf8(page) ? "utf-8" : "windows-1252";
}

}  // namespace

std::string_view EncodingNameOfPage(std::string_view page) {
  switch (EncodingOfPage(page)) {
    case PageEncoding::kBytes:
      return EncodingWithoutMark(page);
    case PageEncoding::kUtf8:
      return "utf-8";
    case PageEncoding::kUtf16Le:
      return "utf-16le";
    case PageEncoding::kUtf16Be:
      return "utf-16be";
  }
  return "utf-8";
}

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
      return DecodeLegacy(page, EncodingWithoutMark(page), decoded);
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
