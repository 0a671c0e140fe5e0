// The two shapes of the main window: the size rule on every change of its
// size, and the results button, on Qt's offscreen platform.
#include "ui/window_shape.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/program_test_util.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

using testing::ProgramTest;
using testing::TempDir;
namespace seam = win16::testing;

// Drives the whole program through steps passed to RunProgram and compares the resulting window
// with an expected Shape. CurrentShape measures the live window, while Collapsed and Expanded give
// the two layouts the tests expect. The expected numbers follow a pattern: the buttons stand at
// the window height less 66, and the list height is 2 plus a multiple of 16, as in 600, 534 and
// 162.
class WindowShapeTest : public ProgramTest {
 protected:
  /// The shape as it stands, for comparing in one go.
  struct Shape {
    int width = 0;
    int height = 0;
    bool shown = false;
    std::string button;  // the results button's caption as shown
    bool panelEnabled = false;
    int listWidth = 0, listHeight = 0, frameWidth = 0, frameHeight = 0;
    int clearX = 0, clearY = 0, saveX = 0, saveY = 0;
    // Compares every member, so a field added here must also be filled in by CurrentShape,
    // Collapsed and Expanded, or the comparisons fail.
    bool operator==(const Shape&) const = default;
  };

  // Reads the controls through their handles, so the tests call it inside a RunProgram step, while
  // the window exists. Its own expectations cover what holds in both shapes; the rest goes into
  // the result for the caller to compare.
  static Shape CurrentShape() {
    Shape shape;
    RECT window = WindowRect(mainWindow);
    shape.width = window.right - window.left;
    shape.height = window.bottom - window.top;
    shape.shown = resultsShown != 0;
    shape.button = seam::ShownText(ControlAt(kResultsButtonSlot));
    // Every control of the panel agrees, or the shape is mixed.
    const int panel[] = {6, 7, 8, 9, 10, 11, kResultListSlot, kClearResultsSlot, kSaveResultsSlot};
    // Slots 6 to 11 are the option boxes 106 to 111, so with the list and its two buttons nine
    // controls are counted. Only 0 or 9 passes.
    int enabled = 0;
    for (int slot : panel)
      enabled += seam::IsEnabled(ControlAt(slot)) ? 1 : 0;
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
    // yields a value.
    EXPECT_TRUE(enabled == 0 || enabled == static_cast<int>(std::size(panel)));
    shape.panelEnabled = enabled != 0;
    RECT list = seam::RectInParent(ControlAt(kResultListSlot));
    RECT frame = seam::RectInParent(ControlAt(kResultFrameSlot));
    RECT clear = seam::RectInParent(ControlAt(kClearResultsSlot));
    RECT save = seam::RectInParent(ControlAt(kSaveResultsSlot));
    shape.listWidth = list.right - list.left;
    shape.listHeight = list.bottom - list.top;
    shape.frameWidth = frame.right - frame.left;
    shape.frameHeight = frame.bottom - frame.top;
    shape.clearX = clear.left;
    shape.clearY = clear.top;
    shape.saveX = save.left;
    shape.saveY = save.top;
    EXPECT_EQ(list.left, 18);  // the list and its frame never move
    EXPECT_EQ(list.top, 354);
    EXPECT_EQ(frame.left, 16);
    EXPECT_EQ(frame.top, 352);
    EXPECT_EQ(clear.right - clear.left, 132);  // the buttons keep their size
    EXPECT_EQ(save.right - save.left, 120);
    return shape;
  }

  // The default 496 is the place controlTable gives the buttons at creation; it holds until the
  // panel is first laid out. After an expansion, pass the list height and button place it left
  // behind. The widths 430 and 432 also apply only then, so callers set them to 0 for a window
  // that has never expanded.
  static Shape Collapsed(int listHeight = 0, int buttonsY = 496) {
    return {470, 258,        false, "&Výsledky >>", false, 430,     listHeight,
            432, listHeight, 188,   buttonsY,       328,   buttonsY};
  }
  // Takes the list height and button place as literal numbers instead of deriving them, so that a
  // mistake in the layout arithmetic cannot repeat itself in the expectation.
  static Shape Expanded(int height, int listHeight, int buttonsY) {
    return {470, height,     true, "&Výsledky <<", true, 430,     listHeight,
            432, listHeight, 188,  buttonsY,       328,  buttonsY};
  }
};

// The boundary is the midpoint of the two heights, (258 + 480) / 2 = 369: 368 falls back to 258
// and 369 goes up to 480. From 480 on the height is kept as dragged.
TEST_F(WindowShapeTest, DraggingTheFrameSnapsToOneOfTheTwoShapes) {
  struct Case {
    const char* name;
    int width, height;  // what the user drags the window to
    Shape shape;
  } cases[] = {
      {"368 collapses", 470, 368, Collapsed()},
      {"369 expands to 480", 470, 369, Expanded(480, 50, 414)},
      {"479 expands to 480", 470, 479, Expanded(480, 50, 414)},
      {"480", 470, 480, Expanded(480, 50, 414)},
      {"500: the list grows by whole rows", 470, 500, Expanded(500, 66, 434)},
      {"600 stays", 470, 600, Expanded(600, 162, 534)},
      {"a narrower window keeps 470", 300, 600, Expanded(600, 162, 534)},
      {"a wider window keeps 470", 900, 300, Collapsed()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case expects a list of 0 x 0 after six cases that expanded the window, so no state
    // may carry over from one case to the next.
    StartWithCautiousUser();
    Shape shape;
    RunProgram({[&] { seam::UserResize(mainWindow, c.width, c.height); },
                [&] { shape = CurrentShape(); }});
    // The list has 0 x 0 until the window first expands.
    Shape expected = c.shape;
    // Collapsed() already has a list height of 0; only the widths need clearing.
    if (!expected.shown)
      expected.listWidth = expected.frameWidth = 0;
    EXPECT_EQ(shape, expected);
  }
}

TEST_F(WindowShapeTest, TheListShowsWholeRowsAtEveryHeight) {
  for (int height : {480, 500, 600, 777}) {
    SCOPED_TRACE(height);
    StartWithCautiousUser();
    Shape shape;
    // Stays 0 if the second step does not run, which the assertion after the run catches before
    // the remainder would divide by zero.
    int rowHeight = 0;
    RunProgram({[&] { seam::UserResize(mainWindow, 470, height); },
                [&] {
                  shape = CurrentShape();
                  rowHeight = seam::ListRowHeight(ControlAt(kResultListSlot));
                }});
    ASSERT_GT(rowHeight, 0);
    // The list is its rows and an edge of 2 pixels.
    EXPECT_EQ((shape.listHeight - 2) % rowHeight, 0) << shape.listHeight << " / " << rowHeight;
  }
}

// Collapsing changes the window's height but not the panel's layout. The list begins at 354, below
// a window 258 high, so it is out of sight without being moved or resized.
TEST_F(WindowShapeTest, CollapsingKeepsTheListAsItWas) {
  Shape expanded;
  Shape collapsed;
  RunProgram({[] { seam::UserResize(mainWindow, 470, 600); }, [&] { expanded = CurrentShape(); },
              [] { seam::UserResize(mainWindow, 470, 300); }, [&] { collapsed = CurrentShape(); }});
  EXPECT_EQ(expanded, Expanded(600, 162, 534));
  EXPECT_EQ(collapsed, Collapsed(162, 534));
}

// Sends WM_WINDOWPOSCHANGING directly, so that the edited record and the return value can be seen,
// which a drag does not show.
TEST_F(WindowShapeTest, TheRuleOnTheRecordItself) {
  struct Case {
    const char* name;
    bool busy;
    WINDOWPOS asked;
    WINDOWPOS left;  // what the rule leaves in the record
    // 0 when the rule has settled the height, 1 when busy made it leave the height alone.
    LRESULT result;
    bool shownAfter;
  } cases[] = {
      {"a height of 0 only fixes the width",
       false,
       {nullptr, nullptr, 5, 6, 300, 0, 0},
       {nullptr, nullptr, 5, 6, 470, 0, 0},
       0,
       false},
      {"a negative height collapses",
       false,
       {nullptr, nullptr, 5, 6, 470, -5, 0},
       {nullptr, nullptr, 5, 6, 470, 258, 0},
       0,
       false},
      {"the place is left alone",
       false,
       {nullptr, nullptr, -40, 900, 470, 700, SWP_NOZORDER},
       {nullptr, nullptr, -40, 900, 470, 700, SWP_NOZORDER},
       0,
       true},
      {"while busy only the width is kept",
       true,
       {nullptr, nullptr, 5, 6, 300, 400, 0},
       {nullptr, nullptr, 5, 6, 470, 400, 0},
       1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithCautiousUser();
    // A copy, since the window procedure writes its answer into the record it is given.
    WINDOWPOS position = c.asked;
    // A value no case expects, so a message that was never sent cannot pass for a result of 0.
    LRESULT result = -7;
    RunProgram({[&] {
      // The handle exists only once the program runs, so the table leaves it null.
      position.hwnd = mainWindow;
      // Stands in for a running command. The height of 400 in that case would otherwise become 480
      // and set resultsShown; here both stay as they were.
      busy = c.busy ? 1 : 0;
      result =
          SendMessage(mainWindow, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
      busy = 0;
    }});
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(position.x, c.left.x);
    EXPECT_EQ(position.y, c.left.y);
    EXPECT_EQ(position.cx, c.left.cx);
    EXPECT_EQ(position.cy, c.left.cy);
    EXPECT_EQ(position.flags, c.left.flags);
    // resultsShown is a program-wide variable, so it can still be read after the run.
    EXPECT_EQ(resultsShown != 0, c.shownAfter);
  }
}

TEST_F(WindowShapeTest, WhileBusyTheHeightPassesThroughAndTheWidthStays) {
  struct Case {
    int width, height;
  } cases[] = {{300, 300}, {470, 400}, {800, 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    StartWithCautiousUser();
    Shape shape;
    RunProgram({[&] {
                  busy = 1;
                  seam::UserResize(mainWindow, c.width, c.height);
                },
                [&] {
                  // Clearing the flag by hand does not apply the size rule, so the height given
                  // while busy is still there to be measured: 400 stays 400 instead of becoming
                  // 480.
                  busy = 0;
                  shape = CurrentShape();
                }});
    // Even at 700 high the panel stays disabled and the button keeps its caption, so only the
    // height differs from a collapsed window.
    Shape expected = Collapsed();
    expected.height = c.height;
    expected.listWidth = expected.frameWidth = 0;
    EXPECT_EQ(shape, expected);
  }
}

// The window manager may give any size while a run works or a modal box is
// open; when the command ends, the window takes the shape of the size rule.
TEST_F(WindowShapeTest, ASizeGivenDuringACommandTakesItsShapeWhenTheCommandEnds) {
  TempDir site;
  // The page links to gone.htm, which is not written to the directory, so the run has a link to
  // check.
  std::string page = site.Write("index.htm", "<a href=\"gone.htm\">x</a>\n");
  struct Case {
    const char* name;
    bool run;  // a run that ends with the statistics; otherwise the quit question
    int width, height;
    Shape after;
  } cases[] = {
      {"a drag during the quit question", false, 677, 299, Collapsed()},
      {"a taller drag during the quit question", false, 677, 420, Expanded(480, 50, 414)},
      {"a drag during the statistics of a run", true, 300, 650, Expanded(650, 210, 584)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithCautiousUser();
    chosenFiles = {page};
    RECT duringBox{};
    // The local rectangle hides the fixture's member of the same name, hence this->. The hook
    // resizes and measures while the box is open and the command still holds busy, before the rule
    // is applied.
    this->duringBox = [&](const seam::MessageBoxRequest&) {
      seam::UserResize(mainWindow, c.width, c.height);
      duringBox = WindowRect(mainWindow);
    };
    Shape shape;
    std::vector<std::function<void()>> steps;
    if (c.run) {
      // The statistics box must be checked before the run starts, as the message box at its end is
      // what triggers the hook.
      steps.push_back([] { seam::Click(BoxHandle(kBoxStatistics)); });
      steps.push_back([] { seam::Click(ControlAt(kAddFileSlot)); });
      steps.push_back([] { seam::Click(ControlAt(kStartSlot)); });
    } else {
      steps.push_back([] { seam::Click(ControlAt(kQuitSlot)); });
    }
    steps.push_back([&] { shape = CurrentShape(); });
    RunProgram(steps);
    // With no box the rectangle would still be empty, and with several it would hold only the last
    // measurement.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(duringBox.right - duringBox.left, 470);
    // The height passes through unchanged during the box, for example 420, and becomes 480 only
    // when the command ends.
    EXPECT_EQ(duringBox.bottom - duringBox.top, c.height);
    Shape expected = c.after;
    if (!expected.shown)
      expected.listWidth = expected.frameWidth = 0;
    EXPECT_EQ(shape, expected);
  }
}

TEST_F(WindowShapeTest, TheResultsButtonMovesAnExpandedWindowOntoTheDesktop) {
  struct Case {
    int desktopWidth, desktopHeight;
    int left, top;    // where the program puts the window at start
    // At 640 x 480 the window starts at 91, and 91 + 480 = 571 reaches below the desktop, so it is
    // centred at (480 - 480) / 2 = 0. At 1024 x 768 the sum 235 + 480 = 715 fits, so the top
    // stays.
    int expandedTop;  // after the first click
  } cases[] = {
      {640, 480, 85, 91, 0},
      {1024, 768, 277, 235, 235},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.desktopWidth) + " x " + std::to_string(c.desktopHeight));
    StartWithCautiousUser();
    // Must precede RunProgram, because the starting place depends on the desktop's size.
    seam::SetDesktopSize(c.desktopWidth, c.desktopHeight);
    RECT start{}, expanded{}, collapsed{};
    Shape expandedShape, collapsedShape;
    // Each step records the outcome of the previous click before it clicks again.
    RunProgram({[&] {
                  start = WindowRect(mainWindow);
                  seam::Click(ControlAt(kResultsButtonSlot));
                },
                [&] {
                  expanded = WindowRect(mainWindow);
                  expandedShape = CurrentShape();
                  seam::Click(ControlAt(kResultsButtonSlot));
                },
                [&] {
                  collapsed = WindowRect(mainWindow);
                  collapsedShape = CurrentShape();
                }});
    EXPECT_EQ(start.left, c.left);
    EXPECT_EQ(start.top, c.top);
    EXPECT_EQ(expanded.left, c.left);
    EXPECT_EQ(expanded.top, c.expandedTop);
    EXPECT_EQ(expandedShape, Expanded(480, 50, 414));
    // Collapsing never moves the window.
    EXPECT_EQ(collapsed.left, c.left);
    // The top remains 0 on the small desktop; the window does not return to 91.
    EXPECT_EQ(collapsed.top, c.expandedTop);
    EXPECT_EQ(collapsedShape, Collapsed(50, 414));
  }
}

TEST_F(WindowShapeTest, TheResultsButtonAfterADragGoesBy) {
  // The button inverts the flag that the rule keeps: after a drag that
  // expanded the window it collapses it.
  Shape shape;
  RunProgram({[] { seam::UserResize(mainWindow, 470, 700); },
              [] { seam::Click(ControlAt(kResultsButtonSlot)); }, [&] { shape = CurrentShape(); }});
  // The list keeps the 258 pixels it got at a height of 700, which are 16 rows of 16 and the edge
  // of 2.
  EXPECT_EQ(shape, Collapsed(258, 634));
}

}  // namespace
}  // namespace zarvinek
