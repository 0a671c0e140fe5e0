/*
 * Converts text between UTF-8 and code page 1250. Both conversions walk their input once and ask
 * Utf8SequenceLength at each byte from 0x80 up whether a valid sequence starts there. Where none
 * does, they handle that single byte and step on by one, so malformed input never stops them.
 */
#include "platform/codepage.h"

namespace zarvinek {
namespace {

// Needs no four-byte form: its caller passes only values of kCp1250High, the largest being 0x2122.
void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

// `at` must lie below `text.size()`, since the lead byte is read before any length check.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, which reads up to `length` bytes from `at`.
  if (text.size() - at < length)
    return 0;
  // Keeps the lead's payload bits: E2 82 AC has length 3, mask 0x0F, and grows 0x2, 0x82, 0x20AC.
  char32_t codePoint = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    if (!IsContinuation(byte(k)))
      return 0;
    codePoint = (codePoint << 6) | (byte(k) & 0x3F);
  }
  // The lead ranges alone let E0 80 80 (value 0) and F4 90 80 80 (0x110000) through.
  if (codePoint < least || codePoint > 0x10FFFF)
    return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
    return 0;
  return length;
}

std::string DisplayToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    if (std::size_t length = Utf8SequenceLength(bytes, i); length > 0) {
      out.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    AppendUtf8(out, Cp1250ToUnicode(byte));
    ++i;
  }
  return out;
}

std::string Utf8ToCp1250(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    std::size_t length = byte < 0x80 ? 1 : Utf8SequenceLength(utf8, i);
    if (length == 0) {  // not UTF-8 at all: keep the byte as it is
      out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    char32_t codePoint = length == 1 ? byte : byte & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    int encoded = UnicodeToCp1250(codePoint);
    // One '?' stands for the whole character, however many bytes it took.
    out.push_back(encoded < 0 ? '?' : static_cast<char>(encoded));
    i += length;
  }
  return out;
}

}  // namespace zarvinek
