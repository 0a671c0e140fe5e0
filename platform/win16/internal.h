// The functions that the stand-in's files share. Qt is visible here;
// nothing outside platform/win16/ includes this header.
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <string_view>

#include "platform/win16/records.h"
#include "platform/win16/state.h"
#include "platform/win16/win16.h"

class QAbstractItemView;

namespace zarvinek::win16 {

/// The record of `window` while the window lives; null for a stale or null
/// handle.
Win16Window* RecordIfLive(HWND window);
HWND WindowOfWidget(const QObject* widget);

/// Enabled, and not held by an open modal box.
bool TakesUserInput(HWND window);

/// Calls the window's procedure (recording it for tests). Memory that runs
/// out inside the procedure ends the program here, with a message, so that
/// the exception never crosses Qt's code (a click calls procedures from
/// inside Qt).
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/// SetFocus with the reason that Qt is told (Tab, a mnemonic, the program).
HWND FocusWindow(HWND window, Qt::FocusReason reason);

/// Puts the record's rectangle onto its widget.
void ApplyGeometry(HWND window);

/// Destroys a window and its children: WM_DESTROY to each, then the
/// records and the widgets go.
void DestroyWindowTree(HWND window);

/// Makes the widget of a built-in control, with its parent's widget as its
/// Qt parent.
QWidget* MakeControlWidget(Win16Window& window, QWidget* parent);
/// The built-in controls' shared window procedure.
LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// Shows the record's caption on its widget.
void ShowCaption(Win16Window& window);
/// Shows the record's check state on its check box.
void ShowCheck(Win16Window& window);
/// Hands pending list lines to their views.
void FlushLists();
/// Lets Qt repaint, at most every 50 ms, without handling user input.
void LetScreenPaint(bool now = false);

/// Routes the key events of a widget of ours into the message queue.
void WatchKeys(QWidget* widget);
/// Takes every user input that has reached Qt so far, so that a modal box
/// about to open during a command does not swallow it: what is meant for
/// the program's windows is held until the program waits for messages
/// again, as the rest of a command's input is.
void HoldUserInput();
/// Hands a queued key event to the window's widget.
void ReplayKey(HWND window, LPARAM token);
/// The key event behind a token, or null.
const QKeyEvent* KeyEventOf(LPARAM token);

/// Ends the override cursor, if any (used at reset).
void ClearCursor();

/// The list view of a "Listbox", or null.
QAbstractItemView* ListViewOf(const Win16Window& window);

/// The texts of a zero-terminated byte string, decoded for the screen.
QString ScreenText(std::string_view bytes);

}  // namespace zarvinek::win16
