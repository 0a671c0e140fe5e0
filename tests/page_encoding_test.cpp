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

TEST(PageEncodingTest, PagesInUtf8OrAsciiAreReadAsTheirBytesStand) {
  struct Case {
    std::string_view page;
    std::size_t skipped;  // the bytes of a UTF-8 byte order mark
  };
  const Case cases[] = {
      {"", 0},
      {"<a href=x>\r\n", 0},
      {"<a href=\xC3\xA9.html>", 0},                  // UTF-8 without a declaration
      {"<meta charset=utf-8><a href=\xE9.html>", 0},  // declared UTF-8, though it is not
      {"<meta charset=koi8-r><a href=x>", 0},         // ASCII alone reads the same in KOI8-R
      {"\xEF\xBB\xBF<a href=x>", 3},                  // the mark is dropped, nothing else
      {"\xEF\xBB\xBF\xEF\xBB\xBF", 3},
      {"\xEF\xBB\xBF<meta charset=koi8-r><a href=\xC3\xA9>", 3},  // the mark wins
  };
  for (const Case& c : cases) {
    std::string decoded = "untouched";
    std::string_view text = PageText(c.page, decoded);
    EXPECT_EQ(text.data(), c.page.data() + c.skipped) << ::testing::PrintToString(c.page);
    EXPECT_EQ(text.size(), c.page.size() - c.skipped);
    EXPECT_EQ(decoded, "untouched");
  }
}

// The byte order mark, else the declaration in the first 1,024 bytes, else
// UTF-8 when the page is UTF-8 and windows-1252 when it is not.
TEST(PageEncodingTest, TheEncodingABrowserReadsAPageIn) {
  const std::string late = "<p>" + std::string(1024, ' ') + "<meta charset=koi8-r>";
  struct Case {
    std::string_view page;
    std::string_view encoding;
  };
  const Case cases[] = {
      {"", "utf-8"},
      {"<a href=\xC3\xA9>", "utf-8"},
      {"<a href=\xE9>", "windows-1252"},
      {"<a href=\xC3>", "windows-1252"},          // a sequence cut off
      {"<a href=\xED\xA0\x80>", "windows-1252"},  // a surrogate
      {"\xFF\xFE", "utf-16le"},
      {"\xEF\xBB\xBF<meta charset=koi8-r>", "utf-8"},
      {"<meta charset=\"windows-1252\">", "windows-1252"},
      {"<META CHARSET=' KOI8-R '>", "koi8-r"},
      {"<meta charset=latin1>", "windows-1252"},
      {"<meta charset=us-ascii>", "windows-1252"},
      {"<meta charset=sjis>", "shift_jis"},
      {"<meta charset=iso-2022-kr>", "replacement"},
      {"<meta charset=utf-16le>", "utf-8"},
      {"<meta charset=x-user-defined>", "windows-1252"},
      {"<meta charset=no-such-encoding><a href=\xE9>", "windows-1252"},
      {"<meta/charset=gbk>", "gbk"},
      {"<meta charset=koi8-r><meta charset=utf-8>", "koi8-r"},
      {"<meta http-equiv=Content-Type content='text/html; charset=Shift_JIS'>", "shift_jis"},
      {"<meta content=\"text/html;charset='iso-8859-2'\" http-equiv=content-type>", "iso-8859-2"},
      {"<meta content='text/html; charset=koi8-r'>", "utf-8"},  // no http-equiv
      {"<meta http-equiv=content-type content='text/html; charset=koi8-r' charset=gbk>", "gbk"},
      {"<meta charset=gbk charset=koi8-r>", "gbk"},  // a repeated attribute is dropped
      {"<!-- <meta charset=koi8-r> --><meta charset=gbk>", "gbk"},
      {"<!--><meta charset=gbk>", "gbk"},
      {"<p title='<meta charset=koi8-r>'><meta charset=gbk>", "gbk"},
      {"<?x <meta charset=koi8-r> ?><meta charset=gbk>", "gbk"},  // '<?' hides up to a '>'
      {"<metax charset=koi8-r>", "utf-8"},
      {late, "utf-8"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EncodingNameOfPage(c.page), c.encoding) << ::testing::PrintToString(c.page);
}

// Decoded to UTF-8, with U+FFFD for what does not decode, and with the
// line breaks of the page.
TEST(PageEncodingTest, LegacyEncodingsAreDecodedToUtf8) {
  struct Case {
    std::string_view page;
    std::string_view text;
  };
  const Case cases[] = {
      {"<meta charset=\"windows-1252\"><a href=\"caf\xE9.html\">",
       "<meta charset=\"windows-1252\"><a href=\"caf\xC3\xA9.html\">"},
      {"<a href=\xE9\x80\x81\x9F\xFF>", "<a href=\xC3\xA9\xE2\x82\xAC\xC2\x81\xC5\xB8\xC3\xBF>"},
      {"<meta charset=windows-1251>\xEF\xF0\xE8\r\n\xEC\r",
       "<meta charset=windows-1251>\xD0\xBF\xD1\x80\xD0\xB8\r\n\xD0\xBC\r"},
      {"<meta charset=iso-8859-2>\xB9", "<meta charset=iso-8859-2>\xC5\xA1"},
      {"<meta charset=koi8-r>\xC1", "<meta charset=koi8-r>\xD0\xB0"},
      {"<meta charset=shift_jis>\x82\xA0\x87\x40",
       "<meta charset=shift_jis>\xE3\x81\x82\xE2\x91\xA0"},
      {"<meta charset=shift_jis>\x82", "<meta charset=shift_jis>\xEF\xBF\xBD"},
      {"<meta charset=shift_jis>\xFF<a>", "<meta charset=shift_jis>\xEF\xBF\xBD<a>"},
      {"<meta charset=euc-jp>\xA4\xA2", "<meta charset=euc-jp>\xE3\x81\x82"},
      {"<meta charset=iso-2022-jp>\x1B$B$\"\x1B(B<a>", "<meta charset=iso-2022-jp>\xE3\x81\x82<a>"},
      {"<meta charset=gb2312>\xC4\xE3\x81\x30\x81\x30",
       "<meta charset=gb2312>\xE4\xBD\xA0\xC2\x80"},
      {"<meta charset=big5>\xA4\xA4", "<meta charset=big5>\xE4\xB8\xAD"},
      {"<meta charset=euc-kr>\xB0\xA1", "<meta charset=euc-kr>\xEA\xB0\x80"},
      {"<meta charset=iso-2022-kr><a href=x>", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string decoded;
    EXPECT_EQ(PageText(c.page, decoded), c.text) << ::testing::PrintToString(c.page);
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
