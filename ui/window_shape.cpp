#include "ui/window_shape.h"

#include <cstddef>

#include "platform/codepage.h"
#include "ui/main_window.h"

namespace zarvinek {
namespace {

constexpr auto kShowResults = "&Výsledky >>"_cp1250;
constexpr auto kHideResults = "&Výsledky <<"_cp1250;

/// The panel's controls that take input only while it is shown, in the
/// order in which they are enabled and disabled: the display boxes 106 to
/// 111, the list, Clear, Save.
constexpr int kPanelSlots[] = {HandleSlotOfBox(kBoxProcessedFiles),
                               HandleSlotOfBox(kBoxShowDepth),
                               HandleSlotOfBox(kBoxUnchecked),
                               HandleSlotOfBox(kBoxOk),
                               HandleSlotOfBox(kBoxAlreadyChecked),
                               HandleSlotOfBox(kBoxSameDocument),
                               kResultListSlot,
                               kClearResultsSlot,
                               kSaveResultsSlot};

constexpr int kListWidth = 430;
constexpr int kFrameWidth = 432;
/// The list gets the window's height less 430 (the frame, the controls
/// above and the buttons below), in whole steps of 16 pixels, and 2 more.
constexpr int kRoomForTheRest = 430;
constexpr int kHeightStep = 16;
constexpr int kButtonsAboveBottom = 66;
constexpr int kClearX = 188;
constexpr int kSaveX = 328;

void EnablePanel(BOOL enable) {
  for (int slot : kPanelSlots)
    EnableWindow(ControlAt(slot), enable);
}

void Collapse(WINDOWPOS& position) {
  position.cy = collapsedHeight;
  resultsShown = 0;
  SetWindowText(ControlAt(kResultsButtonSlot), kShowResults.c_str());
  EnablePanel(FALSE);
}

void Expand(WINDOWPOS& position) {
  if (position.cy < expandedHeight)
    position.cy = expandedHeight;
  resultsShown = 1;
  SetWindowText(ControlAt(kResultsButtonSlot), kHideResults.c_str());
  EnablePanel(TRUE);
  // Signed, truncating toward zero; the height is 480 or more here.
  int listHeight = (position.cy - kRoomForTheRest) / kHeightStep * kHeightStep + 2;
  int buttonsY = position.cy - kButtonsAboveBottom;
  SetWindowPos(ControlAt(kResultListSlot), nullptr, 0, 0, kListWidth, listHeight,
               SWP_NOMOVE | SWP_NOZORDER);
  SetWindowPos(ControlAt(kResultFrameSlot), nullptr, 0, 0, kFrameWidth, listHeight,
               SWP_NOMOVE | SWP_NOZORDER);
  SetWindowPos(ControlAt(kClearResultsSlot), nullptr, kClearX, buttonsY, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  SetWindowPos(ControlAt(kSaveResultsSlot), nullptr, kSaveX, buttonsY, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

LRESULT ApplySizeRule(WINDOWPOS& position) {
  position.cx = windowWidth;
  // A command is under way (a run, a dialog): the height passes untouched
  // until the command ends.
  if (busy)
    return 1;
  if (position.cy == 0)
    return 0;
  int midpoint = (collapsedHeight + expandedHeight) / 2;
  if (position.cy < midpoint) {
    Collapse(position);
  } else {
    Expand(position);
  }
  return 0;
}

void EndBusy() {
  busy = 0;
  RECT window;
  if (!GetWindowRect(mainWindow, &window))
    return;
  SetWindowPos(mainWindow, nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
               SWP_NOMOVE | SWP_NOZORDER);
}

}  // namespace zarvinek
