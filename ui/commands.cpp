#include "ui/commands.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/check_run.h"
#include "engine/document_list.h"
#include "engine/text_format.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/open_file_limit.h"
#include "platform/posix_file_system.h"
#include "platform/system_resources.h"
#include "platform/win16/win16.h"
#include "ui/main_window.h"
#include "ui/window_host.h"
#include "ui/window_shape.h"

namespace zarvinek {
namespace {

constexpr auto kQuitQuestion = "Přejete si ukončit program?"_cp1250;
constexpr auto kResultListEmpty = "Pole s výsledky je prázdné."_cp1250;
constexpr auto kCannotSave = "Výsledky nelze uložit do souboru '%s'."_cp1250;
constexpr auto kTooManyOpenFiles =
    "Soubor '%s' nelze otevřít: program má otevřeno příliš mnoho souborů. Kontrola byla "
    "přerušena."_cp1250;

// Description and pattern pairs, ended by an empty text; the dialogs open
// on the second pair.
constexpr auto kDocumentsFilter =
    "Všechny soubory (*.*)\0*.*\0HTML dokumenty (*.htm)\0*.htm\0"_cp1250;
constexpr auto kResultsFilter =
    "Všechny soubory (*.*)\0*.*\0Textové soubory (*.txt)\0*.txt\0"_cp1250;
constexpr DWORD kSecondFilterPair = 2;

bool BoxChecked(int id) {
  return IsDlgButtonChecked(mainWindow, id) == BST_CHECKED;
}

void ShowMessage(const char* text, UINT icon) {
  MessageBox(mainWindow, text, kProgramCaption, MB_OK | icon);
}

LRESULT ResultCount() {
  return SendDlgItemMessage(mainWindow, kResultListId, LB_GETCOUNT, 0, 0);
}

/// A fresh record for a file dialog of the main window, with its two
/// buffers (the full path, the name without directory), all zero. Not
/// copyable: the record points into itself.
struct FileDialog {
  FileDialog(const char* filter, DWORD flags) {
    record.lStructSize = sizeof(OPENFILENAME);
    record.hwndOwner = mainWindow;
    record.lpstrFilter = filter;
    record.nFilterIndex = kSecondFilterPair;
    record.lpstrFile = path;
    record.nMaxFile = kTextBufferSize;
    record.lpstrFileTitle = name;
    record.nMaxFileTitle = kTextBufferSize;
    record.Flags = flags;
  }
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;

  OPENFILENAME record;
  char path[kTextBufferSize] = {};
  char name[kTextBufferSize] = {};
};

/// Copies a text of a dialog's buffer (of the same size) into one of the
/// program's buffers.
void CopyText(char (&to)[kTextBufferSize], const char* from) {
  std::size_t length = strnlen(from, kTextBufferSize - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

void ShowCannotSave(const char* path) {
  std::string text;
  FormatText(text, kCannotSave.view(), {path});
  ShowMessage(text.c_str(), MB_ICONEXCLAMATION);
}

/// Writes every entry of the result list, whole however long, each followed
/// by the line end (13 10, as is every line feed inside an entry). A file
/// that cannot be created, written or closed is reported; the list stays as
/// it is either way.
void WriteResultFile(const char* path) {
  TextWriter file;
  if (!file.Create(path)) {
    ShowCannotSave(path);
    return;
  }
  std::string entry;
  // The count is asked anew before each line.
  for (LRESULT i = 0; i < ResultCount(); ++i) {
    auto index = static_cast<WPARAM>(i);
    LRESULT length = SendDlgItemMessage(mainWindow, kResultListId, LB_GETTEXTLEN, index, 0);
    if (length < 0)
      break;
    entry.resize(static_cast<std::size_t>(length) + 1);
    SendDlgItemMessage(mainWindow, kResultListId, LB_GETTEXT, index,
                       reinterpret_cast<LPARAM>(entry.data()));
    file.Write(std::string_view(entry.data(), static_cast<std::size_t>(length)));
    file.Write("\n");
  }
  if (!file.Close())
    ShowCannotSave(path);
}

}  // namespace

void StartCheckRun() {
  busy = 1;
  HCURSOR replaced = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  WindowHost host;
  PosixFileSystem files;
  try {
    RunCheck(documentList, host, files, directoryFilePath, directoryFileName, kJobsAsTheRunFinds);
  } catch (const TooManyOpenFiles& lack) {
    // The lines so far stand; no link got a verdict from the files that
    // could not be opened.
    std::string text;
    FormatText(text, kTooManyOpenFiles.view(), {lack.path().c_str()});
    ShowMessage(text.c_str(), MB_ICONEXCLAMATION);
  }
  if (replaced)
    SetCursor(replaced);
  EndBusy();
  EmptyDocumentList(documentList);
}

void QuitAfterQuestion() {
  busy = 1;
  if (MessageBox(mainWindow, kQuitQuestion.c_str(), kProgramCaption, MB_YESNO | MB_ICONQUESTION) ==
      IDYES) {
    PostQuitMessage(0);
  }
  EndBusy();
}

void AddFileToCheck() {
  FileDialog dialog(kDocumentsFilter.c_str(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  busy = 1;
  if (GetOpenFileName(&dialog.record)) {
    // A path the list holds already is refused silently.
    AddDocument(documentList, dialog.path, BoxChecked(kBoxCaseSensitive), 0, 0, nullptr, true);
  }
  EndBusy();
}

void ToggleResultsPanel() {
  resultsShown = resultsShown ? 0 : 1;
  RECT window;
  RECT desktop;
  GetWindowRect(mainWindow, &window);
  GetWindowRect(GetDesktopWindow(), &desktop);
  if (resultsShown) {
    int top = window.top;
    if (window.top + expandedHeight > desktop.bottom)
      top = (desktop.bottom - desktop.top - expandedHeight) / 2;
    SetWindowPos(mainWindow, nullptr, window.left, top, windowWidth, expandedHeight, 0);
  } else {
    SetWindowPos(mainWindow, nullptr, window.left, window.top, windowWidth, collapsedHeight, 0);
  }
}

void SaveResults() {
  if (ResultCount() == 0) {
    ShowMessage(kResultListEmpty.c_str(), MB_ICONINFORMATION);
    return;
  }
  FileDialog dialog(kResultsFilter.c_str(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
  busy = 1;
  if (GetSaveFileName(&dialog.record))
    WriteResultFile(dialog.path);
  EndBusy();
}

void ClearResults() {
  if (ResultCount() == 0) {
    ShowMessage(kResultListEmpty.c_str(), MB_ICONINFORMATION);
    return;
  }
  SendDlgItemMessage(mainWindow, kResultListId, LB_RESETCONTENT, 0, 0);
}

void FollowLinksClicked() {
  bool following = BoxChecked(kBoxFollowLinks);
  if (!following) {
    CheckDlgButton(mainWindow, kBoxDepthLimit, BST_UNCHECKED);
    EnableWindow(ControlAt(kDepthFieldSlot), FALSE);
  }
  // The depth field keeps its text, and stays disabled until box 101 is
  // checked again.
  EnableWindow(BoxHandle(kBoxDepthLimit), following ? TRUE : FALSE);
}

void DepthLimitClicked() {
  EnableWindow(ControlAt(kDepthFieldSlot), BoxChecked(kBoxDepthLimit) ? TRUE : FALSE);
}

void DirectoryFileClicked() {
  FileDialog dialog(kDocumentsFilter.c_str(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  busy = 1;
  // The click has already toggled the box.
  if (BoxChecked(kBoxDirectoryFile) && GetOpenFileName(&dialog.record)) {
    CopyText(directoryFilePath, dialog.path);
    CopyText(directoryFileName, dialog.name);
    CheckDlgButton(mainWindow, kBoxDirectoryFile, BST_CHECKED);
  } else {
    directoryFilePath[0] = '\0';
    directoryFileName[0] = '\0';
    CheckDlgButton(mainWindow, kBoxDirectoryFile, BST_UNCHECKED);
  }
  EndBusy();
  SetWindowText(ControlAt(kDirectoryLabelSlot), directoryFileName);
}

}  // namespace zarvinek
