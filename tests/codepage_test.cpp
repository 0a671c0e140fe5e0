#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/child_process.h"

namespace zarvinek {
namespace {

TEST(CodepageTest, ProgramTextsBecomeCp1250AtCompileTime) {
  constexpr auto question = "Přejete si ukončit program?"_cp1250;
  // One byte for each of the 27 characters, with no terminating null counted; in UTF-8 the two
  // accented letters would make it 29.
  static_assert(question.view().size() == 27);
  // The literal is split after \xF8 because the following e is a hex digit and would be taken into
  // the escape.
  EXPECT_EQ(question.view(),
            "P\xF8"
            "ejete si ukon\xE8it program?");
  EXPECT_EQ(("&Přidat soubor…"_cp1250).view(), "&P\xF8idat soubor\x85");
  EXPECT_EQ(("Dříve zkontrolované odkazy"_cp1250).view(), "D\xF8\xEDve zkontrolovan\xE9 odkazy");
  EXPECT_EQ(("úrovní"_cp1250).view(), "\xFArovn\xED");
}

// Covers the unassigned bytes too: each needs a Unicode value of its own to come back unchanged.
TEST(CodepageTest, EveryByteRoundTripsThroughUnicode) {
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(UnicodeToCp1250(Cp1250ToUnicode(static_cast<std::uint8_t>(byte))), byte) << byte;
  }
}

// Python's cp1250 codec, an implementation of the code page of its own:
// for each byte, the code point it decodes to and that code point in
// UTF-8 as hex, or "-" for the five bytes that the code page leaves
// unassigned.
constexpr const char* kPythonTable = R"(
for byte in range(256):
    try:
        text = bytes([byte]).decode("cp1250")
        print(byte, ord(text), text.encode("utf-8").hex())
    except UnicodeDecodeError:
        print(byte, "-")
)";

TEST(CodepageTest, TableAgreesWithPythonsCodec) {
  testing::ChildOptions python;
  python.arguments = {ZARVINEK_PYTHON3, "-c", kPythonTable};
  const testing::ChildResult result = testing::RunChild(python);
  ASSERT_TRUE(result.ExitedWith(0)) << result.Describe() << "\n" << result.err;
  std::istringstream lines(result.out);
  int byte = 0;
  std::string codePoint, utf8Hex;
  int rows = 0;
  while (lines >> byte >> codePoint) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    ASSERT_EQ(byte, rows++);
    const std::string single(1, static_cast<char>(byte));
    if (codePoint == "-") {
      // Unassigned: the C1 control of the same value, so that the byte
      // still reads and writes back as itself.
      EXPECT_EQ(Cp1250ToUnicode(static_cast<std::uint8_t>(byte)), char32_t(byte));
      continue;
    }
    ASSERT_TRUE(lines >> utf8Hex);
    std::string utf8;
    for (std::size_t i = 0; i + 1 < utf8Hex.size(); i += 2)
      utf8 += static_cast<char>(std::stoi(utf8Hex.substr(i, 2), nullptr, 16));
    EXPECT_EQ(Cp1250ToUnicode(static_cast<std::uint8_t>(byte)), char32_t(std::stoul(codePoint)));
    EXPECT_EQ(DisplayToUtf8(single), utf8);
    EXPECT_EQ(Utf8ToCp1250(utf8), single);
  }
  EXPECT_EQ(rows, 256) << result.out;
}

TEST(CodepageTest, ProgramTextsReadRightOnScreen) {
  const char* texts[] = {
      "Nezadali jste žádné soubory ke zkontrolování. Můžete tak učinit kliknutím na tlačítko "
      "'Přidat soubor…'",
      "Kontrolovat také odkazy vedoucí do kořenového adresáře",
      "Rozlišovat malá a velká písmena v názvech souborů",
      "maximální dosažená hloubka",
      "V&yčistit výsledky",
      "Při odkazu na adresář použít soubor…",
  };
  for (const char* utf8 : texts) {
    std::string bytes = Utf8ToCp1250(utf8);
    EXPECT_EQ(DisplayToUtf8(bytes), utf8);
  }
}

TEST(CodepageTest, Utf8AndCp1250InOneString) {
  // A UTF-8 path (as a Linux file system holds it) inside a code page 1250
  // message: both read right.
  std::string message =
      std::string("Nelze otev\xF8\xEDt soubor '") + "/home/jana/str\xC3\xA1nky" + "'.";
  EXPECT_EQ(DisplayToUtf8(message), "Nelze otevřít soubor '/home/jana/stránky'.");
}

// Bytes that form no valid UTF-8 sequence are read one by one, so the overlong pair gives two
// letters and the surrogate three characters. Unassigned bytes become the control characters of
// the same value.
TEST(CodepageTest, InvalidUtf8IsReadAsCp1250) {
  struct Case {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"\xE8", "č"},                 // lone lead byte
      {"\xC3", "Ă"},                 // sequence cut short at the end
      {"\xC0\xAF", "ŔŻ"},            // overlong form of '/'
      {"\xED\xA0\x80", "í\u00A0€"},  // surrogate
      {"\xF0\x9F\x98\x80", "😀"},     // valid four-byte sequence kept
      {"\x81\x83\x88\x90\x98", "\xC2\x81\xC2\x83\xC2\x88\xC2\x90\xC2\x98"},  // unassigned
  };
  for (const Case& c : cases)
    EXPECT_EQ(DisplayToUtf8(c.bytes), c.shown);
}

TEST(CodepageTest, TypedTextBecomesCp1250) {
  EXPECT_EQ(Utf8ToCp1250("12"), "12");
  EXPECT_EQ(Utf8ToCp1250("č€"), "\xE8\x80");
  // The whole three-byte character gives a single question mark.
  EXPECT_EQ(Utf8ToCp1250("日"), "?");
}

}  // namespace
}  // namespace zarvinek
