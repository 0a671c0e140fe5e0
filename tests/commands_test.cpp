// The commands of the main window, driven as a user drives them: clicks
// and keys through the real widgets, message boxes and file dialogs
// answered through the stand-in's seam, on Qt's offscreen platform.
#include "ui/commands.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/program_test_util.h"
#include "tests/site_generator.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

using testing::ProgramTest;
using testing::ReadFileBytes;
using testing::TempDir;
namespace seam = win16::testing;

using FilterPairs = std::vector<std::pair<std::string, std::string>>;

// The order matters: ExpectDialog expects filter index 2, and the Windows file dialog counts its
// filters from 1, so *.htm is preselected here and *.txt when results are saved.
const FilterPairs kDocumentsFilter = {
    {Utf8ToCp1250("Všechny soubory (*.*)"), "*.*"},
    {"HTML dokumenty (*.htm)", "*.htm"},
};
const FilterPairs kResultsFilter = {
    {Utf8ToCp1250("Všechny soubory (*.*)"), "*.*"},
    {Utf8ToCp1250("Textové soubory (*.txt)"), "*.txt"},
};
// Held as code page 1250 bytes because that is how the program hands its texts to the message box,
// and ExpectBox compares them byte by byte.
const std::string kQuitQuestion = Utf8ToCp1250("Přejete si ukončit program?");
const std::string kListEmpty = Utf8ToCp1250("Pole s výsledky je prázdné.");
const std::string kNothingToCheck = Utf8ToCp1250(
    "Nezadali jste žádné soubory ke zkontrolování. Můžete tak učinit kliknutím na tlačítko "
    "'Přidat soubor…'");

// Adds the checks that the tests share. The user is played through inherited members: chosenFiles
// holds the answers to coming file dialogs, answers those to message boxes, and boxes and dialogs
// record what the program opened. RunProgram takes the steps to run one after another inside the
// program. Tests that loop over cases call StartWithCautiousUser before each run, because their
// counts of boxes and dialogs are meant for one case.
class CommandsTest : public ProgramTest {
 protected:
  // The owner has to be disabled while the box is open, or the user could work in the window
  // behind it. ASSERT_LT returns from this helper only, so a test that indexes boxes itself must
  // assert the size first.
  void ExpectBox(std::size_t index, const std::string& text, UINT type) {
    ASSERT_LT(index, boxes.size());
    const seam::MessageBoxRequest& box = boxes[index].request;
    EXPECT_EQ(box.owner, mainWindow);
    EXPECT_EQ(box.caption, "Zarvinek");
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.type, type);
    EXPECT_FALSE(box.ownerEnabled);
  }
  // A file dialog counts as work in progress, so busy has to be up while it is open.
  void ExpectDialog(std::size_t index, bool save, const FilterPairs& filter, DWORD flags) {
    ASSERT_LT(index, dialogs.size());
    const seam::FileDialogRequest& dialog = dialogs[index].request;
    EXPECT_EQ(dialog.save, save);
    EXPECT_EQ(dialog.owner, mainWindow);
    EXPECT_EQ(dialog.filter, filter);
    EXPECT_EQ(dialog.filterIndex, 2u);
    EXPECT_EQ(dialog.flags, flags);
    EXPECT_FALSE(dialog.ownerEnabled);
    EXPECT_TRUE(dialogs[index].busyMeanwhile);
  }
  // Walks the program's own document list, so it is called from a step, while the entries are
  // still there. Files that the user adds are starting points, hence depth 0 and still to be
  // scanned. The checks are EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  static std::vector<std::string> DocumentPaths() {
    std::vector<std::string> paths;
    for (DocumentEntry* entry = documentList.head; entry; entry = entry->next) {
      EXPECT_EQ(entry->depth, 0);
      EXPECT_TRUE(entry->toBeScanned);
      paths.push_back(entry->path);
    }
    return paths;
  }
};

// The three ways to leave must lead to the same question. The second step proves that the refusal
// was respected: it runs only if the loop is still going, and it looks for the window with all 26
// children, so that a half-finished close would show.
TEST_F(CommandsTest, QuittingAsksFirstAndNoChangesNothing) {
  struct Case {
    const char* name;
    std::function<void()> ask;
  } cases[] = {
      {"the title bar's close button", [] { seam::UserClose(mainWindow); }},
      {"\"&Konec\"", [] { seam::Click(ControlAt(kQuitSlot)); }},
      {"Escape", [] { seam::PressKey(VK_ESCAPE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithCautiousUser();
    bool stillThere = false;
    int result = RunProgram({c.ask, [&] {
                               stillThere = seam::IsVisibleOnScreen(mainWindow) &&
                                            seam::Children(mainWindow).size() == 26;
                             }});
    EXPECT_EQ(result, 0);  // the program ended after the last step, not before
    EXPECT_TRUE(stillThere);
    ASSERT_EQ(boxes.size(), 1u);
    ExpectBox(0, kQuitQuestion, MB_YESNO | MB_ICONQUESTION);
    // The question raises busy while it is open, and declining it has to bring busy back to 0.
    EXPECT_TRUE(boxes[0].busyMeanwhile);
    EXPECT_EQ(busy, 0);
  }
}

// With IDYES queued the loop ends before the second step, so reached has to stay false.
TEST_F(CommandsTest, YesToTheQuestionEndsTheLoopWithZero) {
  answers = {IDYES};
  bool reached = false;
  int result = RunProgram({[] { seam::Click(ControlAt(kQuitSlot)); }, [&] { reached = true; }});
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(reached);
  EXPECT_EQ(boxes.size(), 1u);
}

// Box 101 takes input only while box 100 is checked, and the field only while both are. Unchecking
// box 100 also unchecks box 101, which shows in the last step: box 100 checked again leaves box
// 101 enabled but unchecked, and the field disabled.
TEST_F(CommandsTest, TheDepthOptionsStayConsistent) {
  struct Step {
    const char* name;
    int click;  // slot
    bool follow, limit, limitEnabled, fieldEnabled;
  } steps[] = {
      {"box 100 checked", 0, true, false, true, false},
      {"box 101 checked", HandleSlotOfBox(kBoxDepthLimit), true, true, true, true},
      {"box 101 unchecked", HandleSlotOfBox(kBoxDepthLimit), true, false, true, false},
      {"box 101 checked again", HandleSlotOfBox(kBoxDepthLimit), true, true, true, true},
      {"box 100 unchecked", 0, false, false, false, false},
      {"box 100 checked again: the field waits for box 101", 0, true, false, true, false},
  };
  std::vector<std::function<void()>> script;
  script.push_back([] {
    // Before anything: box 101 and the field take no input.
    EXPECT_FALSE(seam::IsEnabled(BoxHandle(kBoxDepthLimit)));
    EXPECT_FALSE(seam::IsEnabled(ControlAt(kDepthFieldSlot)));
  });
  for (const Step& step : steps) {
    // Click and check are separate steps, so that the click has been handled when the state is
    // read. Capturing by reference works because step refers to an element of steps, which
    // outlives RunProgram; a loop variable held by value would be gone by then.
    script.push_back([&] { seam::Click(ControlAt(step.click)); });
    script.push_back([&] {
      SCOPED_TRACE(step.name);
      EXPECT_EQ(Checked(kBoxFollowLinks), step.follow);
      EXPECT_EQ(Checked(kBoxDepthLimit), step.limit);
      EXPECT_EQ(seam::CheckState(BoxHandle(kBoxDepthLimit)) == BST_CHECKED, step.limit);
      EXPECT_EQ(seam::IsEnabled(BoxHandle(kBoxDepthLimit)), step.limitEnabled);
      EXPECT_EQ(seam::IsEnabled(ControlAt(kDepthFieldSlot)), step.fieldEnabled);
      // Happens at the second step, when the field is first enabled. At the fourth the text is
      // still there; without the test for an empty field a second 3 would be typed.
      if (step.fieldEnabled && seam::ShownText(ControlAt(kDepthFieldSlot)).empty()) {
        SetFocus(ControlAt(kDepthFieldSlot));
        seam::TypeText("3");
      }
    });
  }
  std::string depthAtEnd;
  script.push_back([&] { depthAtEnd = seam::ShownText(ControlAt(kDepthFieldSlot)); });
  RunProgram(script);
  EXPECT_EQ(depthAtEnd, "3");  // the field keeps its text throughout
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CommandsTest, Box102ChoosesOrDropsTheDirectoryFile) {
  TempDir site;
  std::string chosen = site.Write("Úvod.htm", "<p>");
  std::string other = site.Write("other.htm", "<p>");
  struct State {
    bool checked;
    std::string path, name, label;
    std::size_t dialogs;
  };
  std::vector<State> states;
  // Notes the state at the moment its step runs, since the last command drops the file again and
  // would hide the states before it.
  auto record = [&] {
    states.push_back({Checked(kBoxDirectoryFile), directoryFilePath, directoryFileName,
                      seam::ShownText(ControlAt(kDirectoryLabelSlot)), dialogs.size()});
  };
  // The answers to the dialogs in turn, nullopt for Cancel. Of the four clicks on the box one
  // unchecks it and opens no dialog, so the fourth answer is left for the command sent while the
  // box is checked. The dialog counts in the five states are therefore 1, 1, 2, 3 and 4.
  chosenFiles = {chosen, std::nullopt, other, std::nullopt};
  RunProgram({
      [] { seam::Click(BoxHandle(kBoxDirectoryFile)); },  // checks it: the file is chosen
      record,
      [] { seam::Click(BoxHandle(kBoxDirectoryFile)); },  // unchecks it: dropped, no dialog
      record,
      [] { seam::Click(BoxHandle(kBoxDirectoryFile)); },  // checks it: the dialog is cancelled
      record,
      [] { seam::Click(BoxHandle(kBoxDirectoryFile)); },  // checks it: another file
      record,
      // The command while the box is checked opens the dialog again; its
      // cancelling drops the file chosen before.
      [] { SendMessage(mainWindow, WM_COMMAND, kBoxDirectoryFile, BN_CLICKED); },
      record,
  });
  ASSERT_EQ(states.size(), 5u);
  auto expect = [&](std::size_t i, bool checked, const std::string& path, const char* name,
                    std::size_t dialogCount) {
    SCOPED_TRACE("state " + std::to_string(i));
    EXPECT_EQ(states[i].checked, checked);
    EXPECT_EQ(states[i].path, path);
    EXPECT_EQ(states[i].name, name);
    EXPECT_EQ(states[i].label, name);  // UTF-8 file names show as they are
    EXPECT_EQ(states[i].dialogs, dialogCount);
  };
  expect(0, true, chosen, "Úvod.htm", 1);
  expect(1, false, "", "", 1);
  expect(2, false, "", "", 2);
  expect(3, true, other, "other.htm", 3);
  expect(4, false, "", "", 4);
  for (std::size_t i = 0; i < dialogs.size(); ++i)
    ExpectDialog(i, false, kDocumentsFilter, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  EXPECT_EQ(busy, 0);
}

// Paths are compared without regard to case unless box 104 is checked, and the spelling entered
// first is kept: /site/a.htm stays when /site/A.HTM follows. A duplicate is dropped without a
// message, so the number of dialogs is the sign that Add file was really used twice.
TEST_F(CommandsTest, AddFileEntersEachPathOnceUnderBox104) {
  struct Case {
    const char* name;
    bool caseSensitive;
    std::vector<std::string> chosen;  // one Add file each; "" cancels
    std::vector<std::string> entered;
  } cases[] = {
      {"the same file twice", false, {"/site/a.htm", "/site/a.htm"}, {"/site/a.htm"}},
      {"names that differ in case", false, {"/site/a.htm", "/site/A.HTM"}, {"/site/a.htm"}},
      {"names that differ in case, box 104 checked",
       true,
       {"/site/a.htm", "/site/A.HTM"},
       {"/site/a.htm", "/site/A.HTM"}},
      {"a cancelled dialog adds nothing", false, {"", "/site/b.htm", ""}, {"/site/b.htm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithCautiousUser();
    std::vector<std::function<void()>> steps;
    if (c.caseSensitive)
      steps.push_back([] { seam::Click(BoxHandle(kBoxCaseSensitive)); });
    for (const std::string& path : c.chosen) {
      chosenFiles.push_back(path.empty() ? std::nullopt : std::optional<std::string>(path));
      steps.push_back([] { seam::Click(ControlAt(kAddFileSlot)); });
    }
    std::vector<std::string> entered;
    steps.push_back([&] { entered = DocumentPaths(); });
    RunProgram(steps);
    EXPECT_EQ(entered, c.entered);
    EXPECT_TRUE(boxes.empty());  // nothing is shown either way
    ASSERT_EQ(dialogs.size(), c.chosen.size());
    for (std::size_t i = 0; i < dialogs.size(); ++i)
      ExpectDialog(i, false, kDocumentsFilter, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  }
}

// Save has to look at the list before it asks for a file, as no dialog may open for an empty one.
// Unlike the quit question, this box is shown without busy being raised.
TEST_F(CommandsTest, SaveAndClearOnAnEmptyListOnlySaySo) {
  for (int slot : {kSaveResultsSlot, kClearResultsSlot}) {
    SCOPED_TRACE(slot == kSaveResultsSlot ? "Save" : "Clear");
    StartWithCautiousUser();
    RunProgram({[] { seam::Click(ControlAt(kResultsButtonSlot)); },
                [slot] { seam::Click(ControlAt(slot)); }});
    ASSERT_EQ(boxes.size(), 1u);
    ExpectBox(0, kListEmpty, MB_OK | MB_ICONINFORMATION);
    EXPECT_FALSE(boxes[0].busyMeanwhile);
    EXPECT_TRUE(dialogs.empty());
  }
}

TEST_F(CommandsTest, ClearEmptiesTheListWithoutAQuestion) {
  std::vector<std::string> left;
  RunProgram({[] {
                AddResultLines({"! a (1): b", "! a (2): c"});
                seam::Click(ControlAt(kResultsButtonSlot));
              },
              [] { seam::Click(ControlAt(kClearResultsSlot)); }, [&] { left = ResultLines(); }});
  EXPECT_TRUE(left.empty());
  EXPECT_TRUE(boxes.empty());
}

// Entries are written as the bytes they are and whole, however long. A line feed gets a carriage
// return before it inside an entry too: "b\nc.htm" is saved as "b\r\nc.htm", followed by the
// "\r\n" that ends the entry. The list itself keeps the bare line feed, as the comparison of after
// with the entries shows.
TEST_F(CommandsTest, SaveWritesEveryEntryWholeAndEndsEachWithCrLf) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    std::string file;
  } cases[] = {
      {"three entries",
       {"/s/a.htm", "0! /s/a.htm (3): b.htm", "0* /s/a.htm (4): c.htm"},
       "/s/a.htm\r\n0! /s/a.htm (3): b.htm\r\n0* /s/a.htm (4): c.htm\r\n"},
      {"bytes as held",
       {"! /s/\x9a\xe8.htm (1): \xc3\xa9\xff"},
       "! /s/\x9a\xe8.htm (1): \xc3\xa9\xff\r\n"},
      {"a line feed inside an entry",
       {"! /s/a.htm (2): b\nc.htm"},
       "! /s/a.htm (2): b\r\nc.htm\r\n"},
      {"an entry longer than 1023 bytes",
       {std::string(5000, 'x')},
       std::string(5000, 'x') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithCautiousUser();
    TempDir folder;
    // An existing file, longer than what is saved: it is emptied first.
    std::string path = folder.Write("results.txt", std::string(20000, '?'));
    chosenFiles = {path};
    std::vector<std::string> after;
    RunProgram({[&] {
                  AddResultLines(c.entries);
                  seam::Click(ControlAt(kResultsButtonSlot));
                },
                [] { seam::Click(ControlAt(kSaveResultsSlot)); }, [&] { after = ResultLines(); }});
    EXPECT_EQ(ReadFileBytes(path), c.file);
    EXPECT_EQ(after, c.entries);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(dialogs.size(), 1u);
    ExpectDialog(0, true, kResultsFilter, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    EXPECT_EQ(busy, 0);
  }
}

// Nothing is queued in chosenFiles, and the dialog then counts as cancelled.
TEST_F(CommandsTest, SaveThatIsCancelledWritesNothing) {
  TempDir folder;
  std::string path = folder.Write("results.txt", "kept");
  RunProgram({[] {
                AddResultLines({"! a (1): b"});
                seam::Click(ControlAt(kResultsButtonSlot));
              },
              [] { seam::Click(ControlAt(kSaveResultsSlot)); }});
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(ReadFileBytes(path), "kept");
}

// The paths fail at different moments. A directory and a file in a missing folder cannot be opened
// for writing, while /dev/full opens and then refuses the bytes for lack of space. With buffered
// output that last failure may show only at the flush or close, so a successful open is not enough
// to call the file saved. The list keeps its lines, so that the user can save them elsewhere.
TEST_F(CommandsTest, SaveThatCannotWriteSaysSoAndKeepsTheList) {
  TempDir folder;
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      {"a directory", folder.MakeDirectory("results.txt")},
      {"a folder that does not exist", folder.Path("missing/results.txt")},
      {"a full disk", "/dev/full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // /dev/full is a Linux device; where it does not exist the case is skipped.
    if (c.path == "/dev/full" && !std::filesystem::exists(c.path))
      continue;
    StartWithCautiousUser();
    chosenFiles = {c.path};
    const std::vector<std::string> entries = {"! a (1): b", "* a (2): c"};
    std::vector<std::string> after;
    RunProgram({[&] {
                  AddResultLines(entries);
                  seam::Click(ControlAt(kResultsButtonSlot));
                },
                [] { seam::Click(ControlAt(kSaveResultsSlot)); }, [&] { after = ResultLines(); }});
    ASSERT_EQ(boxes.size(), 1u);
    // The path is appended after the conversion because the message carries it as the bytes the
    // program holds.
    ExpectBox(0, Utf8ToCp1250("Výsledky nelze uložit do souboru '") + c.path + "'.",
              MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(after, entries);
    EXPECT_EQ(busy, 0);
  }
}

// The first run starts from the button, the second from Enter. The first leaves the document list
// empty, so the second finds nothing to check and says so, and the result list still holds the one
// line about gone.htm. The wait cursor and busy must also be gone after a run that had nothing to
// do.
TEST_F(CommandsTest, StartEmptiesTheDocumentListAfterEveryRun) {
  TempDir site;
  std::string page = site.Write("index.htm", "<a href=\"gone.htm\">x</a>\n");
  chosenFiles = {page};
  std::vector<std::size_t> documentsAfter;
  std::vector<std::string> linesAfter;
  bool waitCursorAfter = true;
  RunProgram({[] { seam::Click(ControlAt(kAddFileSlot)); },
              [] { seam::Click(ControlAt(kStartSlot)); },
              [&] { documentsAfter.push_back(documentList.size()); },
              // No document added in between: the second run finds none.
              [] { seam::PressKey(VK_RETURN); },
              [&] {
                documentsAfter.push_back(documentList.size());
                linesAfter = ResultLines();
                waitCursorAfter = seam::WaitCursorShown();
              }});
  EXPECT_EQ(documentsAfter, (std::vector<std::size_t>{0, 0}));
  EXPECT_EQ(linesAfter, (std::vector<std::string>{"! " + page + " (1): gone.htm"}));
  ASSERT_EQ(boxes.size(), 1u);
  ExpectBox(0, kNothingToCheck, MB_OK | MB_ICONINFORMATION);
  EXPECT_TRUE(boxes[0].busyMeanwhile);
  EXPECT_FALSE(waitCursorAfter);
  EXPECT_EQ(busy, 0);
}

TEST_F(CommandsTest, InputDuringARunWaitsForItsEnd) {
  // A document that disappears before the run makes the run ask Retry or
  // Cancel; meanwhile the user clicks "&Konec" and drags the frame.
  TempDir site;
  std::string page = site.Write("index.htm", "<p>");
  chosenFiles = {page};
  bool quitAskedDuringRun = false;
  bool runGoingOn = false;
  RECT resizedDuringRun{};
  // Called while a message box is open, here from inside the run. runGoingOn is up only during the
  // click and the drag, so a quit question opened straight from the click would be noticed. The
  // document list is a second sign: it still holds the page until the run has ended.
  duringBox = [&](const seam::MessageBoxRequest& request) {
    if ((request.type & kMessageBoxButtonsMask) == MB_RETRYCANCEL) {
      runGoingOn = true;
      seam::Click(ControlAt(kQuitSlot));
      seam::UserResize(mainWindow, 470, 320);
      resizedDuringRun = WindowRect(mainWindow);
      runGoingOn = false;
    } else if (request.text == kQuitQuestion) {
      quitAskedDuringRun = runGoingOn || documentList.size() != 0;
    }
  };
  RunProgram({[] { seam::Click(ControlAt(kAddFileSlot)); },
              [&] {
                std::filesystem::remove(page);
                seam::Click(ControlAt(kStartSlot));
              }});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].request.type, static_cast<UINT>(MB_RETRYCANCEL));
  EXPECT_TRUE(boxes[0].busyMeanwhile);
  ExpectBox(1, kQuitQuestion, MB_YESNO | MB_ICONQUESTION);
  EXPECT_FALSE(quitAskedDuringRun);
  // The size rule let the drag through untouched while the run was busy.
  EXPECT_EQ(resizedDuringRun.bottom - resizedDuringRun.top, 320);
  EXPECT_EQ(resultsShown, 0);
}

// A long run is seen to fill the result list: while it works, the rows in
// view follow the newest lines, captured as the screen is painted, and at
// its end they show its last line. A list that the user scrolled back
// before the run stays where it was.
TEST_F(CommandsTest, TheResultListIsSeenToFillDuringALongRun) {
  TempDir site;
  // Large enough for the run to last over several timer ticks: the checks below need more than
  // 10000 lines and at least three different views.
  const std::string index =
      testing::WriteSite(site.path().string(), testing::SiteShape::kWideTree, 30000);
  std::vector<std::vector<std::string>> captures;
  QTimer capture;
  // The timer can fire during a run only if the run lets Qt deliver events, and busy keeps out the
  // views from before and after. The timer is declared after captures, so it is destroyed before
  // the vector that this lambda fills.
  QObject::connect(&capture, &QTimer::timeout, [&] {
    if (busy)
      captures.push_back(seam::ListRowsInView(ControlAt(kResultListSlot)));
  });
  struct Run {
    std::vector<std::vector<std::string>> captures;
    std::vector<std::string> inViewBefore;
    std::vector<std::string> inViewAtTheEnd;
    std::vector<std::string> lines;
  } runs[2];
  // The view is noted and the timer started before the click, so that the beginning of the run is
  // not missed. Both runs share captures; without the clearing, the second would include the views
  // of the first.
  auto start = [&](Run& run) {
    run.inViewBefore = seam::ListRowsInView(ControlAt(kResultListSlot));
    captures.clear();
    capture.start(5);
    seam::Click(ControlAt(kStartSlot));
  };
  // A step of its own after start, when the run is over. It copies captures before the next start
  // clears them.
  auto ended = [&](Run& run) {
    capture.stop();
    run.captures = captures;
    run.inViewAtTheEnd = seam::ListRowsInView(ControlAt(kResultListSlot));
    run.lines = ResultLines();
  };
  std::vector<std::function<void()>> steps = {[] { seam::Click(ControlAt(kResultsButtonSlot)); }};
  // Box 100 makes the run go on through the tree; the other two list good and repeated links,
  // which otherwise leave no line.
  for (OptionBoxId box : {kBoxFollowLinks, kBoxOk, kBoxAlreadyChecked})
    steps.push_back([box] { seam::Click(BoxHandle(box)); });
  chosenFiles = {index, index};
  steps.push_back([] { seam::Click(ControlAt(kAddFileSlot)); });
  steps.push_back([&] { start(runs[0]); });
  steps.push_back([&] { ended(runs[0]); });
  // The second run after the list is scrolled back to its first line.
  steps.push_back([] { seam::Click(ControlAt(kAddFileSlot)); });
  steps.push_back([] {
    SetFocus(ControlAt(kResultListSlot));
    seam::PressKey(VK_END);
    seam::PressKey(VK_HOME);
  });

  steps.push_back([&] { start(runs[1]); });
  steps.push_back([&] { ended(runs[1]); });
  RunProgram(steps);

  const std::vector<std::string>& lines = runs[0].lines;
  ASSERT_GT(lines.size(), 10000u);
  std::set<std::vector<std::string>> distinct;
  // Index in lines of the first row of the view examined last. The next search starts there, so
  // the lines above it are not considered: after a view that began at 40, the next must begin at
  // 40 or later.
  std::size_t lastShown = 0;
  for (const std::vector<std::string>& rows : runs[0].captures) {
    if (rows.empty())
      continue;
    distinct.insert(rows);
    // A later capture shows later lines, consecutive ones.
    auto at = std::find(lines.begin() + long(lastShown), lines.end(), rows.front());
    ASSERT_NE(at, lines.end()) << rows.front();
    // Has to hold before std::equal, which reads as many lines from at as there are rows.
    ASSERT_LE(rows.size(), std::size_t(lines.end() - at));
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), at)) << rows.front();
    lastShown = std::size_t(at - lines.begin());
  }
  // Equal views count once, so three distinct ones mean that the list moved on while the run was
  // still busy.
  EXPECT_GE(distinct.size(), 3u) << runs[0].captures.size() << " captures";
  ASSERT_FALSE(runs[0].inViewAtTheEnd.empty());
  EXPECT_EQ(runs[0].inViewAtTheEnd.back(), lines.back());

  // Scrolled back, the list stays at its first line while the second run
  // adds its lines below.
  EXPECT_EQ(runs[1].lines.size(), 2 * lines.size());
  ASSERT_FALSE(runs[1].inViewBefore.empty());
  EXPECT_EQ(runs[1].inViewBefore.front(), lines.front());
  EXPECT_EQ(runs[1].inViewAtTheEnd, runs[1].inViewBefore);
  for (const std::vector<std::string>& rows : runs[1].captures)
    EXPECT_TRUE(rows.empty() || rows == runs[1].inViewBefore);
}

// A click and a key that arrive while a run works are handled when it has
// ended, whether or not it ends with the statistics box: neither the box
// nor the run takes them.
TEST_F(CommandsTest, ClicksAndKeysDuringARunAreHandledAfterIt) {
  TempDir site;
  std::string page = site.Write("index.htm", "<a href=\"gone.htm\">x</a>\n");
  for (bool statistics : {false, true}) {
    SCOPED_TRACE(statistics ? "with the statistics" : "without the statistics");
    StartWithCautiousUser();
    chosenFiles = {page};
    // Both start as true, the wrong answer, so the case with statistics fails if its box never
    // opens and the callback never sets them.
    bool rootLinksDuringBox = true;
    bool quitAskedDuringBox = true;
    // The quit question comes through here too and is passed over, so that the values are those
    // from the statistics box.
    duringBox = [&](const seam::MessageBoxRequest& request) {
      if (request.text == kQuitQuestion)
        return;
      rootLinksDuringBox = Checked(kBoxRootLinks);
      quitAskedDuringBox = boxes.size() > 1;
    };
    bool rootLinksAfter = false;
    std::vector<std::function<void()>> steps;
    if (statistics)
      steps.push_back([] { seam::Click(BoxHandle(kBoxStatistics)); });
    steps.push_back([] { seam::Click(ControlAt(kAddFileSlot)); });
    steps.push_back([] {
      seam::Click(ControlAt(kStartSlot));
      // Given the next time the run lets Qt deliver events: a click on box
      // 103, then Escape (the quit question).
      QTimer::singleShot(0, [] {
        seam::Click(BoxHandle(kBoxRootLinks));
        SetFocus(ControlAt(kAddFileSlot));
        seam::PressKey(VK_ESCAPE);
      });
    });
    steps.push_back([&] { rootLinksAfter = Checked(kBoxRootLinks); });
    RunProgram(steps);
    EXPECT_TRUE(rootLinksAfter);
    // The Escape that was held back opens the quit question in both cases, as the last box; the
    // statistics add one before it.
    ASSERT_EQ(boxes.size(), statistics ? 2u : 1u);
    if (statistics) {
      EXPECT_FALSE(rootLinksDuringBox);
      EXPECT_FALSE(quitAskedDuringBox);
    }
    EXPECT_EQ(boxes.back().request.text, kQuitQuestion);
  }
}

// index.htm is at depth 0, a.htm at 1 and b.htm at 2, so a limit of 1 lets the first two through.
// A field that holds no number counts as 0, which leaves the added file alone. In the last row the
// field holds 0 but all three are processed: box 101 decides whether the text counts.
TEST_F(CommandsTest, StartReadsTheBoxesAndTheDepthFieldAsTheyStand) {
  // index.htm -> a.htm -> b.htm, followed; the depth typed into the field
  // limits how far.
  TempDir site;
  std::string index = site.Write("index.htm", "<a href=\"a.htm\">a</a>\n");
  std::string a = site.Write("a.htm", "<a href=\"b.htm\">b</a>\n");
  std::string b = site.Write("b.htm", "<p>\n");
  struct Case {
    const char* name;
    bool limit;         // box 101
    const char* typed;  // into the depth field
    std::vector<std::string> processed;
  } cases[] = {
      {"no limit", false, "", {index, a, b}},
      {"a limit of 1", true, "1", {index, a}},
      {"a limit of 0", true, "0", {index}},
      {"a field without a number limits to 0", true, "x", {index}},
      {"a text typed but box 101 unchecked again", false, "0", {index, a, b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithCautiousUser();
    chosenFiles = {index};
    std::vector<std::string> lines;
    RunProgram({[] {
                  seam::Click(ControlAt(kResultsButtonSlot));
                  seam::Click(BoxHandle(kBoxFollowLinks));
                },
                [] {
                  seam::Click(BoxHandle(kBoxProcessedFiles));
                  // Checked in the rows without a limit as well, because the field takes no typing
                  // until box 101 is checked; those rows uncheck it in the next step.
                  seam::Click(BoxHandle(kBoxDepthLimit));
                },
                [&] {
                  SetFocus(ControlAt(kDepthFieldSlot));
                  seam::TypeText(c.typed);
                  if (!c.limit)
                    seam::Click(BoxHandle(kBoxDepthLimit));
                },
                [] { seam::Click(ControlAt(kAddFileSlot)); },
                [] { seam::Click(ControlAt(kStartSlot)); }, [&] { lines = ResultLines(); }});
    EXPECT_EQ(lines, c.processed);
    EXPECT_TRUE(boxes.empty());
  }
}

// The window shares the engine with zarvinek-check: a page that a LINK of
// a page's head met first is checked once an A link reaches it.
TEST_F(CommandsTest, PageFirstMetThroughLinkIsCheckedWhenAnALinkFollows) {
  TempDir site;
  // The LINK comes before the A link to the same page. If meeting b.html through LINK counted as
  // checking it, the A link would find it done and its broken link would never be listed.
  std::string a = site.Write("a.html", "<link rel=next href=b.html><a href=b.html>b</a>");
  std::string b = site.Write("b.html", "<a href=\"missing.html\">m</a>");
  StartWithCautiousUser();
  chosenFiles = {a};
  std::vector<std::string> lines;
  RunProgram({[] {
                seam::Click(ControlAt(kResultsButtonSlot));
                seam::Click(BoxHandle(kBoxFollowLinks));
              },
              [] { seam::Click(BoxHandle(kBoxProcessedFiles)); },
              [] { seam::Click(ControlAt(kAddFileSlot)); },
              [] { seam::Click(ControlAt(kStartSlot)); }, [&] { lines = ResultLines(); }});
  EXPECT_EQ(lines, (std::vector<std::string>{a, b, "! " + b + " (1): missing.html"}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CommandsTest, ASiteCheckedFromTheWindowAndSaved) {
  TempDir site;
  std::string index = site.Write("index.htm",
                                 "<html><body>\n"
                                 "<a href=\"a.htm\">A</a>\n"
                                 "<a href=\"missing.htm\">gone</a>\n"
                                 "<a href=\"mailto:jana@example.cz\">mail</a>\n"
                                 "<a href=\"#top\">top</a>\n"
                                 "<img src=\"logo.gif\">\n"
                                 "<a href=\"a.htm\">again</a>\n"
                                 "</body></html>\n");
  std::string a =
      site.Write("a.htm", "<p><a href=\"index.htm\">home</a>\n<img src=\"logo.gif\"></p>\n");
  site.Write("logo.gif", "GIF89a");
  std::string saved = site.Path("výsledky.txt");
  // One queue serves both dialogs in the order they open: Add file takes the index, Save takes the
  // second path.
  chosenFiles = {index, saved};
  // A link's line has the depth, the verdict, the page, the line number and the target; a file
  // that was read is listed by its path, ahead of its links. logo.gif is '*' when first met and
  // '@' when a.htm uses it again. index.htm is '@' too, because the run began with it.
  const std::vector<std::string> expected = {
      index,
      "0* " + index + " (2): a.htm",
      "0! " + index + " (3): missing.htm",
      "0: " + index + " (4): mailto:jana@example.cz",
      "0# " + index + " (5): #top",
      "0* " + index + " (6): logo.gif",
      "0@ " + index + " (7): a.htm",
      a,
      "1@ " + a + " (1): index.htm",
      "1@ " + a + " (2): logo.gif",
  };
  // The list shows the run's lines behind the statistics.
  int rowsShownMeanwhile = 0;
  // The only box in this test is the statistics, so this counts the rows that the list shows while
  // the box is still open.
  duringBox = [&](const seam::MessageBoxRequest&) {
    rowsShownMeanwhile = seam::ListRowsShown(ControlAt(kResultListSlot));
  };
  std::vector<std::string> lines;
  int rowsShown = 0;
  std::string rowShown;
  std::vector<std::function<void()>> steps = {
      [] { seam::Click(ControlAt(kResultsButtonSlot)); },
      [] { seam::Click(ControlAt(kAddFileSlot)); },
  };
  // Slot 0 makes the run follow links. The others bring the depths, the file paths, the further
  // verdicts and the statistics that are expected here.
  for (int slot : {0, 5, 6, 7, 8, 9, 10, 11})
    steps.push_back([slot] { seam::Click(ControlAt(slot)); });
  steps.push_back([] { seam::Click(ControlAt(kStartSlot)); });
  steps.push_back([&] {
    lines = ResultLines();
    rowsShown = seam::ListRowsShown(ControlAt(kResultListSlot));
    rowShown = seam::ListShownRow(ControlAt(kResultListSlot), 2);
    seam::Click(ControlAt(kSaveResultsSlot));
  });
  RunProgram(steps);
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(rowsShownMeanwhile, 10);
  EXPECT_EQ(rowsShown, 10);
  EXPECT_EQ(rowShown, expected[2]);
  ASSERT_EQ(boxes.size(), 1u);
  // The figures can be counted from expected: ten lines less two file paths leave eight links, and
  // 2 + 1 + 1 + 1 + 3 makes eight again. The depth of 1 is that of a.htm.
  ExpectBox(0,
            Utf8ToCp1250("prozkoumaných souborů: 2\n"
                         "nalezených odkazů: 8\n"
                         "maximální dosažená hloubka: 1\n"
                         "\n"
                         "Odkazy v pořádku (*): 2\n"
                         "Vadné odkazy (!): 1\n"
                         "Odkazy do téhož dokumentu (#): 1\n"
                         "Nezkontrolované odkazy (:): 1\n"
                         "Dříve zkontrolované odkazy (@): 3"),
            MB_OK | MB_ICONINFORMATION);
  std::string file;
  for (const std::string& line : expected)
    file += line + "\r\n";
  EXPECT_EQ(ReadFileBytes(saved), file);
  EXPECT_EQ(documentList.size(), 0u);
}

}  // namespace
}  // namespace zarvinek
