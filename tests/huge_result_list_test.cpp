// A run that lists 1,000,000 result lines in the window: the window takes
// every line, stays usable after the run, and Save writes every one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program_test_util.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

using testing::ProgramTest;
using testing::TempDir;
namespace seam = win16::testing;

class HugeResultListTest : public ProgramTest {};

TEST_F(HugeResultListTest, MillionLinesListedAndSaved) {
  constexpr int kLines = 1000000;
  TempDir site;
  // One document with a million broken image links, each to a target of
  // its own: with no display flag set, each gives one '!' line.
  std::string html;
  for (int i = 0; i < kLines; ++i)
    html += "<IMG SRC=m" + std::to_string(i) + ".gif>\n";
  const std::string page = site.Write("index.htm", html);
  const std::string saved = site.Path("results.txt");
  chosenFiles = {page, saved};

  LRESULT count = 0;
  int rowsShown = 0;
  std::string lastRowShown;
  int shownAfterCollapse = -1;
  int shownAfterExpand = -1;
  RunProgram({
      [] { seam::Click(ControlAt(kResultsButtonSlot)); },
      [] { seam::Click(ControlAt(kAddFileSlot)); },
      [] { seam::Click(ControlAt(kStartSlot)); },
      [&] {
        count = SendDlgItemMessage(mainWindow, kResultListId, LB_GETCOUNT, 0, 0);
        rowsShown = seam::ListRowsShown(ControlAt(kResultListSlot));
        lastRowShown = seam::ListShownRow(ControlAt(kResultListSlot), kLines - 1);
        // Still usable: the panel closes and opens again, and Save runs.
        seam::Click(ControlAt(kResultsButtonSlot));
      },
      [&] {
        shownAfterCollapse = resultsShown;
        seam::Click(ControlAt(kResultsButtonSlot));
      },
      [&] {
        shownAfterExpand = resultsShown;
        seam::Click(ControlAt(kSaveResultsSlot));
      },
  });

  const std::string last =
      "! " + page + " (" + std::to_string(kLines) + "): m" + std::to_string(kLines - 1) + ".gif";
  EXPECT_EQ(count, kLines);
  EXPECT_EQ(rowsShown, kLines);
  EXPECT_EQ(lastRowShown, last);
  EXPECT_EQ(shownAfterCollapse, 0);
  EXPECT_EQ(shownAfterExpand, 1);
  EXPECT_TRUE(boxes.empty()) << boxes.front().request.text;
  EXPECT_EQ(dialogs.size(), 2u);

  const std::string file = testing::ReadFileBytes(saved);
  std::size_t lines = 0;
  for (std::size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, std::size_t(kLines));
  EXPECT_TRUE(file.starts_with("! " + page + " (1): m0.gif\r\n"));
  EXPECT_TRUE(file.ends_with(last + "\r\n"));
}

}  // namespace
}  // namespace zarvinek
