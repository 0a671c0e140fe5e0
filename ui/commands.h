// The commands of the main window, one function each, as MainWndProc
// dispatches them on the identifier of the control (WM_COMMAND's wParam).
//
// All run on the program's one thread, inside the window procedure, on the
// program-wide variables of ui/main_window.h. Commands that run a check or
// open a modal box set `busy` meanwhile and clear it before they return.
#pragma once

namespace zarvinek {

/// 1, "&Start" and Enter: runs a check over the documents added, with the
/// wait cursor, then empties the document list, so that every run starts
/// from documents added anew.
void StartCheckRun();

/// 2, "&Konec", Escape and closing the window: asks whether to quit, and on
/// Yes ends the message loop.
void QuitAfterQuestion();

/// 3, "&Přidat soubor…": adds the document chosen in a file dialog to the
/// next run, at depth 0; a path already added is not added again.
void AddFileToCheck();

/// 4, the results button: shows or hides the results panel by resizing the
/// window (the size rule does the rest). An expanded window that would
/// reach below the desktop moves up.
void ToggleResultsPanel();

/// 6, "&Uložit výsledky…": writes the result list to the file chosen, one
/// line per entry ended by 13 10, bytes as the list holds them.
void SaveResults();

/// 8, "V&yčistit výsledky": empties the result list.
void ClearResults();

/// 100: box 101 takes input only while box 100 is checked; unchecking box
/// 100 also unchecks box 101 and disables the depth field.
void FollowLinksClicked();

/// 101: the depth field takes input only while box 101 is checked.
void DepthLimitClicked();

/// 102: a click that checked the box chooses the directory file in a file
/// dialog; a click that unchecked it, or a dialog cancelled, drops it.
void DirectoryFileClicked();

}  // namespace zarvinek
