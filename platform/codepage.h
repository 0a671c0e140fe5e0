// Code page 1250, the program's own code page, and its meeting with Unicode.
//
// The program holds every text as bytes: its own Czech texts as code page
// 1250, and documents, links and paths as the file system gives them. What
// reaches the screen or a terminal is decoded here: every valid UTF-8
// sequence of two to four bytes stays UTF-8 (so the UTF-8 file names of a
// Linux system read right), and every other byte is read as code page 1250.
//
// Pure functions, no Qt. `_cp1250` turns the program's own texts, written
// readably in UTF-8 in the source, into code page 1250 bytes at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvinek {

/// The Unicode code point of each byte 128 to 255 of code page 1250. The
/// five bytes that the code page leaves unassigned map to the C1 control of
/// the same value, so that every byte decodes and encodes back to itself.
inline constexpr std::array<char32_t, 128> kCp1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

/// The Unicode code point of one code page 1250 byte.
constexpr char32_t Cp1250ToUnicode(std::uint8_t byte) {
  return byte < 0x80 ? char32_t{byte} : kCp1250High[byte - 0x80];
}

/// The code page 1250 byte of a code point, or -1 where it has none.
constexpr int UnicodeToCp1250(char32_t codePoint) {
  if (codePoint < 0x80)
    return static_cast<int>(codePoint);
  for (std::size_t i = 0; i < kCp1250High.size(); ++i) {
    if (kCp1250High[i] == codePoint)
      return static_cast<int>(0x80 + i);
  }
  return -1;
}

/// Length of the valid UTF-8 sequence of two to four bytes that starts at
/// `text[at]`, or 0 when none starts there (a lone byte, an overlong or
/// surrogate form, or a sequence cut short).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

/// The character of `sequence`, a valid UTF-8 sequence of two to four bytes
/// (one that `Utf8SequenceLength` measured).
constexpr char32_t Utf8SequenceCharacter(std::string_view sequence) {
  char32_t character = static_cast<unsigned char>(sequence[0]) & (0xFFu >> (sequence.size() + 1));
  for (std::size_t k = 1; k < sequence.size(); ++k)
    character = (character << 6) | (static_cast<unsigned char>(sequence[k]) & 0x3Fu);
  return character;
}

/// Text for the screen: valid UTF-8 sequences kept, every other byte read as
/// code page 1250, the result in UTF-8.
std::string DisplayToUtf8(std::string_view bytes);

/// Text typed by the user (UTF-8) as code page 1250 bytes; a character that
/// the code page lacks becomes '?'.
std::string Utf8ToCp1250(std::string_view utf8);

namespace codepage_detail {

template <std::size_t N>
struct Utf8Literal {
  char text[N];
  consteval Utf8Literal(const char (&source)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      text[i] = source[i];
  }
};

template <std::size_t N>
struct Cp1250Bytes {
  char bytes[N]{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {bytes, size}; }
  constexpr const char* c_str() const { return bytes; }
  constexpr operator std::string_view() const { return view(); }
};

// Decodes well-formed UTF-8 (the compiler's own literals) and encodes each
// code point in code page 1250 into N bytes, the terminating zero among
// them; a character outside the code page, or a text that does not fit,
// stops the compilation, since the program could not show it.
template <std::size_t N>
consteval Cp1250Bytes<N> EncodeUtf8(std::string_view utf8) {
  Cp1250Bytes<N> out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    char32_t codePoint = byte;
    std::size_t length = 1;
    if (byte >= 0xF0) {
      codePoint = byte & 0x07u;
      length = 4;
    } else if (byte >= 0xE0) {
      codePoint = byte & 0x0Fu;
      length = 3;
    } else if (byte >= 0xC0) {
      codePoint = byte & 0x1Fu;
      length = 2;
    }
    for (std::size_t k = 1; k < length; ++k) {
      codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    }
    int encoded = UnicodeToCp1250(codePoint);
    if (encoded < 0)
      throw "character outside code page 1250";
    if (out.size + 1 >= N)
      throw "text too long for its buffer";
    out.bytes[out.size++] = static_cast<char>(encoded);
    i += length;
  }
  return out;
}

template <std::size_t N>
consteval Cp1250Bytes<N> EncodeLiteral(const char (&utf8)[N]) {
  return EncodeUtf8<N>(std::string_view(utf8, N - 1));
}

}  // namespace codepage_detail

/// "Přejete si ukončit program?"_cp1250 is that text in code page 1250
/// bytes, made at compile time; `.view()` and `.c_str()` give the bytes.
template <codepage_detail::Utf8Literal kText>
consteval auto operator""_cp1250() {
  return codepage_detail::EncodeLiteral(kText.text);
}

}  // namespace zarvinek
