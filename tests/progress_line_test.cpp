/*
 * Checks the progress line by comparing the exact bytes written to a string stream. Update draws
 * only when enough time has passed, Draw draws at once, and Erase takes the line away again. Time
 * comes from the fixture's now, so no test has to wait.
 */
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zarvinek {
namespace {

using namespace std::chrono_literals;

// A clock that moves only when the test moves it.
class ProgressLineTest : public ::testing::Test {
 protected:
  // The clock reads now through this, so a line already made sees each later change of it.
  ProgressLine Make(int columns = 0, std::ostream* flushFirst = nullptr) {
    return ProgressLine(err, columns, flushFirst, [this] { return now; });
  }

  std::chrono::steady_clock::time_point now{};
  std::ostringstream err;
};

TEST_F(ProgressLineTest, DrawnAtMostTenTimesASecondAndErased) {
  ProgressLine line = Make();
  // In order: documents done, documents known, links, broken links.
  ProgressStatus status{1, 4, 10, 0};
  line.Update(status);  // at the start: not yet
  now += 99ms;
  line.Update(status);
  EXPECT_EQ(err.str(), "");
  EXPECT_FALSE(line.shown());

  now += 1ms;
  status = {2, 5, 120, 3};
  line.Update(status);
  EXPECT_EQ(err.str(), "\r\x1b[Kzarvinek-check: 2/5 documents, 120 links, 3 broken, 0:00");
  EXPECT_TRUE(line.shown());

  err.str("");
  // Each round updates 10 ms and then 100 ms after the last drawing, and only the second draws.
  // The clock ends at 100 ms + 10 × 100 ms = 1.1 s, shown as 0:01.
  for (int i = 0; i < 10; ++i) {  // a second in steps of 10 ms: ten drawings
    now += 10ms;
    line.Update(status);
    now += 90ms;
    line.Update(status);
  }
  std::string drawn = err.str();
  std::size_t drawings = 0;
  for (std::size_t at = drawn.find('\r'); at != std::string::npos; at = drawn.find('\r', at + 1))
    ++drawings;
  EXPECT_EQ(drawings, 10u);
  EXPECT_TRUE(drawn.ends_with("3 broken, 0:01"));

  err.str("");
  line.Erase();
  EXPECT_EQ(err.str(), "\r\x1b[K");
  EXPECT_FALSE(line.shown());
  line.Erase();  // once is enough
  EXPECT_EQ(err.str(), "\r\x1b[K");
}

// TERM=dumb takes no escape codes: the line is overwritten with blanks.
TEST_F(ProgressLineTest, ADumbTerminalGetsNoEscapeCodes) {
  ProgressLine line = Make();
  line.UsePlainErase();
  line.Draw({12, 40, 100, 0});
  line.Draw({3, 4, 5, 0});  // shorter: what stood beyond it is blanked
  line.Erase();
  const std::string first = "zarvinek-check: 12/40 documents, 100 links, 0 broken, 0:00";
  const std::string second = "zarvinek-check: 3/4 documents, 5 links, 0 broken, 0:00";
  EXPECT_EQ(err.str(), "\r" + first + "\r" + std::string(first.size(), ' ') + "\r" + second + "\r" +
                           std::string(second.size(), ' ') + "\r");
}

TEST_F(ProgressLineTest, ElapsedTimeInMinutesAndSeconds) {
  ProgressLine line = Make();
  // 12 × 60 + 34 = 754.
  now += 754s;
  line.Draw({7, 7, 70, 0});
  EXPECT_TRUE(err.str().ends_with(", 0 broken, 12:34")) << err.str();
}

TEST_F(ProgressLineTest, ExternalUrlsOnceTheirCheckHasBegun) {
  ProgressLine line = Make();
  now += 65s;
  // The fifth number, the external URLs in all, is no longer 0, which switches the line to its
  // other form. After it come those done, in flight and failed.
  line.Draw({7, 7, 70, 2, 10'000, 1'200, 40, 3});
  EXPECT_EQ(err.str(),
            "\r\x1b[Kzarvinek-check: external 1200/10000 URLs, 40 in flight, 3 failed, 1:05");
}

TEST_F(ProgressLineTest, NarrowerThanTheTerminal) {
  ProgressLine line = Make(20);
  line.Draw({1, 1, 1, 1});
  // One column of the 20 stays free; the control codes in front take up none.
  EXPECT_EQ(err.str(), "\r\x1b[Kzarvinek-check: 1/1");  // 19 columns
}

TEST_F(ProgressLineTest, StandardOutputIsFlushedBeforeEachDrawing) {
  // A stream that counts its flushes.
  struct FlushCounter : std::stringbuf {
    // Flushing a stream calls sync() on its buffer, so this counts the flushes of out.
    int flushes = 0;
    int sync() override {
      ++flushes;
      return 0;
    }
  } counter;
  std::ostream out(&counter);
  ProgressLine line = Make(0, &out);
  out << "* a.html (1): b.html\n";
  EXPECT_EQ(counter.flushes, 0);
  line.Draw({});
  EXPECT_EQ(counter.flushes, 1);
}

}  // namespace
}  // namespace zarvinek
