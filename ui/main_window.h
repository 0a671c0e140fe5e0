// The main window of Zarvinek: its program-wide variables, the identifiers
// and slots of its controls, and the table from which WinMain makes them.
//
// Everything here lives as long as the program and is used on its one
// thread only. Texts are code page 1250 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/document_list.h"
#include "engine/option_boxes.h"
#include "platform/win16/win16.h"

namespace zarvinek {

/// Fixed text buffers: at most 1023 bytes of text and the terminating zero.
inline constexpr std::size_t kTextBufferSize = 1024;

/// Control identifiers, as WM_COMMAND carries them. 1 and 2 are the
/// platform's IDOK and IDCANCEL, so Enter starts a run and Escape asks to
/// quit; the option boxes are 100 to 111 (OptionBoxId, engine/option_boxes.h).
/// Group boxes, frames and labels have 0.
enum ControlId : int {
  kStartId = IDOK,
  kQuitId = IDCANCEL,
  kAddFileId = 3,
  kResultsButtonId = 4,
  kResultListId = 5,
  kSaveResultsId = 6,
  kDepthFieldId = 7,
  kClearResultsId = 8,
};

/// Where a control's handle stands in `controlHandles`. The option boxes
/// come first, each at its identifier less 100 (HandleSlotOfBox); the other
/// controls that the commands address follow.
enum HandleSlot : int {
  kDepthFieldSlot = 12,
  kDirectoryLabelSlot = 13,
  kStartSlot = 14,
  kQuitSlot = 15,
  kAddFileSlot = 16,
  kResultsButtonSlot = 17,
  kResultListSlot = 18,
  kResultFrameSlot = 19,
  kSaveResultsSlot = 20,
  kClearResultsSlot = 21,
  kSlotCount = 22,
  kNoSlot = -1,
};

constexpr int HandleSlotOfBox(OptionBoxId box) {
  return box - kFirstOptionBox;
}

/// One control of the main window. `style` is the control's style without
/// WS_CHILD, which every control has.
struct ControlRow {
  const char* className;
  const char* caption;
  DWORD style;
  int x;
  int y;
  int width;
  int height;
  int id;
  int slot;
};

inline constexpr std::size_t kControlCount = 26;

/// The 26 controls, in the order in which WinMain creates them.
extern const std::array<ControlRow, kControlCount> controlTable;

/// The captions of the option boxes 100 to 111 in code page 1250, in slots
/// of 55 bytes (at most 54 bytes of text and the terminating zero).
inline constexpr std::size_t kOptionCaptionSize = 55;
extern const std::array<std::array<char, kOptionCaptionSize>, kOptionBoxCount> optionCaptions;

// The program-wide variables of the window.
extern HWND mainWindow;
extern std::array<HWND, kSlotCount> controlHandles;
extern std::int16_t windowWidth;      // 470: the width in every state
extern std::int16_t collapsedHeight;  // 258: the results panel hidden
extern std::int16_t expandedHeight;   // 480: the least height with it shown
extern std::uint16_t resultsShown;    // 1 while the results panel is shown
extern std::uint16_t busy;            // 1 while a command runs a check or a modal dialog
extern char depthText[kTextBufferSize];
extern char directoryFilePath[kTextBufferSize];
extern char directoryFileName[kTextBufferSize];
extern DocumentList documentList;

/// The control whose handle stands in `slot` of `controlHandles`.
inline HWND ControlAt(int slot) {
  return controlHandles[static_cast<std::size_t>(slot)];
}

/// The handle of option box `box`.
inline HWND BoxHandle(OptionBoxId box) {
  return ControlAt(HandleSlotOfBox(box));
}

/// The caption of the main window and of every message box.
extern const char* const kProgramCaption;

}  // namespace zarvinek
