#include "engine/document_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/memory_site.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

// ScanDocument over a few files: the reader's rules, the open failure, and
// the links reaching CheckLink (with no display flag only '!' is listed).
class ScanDocumentTest : public ::testing::Test {
 protected:
  int Scan(const std::string& path) {
    EmptyDocumentList(list);
    AddDocument(list, path, true, 0, 0, nullptr, true);
    RunContext run(list, options, tally, host, dir.files);
    return ScanDocument(run);
  }

  testing::MemorySite dir;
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
