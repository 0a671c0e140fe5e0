/*
 * Checks when output is coloured, first as a plain decision from the mode, the terminal and two
 * environment values, then in the lines that a whole run prints.
 */
#include "cli/terminal_colour.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/check_command_fixture.h"

namespace zarvinek {
namespace {

TEST(TerminalColourTest, WhenToColour) {
  struct Case {
    ColourMode mode;
    bool terminal;
    const char* noColor;
    const char* term;
    bool wanted;
  };
  // A null pointer stands for a variable that is not set. The kAlways row has every other input
  // against colour and the kNever row has every other input for it, so the mode alone must decide
  // in both.
  std::vector<Case> cases = {
      {ColourMode::kAuto, true, nullptr, "xterm-256color", true},
      {ColourMode::kAuto, false, nullptr, "xterm-256color", false},  // a pipe or a file
      {ColourMode::kAuto, true, "1", "xterm", false},
      {ColourMode::kAuto, true, "", "xterm", true},  // NO_COLOR set but empty
      {ColourMode::kAuto, true, nullptr, "dumb", false},
      {ColourMode::kAuto, true, nullptr, nullptr, false},
      {ColourMode::kAlways, false, "1", "dumb", true},
      {ColourMode::kNever, true, nullptr, "xterm", false},
  };
  for (const Case& c : cases) {
    // Streaming a null const char* is not allowed, so the failure message shows '-' instead.
    EXPECT_EQ(ColourWanted(c.mode, c.terminal, c.noColor, c.term), c.wanted)
        << static_cast<int>(c.mode) << " " << c.terminal << " " << (c.noColor ? c.noColor : "-")
        << " " << (c.term ? c.term : "-");
  }
}

class ColouredLinesTest : public testing::CheckCommandFixture {};

// A red '!', the reason dim; '*' as it is; the result file without a
// colour.
TEST_F(ColouredLinesTest, BrokenMarkersRedAndReasonsDim) {
  // One link is broken and one leads back to the page itself, which gives a line of each kind.
  dir.Write("index.html", "<a href=gone.html></a><a href=index.html></a>");
  EXPECT_EQ(Run({"--web", "--color=always", "--show-ok", "--summary=never", "-o", "lines.txt",
                 "index.html"}),
            kExitProblems);
  // Each coloured span ends with its own reset, so no colour runs on into the file name or the
  // next line.
  EXPECT_EQ(out.str(),
            "\x1b[31m!\x1b[0m index.html (1): gone.html\x1b[2m  \u2014 missing: gone.html\x1b[0m\n"
            "* index.html (1): index.html\n");
  EXPECT_EQ(testing::ReadFileBytes(dir.Path("lines.txt")),
            "! index.html (1): gone.html\r\n* index.html (1): index.html\r\n");
  // Not a terminal: no colour, whatever TERM says.
  EXPECT_EQ(Run({"--web", "--summary=never", "index.html"}), kExitProblems);
  EXPECT_EQ(out.str(), "! index.html (1): gone.html  \u2014 missing: gone.html\n");
}

}  // namespace
}  // namespace zarvinek
