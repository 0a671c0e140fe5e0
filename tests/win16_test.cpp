// The Windows 3.1 stand-in on its own: windows of a test class, the queue,
// sizes, controls, message boxes and file dialogs, on Qt's offscreen
// platform.
#include "platform/win16/win16.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/win16/testing.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

namespace seam = win16::testing;

// Takes the messages of the test window while it is set. It is at file scope because a window
// procedure is a plain function that gets no pointer to the fixture.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> testProcedure;
// Messages in the order in which they arrived. SetUp empties the list before it creates the
// window, so messages sent during creation are in it; tests therefore look for one kind of message
// with MessagesReceived.
std::vector<MSG> received;

// Records the message before handling it, so that one whose handling sends further messages stands
// ahead of them.
LRESULT TestWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG copy;
  copy.hwnd = window;
  copy.message = message;
  copy.wParam = wParam;
  copy.lParam = lParam;
  received.push_back(copy);
  if (testProcedure)
    return testProcedure(window, message, wParam, lParam);
  return DefWindowProc(window, message, wParam, lParam);
}

class Win16Test : public ::testing::Test {
 protected:
  // The platform is reset first: a class name can be registered once, so a "TestClass" left by
  // another test would make RegisterClass fail here.
  void SetUp() override {
    seam::ResetPlatform();
    testProcedure = nullptr;
    received.clear();
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = TestWndProc;
    windowClass.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
    windowClass.lpszClassName = "TestClass";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    // Tests count on this position and size, 100, 50 and 470 x 258, as the state they start from.
    window = CreateWindow("TestClass", "Test", WS_OVERLAPPEDWINDOW, 100, 50, 470, 258, nullptr, 0,
                          seam::ProgramInstance(), nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
  }
  // The procedure goes first. It usually holds references to locals of the test body, which no
  // longer exist here, so no message sent during the reset may reach it.
  void TearDown() override {
    testProcedure = nullptr;
    seam::ResetPlatform();
  }

  // The id travels in the menu parameter, as usual for child windows; it is what WM_COMMAND brings
  // in wParam and what the dialog item calls look for. The check is an EXPECT because an ASSERT
  // cannot stand in a function that returns a value.
  HWND Child(const char* className, const char* caption, DWORD style, int id, int x = 10,
             int y = 10, int width = 200, int height = 20) {
    HWND child =
        CreateWindow(className, caption, WS_CHILD | WS_VISIBLE | style, x, y, width, height, window,
                     static_cast<HMENU>(id), seam::ProgramInstance(), nullptr);
    EXPECT_NE(child, nullptr);
    return child;
  }

  /// Takes and dispatches messages, through the dialog keyboard of the
  /// window, until nothing is left to do.
  void Pump() {
    // With an empty script GetMessage ends the loop when the queue has run dry instead of waiting
    // for a user. The quit code checked below tells this end from one made by PostQuitMessage.
    seam::RunWhenIdle({});
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) {
      // A message that the dialog keyboard has used, such as a Tab, is finished; dispatching it as
      // well would handle it twice.
      if (!IsDialogMessage(window, &message)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
      }
    }
    EXPECT_EQ(static_cast<int>(message.wParam), seam::kScriptEnded);
  }

  // Gives the wParam of the messages of one kind, in order. For WM_COMMAND that is the id of a
  // control or the number a test posted.
  std::vector<UINT> MessagesReceived(UINT only) const {
    std::vector<UINT> result;
    for (const MSG& message : received) {
      if (message.message == only)
        result.push_back(static_cast<UINT>(message.wParam));
    }
    return result;
  }

  static RECT Rect(HWND of) {
    RECT rect;
    EXPECT_TRUE(GetWindowRect(of, &rect));
    return rect;
  }

  HWND window = nullptr;
};

// Three ways to change the size must all ask the procedure before anything is applied. A request
// for 600 x 480 ends as 470 x 480: the procedure's width, the caller's height.
TEST_F(Win16Test, SizeChangesGoThroughTheProcedureFirst) {
  // A procedure that holds the width at 470 and leaves the rest.
  std::vector<WINDOWPOS> asked;
  testProcedure = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message != WM_WINDOWPOSCHANGING)
      return DefWindowProc(hwnd, message, wParam, lParam);
    auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
    // Copied before the width is overwritten, so that `asked` keeps what the caller wanted.
    asked.push_back(*position);
    position->cx = 470;
    return 0;
  };
  struct Case {
    const char* name;
    std::function<void(HWND)> change;
    int askedWidth, askedHeight;  // the whole window, frame included; 0: the screen's
  } cases[] = {
      {"SetWindowPos", [](HWND w) { SetWindowPos(w, nullptr, 100, 50, 600, 480, 0); }, 600, 480},
      {"the user drags the frame", [](HWND w) { seam::UserResize(w, 300, 368); }, 300, 368},
      {"the user maximizes", [](HWND w) { seam::UserMaximize(w); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the window back to its first size. This change asks the procedure too, so the record is
    // emptied afterwards, and its first entry then belongs to the case.
    SetWindowPos(window, nullptr, 100, 50, 470, 258, 0);
    asked.clear();
    c.change(window);
    ASSERT_FALSE(asked.empty());
    const WINDOWPOS& first = asked.front();
    EXPECT_EQ(first.hwnd, window);
    // The size of the screen is not fixed here, so for maximizing the test checks just that the
    // request grew in both directions.
    if (c.askedWidth) {
      EXPECT_EQ(first.cx, c.askedWidth);
      EXPECT_EQ(first.cy, c.askedHeight);
    } else {
      EXPECT_GT(first.cx, 470);
      EXPECT_GT(first.cy, 258);
    }
    // The window gets the width the procedure set and the height it left.
    RECT rect = Rect(window);
    EXPECT_EQ(rect.right - rect.left, 470);
    EXPECT_EQ(rect.bottom - rect.top, first.cy);
    // The client area is the window less the frame on both sides and the caption. It is checked
    // apart from the window's rectangle, since the widget on the screen could keep the size the
    // user gave it.
    RECT client = seam::ClientAreaOnScreen(window);
    EXPECT_EQ(client.right - client.left, 470 - 2 * kFrameBorder)
        << "the widget was not resized back";
    EXPECT_EQ(client.bottom - client.top, first.cy - 2 * kFrameBorder - kCaptionHeight);
  }
}

// The cases build on each other, so their order matters: "size only" expects the position that
// "move only" left, and the last case the position from "both".
TEST_F(Win16Test, SetWindowPosKeepsWhatItsFlagsKeep) {
  HWND button = Child("Button", "x", BS_PUSHBUTTON, 5, 188, 496, 132, 28);
  std::vector<WINDOWPOS> asked;
  testProcedure = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_WINDOWPOSCHANGING)
      asked.push_back(*reinterpret_cast<WINDOWPOS*>(lParam));
    return DefWindowProc(hwnd, message, wParam, lParam);
  };
  // Values that a flag excludes are filled with numbers that would show if used. "move only"
  // passes the size 1 x 1 and must keep 132 x 28: 188 + 132 = 320 and 414 + 28 = 442. "size only"
  // passes 0, 0 and must stay at 188, 414, which gives 618 and 464.
  struct Case {
    const char* name;
    HWND target;
    int x, y, width, height;
    UINT flags;
    RECT expected;  // in the parent's client area for a child
  } cases[] = {
      {"move only", button, 188, 414, 1, 1, SWP_NOSIZE | SWP_NOZORDER, {188, 414, 320, 442}},
      {"size only", button, 0, 0, 430, 50, SWP_NOMOVE | SWP_NOZORDER, {188, 414, 618, 464}},
      {"both", window, 10, 20, 470, 480, 0, {10, 20, 480, 500}},
      {"the window, size only", window, 0, 0, 470, 258, SWP_NOMOVE, {10, 20, 480, 278}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    EXPECT_TRUE(SetWindowPos(c.target, nullptr, c.x, c.y, c.width, c.height, c.flags));
    RECT rect = seam::RectInParent(c.target);
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
    // The button has a class of its own, so the test procedure sees just the changes of the
    // window.
    if (c.target == window) {
      // The record holds what the change will apply, kept values included.
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].x, c.expected.left);
      EXPECT_EQ(asked[0].y, c.expected.top);
      EXPECT_EQ(asked[0].cx, c.expected.right - c.expected.left);
      EXPECT_EQ(asked[0].flags, c.flags);
    }
  }
  // A child's rectangle on the screen stands in the parent's client area.
  RECT onScreen = Rect(button);
  // The window ended at 10, 20; the frame, the caption and the button's own position add up to the
  // place on the screen.
  EXPECT_EQ(onScreen.left, 10 + kFrameBorder + 188);
  EXPECT_EQ(onScreen.top, 20 + kFrameBorder + kCaptionHeight + 414);
}

// The quit message waits until the posted messages are taken, even one posted after it, while a
// sent message overtakes the whole queue.
TEST_F(Win16Test, PostedMessagesWaitAndSentOnesRunAtOnce) {
  PostMessage(window, WM_COMMAND, 10, 0);
  PostMessage(window, WM_COMMAND, 11, 0);
  PostQuitMessage(5);
  PostMessage(window, WM_COMMAND, 12, 0);  // still before the quit message
  EXPECT_EQ(SendMessage(window, WM_COMMAND, 9, 0), 0);
  // 10 and 11 are still in the queue at this point; 9 has been through the procedure.
  EXPECT_EQ(MessagesReceived(WM_COMMAND), (std::vector<UINT>{9}));
  MSG message;
  std::vector<UINT> taken;
  // Written out instead of using Pump, which expects the quit code of its script and would fail on
  // 5. The loop ends when GetMessage returns 0, and `message` then holds the quit message.
  while (GetMessage(&message, nullptr, 0, 0)) {
    EXPECT_EQ(message.hwnd, window);
    taken.push_back(static_cast<UINT>(message.wParam));
    DispatchMessage(&message);
  }
  EXPECT_EQ(taken, (std::vector<UINT>{10, 11, 12}));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(static_cast<int>(message.wParam), 5);
  EXPECT_EQ(MessagesReceived(WM_COMMAND), (std::vector<UINT>{9, 10, 11, 12}));
}

TEST_F(Win16Test, CloseButtonAsksTheProcedureAndDefWindowProcDestroys) {
  HWND button = Child("Button", "x", BS_PUSHBUTTON, 5);
  // Leaves a message in the queue and nothing more. The window goes away in Pump, when
  // DefWindowProc handles WM_CLOSE, and the button goes with it.
  seam::UserClose(window);
  EXPECT_TRUE(MessagesReceived(WM_CLOSE).empty()) << "WM_CLOSE is posted, not sent";
  EXPECT_TRUE(seam::IsVisibleOnScreen(window));
  Pump();
  EXPECT_EQ(MessagesReceived(WM_CLOSE).size(), 1u);
  EXPECT_EQ(MessagesReceived(WM_DESTROY).size(), 1u);
  // Both handles are stale now, and every call fails harmlessly.
  RECT rect;
  EXPECT_FALSE(GetWindowRect(window, &rect));
  EXPECT_FALSE(GetWindowRect(button, &rect));
  EXPECT_FALSE(SetWindowText(button, "y"));
  EXPECT_FALSE(PostMessage(window, WM_COMMAND, 1, 0));
  EXPECT_EQ(SendMessage(window, WM_COMMAND, 1, 0), 0);
  EXPECT_EQ(SendDlgItemMessage(window, 5, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(Win16Test, ClassesAndWindowsRefuseWhatTheyCannotBe) {
  // One record is changed step by step: a name already taken, the name of a built-in control, and
  // a free name without a procedure.
  WNDCLASS again;
  again.lpfnWndProc = TestWndProc;
  again.lpszClassName = "testclass";  // names ignore ASCII case
  EXPECT_EQ(RegisterClass(&again), 0);
  again.lpszClassName = "Button";
  EXPECT_EQ(RegisterClass(&again), 0);
  again.lpszClassName = "Other";
  again.lpfnWndProc = nullptr;
  EXPECT_EQ(RegisterClass(&again), 0);

  // The refusals in turn: an unknown class, a control without a parent, a control without
  // WS_CHILD, and a registered class used as a child.
  EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(CreateWindow("Button", "", WS_CHILD, 0, 0, 10, 10, nullptr, 1, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(CreateWindow("Button", "", 0, 0, 0, 10, 10, nullptr, 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindow("TestClass", "", WS_CHILD, 0, 0, 10, 10, window, 1, nullptr, nullptr),
            nullptr);
  // With a parent and WS_CHILD the same kind of call succeeds, and the class name is found without
  // regard to case.
  EXPECT_NE(CreateWindow("bUTTON", "", WS_CHILD, 0, 0, 10, 10, window, 1, nullptr, nullptr),
            nullptr);
}

TEST_F(Win16Test, ListBoxKeepsEveryLineAsBytes) {
  HWND list = Child("Listbox", "", LBS_HASSTRINGS | WS_VSCROLL, 5, 18, 354, 430, 50);
  // The first line mixes two encodings, which rules out converting the line as a whole; the second
  // is empty, and the third is long.
  const std::string lines[] = {
      "! /home/jana/str\xC3\xA1nky/index.htm (3): obr\xE1zek.gif",  // UTF-8 path, code page 1250
                                                                    // link
      "", std::string(5000, 'x'),                                   // longer than any fixed buffer
  };
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    // Adding returns the index of the new line, counted from 0.
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lines[i].c_str())),
              static_cast<LRESULT>(i));
  }
  EXPECT_EQ(SendDlgItemMessage(window, 5, LB_GETCOUNT, 0, 0), 3);
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    ASSERT_EQ(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0),
              static_cast<LRESULT>(lines[i].size()));
    // One byte longer than the line and filled with '?', so that the comparison below also shows
    // that the terminating zero was written.
    std::string buffer(lines[i].size() + 1, '?');
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(buffer.data())),
              static_cast<LRESULT>(lines[i].size()));
    EXPECT_EQ(buffer, lines[i] + '\0');
  }
  // Index 3 is one past the last of the three lines. A null pointer instead of a text is refused
  // as well, and the count stays at 3.
  EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 3, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, 0), LB_ERR);
  Pump();
  ASSERT_EQ(seam::ListRowsShown(list), 3);
  // Each part is decoded by its own encoding: C3 A1 in the path and E1 in the link both show as á.
  EXPECT_EQ(seam::ListShownRow(list, 0), "! /home/jana/stránky/index.htm (3): obrázek.gif");
  EXPECT_EQ(SendMessage(list, LB_RESETCONTENT, 0, 0), 0);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
  // Emptying the list shows at once, without a Pump in between.
  EXPECT_EQ(seam::ListRowsShown(list), 0);
}

TEST_F(Win16Test, ListBoxShowsEachEntryOnOneRowAndHomeAndEndGoToTheEnds) {
  HWND list = Child("Listbox", "", LBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 5, 18, 354, 430, 50);
  const char* lines[] = {"* a.htm (1): b.htm", "! a.htm (2): multi\nline.htm", "* a.htm (3): c.htm",
                         "* a.htm (4): d.htm", "* a.htm (5): e.htm"};
  for (const char* line : lines)
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  // Keys go to the control that has the focus; without this the list would not see Home and End.
  SetFocus(list);
  Pump();
  // A line feed shows as a mark, with the rest of the entry after it.
  EXPECT_EQ(seam::ListShownRow(list, 1), "! a.htm (2): multi\u23CEline.htm");
  // The mark belongs to the display. The stored entry keeps its line feed, so a program that reads
  // it back gets the bytes it added.
  char kept[64];
  SendMessage(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(kept));
  EXPECT_STREQ(kept, lines[1]);

  // Five entries, so the last row is 4. End is tried twice, the second time from the first row,
  // where Home has led.
  struct Step {
    WPARAM key;
    int row;
  } steps[] = {{VK_END, 4}, {VK_HOME, 0}, {VK_END, 4}};
  for (const Step& step : steps) {
    seam::PressKey(step.key);
    Pump();
    EXPECT_EQ(seam::ListCurrentRow(list), step.row) << step.key;
  }
}

// Guards against work that grows with the length of the list for each line added; with a million
// lines such a cost would make the test drag on.
TEST_F(Win16Test, ListBoxTakesAMillionLines) {
  HWND list = Child("Listbox", "", LBS_HASSTRINGS | WS_VSCROLL, 5, 18, 354, 430, 50);
  constexpr int kLines = 1'000'000;
  for (int i = 0; i < kLines; ++i) {
    std::string line = "* page" + std::to_string(i) + ".htm (1): a.htm";
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  Pump();
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), kLines);
  EXPECT_EQ(seam::ListRowsShown(list), kLines);
  EXPECT_EQ(seam::ListShownRow(list, kLines - 1), "* page999999.htm (1): a.htm");
  // Large enough: the longest line, with a six-digit number, has 27 characters and the terminating
  // zero.
  char buffer[64];
  SendMessage(list, LB_GETTEXT, 700'000, reinterpret_cast<LPARAM>(buffer));
  EXPECT_STREQ(buffer, "* page700000.htm (1): a.htm");
}

// While one command runs, the list must catch up on the screen, but the next command in the queue
// must not start inside the first.
TEST_F(Win16Test, ALongCommandLetsTheListShowWithoutTakingMessages) {
  HWND list = Child("Listbox", "", LBS_HASSTRINGS | WS_VSCROLL, 5, 18, 354, 430, 50);
  int shownDuringTheCommand = 0;
  bool laterMessageTaken = false;
  testProcedure = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message != WM_COMMAND)
      return DefWindowProc(hwnd, message, wParam, lParam);
    // The second command. It should arrive when the first has returned; the check at the end of
    // the first one would catch it if it came earlier.
    if (wParam == 2) {
      laterMessageTaken = true;
      return 0;
    }
    // Lines go on arriving until the list has shown some of them (or, if it
    // never does, for a generous while).
    QElapsedTimer running;
    running.start();
    // No messages are taken in this loop, so the rows can show just through what SendMessage does
    // on the way. The time limit turns a list that stays empty into a failed check instead of an
    // endless test.
    while (seam::ListRowsShown(list) == 0 && running.elapsed() < 20'000) {
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("! a.htm (1): b.htm"));
    }
    shownDuringTheCommand = seam::ListRowsShown(list);
    EXPECT_FALSE(laterMessageTaken);
    return 0;
  };
  PostMessage(window, WM_COMMAND, 1, 0);
  PostMessage(window, WM_COMMAND, 2, 0);
  Pump();
  EXPECT_GT(shownDuringTheCommand, 0);
  EXPECT_TRUE(laterMessageTaken);
}

// Shown text may mix code page 1250 with a UTF-8 path: F8 and ED become ř and í, and C3 A1 in the
// path becomes á. What the user types goes the other way, with č as the single byte E8.
TEST_F(Win16Test, TextIsShownDecodedAndTypedTextComesBackAsCp1250) {
  HWND label = Child("Static", "", SS_LEFT, 0, 10, 10, 400, 16);
  SetWindowText(label, "Nelze otev\xF8\xEDt '/home/jana/str\xC3\xA1nky'");
  EXPECT_EQ(seam::ShownText(label), "Nelze otevřít '/home/jana/stránky'");

  HWND edit = Child("Edit", "", ES_AUTOHSCROLL | WS_TABSTOP, 7, 10, 40, 48, 20);
  SetFocus(edit);
  seam::TypeText("3č");
  Pump();
  EXPECT_EQ(seam::ShownText(edit), "3č");
  char buffer[1024];
  // The result counts characters without the terminating zero. A buffer of 2 therefore holds one
  // character, and a size of 0 gives 0.
  EXPECT_EQ(GetWindowText(edit, buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "3\xE8");
  EXPECT_EQ(GetWindowText(edit, buffer, 2), 1);
  EXPECT_STREQ(buffer, "3");
  EXPECT_EQ(GetWindowText(edit, buffer, 0), 0);
}

// Memory that runs out inside a window procedure ends the program with one
// line on standard error and status 1, however the procedure was called:
// from the queue (a click), by SendMessage, or from inside Qt's own event
// handling (a size that the user gives), so the exception never unwinds
// through Qt's code.
TEST_F(Win16Test, OutOfMemoryInAProcedureEndsTheProgramWithAMessage) {
  // In this style the test program is started anew for each death test instead of going on in a
  // forked copy, which does not suit a program whose libraries may run threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  HWND button = Child("Button", "&Go", BS_PUSHBUTTON | WS_TABSTOP, 7);
  // Throws for the two messages that the three statements below cause; the others are answered
  // with 0.
  testProcedure = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == WM_COMMAND || message == WM_WINDOWPOSCHANGING)
      throw std::bad_alloc();
    return 0;
  };
  // The pattern ends with the end of the text, so further output after the line would fail the
  // test.
  const char* oneLine = "ui_tests: out of memory\n$";
  // The click reaches the procedure through the queue, so Pump is needed to deliver it; the two
  // calls that follow get there without one.
  EXPECT_EXIT(
      {
        seam::Click(button);
        Pump();
      },
      ::testing::ExitedWithCode(1), oneLine);
  EXPECT_EXIT(SendMessage(window, WM_COMMAND, 7, 0), ::testing::ExitedWithCode(1), oneLine);
  EXPECT_EXIT(seam::UserResize(window, 470, 400), ::testing::ExitedWithCode(1), oneLine);
}

TEST_F(Win16Test, CheckBoxesChangeByClickAndByTheProgram) {
  HWND box = Child("Button", "Box", BS_AUTOCHECKBOX | WS_TABSTOP, 103);
  // The state changes for the program and on the screen, but no WM_COMMAND is sent, which could
  // otherwise make a program react to its own change.
  EXPECT_TRUE(CheckDlgButton(window, 103, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(window, 103), BST_CHECKED);
  EXPECT_EQ(seam::CheckState(box), BST_CHECKED);
  Pump();
  EXPECT_TRUE(MessagesReceived(WM_COMMAND).empty()) << "the program's own change sends nothing";
  SetFocus(box);
  // A key press counts as the user's: the automatic check box changes its own state and reports
  // its id, 103.
  seam::PressKey(VK_SPACE);
  Pump();
  EXPECT_EQ(IsDlgButtonChecked(window, 103), BST_UNCHECKED);
  EXPECT_EQ(MessagesReceived(WM_COMMAND), (std::vector<UINT>{103}));
  // No control has this id, and the answer is the same as for an empty box.
  EXPECT_EQ(IsDlgButtonChecked(window, 999), BST_UNCHECKED);
}

// SetCursor returns the cursor it replaces, which is how a long command puts the old one back. For
// that to work, loading the same cursor again must give the same handle.
TEST_F(Win16Test, WaitCursorShowsUntilTheOldOneIsBack) {
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), wait);
  HCURSOR before = SetCursor(wait);
  EXPECT_EQ(before, LoadCursor(nullptr, IDC_ARROW));
  EXPECT_TRUE(seam::WaitCursorShown());
  EXPECT_EQ(SetCursor(before), wait);
  EXPECT_FALSE(seam::WaitCursorShown());
  // The predefined cursors are loaded without an instance. With the program's instance the name is
  // looked for among its own resources, where there is none.
  EXPECT_EQ(LoadCursor(seam::ProgramInstance(), IDC_WAIT), nullptr);
  EXPECT_EQ(LoadIcon(seam::ProgramInstance(), "NoSuchIcon"), nullptr);
}

/// Runs `act` on the modal box or dialog as soon as it is open (the
/// stand-in lets Qt deliver what is pending, timers among them, just before
/// it opens a box).
template <typename Widget>
void WhenModalOpens(std::function<void(Widget*)> act, int triesLeft = 100) {
  // Must be called before the box is opened, because the call that opens it does not return until
  // it is closed. The timer fires in the box's event loop; if no box of this type is open yet, it
  // is set again, at most 100 times, and then the test fails. `act` is copied into the timer,
  // since this function has returned by then.
  QTimer::singleShot(0, [act, triesLeft] {
    auto* open = qobject_cast<Widget*>(QApplication::activeModalWidget());
    if (!open && triesLeft > 0)
      return WhenModalOpens(act, triesLeft - 1);
    ASSERT_NE(open, nullptr) << "no modal box is open";
    act(open);
  });
}

TEST_F(Win16Test, MessageBoxesShowTheirButtonsAndAnswer) {
  // The closed cases show which answer stands for closing the box: No for a question, Cancel
  // beside Retry, and OK when it is the one button there is.
  struct Case {
    const char* name;
    UINT type;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton press;  // NoButton: the box is closed
    int answer;
  } cases[] = {
      {"information", MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, QMessageBox::Information,
       QMessageBox::Ok, IDOK},
      {"question, Yes", MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::Question, QMessageBox::Yes, IDYES},
      {"question, No", MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::Question, QMessageBox::No, IDNO},
      {"question, closed", MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::Question, QMessageBox::NoButton, IDNO},
      {"retry", MB_RETRYCANCEL, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::NoIcon,
       QMessageBox::Retry, IDRETRY},
      {"cancel, closed", MB_RETRYCANCEL, QMessageBox::Retry | QMessageBox::Cancel,
       QMessageBox::NoIcon, QMessageBox::NoButton, IDCANCEL},
      {"warning, closed", MB_OK | MB_ICONEXCLAMATION, QMessageBox::Ok, QMessageBox::Warning,
       QMessageBox::NoButton, IDOK},
  };
  // A long command shows the wait cursor; the box shows the arrow.
  HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both variables start with the value that must not be found, so the checks after the box also
    // fail if the handler did not run.
    bool ownerEnabled = true;
    Qt::CursorShape cursor = Qt::WaitCursor;
    WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
      EXPECT_EQ(box->windowTitle().toStdString(), "Zarvinek");
      EXPECT_EQ(box->text().toStdString(), "Přejete si ukončit program?");
      EXPECT_EQ(box->standardButtons(), c.buttons);
      EXPECT_EQ(box->icon(), c.icon);
      ownerEnabled = seam::IsEnabled(window);
      cursor = QApplication::overrideCursor()->shape();
      // Closing takes the way of the window's close button; otherwise the button is clicked as the
      // user would.
      if (c.press == QMessageBox::NoButton) {
        box->close();
      } else {
        box->button(c.press)->click();
      }
    });
    // Blocks until the handler above has answered. The text is split after \xF8 because the "e"
    // that follows is a hexadecimal digit and would be read as part of the escape.
    EXPECT_EQ(MessageBox(window,
                         "P\xF8"
                         "ejete si ukon\xE8it program?",
                         "Zarvinek", c.type),
              c.answer);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(cursor, Qt::ArrowCursor);
    // The owner is disabled while the box is open and must take input again once it is answered.
    EXPECT_TRUE(seam::IsEnabled(window));
  }
  SetCursor(before);
}

TEST_F(Win16Test, TheSeamSeesWhatAMessageBoxAsks) {
  seam::MessageBoxRequest asked;
  // With a handler set, no box opens, and the handler's result is the answer. It gets the text as
  // the program passed it, with á still as the byte E1, and the owner is already disabled when it
  // runs.
  seam::SetMessageBoxHandler([&](const seam::MessageBoxRequest& request) {
    asked = request;
    return IDYES;
  });
  EXPECT_EQ(MessageBox(window, "Ot\xE1zka", "Zarvinek", MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(asked.owner, window);
  EXPECT_EQ(asked.text, "Ot\xE1zka");
  EXPECT_EQ(asked.caption, "Zarvinek");
  EXPECT_EQ(asked.type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_FALSE(asked.ownerEnabled);
}

// Pairs of a name and a pattern, each ended by a zero byte; an empty string ends the list, for
// which the literal's own terminating zero serves. The split after \x9A keeps the "e" out of the
// escape.
constexpr char kDocumentsFilter[] =
    "V\x9A"
    "echny soubory (*.*)\0*.*\0HTML dokumenty (*.htm)\0*.htm\0";

// Holds the record together with the buffers it points to. As the pointers lead into the object
// itself, it must not be copied or moved.
struct DialogRecord {
  char file[1024] = "";
  char title[1024] = "";
  OPENFILENAME record;

  DialogRecord(HWND owner, DWORD flags) {
    record.lStructSize = sizeof(OPENFILENAME);
    record.hwndOwner = owner;
    // The filters are counted from 1, so index 2 selects the HTML documents.
    record.lpstrFilter = kDocumentsFilter;
    record.nFilterIndex = 2;
    record.lpstrFile = file;
    record.nMaxFile = sizeof file;
    record.lpstrFileTitle = title;
    record.nMaxFileTitle = sizeof title;
    record.Flags = flags;
  }
};

// Opens the real dialogs and checks how the record's flags come out in them, then how the chosen
// path comes back in the record.
TEST_F(Win16Test, FileDialogsShowTheFilterAndReturnPathAndName) {
  testing::TempDir directory;
  // The open case needs a file that is there, because OFN_FILEMUSTEXIST makes the dialog accept
  // existing files alone. The two save cases name files that do not exist yet.
  std::string existing = directory.Write("str\xC3\xA1nky/index.html", "<a href=x>");
  struct Case {
    const char* name;
    bool save;
    DWORD flags;
    std::string choose;
    QFileDialog::FileMode mode;
    bool confirmOverwrite;
  } cases[] = {
      {"open", false, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, existing, QFileDialog::ExistingFile,
       true},
      {"save", true, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, directory.Path("v\xC3\xBDsledky.txt"),
       QFileDialog::AnyFile, true},
      {"save without prompt", true, OFN_HIDEREADONLY, directory.Path("out.txt"),
       QFileDialog::AnyFile, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogRecord dialog(window, c.flags);
    bool ownerEnabled = true;
    WhenModalOpens<QFileDialog>([&](QFileDialog* box) {
      // The patterns that Qt applies stand in a second pair of parentheses. "*.*" becomes "*", so
      // that names without a dot match too, and "*.htm" gets a companion that also takes .html.
      EXPECT_EQ(box->nameFilters(), (QStringList{"Všechny soubory (*.*) (*)",
                                                 "HTML dokumenty (*.htm) (*.htm *.htm?*)"}));
      // The dialog names the filter as it shows it: without the patterns that it applies.
      EXPECT_EQ(box->selectedNameFilter().toStdString(), "HTML dokumenty (*.htm)");
      EXPECT_EQ(box->acceptMode(), c.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
      EXPECT_EQ(box->fileMode(), c.mode);
      // Qt's option says not to ask, hence the negation. The open case does not set it, so true is
      // expected there.
      EXPECT_EQ(!box->testOption(QFileDialog::DontConfirmOverwrite), c.confirmOverwrite);
      // The record names no initial directory, so the dialog starts in the current one.
      EXPECT_EQ(box->directory().absolutePath(), QDir::currentPath());
      ownerEnabled = seam::IsEnabled(window);
      box->selectFile(QString::fromStdString(c.choose));
      QMetaObject::invokeMethod(box, "accept");  // a protected slot: as the Open button does
    });
    BOOL chosen = c.save ? GetSaveFileName(&dialog.record) : GetOpenFileName(&dialog.record);
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(std::string(dialog.file), c.choose);
    std::string name = c.choose.substr(c.choose.rfind('/') + 1);
    EXPECT_EQ(std::string(dialog.title), name);
    // The offset points to the name inside the path buffer; for "/tmp/out.txt" it would be 5.
    EXPECT_EQ(std::string(dialog.file + dialog.record.nFileOffset), name);
    EXPECT_EQ(dialog.record.nFilterIndex, 2u);
  }
}

// Names that are not valid UTF-8 show in the dialog with a mark for each
// byte that is not; choosing one gives its bytes back as they are on the
// disk.
/// The view of a file dialog that the user sees: the list, or the details.
QAbstractItemView* ShownView(QFileDialog* box) {
  // The two names are those that Qt's own dialog gives its views. A dialog drawn by the desktop
  // has no such children, so the callers check for null.
  return box->findChild<QAbstractItemView*>(box->viewMode() == QFileDialog::List ? "listView"
                                                                                 : "treeView");
}

/// The names that a view of a file dialog shows, top to bottom.
QStringList ShownNames(QAbstractItemView* view) {
  QStringList names;
  const QModelIndex root = view->rootIndex();
  // Rows are read through the view's own model and below its root, so the names come in the order
  // and selection that sorting and filter have made.
  for (int row = 0; row < view->model()->rowCount(root); ++row)
    names << view->model()->index(row, 0, root).data().toString();
  return names;
}

/// The row of a view of a file dialog that shows `name`.
QModelIndex ShownRow(QAbstractItemView* view, const QString& name) {
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row) {
    QModelIndex index = view->model()->index(row, 0, root);
    if (index.data().toString() == name)
      return index;
  }
  // An invalid index stands for a name that is not shown; its rectangle in the view is empty,
  // which the choosing test checks before it clicks.
  return {};
}

/// Whether each row that a view of a file dialog shows leads back to the
/// directory shown, through the dialog's model, as Qt's views expect.
bool RowsLeadBack(QAbstractItemView* view) {
  const QModelIndex root = view->rootIndex();
  const QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(root); ++row) {
    for (int column = 0; column < model->columnCount(root); ++column) {
      QModelIndex index = model->index(row, column, root);
      // An index must know its parent, row, column and neighbours. Rows that are put in among Qt's
      // own can look right and still fail here.
      if (index.parent() != root || index.row() != row || index.column() != column ||
          index.sibling(row, 0) != model->index(row, 0, root)) {
        return false;
      }
    }
  }
  return true;
}

// Qt's listing of a directory leaves out the names that are not valid
// UTF-8; the dialogs list them, marked with U+FFFD where a byte does not
// decode, among the others, and the one the user picks comes back as it is
// on the disk.
TEST_F(Win16Test, FileDialogsListAndChooseNamesThatAreNotUtf8) {
  testing::TempDir directory;
  std::string page = directory.Write("caf\xE9.htm", "<p>");            // code page 1250
  std::string result = directory.Write("v\xFDsledky\xFF.txt", "old");  // not UTF-8 either
  directory.Write("a.htm", "<p>");
  directory.Write("d.htm", "<p>");
  directory.Write("zadani/index.htm", "<p>");
  // Byte E9 does not decode as UTF-8 when ".htm" follows it, so it shows as one U+FFFD.
  const QString kPage = u"caf\uFFFD.htm"_qs;
  const QString kResult = u"v\uFFFDsledky\uFFFD.txt"_qs;
  // The directory comes first under either filter; the HTML filter drops the text file, which is
  // the one difference between the two lists.
  const QStringList kPages = {"zadani", "a.htm", kPage, "d.htm"};
  const QStringList kEverything = {"zadani", "a.htm", kPage, "d.htm", kResult};
  enum class Pick { kClickAndButton, kDoubleClick, kTypedName };
  // An unset `replace` means that no question may come up. The last check of the loop compares it
  // with what was asked, so both an unexpected question and a missing one fail.
  struct Case {
    const char* name;
    bool save;
    DWORD flags;
    DWORD filterIndex;
    QStringList shown;
    QString pick;
    Pick how;
    std::optional<bool> replace;  // the answer to the question before a file is replaced
    std::string chosen;           // empty: nothing
  } cases[] = {
      {"open, a click and Open", false, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, 2, kPages, kPage,
       Pick::kClickAndButton, std::nullopt, page},
      {"open, a double click", false, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, 2, kPages, kPage,
       Pick::kDoubleClick, std::nullopt, page},
      {"open, the name typed", false, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, 2, kPages, kPage,
       Pick::kTypedName, std::nullopt, page},
      {"save over a file, Yes", true, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, 1, kEverything,
       kResult, Pick::kClickAndButton, true, result},
      {"save over a file, No", true, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, 1, kEverything,
       kResult, Pick::kClickAndButton, false, ""},
      {"save, a double click, Yes", true, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, 1, kEverything,
       kResult, Pick::kDoubleClick, true, result},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogRecord dialog(window, c.flags);
    // A variable of its own, because the record keeps a bare pointer to the text, which must stay
    // valid until the dialog has returned.
    std::string initialDirectory = directory.path().string();
    dialog.record.lpstrInitialDir = initialDirectory.c_str();
    dialog.record.nFilterIndex = c.filterIndex;
    std::optional<bool> asked;
    // Kept apart from the handler below, so that a failed ASSERT leaves this function alone and
    // the handler can still close the dialog.
    auto choose = [&](QFileDialog* box) {
      QAbstractItemView* view = ShownView(box);
      ASSERT_NE(view, nullptr);
      // Qt reads directories in the background, so the names arrive some time after the dialog has
      // opened; the test waits up to five seconds for the full list.
      ASSERT_TRUE(QTest::qWaitFor([&] { return ShownNames(view) == c.shown; }, 5000))
          << ShownNames(view).join(" | ").toStdString();
      EXPECT_TRUE(RowsLeadBack(view));
      QModelIndex row = ShownRow(view, c.pick);
      QRect place = view->visualRect(row);
      ASSERT_FALSE(place.isEmpty());
      // The question before a file is replaced, answered as it opens.
      QTimer question;
      // The click on Save does not return while the question is open, so the answer must come from
      // a timer that runs inside the question's own loop. It looks every 10 ms whether a message
      // box is the active window.
      question.callOnTimeout([&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          asked = c.replace.value_or(false);
          QTest::mouseClick(box->button(*asked ? QMessageBox::Yes : QMessageBox::No),
                            Qt::LeftButton);
        }
      });
      question.start(10);
      QPushButton* button = box->findChild<QDialogButtonBox*>("buttonBox")
                                ->button(c.save ? QDialogButtonBox::Save : QDialogButtonBox::Open);
      switch (c.how) {
        case Pick::kClickAndButton:
          QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
          // The click puts the marked name into the field, and the dialog has to find the file's
          // real bytes from it.
          EXPECT_EQ(box->findChild<QLineEdit*>("fileNameEdit")->text(), c.pick);
          EXPECT_TRUE(button->isEnabled());
          QTest::mouseClick(button, Qt::LeftButton);
          break;
        case Pick::kDoubleClick:  // QTest's double click is the second click alone
          QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
          QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, place.center());
          break;
        case Pick::kTypedName: {
          QLineEdit* field = box->findChild<QLineEdit*>("fileNameEdit");
          field->setFocus();
          // Emptied first, so that the typed name does not join one that is already there.
          field->clear();
          // Typed key by key: QTest's own typing knows only ASCII.
          for (QChar typed : c.pick) {
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(typed),
                                Qt::NoModifier);
          }
          EXPECT_EQ(field->text(), c.pick);
          EXPECT_TRUE(button->isEnabled());
          QTest::keyClick(field, Qt::Key_Return);
          break;
        }
      }
      // Answering No keeps the dialog open, with nothing chosen; in the other cases it has closed
      // by now.
      EXPECT_EQ(box->isVisible(), c.chosen.empty());
    };
    WhenModalOpens<QFileDialog>([&](QFileDialog* box) {
      choose(box);
      // Closes a dialog that a No or a failed check has left open; otherwise the call below would
      // not return.
      if (box->isVisible())
        box->reject();
    });
    BOOL chosen = c.save ? GetSaveFileName(&dialog.record) : GetOpenFileName(&dialog.record);
    EXPECT_EQ(chosen, !c.chosen.empty());
    // The bytes are those on the disk, not the marks that the dialog showed.
    EXPECT_EQ(std::string(dialog.file), c.chosen);
    if (!c.chosen.empty()) {
      EXPECT_EQ(std::string(dialog.title), c.chosen.substr(c.chosen.rfind('/') + 1));
    }
    EXPECT_EQ(asked, c.replace);
  }
}

// The names that Qt leaves out keep their places as the user sorts the
// details, chooses another filter, and goes into a directory and back.
TEST_F(Win16Test, FileDialogsKeepNamesThatAreNotUtf8InPlace) {
  // The sizes all differ, 30, 20, 10 and 1 byte, so that sorting by size has just one right order.
  // The name in zadani that starts with a dot is hidden and must not appear in the listing.
  testing::TempDir directory;
  directory.Write("a.htm", "1");
  directory.Write("caf\xE9.htm", std::string(30, 'x'));
  directory.Write("d.htm", std::string(10, 'x'));
  directory.Write("v\xFDsledky\xFF.txt", std::string(20, 'x'));
  directory.Write("zadani/b.htm", std::string(5, 'x'));
  directory.Write("zadani/\xE8l\xE1nek.htm", std::string(50, 'x'));
  directory.Write("zadani/.skryt\xFD.htm", "hidden");
  const QString kPage = u"caf\uFFFD.htm"_qs;
  const QString kResult = u"v\uFFFDsledky\uFFFD.txt"_qs;
  const QString kArticle = u"\uFFFDl\uFFFDnek.htm"_qs;
  auto tree = [](QFileDialog* box) { return box->findChild<QTreeView*>("treeView"); };
  auto doubleClick = [](QFileDialog* box, const QString& name) {
    QAbstractItemView* view = ShownView(box);
    // The place is worked out before the clicks, while the row is still shown in the directory
    // being left.
    QPoint place = view->visualRect(ShownRow(view, name)).center();
    // QTest's double click is the second click alone.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, place);
  };
  // The steps run in one dialog, each from the state that the one before has left. The last two
  // change the directory on the disk and not the dialog, which must notice by itself.
  struct Step {
    const char* name;
    std::function<void(QFileDialog*)> act;
    QStringList shown;
  } steps[] = {
      {"listed", [](QFileDialog*) {}, {"zadani", "a.htm", kPage, "d.htm", kResult}},
      {"details by size, largest first",
       [&](QFileDialog* box) {
         box->setViewMode(QFileDialog::Detail);
         tree(box)->sortByColumn(1, Qt::DescendingOrder);
       },
       {kPage, kResult, "d.htm", "a.htm", "zadani"}},
      {"by name again",
       [&](QFileDialog* box) { tree(box)->sortByColumn(0, Qt::AscendingOrder); },
       {"zadani", "a.htm", kPage, "d.htm", kResult}},
      {"the HTML filter",
       [](QFileDialog* box) { box->selectNameFilter(box->nameFilters().value(1)); },
       {"zadani", "a.htm", kPage, "d.htm"}},
      {"into the directory",
       [&](QFileDialog* box) { doubleClick(box, "zadani"); },
       {"b.htm", kArticle}},
      {"back up",
       [](QFileDialog* box) {
         QTest::mouseClick(box->findChild<QToolButton*>("toParentButton"), Qt::LeftButton);
       },
       {"zadani", "a.htm", kPage, "d.htm"}},
      {"a file goes",
       [&](QFileDialog*) { ASSERT_EQ(std::remove(directory.Path("d.htm").c_str()), 0); },
       {"zadani", "a.htm", kPage}},
      {"a file comes",
       [&](QFileDialog*) { directory.Write("b.htm", "1"); },
       {"zadani", "a.htm", "b.htm", kPage}},
  };
  DialogRecord dialog(window, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  std::string initialDirectory = directory.path().string();
  dialog.record.lpstrInitialDir = initialDirectory.c_str();
  // Starts with the filter for all files, so that the text file is listed until a step selects the
  // HTML filter.
  dialog.record.nFilterIndex = 1;
  // A function of its own, so that a failed ASSERT ends the walk but not the handler, which still
  // has to close the dialog.
  auto walk = [&](QFileDialog* box) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.act(box);
      QAbstractItemView* view = ShownView(box);
      ASSERT_NE(view, nullptr);
      // Waits, because listings and changes on the disk reach the view after a delay.
      ASSERT_TRUE(QTest::qWaitFor([&] { return ShownNames(view) == step.shown; }, 5000))
          << ShownNames(view).join(" | ").toStdString();
      EXPECT_TRUE(RowsLeadBack(view));
    }
  };
  WhenModalOpens<QFileDialog>([&](QFileDialog* box) {
    walk(box);
    box->setViewMode(QFileDialog::List);  // which the dialog remembers for the next
    box->reject();
  });
  EXPECT_FALSE(GetOpenFileName(&dialog.record));
}

TEST_F(Win16Test, CancellingAFileDialogReturnsNothing) {
  DialogRecord dialog(window, OFN_FILEMUSTEXIST);
  WhenModalOpens<QFileDialog>([](QFileDialog* box) { box->reject(); });
  EXPECT_FALSE(GetOpenFileName(&dialog.record));
  // The buffer starts empty, so this shows that cancelling writes nothing into it.
  EXPECT_STREQ(dialog.file, "");
}

// A box opened while the program is busy with a message (the quit
// question of the Konec button, the file dialog of Přidat soubor…) runs a
// loop of its own that waits for the user: the clicks and keys given to
// the box are its own, not held until the program waits again.
TEST_F(Win16Test, TheUserAnswersABoxThatACommandOpens) {
  // Turns the answer into a word, so that questions and file dialogs fit into one table.
  auto quitQuestion = [this] {
    int answer = MessageBox(window, "Konec?", "Zarvinek", MB_YESNO | MB_ICONQUESTION);
    return std::string(answer == IDYES ? "Yes" : answer == IDNO ? "No" : "neither");
  };
  auto fileDialog = [this] {
    // Without flags the file need not exist, so the typed name is accepted as it is.
    DialogRecord dialog(window, 0);
    return GetOpenFileName(&dialog.record) ? std::string(dialog.file) : "nothing";
  };
  struct Case {
    const char* name;
    std::function<std::string()> open;
    std::function<void(QWidget*)> answer;
    std::string expected;
  } cases[] = {
      {"the quit question, Escape", quitQuestion,
       [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }, "No"},
      {"the quit question, a click on Yes", quitQuestion,
       [](QWidget* box) {
         QTest::mouseClick(static_cast<QMessageBox*>(box)->button(QMessageBox::Yes),
                           Qt::LeftButton);
       },
       "Yes"},
      {"a file dialog, a name typed and Enter", fileDialog,
       [](QWidget* box) {
         // The field that has the focus when the dialog opens, as for a user who starts typing at
         // once.
         QWidget* field = box->focusWidget();
         ASSERT_NE(field, nullptr);
         QTest::keyClicks(field, "typed.htm");
         QTest::keyClick(field, Qt::Key_Return);
       },
       QDir::currentPath().toStdString() + "/typed.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool leftOpen = false;
    // QDialog is the base of both the message box and the file dialog, so one handler serves all
    // the cases.
    WhenModalOpens<QDialog>([&](QDialog* box) {
      c.answer(box);
      // Input held back would leave the box open: close it, so that the
      // test ends and says so.
      QTimer::singleShot(0, box, [&leftOpen, box] {
        if (box->isVisible()) {
          leftOpen = true;
          box->done(QDialog::Rejected);
        }
      });
    });
    EXPECT_EQ(c.open(), c.expected);
    EXPECT_FALSE(leftOpen);
  }
}

TEST_F(Win16Test, TheSeamAnswersFileDialogsThroughTheSameChecks) {
  seam::FileDialogRequest asked;
  std::optional<std::string> answer;
  // The handler gives the chosen path, or none when cancelled, and the index of the filter the
  // user left selected. `answer` is captured by reference, so each case sets it before its call.
  seam::SetFileDialogHandler([&](const seam::FileDialogRequest& request) {
    asked = request;
    return seam::FileDialogAnswer{answer, 1};
  });
  // The buffer must hold the path and a terminating zero. "/" and 1023 letters need 1025 bytes and
  // are refused; "/" and 1022 letters need exactly 1024 and fit. After a refusal both buffers are
  // still empty.
  struct Case {
    const char* name;
    std::optional<std::string> path;
    std::size_t fileBuffer;
    BOOL result;
    std::string file, title;
  } cases[] = {
      {"a file", "/data/site/index.htm", 1024, TRUE, "/data/site/index.htm", "index.htm"},
      {"cancelled", std::nullopt, 1024, FALSE, "", ""},
      {"a path that does not fit", "/" + std::string(1023, 'a'), 1024, FALSE, "", ""},
      {"a path that just fits", "/" + std::string(1022, 'a'), 1024, TRUE,
       "/" + std::string(1022, 'a'), std::string(1022, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer = c.path;
    DialogRecord dialog(window, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    dialog.record.nMaxFile = static_cast<DWORD>(c.fileBuffer);
    EXPECT_EQ(GetSaveFileName(&dialog.record), c.result);
    EXPECT_EQ(std::string(dialog.file), c.file);
    EXPECT_EQ(std::string(dialog.title), c.title);
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.owner, window);
    // The handler sees the filter taken apart into pairs, still in code page 1250.
    EXPECT_EQ(asked.filter, (std::vector<std::pair<std::string, std::string>>{
                                {"V\x9A"
                                 "echny soubory (*.*)",
                                 "*.*"},
                                {"HTML dokumenty (*.htm)", "*.htm"}}));
    EXPECT_EQ(asked.filterIndex, 2u);
    EXPECT_EQ(asked.flags, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    EXPECT_FALSE(asked.ownerEnabled);
    if (c.result) {
      // The record came with index 2, and the handler's 1 is written back on success.
      EXPECT_EQ(dialog.record.nFilterIndex, 1u);
    }
  }
  // A record of another size is refused without asking.
  asked = {};
  DialogRecord wrong(window, 0);
  // Differs from sizeof(OPENFILENAME), which DialogRecord sets.
  wrong.record.lStructSize = 72;
  EXPECT_FALSE(GetOpenFileName(&wrong.record));
  // The cases above left the window here, so a null owner after the reset shows that the handler
  // was not called.
  EXPECT_EQ(asked.owner, nullptr);
}

}  // namespace
}  // namespace zarvinek
