// MessageBox and the two file dialogs.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

#include <cstring>

#include "platform/win16/internal.h"

namespace zarvinek::win16 {
namespace {

QWidget* OwnerWidget(HWND owner) {
  Win16Window* record = RecordIfLive(owner);
  while (record && record->parent)
    record = RecordIfLive(record->parent);
  return record ? record->widget.data() : nullptr;
}

/// Holds the owner disabled, and shows the arrow over the box even while a
/// command shows the wait cursor, for as long as a modal box is open.
class ModalScope final {
 public:
  explicit ModalScope(HWND owner) : owner_(owner) {
    // The lines a command has just listed show behind the box, however
    // recently the screen last painted; the clicks and keys given meanwhile
    // wait for the command's end instead of going to the box's loop.
    FlushLists();
    HoldUserInput();
    if (Win16Window* record = RecordIfLive(owner_))
      ++record->modalDepth;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~ModalScope() {
    QApplication::restoreOverrideCursor();
    if (Win16Window* record = RecordIfLive(owner_))
      --record->modalDepth;
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  HWND owner_;
};

int ShowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type & kMessageBoxIconMask) {
    case MB_ICONINFORMATION:
      icon = QMessageBox::Information;
      break;
    case MB_ICONQUESTION:
      icon = QMessageBox::Question;
      break;
    case MB_ICONEXCLAMATION:
      icon = QMessageBox::Warning;
      break;
    case MB_ICONSTOP:
      icon = QMessageBox::Critical;
      break;
    default:
      break;
  }
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  QMessageBox::StandardButton escape = QMessageBox::Ok;
  switch (type & kMessageBoxButtonsMask) {
    case MB_YESNO:
      buttons = QMessageBox::Yes | QMessageBox::No;
      escape = QMessageBox::No;
      break;
    case MB_RETRYCANCEL:
      buttons = QMessageBox::Retry | QMessageBox::Cancel;
      escape = QMessageBox::Cancel;
      break;
    default:
      break;
  }
  QMessageBox box(icon, ScreenText(caption ? caption : ""), ScreenText(text ? text : ""), buttons,
                  OwnerWidget(owner));
  box.setTextFormat(Qt::PlainText);
  box.setEscapeButton(escape);
  box.setWindowModality(Qt::ApplicationModal);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    case QMessageBox::Retry:
      return IDRETRY;
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Ok:
      return IDOK;
    default:
      return escape == QMessageBox::Ok ? IDOK : (escape == QMessageBox::No ? IDNO : IDCANCEL);
  }
}

std::vector<std::pair<std::string, std::string>> FilterPairs(LPCSTR filter) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!filter)
    return pairs;
  const char* at = filter;
  while (*at) {
    std::string description = at;
    at += description.size() + 1;
    if (!*at)
      break;  // a description without a pattern ends the filter
    std::string pattern = at;
    at += pattern.size() + 1;
    pairs.emplace_back(std::move(description), std::move(pattern));
  }
  return pairs;
}

/// The patterns of one pair as Qt matches names: "*.*" is every name, as it
/// is on the platform, and "*.htm" also finds "index.html", as long names
/// are found there by their short form.
QString QtPatterns(const std::string& patterns) {
  QStringList result;
  for (const QString& pattern : ScreenText(patterns).split(';', Qt::SkipEmptyParts)) {
    QString trimmed = pattern.trimmed();
    if (trimmed == "*.*") {
      result << "*";
      continue;
    }
    result << trimmed;
    static const QRegularExpression kThreeLetterExtension("^\\*\\.[^.*?]{3}$");
    if (kThreeLetterExtension.match(trimmed).hasMatch())
      result << trimmed + "?*";
  }
  return result.join(' ');
}

bool ValidRecord(const OPENFILENAME* dialog) {
  return dialog && dialog->lStructSize == sizeof(OPENFILENAME) && dialog->lpstrFile &&
         dialog->nMaxFile > 0 && !dialog->lpstrCustomFilter && !dialog->lpfnHook &&
         !dialog->lpTemplateName;
}

/// Fills the record from the chosen path: full path, name without directory,
/// their offsets, the filter chosen.
BOOL FillChoice(OPENFILENAME* dialog, const std::string& path, DWORD filterIndex) {
  dialog->lpstrFile[0] = '\0';
  if (dialog->lpstrFileTitle && dialog->nMaxFileTitle > 0)
    dialog->lpstrFileTitle[0] = '\0';
  std::size_t slash = path.rfind('/');
  std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path.substr(nameAt);
  if (path.empty() || name.empty() || path.size() + 1 > dialog->nMaxFile)
    return FALSE;
  if (dialog->lpstrFileTitle && name.size() + 1 > dialog->nMaxFileTitle)
    return FALSE;
  std::memcpy(dialog->lpstrFile, path.c_str(), path.size() + 1);
  if (dialog->lpstrFileTitle)
    std::memcpy(dialog->lpstrFileTitle, name.c_str(), name.size() + 1);
  dialog->nFileOffset = static_cast<WORD>(nameAt);
  std::size_t dot = name.rfind('.');
  dialog->nFileExtension = dot == std::string::npos ? 0 : static_cast<WORD>(nameAt + dot + 1);
  if (filterIndex > 0)
    dialog->nFilterIndex = filterIndex;
  return TRUE;
}

BOOL RunFileDialog(OPENFILENAME* dialog, bool save) {
  if (!ValidRecord(dialog))
    return FALSE;
  auto pairs = FilterPairs(dialog->lpstrFilter);
  ModalScope modal(dialog->hwndOwner);
  if (const testing::FileDialogHandler& answerForTest = Hooks().fileDialogHandler) {
    testing::FileDialogRequest request;
    request.save = save;
    request.owner = dialog->hwndOwner;
    request.filter = pairs;
    request.filterIndex = dialog->nFilterIndex;
    request.flags = dialog->Flags;
    request.ownerEnabled = TakesUserInput(dialog->hwndOwner);
    testing::FileDialogAnswer answer = answerForTest(request);
    dialog->lpstrFile[0] = '\0';
    if (!answer.path)
      return FALSE;
    return FillChoice(dialog, *answer.path, answer.filterIndex);
  }

  QFileDialog box(OwnerWidget(dialog->hwndOwner));
  if (dialog->lpstrTitle)
    box.setWindowTitle(ScreenText(dialog->lpstrTitle));
  box.setOption(QFileDialog::DontUseNativeDialog);
  box.setOption(QFileDialog::HideNameFilterDetails);
  box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  box.setFileMode(!save && (dialog->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                               : QFileDialog::AnyFile);
  if (save && !(dialog->Flags & OFN_OVERWRITEPROMPT))
    box.setOption(QFileDialog::DontConfirmOverwrite);
  box.setDirectory(dialog->lpstrInitialDir ? QFile::decodeName(dialog->lpstrInitialDir)
                                           : QDir::currentPath());
  if (dialog->lpstrDefExt)
    box.setDefaultSuffix(ScreenText(dialog->lpstrDefExt));
  // Each pair shows its description as it stands; the patterns that Qt
  // applies follow in a last pair of brackets, which the dialog hides.
  QStringList filters;
  for (const auto& [description, patterns] : pairs) {
    filters << ScreenText(description) + " (" + QtPatterns(patterns) + ")";
  }
  if (!filters.isEmpty()) {
    box.setNameFilters(filters);
    DWORD index = dialog->nFilterIndex;
    if (index >= 1 && index <= static_cast<DWORD>(filters.size())) {
      box.selectNameFilter(filters[static_cast<int>(index - 1)]);
    }
  }
  box.setWindowModality(Qt::ApplicationModal);
  dialog->lpstrFile[0] = '\0';
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
    return FALSE;
  QString chosen = box.selectedFiles().constFirst();
  // The dialog names the chosen filter as it shows it, without the patterns.
  DWORD chosenFilter = 0;
  for (qsizetype i = 0; i < filters.size() && chosenFilter == 0; ++i) {
    if (box.selectedNameFilter() == filters[i] ||
        box.selectedNameFilter() == ScreenText(pairs[static_cast<std::size_t>(i)].first)) {
      chosenFilter = static_cast<DWORD>(i + 1);
    }
  }
  return FillChoice(dialog, QFile::encodeName(chosen).toStdString(), chosenFilter);
}

}  // namespace
}  // namespace zarvinek::win16

using namespace zarvinek::win16;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  ModalScope modal(owner);
  if (const testing::MessageBoxHandler& answerForTest = Hooks().messageBoxHandler) {
    testing::MessageBoxRequest request;
    request.owner = owner;
    request.text = text ? text : "";
    request.caption = caption ? caption : "";
    request.type = type;
    request.ownerEnabled = TakesUserInput(owner);
    return answerForTest(request);
  }
  return ShowMessageBox(owner, text, caption, type);
}

BOOL GetOpenFileName(OPENFILENAME* dialog) {
  return RunFileDialog(dialog, false);
}

BOOL GetSaveFileName(OPENFILENAME* dialog) {
  return RunFileDialog(dialog, true);
}
