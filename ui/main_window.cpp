/*
 * Holds the main window's program-wide state and the constant table that describes its controls.
 * Captions are converted to code page 1250 during compilation, and BoxRow joins those of the
 * option boxes with their identifiers and slots to form table rows. The rows store pointers, not
 * copies, so the texts they refer to have static storage. The starting values and the table
 * describe the same state, a collapsed window with the results panel disabled, and must be changed
 * together.
 */
#include "ui/main_window.h"

#include "platform/codepage.h"

namespace zarvinek {
namespace {

/// The captions of the table of boxes in code page 1250, each in its slot;
/// a caption that does not fit stops the compilation.
consteval std::array<std::array<char, kOptionCaptionSize>, kOptionBoxCount> OptionCaptions() {
  // Zero-filled, so the bytes after each copied caption serve as its terminating zero.
  std::array<std::array<char, kOptionCaptionSize>, kOptionBoxCount> captions{};
  // Captions are stored in the order of kOptionBoxes, but BoxRow finds them by identifier less
  // 100. The two agree only while that table lists the boxes in ascending order without gaps: box
  // 104 takes entry 4.
  for (std::size_t box = 0; box < kOptionBoxCount; ++box) {
    auto bytes = codepage_detail::EncodeUtf8<kOptionCaptionSize>(kOptionBoxes[box].caption);
    for (std::size_t i = 0; i < bytes.size; ++i)
      captions[box][i] = bytes.bytes[i];
  }
  return captions;
}

constexpr auto kOptionsGroup = "&Možnosti"_cp1250;
constexpr auto kLevels = "úrovní"_cp1250;
constexpr auto kStart = "&Start"_cp1250;
constexpr auto kQuit = "&Konec"_cp1250;
constexpr auto kAddFile = "&Přidat soubor…"_cp1250;
// The caption for a hidden panel, matching the initial 0 of resultsShown.
constexpr auto kShowResults = "&Výsledky >>"_cp1250;
constexpr auto kDisplayGroup = "&Zobrazení"_cp1250;
constexpr auto kClearResults = "V&yčistit výsledky"_cp1250;
constexpr auto kSaveResults = "&Uložit výsledky…"_cp1250;
constexpr auto kCaption = "Zarvinek"_cp1250;

// An automatic check box toggles itself before its command arrives, so the commands read the new
// state.
constexpr DWORD kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kPushButton = BS_PUSHBUTTON | WS_TABSTOP;

}  // namespace

const std::array<std::array<char, kOptionCaptionSize>, kOptionBoxCount> optionCaptions =
    OptionCaptions();

namespace {

/// The row of option box `box`: its caption from the table, its identifier
/// and its slot.
constexpr ControlRow BoxRow(OptionBoxId box, DWORD style, int x, int y, int width, int height) {
  // One slot number selects both the caption and the place of the handle. `style` only adds to the
  // common check box style, so 0 means an enabled box with nothing special.
  return {"Button",
          optionCaptions[static_cast<std::size_t>(HandleSlotOfBox(box))].data(),
          kCheckBox | style,
          x,
          y,
          width,
          height,
          box,
          HandleSlotOfBox(box)};
}

}  // namespace

HWND mainWindow = nullptr;
// All null until the controls are created. kNoSlot is -1 and must not reach ControlAt, whose cast
// would turn it into a huge index.
std::array<HWND, kSlotCount> controlHandles{};
std::int16_t windowWidth = 470;
std::int16_t collapsedHeight = 258;
std::int16_t expandedHeight = 480;
// ToggleResultsPanel inverts this before it resizes the window, and the size rule sets it after a
// drag.
std::uint16_t resultsShown = 0;
// A flag, not a count: a command nested in another would clear it for both.
std::uint16_t busy = 0;
// Also the initial caption of the depth field in controlTable, which therefore starts empty.
char depthText[kTextBufferSize] = "";
// Set and emptied together with directoryFileName by DirectoryFileClicked; both are empty while no
// directory file is chosen.
char directoryFilePath[kTextBufferSize] = "";
char directoryFileName[kTextBufferSize] = "";
// Filled by AddFileToCheck and emptied after each run, including one cut short by too many open
// files.
DocumentList documentList;

const char* const kProgramCaption = kCaption.c_str();

// clang-format off
const std::array<ControlRow, kControlCount> controlTable = {{
    // The options.
    {"Button", kOptionsGroup.c_str(), BS_GROUPBOX, 16, 8, 432, 176, 0, kNoSlot},
    BoxRow(kBoxFollowLinks, 0, 32, 32, 400, 20),
    BoxRow(kBoxDepthLimit, WS_DISABLED, 56, 56, 220, 20),
    {"Static", "", SS_BLACKFRAME, 280, 55, 50, 22, 0, kNoSlot},
    {"Edit", depthText, ES_AUTOHSCROLL | ES_OEMCONVERT | WS_TABSTOP | WS_DISABLED, 281, 56, 48, 20, kDepthFieldId, kDepthFieldSlot},
    {"Static", kLevels.c_str(), SS_LEFT, 336, 57, 44, 16, 0, kNoSlot},
    BoxRow(kBoxDirectoryFile, 0, 32, 80, 400, 20),
    BoxRow(kBoxRootLinks, 0, 32, 104, 400, 20),
    BoxRow(kBoxCaseSensitive, 0, 32, 128, 400, 20),
    BoxRow(kBoxStatistics, 0, 32, 152, 400, 20),
    {"Static", "", SS_LEFT, 300, 81, 100, 16, 0, kDirectoryLabelSlot},
    // The push buttons.
    {"Button", kStart.c_str(), BS_DEFPUSHBUTTON | WS_TABSTOP, 16, 192, 96, 28, kStartId, kStartSlot},
    {"Button", kQuit.c_str(), kPushButton, 120, 192, 96, 28, kQuitId, kQuitSlot},
    {"Button", kAddFile.c_str(), kPushButton, 224, 192, 120, 28, kAddFileId, kAddFileSlot},
    {"Button", kShowResults.c_str(), kPushButton, 352, 192, 96, 28, kResultsButtonId, kResultsButtonSlot},
    // The results panel: the list and its frame get their size, and the two
    // buttons their place, when the panel is shown.
    {"Button", kDisplayGroup.c_str(), BS_GROUPBOX, 16, 232, 432, 104, 0, kNoSlot},
    BoxRow(kBoxProcessedFiles, WS_DISABLED, 32, 256, 184, 20),
    BoxRow(kBoxShowDepth, WS_DISABLED, 32, 280, 184, 20),
    BoxRow(kBoxUnchecked, WS_DISABLED, 32, 304, 184, 20),
    BoxRow(kBoxOk, WS_DISABLED, 232, 256, 208, 20),
    BoxRow(kBoxAlreadyChecked, WS_DISABLED, 232, 280, 208, 20),
    BoxRow(kBoxSameDocument, WS_DISABLED, 232, 304, 208, 20),
    {"Static", "", SS_BLACKFRAME, 16, 352, 0, 0, 0, kResultFrameSlot},
    {"Listbox", "", LBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP | WS_DISABLED, 18, 354, 0, 0, kResultListId, kResultListSlot},
    {"Button", kClearResults.c_str(), kPushButton | WS_DISABLED, 188, 496, 132, 28, kClearResultsId, kClearResultsSlot},
    {"Button", kSaveResults.c_str(), kPushButton | WS_DISABLED, 328, 496, 120, 28, kSaveResultsId, kSaveResultsSlot},
}};
// clang-format on

}  // namespace zarvinek
