#include "engine/web/page_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/utf16_text.h"

namespace zarvinek::web {
namespace {

using namespace std::string_view_literals;

TEST(PageEncodingTest, TheByteOrderMarkAtTheStartNamesTheEncoding) {
  struct Case {
    std::string_view page;
    PageEncoding encoding;
  };
  const Case cases[] = {
      {"", PageEncoding::kBytes},
      {"<a href=x>", PageEncoding::kBytes},
      {"\xEF\xBB\xBF<a>", PageEncoding::kUtf8},
      {"\xEF\xBB\xBF", PageEncoding::kUtf8},
      {"\xEF\xBB", PageEncoding::kBytes},
      {"\xFF\xFE<\0"sv, PageEncoding::kUtf16Le},
      {"\xFE\xFF\0<"sv, PageEncoding::kUtf16Be},
      {"\xFF\xFE", PageEncoding::kUtf16Le},
      // Browsers know no UTF-32: FF FE 00 00 is UTF-16 with a U+0000.
      {"\xFF\xFE\0\0"sv, PageEncoding::kUtf16Le},
      {"\xFF", PageEncoding::kBytes},
      {"\xFE", PageEncoding::kBytes},
      {"\xFF\xFF", PageEncoding::kBytes},
      {" \xFF\xFE", PageEncoding::kBytes},  // only at the very start
  };
  for (const Case& c : cases)
    EXPECT_EQ(EncodingOfPage(c.page), c.encoding) << ::testing::PrintToString(c.page);
}

TEST(PageEncodingTest, PagesWithoutUtf16AreReadAsTheirBytesStand) {
  struct Case {
    std::string_view page;
    std::size_t skipped;  // the bytes of a UTF-8 byte order mark
  };
  const Case cases[] = {
      {"", 0},
      {"<a href=x>\r\n", 0},
      {"\xFF<a href=x>", 0},          // no byte order mark: bytes as they are
      {"<a href=\xE9.html>", 0},      // not UTF-8: passed on all the same
      {"\xEF\xBB\xBF<a href=x>", 3},  // the mark is dropped, nothing else
      {"\xEF\xBB\xBF\xEF\xBB\xBF", 3},
  };
  for (const Case& c : cases) {
    std::string decoded = "untouched";
    std::string_view text = PageText(c.page, decoded);
    EXPECT_EQ(text.data(), c.page.data() + c.skipped) << ::testing::PrintToString(c.page);
    EXPECT_EQ(text.size(), c.page.size() - c.skipped);
    EXPECT_EQ(decoded, "untouched");
  }
}

// Each case in little-endian units; the same units are read in big-endian
// order too.
TEST(PageEncodingTest, Utf16IsDecodedToUtf8InBothByteOrders) {
  struct Case {
    std::string_view units;  // little-endian, after the byte order mark
    std::string_view utf8;
  };
  const Case cases[] = {
      {"", ""},
      {"<\0a\0 \0h\0r\0e\0f\0=\0x\0>\0"sv, "<a href=x>"},
      {"\r\0\n\0\r\0"sv, "\r\n\r"},  // line breaks stay as they are
      {"\0\0"sv, "\0"sv},
      {"\x7F\0"sv, "\x7F"},
      {"\x80\0"sv, "\xC2\x80"},
      {"\xE9\0"sv, "\xC3\xA9"},
      {"\xFF\x07", "\xDF\xBF"},
      {"\0\x08"sv, "\xE0\xA0\x80"},
      {"\xAC\x20", "\xE2\x82\xAC"},
      {"\xFF\xFF", "\xEF\xBF\xBF"},
      {"\xFF\xFE", "\xEF\xBB\xBF"},  // a second mark is a character of the page
      {"\0\xD8\0\xDC"sv, "\xF0\x90\x80\x80"},
      {"\x3D\xD8\0\xDE"sv, "\xF0\x9F\x98\x80"},
      {"\xFF\xDB\xFF\xDF", "\xF4\x8F\xBF\xBF"},
      // What does not decode becomes U+FFFD, and the next unit is read on
      // its own.
      {"\x3D\xD8<\0"sv, "\xEF\xBF\xBD<"},                            // lead, no trail
      {"\0\xDE<\0"sv, "\xEF\xBF\xBD<"},                              // trail alone
      {"\x3D\xD8\x3D\xD8\0\xDE"sv, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},  // lead, then a pair
      {"\0\xDE\0\xDE"sv, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"<\0\x3D\xD8"sv, "<\xEF\xBF\xBD"},  // lead at the end
      {"<\0>"sv, "<\xEF\xBF\xBD"},         // an odd last byte
      {">", "\xEF\xBF\xBD"},
      {"\x3D\xD8>", "\xEF\xBF\xBD"},  // lead and odd byte: one U+FFFD
  };
  for (const Case& c : cases) {
    std::string bigEndian(c.units);
    for (std::size_t i = 0; i + 1 < bigEndian.size(); i += 2)
      std::swap(bigEndian[i], bigEndian[i + 1]);
    for (bool littleEndian : {true, false}) {
      std::string page = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
      page += littleEndian ? std::string(c.units) : bigEndian;
      std::string decoded;
      EXPECT_EQ(PageText(page, decoded), c.utf8)
          << ::testing::PrintToString(page) << (littleEndian ? " LE" : " BE");
    }
  }
}

TEST(PageEncodingTest, TheBufferOfALongerPageServesAShorterOne) {
  std::string decoded;
  const std::string longer(100000, 'x');
  EXPECT_EQ(PageText(zarvinek::testing::Utf16Page(longer, true), decoded), longer);
  const char* buffer = decoded.data();
  EXPECT_EQ(PageText(zarvinek::testing::Utf16Page("<a href=\xC3\xA9>", false), decoded),
            "<a href=\xC3\xA9>");
  EXPECT_EQ(decoded.data(), buffer);  // not made again for a shorter page
  EXPECT_EQ(PageText(zarvinek::testing::Utf16Page("", true), decoded), "");
}

}  // namespace
}  // namespace zarvinek::web
