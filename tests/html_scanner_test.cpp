#include "engine/html_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace zarvinek {
namespace {

using namespace std::string_literals;

struct FoundLink {
  std::string link;
  TagCode tag;
  LineNumber line;
  std::uint32_t column = 0;  // only where the scan counts columns
  std::uint32_t endColumn = 0;
  bool operator==(const FoundLink&) const = default;
};

std::ostream& operator<<(std::ostream& os, const FoundLink& l) {
  return os << "{\"" << l.link << "\", tag " << int(l.tag) << ", line " << l.line << ", columns "
            << l.column << "-" << l.endColumn << "}";
}

class RecordingSink final : public LinkSink {
 public:
  void OnLink(std::string_view link, LinkContext context, LineNumber line,
              LinkColumns columns) override {
    EXPECT_TRUE(IsLinkContext(context)) << context;
    links.push_back({std::string(link), TagCode(context - 2 * kTagCount), line, columns.column,
                     columns.endColumn});
  }
  std::vector<FoundLink> links;
};

// The span points into the string and owns nothing, so the string must outlive it. The length
// comes from size(), so zero bytes inside a document are passed on like others.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The two loops of the scanner; both must find the same links.
enum class Loop { kFast, kTable };

void FeedWith(Loop loop, HtmlScanner& scanner, std::span<const std::uint8_t> bytes,
              LinkSink& sink) {
  if (loop == Loop::kFast) {
    scanner.Feed(bytes, sink);
  } else {
    scanner.FeedByTable(bytes, sink);
  }
}

// Whether the scan counts the links' columns.
enum class Columns { kOff, kCounted };

std::vector<FoundLink> ScanWhole(Loop loop, const std::string& document,
                                 Columns columns = Columns::kOff) {
  RecordingSink sink;
  if (columns == Columns::kCounted) {
    HtmlScanner scanner;
    scanner.CountColumns();
    FeedWith(loop, scanner, Bytes(document), sink);
    return sink.links;
  }
  if (loop == Loop::kFast) {
    ScanHtmlBytes(Bytes(document), sink);
  } else {
    ScanHtmlBytesByTable(Bytes(document), sink);
  }
  return sink.links;
}

// The same bytes in pieces that end after each of `cuts`: where the pieces
// end must not matter.
std::vector<FoundLink> ScanInPieces(Loop loop, const std::string& document,
                                    const std::vector<std::size_t>& cuts,
                                    Columns columns = Columns::kOff) {
  HtmlScanner scanner;
  if (columns == Columns::kCounted)
    scanner.CountColumns();
  RecordingSink sink;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    cut = std::min(cut, document.size());
    if (cut < from)
      continue;
    FeedWith(loop, scanner, Bytes(document).subspan(from, cut - from), sink);
    from = cut;
  }
  FeedWith(loop, scanner, Bytes(document).subspan(from), sink);
  return sink.links;
}

// A document of n bytes gets the cuts 1 to n-1, and the last byte goes in with the closing Feed of
// ScanInPieces. For an empty document the loop does not run and a single empty piece is fed.
std::vector<FoundLink> ScanBytewise(Loop loop, const std::string& document) {
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < document.size(); ++i)
    cuts.push_back(i);
  return ScanInPieces(loop, document, cuts);
}

TEST(HtmlScannerTest, FindsLinksWithTheirTagsAndLines) {
  // These lengths surround the 1023 bytes at which a token is closed. With 1021 bytes the closing
  // quote is the 1022nd and is dropped as a delimiter. With 1022 it is the 1023rd and stays in the
  // link. With 1023 the token is full before the quote, and scanning goes on between attributes.
  const std::string a1021(1021, 'a'), a1022(1022, 'a'), a1023(1023, 'a');
  // `document` is a std::string built from s literals where it holds zero bytes; a plain literal
  // would end at the first one, and the bytes behind it would never reach the scanner.
  struct Case {
    const char* what;
    std::string document;
    std::vector<FoundLink> links;
  } cases[] = {
      {"empty document", "", {}},
      {"quoted value ending on line 3", "<A\nHREF=\n\"x.htm\">", {{"x.htm", kTagA, 3}}},
      {"names ignore the case of a-z", "<a href=x.htm>", {{"x.htm", kTagA, 1}}},
      {"spaces before the tag name and around =", "< A HREF = x.htm>", {{"x.htm", kTagA, 1}}},
      {"line breaks around =", "<A HREF\n=\nx.htm>", {{"x.htm", kTagA, 3}}},
      {"a value ended by a line feed counts it", "<A HREF=x.htm\n>", {{"x.htm", kTagA, 2}}},
      {"a carriage return separates like a space", "<A\rHREF=x.htm>", {{"x.htm", kTagA, 1}}},
      {"a tab is no separator", "<A\tHREF=x.htm>", {}},
      {"single quotes are part of the value", "<A HREF='x.htm'>", {{"'x.htm'", kTagA, 1}}},
      {"a quoted value keeps spaces, > and line feeds",
       "<A HREF=\"a b>c\nd\">",
       {{"a b>c\nd", kTagA, 2}}},
      {"every tag with its link attributes",
       "<FRAME SRC=f><AREA HREF=ar><IMG SRC=a.gif LOWSRC=b.gif><LINK HREF=l>"
       "<SCRIPT SRC=s><FORM ACTION=fo>",
       {{"f", kTagFrame, 1},
        {"ar", kTagArea, 1},
        {"a.gif", kTagImg, 1},
        {"b.gif", kTagImg, 1},
        {"l", kTagLink, 1},
        {"s", kTagScript, 1},
        {"fo", kTagForm, 1}}},
      {"attributes of other tags are no links",
       "<A SRC=x><IMG HREF=x><BODY BACKGROUND=x><FORM SRC=x><FRAME LOWSRC=x>"
       "<SCRIPT ACTION=x><LINK SRC=x><AREA SRC=x>",
       {}},
      {"other attributes before the link", "<A NAME=x HREF=y>", {{"y", kTagA, 1}}},
      {"a pending link attribute survives other names", "<A HREF NAME=x>", {{"x", kTagA, 1}}},
      {"a link attribute named twice is itself the link", "<A HREF HREF=x>", {{"HREF", kTagA, 1}}},
      {"empty values", "<A HREF=\"\"><A HREF=>", {{"", kTagA, 1}, {"", kTagA, 1}}},
      {"text after the tag ends the pending link", "<A HREF>text<B HREF=x>", {}},
      {"an empty text between tags ends it too", "<A HREF><IMG SRC=i>", {{"i", kTagImg, 1}}},
      {"declarations and comments",
       "<!DOCTYPE HTML><!-- <A HREF=x.htm> --><A HREF=y>",
       {{"y", kTagA, 1}}},
      {"a second pair of dashes opens another comment",
       "<!-- a -- b --> <A HREF=x.htm> -- > <A HREF=y.htm>",
       {{"y.htm", kTagA, 1}}},
      {"a line feed handed on after a single dash counts once",
       "<!-\n><!-- -\n--><!-- -- -\n><A HREF=x>",
       {{"x", kTagA, 4}}},
      {"a value cut off by the end of the document", "<A HREF=x.htm", {}},
      {"a quoted value cut off by the end of the document", "<A HREF=\"x.htm>", {}},
      {"a zero byte ends a value", "<A HREF=\"x.htm\0junk\">"s, {{"x.htm", kTagA, 1}}},
      {"a zero byte ends a tag name", "<A\0junk HREF=x>"s, {{"x", kTagA, 1}}},
      {"a zero byte ends an attribute name", "<A HR\0EF=x>"s, {}},
      {"text of 1022 bytes: the < is gathered as its 1023rd",
       a1022 + "<A HREF=x.htm>",
       {{"x.htm", kTagA, 1}}},
      {"text of 1023 bytes closes as if a < were read", a1023 + "<A HREF=x.htm>", {}},
      {"a quoted value of 1021 bytes", "<A HREF=\"" + a1021 + "\">", {{a1021, kTagA, 1}}},
      {"a quoted value of 1022 bytes keeps its closing quote",
       "<A HREF=\"" + a1022 + "\">",
       {{a1022 + "\"", kTagA, 1}}},
      {"a longer quoted value: the rest is read between attributes",
       "<A HREF=\"" + a1023 + "HREF=\"x.htm\">",
       {{a1023, kTagA, 1}, {"x.htm", kTagA, 1}}},
  };
  for (const Case& c : cases) {
    for (Loop loop : {Loop::kTable, Loop::kFast}) {
      const char* name = loop == Loop::kFast ? " (fast loop)" : " (table loop)";
      EXPECT_EQ(ScanWhole(loop, c.document), c.links) << c.what << name;
      // Fed byte by byte, each token longer than one byte spans several calls, so a result that
      // differs only here points at state lost between calls and not at the rules for tokens.
      EXPECT_EQ(ScanBytewise(loop, c.document), c.links) << c.what << name << ", byte by byte";
    }
  }
}

// Documents on which the fast loop has to do what the table does at the
// edges: tokens that end just before, at and just after their 1023rd byte
// (and that byte being a delimiter or a line feed), names and values that
// matter or not, comments and dashes, zero bytes and carriage returns.
std::vector<std::string> EdgeDocuments() {
  // No links are written down for these documents, as the table loop supplies them. The third
  // needs its s suffix: without it the string would end at the first zero byte and lose the "<A
  // HREF=d" part.
  std::vector<std::string> documents = {
      "<A HREF =x><A HREF >y<A HREF=><A HREF=\"\">",
      "<!-\n-><!---->\n<!-- - -- -\n-><A HREF=a>-- -\n>--><IMG SRC=\"b\n\">",
      "< !x><!><A\r\nHREF\r=\r\"c\r\n\">\0<A HREF=d\0e>"s,
      "<A HREF HREF=x NAME=\"y\" SRC=z><IMG SRC LOWSRC=w>",
      "<FORM\nACTION\n=\nf><SCRIPT SRC=s\n><FRAME SRC=\"\n\n\">",
  };
  // 1021 to 1024 surround the limit of one token, 2045 to 2047 the end of a second token that
  // follows a full one (2 * 1023 = 2046). With 7 lengths, 7 bytes after the run and 11 places for
  // it, the loops add 539 documents to the 5 above.
  for (std::size_t n : {1021, 1022, 1023, 1024, 2045, 2046, 2047}) {
    const std::string run(n, 'a');
    for (const char* after : {"<", ">", " ", "\n", "=", "\"", "-"}) {
      // The tail makes a wrong state visible: if the loops leave the run differently, the links or
      // line numbers they find in the tail differ too. SRC is no link attribute of A, so y also
      // shows whether the tag is still known.
      const std::string tail = std::string(after) + "<A HREF=\"x\n\" SRC=y>z\n<IMG SRC=i>";
      documents.push_back(run + tail);                                  // text
      documents.push_back("<" + run + tail);                            // tag name
      documents.push_back("<A " + run + tail);                          // attribute name
      documents.push_back("<B " + run + tail);                          // outside a known tag
      documents.push_back("<A HREF=" + run + tail);                     // bare link
      documents.push_back("<A HREF=\"" + run + tail);                   // quoted link
      documents.push_back("<A NAME=\"" + run + tail);                   // quoted, no link
      documents.push_back("<B HREF=" + run + tail);                     // bare, no link
      // A run of line feeds checks the counting at the limit: one that is lost or counted twice
      // there shifts the line of the links behind it.
      documents.push_back("<A HREF=\"" + std::string(n, '\n') + tail);  // lines in a value
      documents.push_back(std::string(n, '\n') + tail);                 // lines in a text
      // The first tail lies inside the comment, where its tags must be passed over unless its own
      // bytes close the comment; the second follows the closing dashes.
      documents.push_back("<!-- " + run + tail + "-->" + tail);         // comment
    }
  }
  return documents;
}

// Random documents made mostly of the bytes that steer the scanner, with
// long runs now and then so that tokens reach their 1023 bytes.
std::string RandomDocument(std::mt19937& random) {
  // The zero byte is built with std::string(1, '\0') because the literal "\0" would give an empty
  // piece, and taking its first character for a long run would then yield no byte of the
  // document's own choosing.
  static const std::vector<std::string> pieces = {"<",        ">",
                                                  "=",        "\"",
                                                  " ",        "\n",
                                                  "\r",       "-",
                                                  "!",        "a",
                                                  "x.htm",    "A",
                                                  "HREF",     "IMG",
                                                  "SRC",      "LOWSRC",
                                                  "FORM",     "ACTION",
                                                  "AREA",     "FRAME",
                                                  "LINK",     "SCRIPT",
                                                  "<A HREF=", "<!--",
                                                  "-->",      std::string(1, '\0'),
                                                  "\t",       "\xE8",
                                                  "'"};
  std::string document;
  std::size_t pieceCount = random() % 400;
  for (std::size_t i = 0; i < pieceCount; ++i) {
    // About one step in 50 adds a run of a single byte, 1000 to 1059 long, so that runs fall on
    // both sides of 1023. A document has 0 to 399 steps, so an empty one can occur.
    if (random() % 50 == 0) {
      document.append(1000 + random() % 60, pieces[random() % pieces.size()][0]);
    } else {
      document.append(pieces[random() % pieces.size()]);
    }
  }
  return document;
}

// Cuts rise strictly from 0 in steps of 1 to 1100, so a piece can be shorter or longer than a full
// token. An empty document gets no cuts.
std::vector<std::size_t> RandomCuts(std::mt19937& random, std::size_t size) {
  std::vector<std::size_t> cuts;
  for (std::size_t at = 0; size > 0 && at < size; at += 1 + random() % 1100)
    cuts.push_back(at);
  return cuts;
}

TEST(HtmlScannerTest, FastLoopFindsWhatTheTableFinds) {
  for (const std::string& document : EdgeDocuments()) {
    const auto expected = ScanWhole(Loop::kTable, document);
    ASSERT_EQ(ScanWhole(Loop::kFast, document), expected) << document;
    ASSERT_EQ(ScanBytewise(Loop::kFast, document), expected) << document;
  }
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    const std::string document = RandomDocument(random);
    const auto expected = ScanWhole(Loop::kTable, document);
    ASSERT_EQ(ScanWhole(Loop::kFast, document), expected) << "random document " << i;
    const auto cuts = RandomCuts(random, document.size());
    ASSERT_EQ(ScanInPieces(Loop::kFast, document, cuts), expected) << "random document " << i;
    ASSERT_EQ(ScanInPieces(Loop::kTable, document, cuts), expected) << "random document " << i;
    const auto withColumns = ScanWhole(Loop::kTable, document, Columns::kCounted);
    ASSERT_EQ(ScanInPieces(Loop::kFast, document, cuts, Columns::kCounted), withColumns)
        << "random document " << i;
  }
}

// Tags that the fast loop reads from a window of 64 bytes loaded at the
// first name, with a stretch of padding (`%`, 0 to 70 bytes of one kind)
// that moves every part of the tags across the end of that window and past
// it, and the next tags across the place from which they get a window of
// their own; followed by more tags and text. The document whole and cut in
// two at every place.
TEST(HtmlScannerTest, FastLoopReadsShortTagsAsTheTableDoes) {
  const std::vector<std::string> tags = {
      "<SPAN CLASS=\"%\">t<A HREF=\"u\">",
      "<SPAN%CLASS=\"v\">t<A HREF=\"u\">",
      "<DIV ID=\"a\" CLASS=\"%b\">t<IMG SRC=\"i\">",
      "<A CLASS=\"%\" HREF=\"u\">t<B>",
      "<A%HREF=\"u\">",
      "<A ID=%x HREF=\"u\"><B>",
      "<A ID= \"%\" HREF=\"u\">",
      "<B \"%\"=x HREF=\"y\"><A HREF=z>",
      "<B \"%>\"<A HREF=y>",
      "<A ID=\"%\" HREF=u><A HREF=v>",
      "<IMG ALT=\"%\" LOWSRC=\"l\" SRC=\"s\"><IMG SRC=t>",
      "<FORM NAME=\"%\" ACTION=\"f\"><LINK HREF=g>",
      "<A HR%EF=\"u\"><A HREF=v>",
      "<A%\0B HREF=\"u\"><A C\0%=x HREF=w>"s,
      "<B%><A HREF=x>%<B><A HREF=y>",
      "<A HREF=\"u\"%>t<A HREF=v>",
      "<A\r\nCLASS=\"%\"\nHREF=\"u\"\r>",
      "<B C=\"\"%><A HREF=x>",
      "<B C=\"x\"D=\"y\"%HREF=\"z\"><A HREF=w>",
      "<A C=\"x\"HREF=\"%u\"><A C=\"\"HREF=v>",
      "<B =%\"x\"><A =\"%\" HREF=y>",
      "<A ==\"%\" HREF=u><A HREF=\"v\">",
      "<A HREF%=\"u\"><A HREF %= v>",
      "</A%><A HREF=x></B%>",
      "<B>%<!-- <A HREF=n> --><A HREF=y>",
      "<B C='%' D=\">\"><A HREF=x>",
      "<B C=\"%>\"><A HREF=x>",
      "<SCRIPT TYPE=\"%\" SRC=\"s\"></SCRIPT><FRAME SRC=f><AREA HREF=a>",
      "<SPAN>%</SPAN><SPAN>x</SPAN>\n<A HREF=\"l\n\">",
  };
  for (const std::string& tag : tags) {
    for (char pad : {'x', ' ', '\n', '>', '"', '=', '<', '\0'}) {
      for (std::size_t n = 0; n <= 70; ++n) {
        std::string document;
        for (char c : tag)
          c == '%' ? document.append(n, pad) : document.append(1, c);
        document += " text <A HREF=\"last\"> and text that fills a window at the end,";
        document += " <B>and one more <A HREF=\"very last\"> before the end of the document";
        const auto expected = ScanWhole(Loop::kTable, document);
        ASSERT_EQ(ScanWhole(Loop::kFast, document), expected) << testing::PrintToString(document);
        if (pad != 'x' && pad != ' ')
          continue;
        for (std::size_t cut = 1; cut < document.size(); ++cut) {
          ASSERT_EQ(ScanInPieces(Loop::kFast, document, {cut}), expected)
              << testing::PrintToString(document) << " cut at " << cut;
        }
      }
    }
  }
}

// The columns of a link's value on the line where it ends, in UTF-16 code
// units of the bytes as UTF-8: from the document whole and cut in two and
// three at every place (the short ones), by both loops, so that a place carried from one
// piece to the next, a character cut in two among them, counts the same.
TEST(HtmlScannerTest, CountsTheColumnsOfEachLinkAcrossPieces) {
  struct Case {
    std::string document;
    std::uint32_t column;  // of the first link
    std::uint32_t endColumn;
  };
  const std::vector<Case> cases = {
      {"<A HREF=\"x.html\">", 10, 16},
      {"<A HREF=x.html>", 9, 15},
      {"<A HREF=\"\">", 10, 10},
      {"<A HREF= \t\"x\">", 10, 14},  // a tab begins a bare value
      {"text\n  <IMG SRC=\"i.png\">", 13, 18},
      {"a\r<A HREF=u>", 11, 12},  // only a line feed begins a line
      {"\xC3\xA9\n\xC3\xA9<A HREF=\"\xC3\xA9\xC3\xA9\">", 11, 13},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80<A HREF=\"\xF0\x9F\x98\x80x\">", 13, 16},
      {"\xE2\x82<A HREF=u>", 11, 12},              // a cut-off character: a unit a byte
      {"\xED\xA0\x80\xC0\xAF<A HREF=u>", 14, 15},  // a surrogate, an overlong form
      {"\xFF\xF0\x9F\x98<A HREF=\"\xE2\x82\">", 14, 16},
      {"<A HREF=\"a\nb\">", 0, 0},  // ends on another line than it began
      {"<!-- <A HREF=no> -->\xC3\xA9<A HREF=\"y\">", 31, 32},
      {"<A HREF=\"" + std::string(1100, 'x') + "\">", 10, 1033},  // fills the token
  };
  for (const Case& test : cases) {
    const std::string& document = test.document;
    const auto expected = ScanWhole(Loop::kTable, document, Columns::kCounted);
    ASSERT_FALSE(expected.empty()) << testing::PrintToString(document);
    EXPECT_EQ(expected[0].column, test.column) << testing::PrintToString(document);
    EXPECT_EQ(expected[0].endColumn, test.endColumn) << testing::PrintToString(document);
    for (Loop loop : {Loop::kFast, Loop::kTable}) {
      ASSERT_EQ(ScanWhole(loop, document, Columns::kCounted), expected);
      for (std::size_t cut = 0; cut <= document.size(); ++cut) {
        ASSERT_EQ(ScanInPieces(loop, document, {cut}, Columns::kCounted), expected)
            << testing::PrintToString(document) << " cut at " << cut;
        for (std::size_t second = cut; document.size() < 100 && second <= document.size();
             ++second) {
          ASSERT_EQ(ScanInPieces(loop, document, {cut, second}, Columns::kCounted), expected)
              << testing::PrintToString(document) << " cut at " << cut << " and " << second;
        }
      }
    }
  }
  // A second link on the same line is counted on from the first.
  const auto links =
      ScanWhole(Loop::kFast, "<A HREF=\"\xC3\xA9\"> <A HREF=b>\n<A HREF=c>", Columns::kCounted);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[1].column, 22u);
  EXPECT_EQ(links[2].column, 9u);
}

// Every document of the documentation sites that Debian installs (those of
// them that are here): the fast loop finds what the table finds, in the
// document whole, in the pieces that the text reader hands out, and in
// pieces of an odd size, whose ends fall in every state the sites reach.
// The build with AddressSanitizer, many times slower, takes every eighth
// document.
TEST(HtmlScannerTest, FastLoopFindsWhatTheTableFindsInInstalledSites) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kEvery = 8;
#else
  constexpr int kEvery = 1;
#endif
  namespace fs = std::filesystem;
  const char* const sites[] = {"/usr/share/doc/python3.11/html", "/usr/share/doc/libstdc++-12-doc",
                               "/usr/share/doc/libboost1.81-doc", "/usr/share/doc/cmake-doc/html"};
  constexpr std::size_t kReaderPiece = 256 * 1024;
  constexpr std::size_t kOddPiece = 4093;
  int documents = 0;
  for (const char* site : sites) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(site, error), end; !error && it != end;
         it.increment(error)) {
      std::string extension = it->path().extension().string();
      std::transform(extension.begin(), extension.end(), extension.begin(),
                     [](unsigned char c) { return char(std::tolower(c)); });
      if ((extension != ".html" && extension != ".htm") || !it->is_regular_file())
        continue;
      if (documents++ % kEvery != 0)
        continue;
      std::ifstream in(it->path(), std::ios::binary);
      const std::string document{std::istreambuf_iterator<char>(in), {}};
      const auto expected = ScanWhole(Loop::kTable, document);
      ASSERT_EQ(ScanWhole(Loop::kFast, document), expected) << it->path();
      const auto withColumns = ScanWhole(Loop::kTable, document, Columns::kCounted);
      for (std::size_t piece : {kReaderPiece, kOddPiece}) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = piece; at < document.size(); at += piece)
          cuts.push_back(at);
        ASSERT_EQ(ScanInPieces(Loop::kFast, document, cuts), expected)
            << it->path() << " in pieces of " << piece;
        ASSERT_EQ(ScanInPieces(Loop::kFast, document, cuts, Columns::kCounted), withColumns)
            << it->path() << " in pieces of " << piece << ", with columns";
      }
    }
  }
  if (documents == 0)
    GTEST_SKIP() << "none of the documentation sites is installed";
}

}  // namespace
}  // namespace zarvinek
