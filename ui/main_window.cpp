/*
 * Defines the state that the main window's commands share and the constant table that describes
 * its child controls. Captions become CP1250 bytes while compiling; the table's rows point to
 * them, beside each control's class, style, place, identifier and slot. The slot is the index of
 * the control's handle in controlHandles. The variables and the table start out in the same
 * collapsed state: the panel's boxes, list and buttons are disabled, and the list has no size.
 */
#include "ui/main_window.h"

#include "platform/codepage.h"

namespace zarvinek {
namespace {

/// One slot of the option captions; a caption that does not fit stops the
/// compilation.
template <std::size_t N>
consteval std::array<char, kOptionCaptionSize> OptionCaption(
    const codepage_detail::Cp1250Bytes<N>& text) {
  // A text of exactly kOptionCaptionSize bytes is refused too, as one byte must stay zero to end
  // it. Reaching the throw in a consteval function is a compile error, never an exception.
  if (text.size >= kOptionCaptionSize)
    throw "an option caption holds at most 54 bytes";
  std::array<char, kOptionCaptionSize> slot{};
  for (std::size_t i = 0; i < text.size; ++i)
    slot[i] = text.bytes[i];
  return slot;
}

// Static storage matters here: controlTable keeps bare c_str() pointers into these objects for the
// program's whole life.
constexpr auto kOptionsGroup = "&Možnosti"_cp1250;
constexpr auto kLevels = "úrovní"_cp1250;
constexpr auto kStart = "&Start"_cp1250;
constexpr auto kQuit = "&Konec"_cp1250;
constexpr auto kAddFile = "&Přidat soubor…"_cp1250;
constexpr auto kShowResults = "&Výsledky >>"_cp1250;
constexpr auto kDisplayGroup = "&Zobrazení"_cp1250;
constexpr auto kClearResults = "V&yčistit výsledky"_cp1250;
constexpr auto kSaveResults = "&Uložit výsledky…"_cp1250;
constexpr auto kCaption = "Zarvinek"_cp1250;

// BS_AUTOCHECKBOX toggles the box before the click is reported, so the click commands read the new
// state.
constexpr DWORD kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kPushButton = BS_PUSHBUTTON | WS_TABSTOP;

}  // namespace

// Index, slot and identifier go together: caption n belongs to slot n and identifier 100 + n, so
// caption 6 labels box 106 in slot 6. Reordering the texts would relabel the boxes without
// changing what they do.
const std::array<std::array<char, kOptionCaptionSize>, 12> optionCaptions = {
    OptionCaption("Zkontrolovat také dokumenty, na něž vede odkaz"_cp1250),
    OptionCaption("Hloubku procházení omezit na:"_cp1250),
    OptionCaption("Při odkazu na adresář použít soubor…"_cp1250),
    OptionCaption("Kontrolovat také odkazy vedoucí do kořenového adresáře"_cp1250),
    OptionCaption("Rozlišovat malá a velká písmena v názvech souborů"_cp1250),
    OptionCaption("Po skončení zobrazit celkovou statistiku"_cp1250),
    OptionCaption("Zpracované soubory"_cp1250),
    OptionCaption("Hloubka odkazů"_cp1250),
    OptionCaption("Nezkontrolované odkazy"_cp1250),
    OptionCaption("Odkazy v pořádku"_cp1250),
    OptionCaption("Dříve zkontrolované odkazy"_cp1250),
    OptionCaption("Odkazy do téhož dokumentu"_cp1250),
};

HWND mainWindow = nullptr;
std::array<HWND, kSlotCount> controlHandles{};
std::int16_t windowWidth = 470;
std::int16_t collapsedHeight = 258;
std::int16_t expandedHeight = 480;
// Changes in two ways: ToggleResultsPanel inverts it before resizing the window, and the size rule
// sets it from the height asked for, so a drag can change it too.
std::uint16_t resultsShown = 0;
// While this is set, size changes pass through unaltered. It is a flag, not a count, so commands
// that set it must not nest: the inner one would clear it for the outer.
std::uint16_t busy = 0;
char depthText[kTextBufferSize] = "";
// Filled and emptied together with directoryFileName; both are empty while no directory file is
// chosen.
char directoryFilePath[kTextBufferSize] = "";
char directoryFileName[kTextBufferSize] = "";
DocumentList documentList;

const char* const kProgramCaption = kCaption.c_str();

// clang-format off
const std::array<ControlRow, kControlCount> controlTable = {{
    // The options.
    {"Button", kOptionsGroup.c_str(), BS_GROUPBOX, 16, 8, 432, 176, 0, kNoSlot},
    {"Button", optionCaptions[0].data(), kCheckBox, 32, 32, 400, 20, 100, 0},
    {"Button", optionCaptions[1].data(), kCheckBox | WS_DISABLED, 56, 56, 220, 20, 101, 1},
    {"Static", "", SS_BLACKFRAME, 280, 55, 50, 22, 0, kNoSlot},
    {"Edit", depthText, ES_AUTOHSCROLL | ES_OEMCONVERT | WS_TABSTOP | WS_DISABLED, 281, 56, 48, 20, kDepthFieldId, kDepthFieldSlot},
    {"Static", kLevels.c_str(), SS_LEFT, 336, 57, 44, 16, 0, kNoSlot},
    {"Button", optionCaptions[2].data(), kCheckBox, 32, 80, 400, 20, 102, 2},
    {"Button", optionCaptions[3].data(), kCheckBox, 32, 104, 400, 20, 103, 3},
    {"Button", optionCaptions[4].data(), kCheckBox, 32, 128, 400, 20, 104, 4},
    {"Button", optionCaptions[5].data(), kCheckBox, 32, 152, 400, 20, 105, 5},
    {"Static", "", SS_LEFT, 300, 81, 100, 16, 0, kDirectoryLabelSlot},
    // The push buttons.
    {"Button", kStart.c_str(), BS_DEFPUSHBUTTON | WS_TABSTOP, 16, 192, 96, 28, kStartId, kStartSlot},
    {"Button", kQuit.c_str(), kPushButton, 120, 192, 96, 28, kQuitId, kQuitSlot},
    {"Button", kAddFile.c_str(), kPushButton, 224, 192, 120, 28, kAddFileId, kAddFileSlot},
    {"Button", kShowResults.c_str(), kPushButton, 352, 192, 96, 28, kResultsButtonId, kResultsButtonSlot},
    // The results panel: the list and its frame get their size, and the two
    // buttons their place, when the panel is shown.
    {"Button", kDisplayGroup.c_str(), BS_GROUPBOX, 16, 232, 432, 104, 0, kNoSlot},
    {"Button", optionCaptions[6].data(), kCheckBox | WS_DISABLED, 32, 256, 184, 20, 106, 6},
    {"Button", optionCaptions[7].data(), kCheckBox | WS_DISABLED, 32, 280, 184, 20, 107, 7},
    {"Button", optionCaptions[8].data(), kCheckBox | WS_DISABLED, 32, 304, 184, 20, 108, 8},
    {"Button", optionCaptions[9].data(), kCheckBox | WS_DISABLED, 232, 256, 208, 20, 109, 9},
    {"Button", optionCaptions[10].data(), kCheckBox | WS_DISABLED, 232, 280, 208, 20, 110, 10},
    {"Button", optionCaptions[11].data(), kCheckBox | WS_DISABLED, 232, 304, 208, 20, 111, 11},
    {"Static", "", SS_BLACKFRAME, 16, 352, 0, 0, 0, kResultFrameSlot},
    {"Listbox", "", LBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP | WS_DISABLED, 18, 354, 0, 0, kResultListId, kResultListSlot},
    {"Button", kClearResults.c_str(), kPushButton | WS_DISABLED, 188, 496, 132, 28, kClearResultsId, kClearResultsSlot},
    {"Button", kSaveResults.c_str(), kPushButton | WS_DISABLED, 328, 496, 120, 28, kSaveResultsId, kSaveResultsSlot},
}};
// clang-format on

}  // namespace zarvinek
