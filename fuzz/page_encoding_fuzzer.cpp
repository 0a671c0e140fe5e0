// Fuzzes the reading of a page's encoding with page bytes. Properties
// checked beyond "no crash":
//   - a page with a UTF-16 byte order mark gives the UTF-8 of a model that
//     follows the UTF-16 decoder step by step (a byte queue, bytes put back
//     at its front after a lead surrogate without its trail);
//   - that text is well-formed UTF-8 without surrogates;
//   - a buffer that held a longer text before gives the same text;
//   - a page without a mark read in UTF-8 is its own text (the same bytes,
//     not a copy), one with a UTF-8 mark the bytes after it;
//   - a page without a mark read in another encoding (its <meta charset>,
//     or windows-1252) gives well-formed UTF-8, also in a buffer that held a
//     longer text before.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/web/page_encoding.h"
#include "fuzz/fuzz_check.h"

namespace zarvinek::web {
namespace {

void PutUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The UTF-16 decoder as a state machine over a queue of bytes, one byte a
// step, `units` after the byte order mark.
std::string ModelDecode(std::string_view units, bool littleEndian) {
  std::deque<std::uint8_t> queue(units.begin(), units.end());
  std::optional<std::uint8_t> leadByte;
  std::optional<char32_t> leadSurrogate;
  std::string out;
  for (;;) {
    if (queue.empty()) {
      if (leadByte || leadSurrogate)
        PutUtf8(0xFFFD, out);
      return out;
    }
    std::uint8_t byte = queue.front();
    queue.pop_front();
    if (!leadByte) {
      leadByte = byte;
      continue;
    }
    char32_t unit =
        littleEndian ? char32_t(byte << 8 | *leadByte) : char32_t(*leadByte << 8 | byte);
    leadByte.reset();
    if (leadSurrogate) {
      char32_t lead = *leadSurrogate;
      leadSurrogate.reset();
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        PutUtf8(0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00), out);
        continue;
      }
      std::uint8_t high = std::uint8_t(unit >> 8), low = std::uint8_t(unit & 0xFF);
      queue.push_front(littleEndian ? high : low);
      queue.push_front(littleEndian ? low : high);
      PutUtf8(0xFFFD, out);
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      leadSurrogate = unit;
      continue;
    }
    PutUtf8(unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit, out);
  }
}

// Whether `text` is well-formed UTF-8: shortest forms, no surrogates, at
// most U+10FFFF.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto byte = [&](std::size_t at) { return std::uint8_t(text[at]); };
    std::uint8_t lead = byte(i);
    std::size_t length = lead < 0x80   ? 1
                         : lead < 0xC2 ? 0
                         : lead < 0xE0 ? 2
                         : lead < 0xF0 ? 3
                         : lead < 0xF5 ? 4
                                       : 0;
    if (length == 0 || i + length > text.size())
      return false;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80)
        return false;
      c = c << 6 | (byte(i + k) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
      return false;
    i += length;
  }
  return true;
}

}  // namespace
}  // namespace zarvinek::web

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarvinek::web;
  // A copy of exactly the input's size, so that AddressSanitizer stops any
  // read outside it.
  const std::unique_ptr<char[]> exact(new char[size]);
  std::copy(data, data + size, exact.get());
  const std::string_view page(exact.get(), size);

  std::string decoded;
  const std::string text(PageText(page, decoded));
  switch (EncodingOfPage(page)) {
    case PageEncoding::kBytes:
      if (EncodingNameOfPage(page) == "utf-8") {
        FUZZ_CHECK(PageText(page, decoded).data() == page.data(), "");
        FUZZ_CHECK(text == page, "");
      } else {
        // Decoded from the encoding that the page declares, or from
        // windows-1252: UTF-8 whatever the bytes.
        FUZZ_CHECK(IsUtf8(text), text);
        std::string used(text.size() + 100, 'x');
        FUZZ_CHECK(PageText(page, used) == text, "");
      }
      return 0;
    case PageEncoding::kUtf8:
      FUZZ_CHECK(text == page.substr(3), "");
      return 0;
    case PageEncoding::kUtf16Le:
    case PageEncoding::kUtf16Be:
      break;
  }
  const bool littleEndian = EncodingOfPage(page) == PageEncoding::kUtf16Le;
  FUZZ_CHECK(text == ModelDecode(page.substr(2), littleEndian), text);
  FUZZ_CHECK(IsUtf8(text), text);
  std::string used(text.size() + 100, 'x');
  FUZZ_CHECK(PageText(page, used) == text, "");
  return 0;
}
