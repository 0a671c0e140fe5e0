#include "engine/html_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/check_options.h"
#include "engine/document_list.h"
#include "engine/link_check.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

using namespace std::string_literals;

struct FoundLink {
  std::string link;
  TagCode tag;
  LineNumber line;
  bool operator==(const FoundLink&) const = default;
};

std::ostream& operator<<(std::ostream& os, const FoundLink& l) {
  return os << "{\"" << l.link << "\", tag " << int(l.tag) << ", line " << l.line << "}";
}

class RecordingSink final : public LinkSink {
 public:
  void OnLink(std::string_view link, LinkContext context, LineNumber line) override {
    EXPECT_TRUE(IsLinkContext(context)) << context;
    links.push_back({std::string(link), TagCode(context - 2 * kTagCount), line});
  }
  std::vector<FoundLink> links;
};

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<FoundLink> ScanWhole(const std::string& document) {
  HtmlScanner scanner;
  RecordingSink sink;
  scanner.Feed(Bytes(document), sink);
  return sink.links;
}

// The same bytes one at a time: where the pieces end must not matter.
std::vector<FoundLink> ScanBytewise(const std::string& document) {
  HtmlScanner scanner;
  RecordingSink sink;
  for (std::size_t i = 0; i < document.size(); ++i)
    scanner.Feed(Bytes(document).subspan(i, 1), sink);
  return sink.links;
}

TEST(HtmlScannerTest, FindsLinksWithTheirTagsAndLines) {
  const std::string a1021(1021, 'a'), a1022(1022, 'a'), a1023(1023, 'a');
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
    EXPECT_EQ(ScanWhole(c.document), c.links) << c.what;
    EXPECT_EQ(ScanBytewise(c.document), c.links) << c.what << " (fed byte by byte)";
  }
}

// ScanDocument over real files: the reader's rules, the open failure, and
// the links reaching CheckLink (with no display flag only '!' is listed).
class ScanDocumentTest : public ::testing::Test {
 protected:
  int Scan(const std::string& path) {
    EmptyDocumentList(list);
    AddDocument(list, path, true, 0, 0, nullptr, true);
    RunContext run(list, options, tally, host);
    return ScanDocument(run);
  }

  testing::TempDir dir;
  testing::FakeCheckHost host;
  DocumentList list;
  CheckOptions options;
  CheckTally tally;
};

TEST_F(ScanDocumentTest, CarriageReturnsDroppedAndByte26Ends) {
  std::string path =
      dir.Write("doc.htm", "<A HREF=\"x\r\ny\">\r\n<A HREF=b.htm>\x1A<A HREF=c.htm>");
  EXPECT_EQ(Scan(path), 0);
  EXPECT_EQ(host.resultLines,
            (std::vector<std::string>{"! " + path + " (2): x\ny", "! " + path + " (3): b.htm"}));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ScanDocumentTest, EmptyDocument) {
  EXPECT_EQ(Scan(dir.Write("empty.htm", "")), 0);
  EXPECT_TRUE(host.resultLines.empty());
  EXPECT_EQ(tally.LinksFound(), 0);
}

TEST_F(ScanDocumentTest, CannotOpenAsksAgainUntilCancel) {
  std::string path = dir.Path("missing.htm");
  host.retryAnswers = {true};
  EXPECT_EQ(Scan(path), 2);
  std::string text = "Nelze otev\xF8\xEDt vstupn\xED HTML soubor '" + path + "'.";
  using Box = testing::FakeCheckHost::Box;
  EXPECT_EQ(host.messages, (std::vector<testing::FakeCheckHost::Message>{
                               {Box::kRetryCancel, text}, {Box::kRetryCancel, text}}));
  EXPECT_TRUE(host.resultLines.empty());
  EXPECT_EQ(tally.LinksFound(), 0);
}

TEST_F(ScanDocumentTest, RetrySucceedsOnceTheFileIsThere) {
  std::string path = dir.Path("late.htm");
  host.retryAnswers = {true};
  host.beforeRetryAnswer = [&] { dir.Write("late.htm", "<IMG SRC=gone.gif>"); };
  EXPECT_EQ(Scan(path), 0);
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.resultLines, std::vector<std::string>{"! " + path + " (1): gone.gif"});
}

}  // namespace
}  // namespace zarvinek
