// The main window as the program makes it: WinMain, its controls, its
// keyboard and its message loop, driven through the real widgets on Qt's
// offscreen platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/win16/testing.h"
#include "platform/win16/win16.h"
#include "tests/child_process.h"
#include "tests/program_test_util.h"
#include "ui/main_window.h"

namespace zarvinek {
namespace {

namespace seam = win16::testing;

// The tests hand their checks to RunProgram as steps, because WinMain does not return while its
// message loop runs. The steps therefore look at a live program from inside the loop, and one of
// them has to bring about the quit message that lets RunProgram return. Values that a step stores
// in the test's locals are compared after that.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { StartWithCautiousUser(); }
  void TearDown() override { seam::ResetPlatform(); }

  /// A platform as freshly started, whose boxes and dialogs answer as a
  /// cautious user would: No to questions, OK or Cancel otherwise, and no
  /// file chosen.
  static void StartWithCautiousUser() {
    // Tests with several cases call this again before each run, so that no variable, handler or
    // window setting of one case reaches the next. The handlers are put in after the reset, and
    // whatever a test sets for itself has to come after this call too.
    seam::ResetPlatform();
    testing::ResetProgramVariables();
    seam::SetMessageBoxHandler(testing::CautiousAnswer);
    seam::SetFileDialogHandler(
        [](const seam::FileDialogRequest&) { return seam::FileDialogAnswer{}; });
  }

  /// Runs the program; `steps` run one by one while it waits for messages.
  static int RunProgram(std::vector<std::function<void()>> steps) {
    seam::RunWhenIdle(std::move(steps));
    // WinMain takes a pointer to writable characters, to which a string literal cannot be bound,
    // hence the local array.
    char commandLine[] = "";
    return WinMain(seam::ProgramInstance(), nullptr, commandLine, SW_SHOWNORMAL);
  }

  // Turns a handle into its index in controlHandles, the way these tests name a control. The test
  // for null is needed because a null handle would otherwise match the first slot that holds no
  // control and be reported as that slot.
  static int SlotOf(HWND window) {
    auto found = std::find(controlHandles.begin(), controlHandles.end(), window);
    return found == controlHandles.end() || !window
               ? kNoSlot
               : static_cast<int>(found - controlHandles.begin());
  }

  // Gives the wParams in the order of recording, and counts commands sent to the main window
  // alone. Nothing is found unless a step has called RecordMessages(true) beforehand.
  static std::vector<WPARAM> CommandsReceived() {
    std::vector<WPARAM> commands;
    for (const MSG& message : seam::RecordedMessages()) {
      if (message.hwnd == mainWindow && message.message == WM_COMMAND) {
        commands.push_back(message.wParam);
      }
    }
    return commands;
  }
};

TEST_F(MainWindowTest, ControlsStandAsTheTableSays) {
  // One control as it should stand right after the start. A slot of kNoSlot means that
  // controlHandles does not hold the control, as with the group boxes, the depth field's frame and
  // its label.
  struct Row {
    const char* className;
    const char* caption;  // as shown, in UTF-8
    DWORD style;          // besides WS_CHILD and WS_VISIBLE
    int x, y, width, height;
    int id;
    bool enabled;
    int slot;
  };
  constexpr DWORD kBox = BS_AUTOCHECKBOX | WS_TABSTOP;
  constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
  // The rows follow the order that Children returns and are compared by index, so a control added
  // in the middle needs its row at the same place. Slots follow an order of their own: the depth
  // field is the fifth row but has slot 12. Its frame, at 280,55 and 50 by 22, reaches one pixel
  // beyond the field at 281,56 and 48 by 20 on each side. The results list and its frame still
  // have no size here.
  const Row rows[] = {
      {"Button", "&Možnosti", BS_GROUPBOX, 16, 8, 432, 176, 0, true, kNoSlot},
      {"Button", "Zkontrolovat také dokumenty, na něž vede odkaz", kBox, 32, 32, 400, 20, 100, true,
       0},
      {"Button", "Hloubku procházení omezit na:", kBox | WS_DISABLED, 56, 56, 220, 20, 101, false,
       1},
      {"Static", "", SS_BLACKFRAME, 280, 55, 50, 22, 0, true, kNoSlot},
      {"Edit", "", ES_AUTOHSCROLL | ES_OEMCONVERT | WS_TABSTOP | WS_DISABLED, 281, 56, 48, 20, 7,
       false, 12},
      {"Static", "úrovní", SS_LEFT, 336, 57, 44, 16, 0, true, kNoSlot},
      {"Button", "Při odkazu na adresář použít soubor…", kBox, 32, 80, 400, 20, 102, true, 2},
      {"Button", "Kontrolovat také odkazy vedoucí do kořenového adresáře", kBox, 32, 104, 400, 20,
       103, true, 3},
      {"Button", "Rozlišovat malá a velká písmena v názvech souborů", kBox, 32, 128, 400, 20, 104,
       true, 4},
      {"Button", "Po skončení zobrazit celkovou statistiku", kBox, 32, 152, 400, 20, 105, true, 5},
      {"Static", "", SS_LEFT, 300, 81, 100, 16, 0, true, 13},
      {"Button", "&Start", BS_DEFPUSHBUTTON | WS_TABSTOP, 16, 192, 96, 28, 1, true, 14},
      {"Button", "&Konec", kPush, 120, 192, 96, 28, 2, true, 15},
      {"Button", "&Přidat soubor…", kPush, 224, 192, 120, 28, 3, true, 16},
      {"Button", "&Výsledky >>", kPush, 352, 192, 96, 28, 4, true, 17},
      {"Button", "&Zobrazení", BS_GROUPBOX, 16, 232, 432, 104, 0, true, kNoSlot},
      {"Button", "Zpracované soubory", kBox | WS_DISABLED, 32, 256, 184, 20, 106, false, 6},
      {"Button", "Hloubka odkazů", kBox | WS_DISABLED, 32, 280, 184, 20, 107, false, 7},
      {"Button", "Nezkontrolované odkazy", kBox | WS_DISABLED, 32, 304, 184, 20, 108, false, 8},
      {"Button", "Odkazy v pořádku", kBox | WS_DISABLED, 232, 256, 208, 20, 109, false, 9},
      {"Button", "Dříve zkontrolované odkazy", kBox | WS_DISABLED, 232, 280, 208, 20, 110, false,
       10},
      {"Button", "Odkazy do téhož dokumentu", kBox | WS_DISABLED, 232, 304, 208, 20, 111, false,
       11},
      {"Static", "", SS_BLACKFRAME, 16, 352, 0, 0, 0, true, 19},
      {"Listbox", "", LBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP | WS_DISABLED, 18, 354, 0, 0, 5,
       false, 18},
      {"Button", "V&yčistit výsledky", kPush | WS_DISABLED, 188, 496, 132, 28, 8, false, 21},
      {"Button", "&Uložit výsledky…", kPush | WS_DISABLED, 328, 496, 120, 28, 6, false, 20},
  };
  int result = RunProgram({[&] {
    std::vector<HWND> controls = seam::Children(mainWindow);
    // Asserted rather than expected, because the loop indexes rows by the number of controls and
    // would read past the table if there were more of them.
    ASSERT_EQ(controls.size(), std::size(rows));
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const Row& row = rows[i];
      HWND control = controls[i];
      SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + row.caption);
      EXPECT_EQ(seam::ClassName(control), row.className);
      char caption[kTextBufferSize];
      // GetWindowText yields the caption in code page 1250, so the UTF-8 text of the row is
      // converted before comparing. ShownText is compared with the UTF-8 text itself, which also
      // covers the way the caption reaches the widget.
      GetWindowText(control, caption, sizeof caption);
      EXPECT_EQ(std::string(caption), Utf8ToCp1250(row.caption));
      EXPECT_EQ(seam::ShownText(control), row.caption);
      // The whole style is compared, so a bit too many fails just as a missing one does. For the
      // disabled rows this includes WS_DISABLED, while IsEnabled below asks for the state itself.
      EXPECT_EQ(seam::Style(control), WS_CHILD | WS_VISIBLE | row.style);
      RECT rect = seam::RectInParent(control);
      EXPECT_EQ(rect.left, row.x);
      EXPECT_EQ(rect.top, row.y);
      EXPECT_EQ(rect.right - rect.left, row.width);
      EXPECT_EQ(rect.bottom - rect.top, row.height);
      EXPECT_EQ(seam::Id(control), row.id);
      EXPECT_EQ(seam::IsEnabled(control), row.enabled);
      EXPECT_EQ(SlotOf(control), row.slot);
      EXPECT_TRUE(seam::CaptionFits(control)) << "the caption is clipped in the system font";
    }
    PostQuitMessage(0);
  }});
  EXPECT_EQ(result, 0);
}

TEST_F(MainWindowTest, StartsAsTheProgramLeavesIt) {
  // The step runs once the program waits for messages, so it sees what WinMain has left after
  // making the controls and setting the focus, before any input.
  int result = RunProgram({[] {
    EXPECT_EQ(seam::ClassName(mainWindow), "MyClass");
    EXPECT_EQ(seam::ShownText(mainWindow), "Zarvinek");
    EXPECT_EQ(seam::Style(mainWindow), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_TRUE(seam::IsVisibleOnScreen(mainWindow));
    seam::IconFacts icon = seam::ClassIcon(mainWindow);
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    EXPECT_GT(icon.colours, 1);
    EXPECT_LE(icon.colours, 16);
    EXPECT_EQ(seam::FocusedWindow(), ControlAt(kAddFileSlot));
    for (HWND handle : controlHandles)
      EXPECT_NE(handle, nullptr);
    // This goes over all children, not just the check boxes. Push buttons, fields and labels are
    // expected to answer BST_UNCHECKED as well, and the controls that share id 0 are asked for by
    // that same id.
    for (HWND box : seam::Children(mainWindow)) {
      EXPECT_EQ(IsDlgButtonChecked(mainWindow, seam::Id(box)), BST_UNCHECKED);
    }
    EXPECT_EQ(resultsShown, 0);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(windowWidth, 470);
    EXPECT_EQ(collapsedHeight, 258);
    EXPECT_EQ(expandedHeight, 480);
    EXPECT_STREQ(depthText, "");
    EXPECT_STREQ(directoryFilePath, "");
    EXPECT_STREQ(directoryFileName, "");
    EXPECT_EQ(documentList.head, nullptr);
    EXPECT_EQ(documentList.size(), 0u);
    PostQuitMessage(0);
  }});
  EXPECT_EQ(result, 0);
}

TEST_F(MainWindowTest, WindowIsCentredOnTheDesktop) {
  // The expected x is half of what the desktop leaves beside the window: (640 - 470) / 2 = 85. The
  // expected y is 20 less than the half: (480 - 258) / 2 - 20 = 91, and likewise (768 - 258) / 2 -
  // 20 = 235. On the desktop 465 wide, -5 / 2 gives -2, so the window begins slightly off the left
  // edge.
  struct Case {
    int desktopWidth, desktopHeight;
    int x, y;
  } cases[] = {
      {640, 480, 85, 91},
      {1024, 768, 277, 235},
      {465, 400, -2, 51},  // narrower than the window: truncated toward zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.desktopWidth) + " x " + std::to_string(c.desktopHeight));
    StartWithCautiousUser();
    // The size has to be set between the reset and WinMain, since the window gets its place while
    // the program starts.
    seam::SetDesktopSize(c.desktopWidth, c.desktopHeight);
    RunProgram({[&] {
      RECT rect;
      ASSERT_TRUE(GetWindowRect(mainWindow, &rect));
      EXPECT_EQ(rect.left, c.x);
      EXPECT_EQ(rect.top, c.y);
      EXPECT_EQ(rect.right - rect.left, 470);
      EXPECT_EQ(rect.bottom - rect.top, 258);
      // The client area, where the controls stand, is the window less its
      // frame.
      RECT client = seam::ClientAreaOnScreen(mainWindow);
      EXPECT_EQ(client.left, c.x + kFrameBorder);
      EXPECT_EQ(client.top, c.y + kFrameBorder + kCaptionHeight);
      EXPECT_EQ(client.right - client.left, 470 - 2 * kFrameBorder);
      EXPECT_EQ(client.bottom - client.top, 258 - 2 * kFrameBorder - kCaptionHeight);
      PostQuitMessage(0);
    }});
  }
}

TEST_F(MainWindowTest, TabVisitsTheEnabledTabStopsInCreationOrder) {
  // From "&Přidat soubor…": Tab forward, then Shift+Tab back; the disabled
  // controls (box 101, the depth field, the results panel) are passed over.
  const int forward[] = {17, 0, 2, 3, 4, 5, 14, 15, 16};
  // Each list is one full round of nine stops. Forward leaves slot 16, reaches 17 and wraps to
  // slot 0, as the controls made after 17 are disabled; it ends on 16 again, which is where the
  // backward round sets out.
  const int backward[] = {15, 14, 5, 4, 3, 2, 0, 17, 16};
  std::vector<int> visitedForward;
  std::vector<int> visitedBackward;
  std::vector<std::function<void()>> steps;
  for (std::size_t i = 0; i < std::size(forward); ++i) {
    // The key press and the look at the focus are separate steps, so that the message loop gets to
    // handle the press in between.
    steps.push_back([] { seam::PressKey(VK_TAB); });
    steps.push_back([&] { visitedForward.push_back(SlotOf(seam::FocusedWindow())); });
  }
  for (std::size_t i = 0; i < std::size(backward); ++i) {
    steps.push_back([] { seam::PressKey(VK_TAB, /*shift=*/true); });
    steps.push_back([&] { visitedBackward.push_back(SlotOf(seam::FocusedWindow())); });
  }
  // Once box 101 is enabled it is reached right after box 100.
  int afterBox100 = kNoSlot;
  steps.push_back([] {
    EnableWindow(BoxHandle(kBoxDepthLimit), TRUE);
    SetFocus(BoxHandle(kBoxFollowLinks));
    seam::PressKey(VK_TAB);
  });
  // Again a step of its own, so that the Tab pressed above has been handled before the focus is
  // read. The quit is posted here, after the last look.
  steps.push_back([&] {
    afterBox100 = SlotOf(seam::FocusedWindow());
    PostQuitMessage(0);
  });
  EXPECT_EQ(RunProgram(steps), 0);
  EXPECT_EQ(visitedForward, std::vector<int>(std::begin(forward), std::end(forward)));
  EXPECT_EQ(visitedBackward, std::vector<int>(std::begin(backward), std::end(backward)));
  EXPECT_EQ(afterBox100, HandleSlotOfBox(kBoxDepthLimit));
}

TEST_F(MainWindowTest, KeysOfTheDialogKeyboardBecomeCommands) {
  struct Case {
    const char* name;
    // A virtual-key code. For letters this is the code of the capital, so 'S' without alt is the
    // plain S key and not a shifted one.
    WPARAM key;
    bool alt;
    std::vector<WPARAM> commands;  // WM_COMMAND wParams that reach the window
    // The keys that send a command leave the focus on the button where the program put it. Alt+M
    // sends none: a group box cannot take the focus, so it passes to the next tab stop, box 100 in
    // slot 0.
    int focusAfter;                // slot
  } cases[] = {
      {"Enter", VK_RETURN, false, {kStartId}, kAddFileSlot},
      {"Escape", VK_ESCAPE, false, {kQuitId}, kAddFileSlot},
      {"Space on the focused button", VK_SPACE, false, {kAddFileId}, kAddFileSlot},
      {"Alt+S", 'S', true, {kStartId}, kAddFileSlot},
      {"Alt+K", 'K', true, {kQuitId}, kAddFileSlot},
      {"Alt+P", 'P', true, {kAddFileId}, kAddFileSlot},
      {"Alt+V", 'V', true, {kResultsButtonId}, kAddFileSlot},
      {"Alt+Y, a disabled button", 'Y', true, {}, kAddFileSlot},
      {"Alt+M, a group box", 'M', true, {}, 0},
      {"a plain letter", 'S', false, {}, kAddFileSlot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithCautiousUser();
    std::vector<WPARAM> commands;
    int focusAfter = kNoSlot;
    RunProgram({[&] {
                  // Recording begins inside the loop, right before the key, so that commands from
                  // the program's start cannot slip into the list.
                  seam::RecordMessages(true);
                  seam::PressKey(c.key, false, c.alt);
                },
                [&] {
                  // Commands and focus are taken in a second step, after the loop has handled the
                  // key, and before the quit that ends the program.
                  commands = CommandsReceived();
                  focusAfter = SlotOf(seam::FocusedWindow());
                  PostQuitMessage(0);
                }});
    EXPECT_EQ(commands, c.commands);
    EXPECT_EQ(focusAfter, c.focusAfter);
  }
}

TEST_F(MainWindowTest, ClickingAControlSendsItsCommand) {
  std::vector<WPARAM> commands;
  // Starts as the opposite of what is expected at the end, so the test also fails if the second
  // step does not run.
  UINT box103 = BST_UNCHECKED;
  RunProgram({[] {
                seam::RecordMessages(true);
                seam::Click(BoxHandle(kBoxRootLinks));
                seam::Click(ControlAt(kQuitSlot));
              },
              [&] {
                commands = CommandsReceived();
                box103 = IsDlgButtonChecked(mainWindow, 103);
                PostQuitMessage(0);
              }});
  EXPECT_EQ(commands, (std::vector<WPARAM>{103, kQuitId}));
  EXPECT_EQ(box103, BST_CHECKED);
}

TEST_F(MainWindowTest, TheLoopEndsWithTheQuitMessagesCode) {
  struct Case {
    const char* name;
    std::function<void()> end;
    // What WinMain should return, namely the code carried by the quit message. The value -3 shows
    // that a negative code survives the way through the message's wParam and back to int.
    int exitValue;
  } cases[] = {
      {"the window is destroyed", [] { SendMessage(mainWindow, WM_DESTROY, 0, 0); }, 0},
      {"a quit message with 7", [] { PostQuitMessage(7); }, 7},
      {"a quit message with -3", [] { PostQuitMessage(-3); }, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithCautiousUser();
    EXPECT_EQ(RunProgram({c.end}), c.exitValue);
  }
}

TEST_F(MainWindowTest, ClosingFromTheTitleBarAndAgreeingEndsTheProgram) {
  // Replaces the cautious answer from SetUp, which would say No. The step posts no quit of its
  // own, so the program ends through the agreed closing alone.
  seam::SetMessageBoxHandler([](const seam::MessageBoxRequest&) { return IDYES; });
  EXPECT_EQ(RunProgram({[] { seam::UserClose(mainWindow); }}), 0);
}

TEST_F(MainWindowTest, AFailureToStartEndsWithZeroBeforeTheWindowShows) {
  struct Case {
    const char* name;
    // The main window is call 1, so the control in row n of the table above is call n + 1. Box 101
    // in row 3 is call 4, the depth field in row 5 is call 6, and the last of the 26 controls is
    // call 27.
    int failingCall;  // of CreateWindow, 1 the main window
    int callsMade;    // CreateWindow calls before WinMain gives up
  } cases[] = {
      {"the main window", 1, 1},
      {"the first control", 2, 2},
      // Box 101 is tested only after the depth field, its frame and its
      // label have been made.
      {"box 101", 4, 7},
      {"the depth field", 6, 6},
      {"the last control", 27, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithCautiousUser();
    seam::FailCreateWindowCall(c.failingCall);
    // No steps are given, because WinMain is expected to return before it reaches its message
    // loop.
    EXPECT_EQ(RunProgram({}), 0);
    EXPECT_EQ(seam::CreateWindowCalls(), c.callsMade);
    EXPECT_FALSE(seam::IsVisibleOnScreen(mainWindow));
  }
}

TEST_F(MainWindowTest, AClassAlreadyRegisteredEndsWithZero) {
  WNDCLASS taken;
  taken.lpfnWndProc = DefWindowProc;
  taken.lpszClassName = "MyClass";
  // Taking the class name first makes the program's own registration fail. The count of zero below
  // shows that WinMain gives up before it tries to create a window.
  ASSERT_NE(RegisterClass(&taken), 0);
  EXPECT_EQ(RunProgram({}), 0);
  EXPECT_EQ(seam::CreateWindowCalls(), 0);
}

TEST(ProgramWithoutDisplayTest, SaysSoInOneLineAndExitsWithOne) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> extra;
  } cases[] = {
      {"no DISPLAY", {}, {}},
      {"a DISPLAY that does not answer", {}, {"DISPLAY=:97531"}},
      // Were the options given to Qt, it would start offscreen and run.
      {"Qt's options on the command line change nothing",
       {"-platform", "offscreen"},
       {"DISPLAY=:97531"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ChildOptions options;
    options.arguments = {ZARVINEK_PROGRAM};
    options.arguments.insert(options.arguments.end(), c.arguments.begin(), c.arguments.end());
    // Each of these could give the child a platform to start on, and the test's own environment
    // may have them set. The cases then add back just the DISPLAY they want to try.
    options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    options.setEnvironment = c.extra;
    // A program that opened a window after all would wait for ever.
    options.timeout = std::chrono::seconds(30);
    const testing::ChildResult result = testing::RunChild(options);
    EXPECT_TRUE(result.ExitedWith(1)) << result.Describe();
    EXPECT_EQ(result.out, "");
    const std::string& standardError = result.err;
    // Asserted because back() below must not be called on an empty string.
    ASSERT_FALSE(standardError.empty());
    // One newline in all, and that at the very end, means exactly one line. The rfind with
    // position 0 below can match at the start alone, so it tests for a prefix and leaves the rest
    // of the message open.
    EXPECT_EQ(std::count(standardError.begin(), standardError.end(), '\n'), 1) << standardError;
    EXPECT_EQ(standardError.back(), '\n');
    EXPECT_EQ(standardError.rfind("zarvinek: cannot open a display", 0), 0u) << standardError;
  }
}

}  // namespace
}  // namespace zarvinek
