// MessageBox and the two file dialogs.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/win16/internal.h"
#include "platform/win16/undecoded_names_model.h"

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

bool Exists(const std::string& path, struct stat* info = nullptr) {
  struct stat ignored;
  return ::lstat(path.empty() ? "/" : path.c_str(), info ? info : &ignored) == 0;
}

/// The file-system bytes of a path that a file dialog shows. Qt decodes
/// names as UTF-8 and shows every byte that is not UTF-8 as U+FFFD, so a
/// name that is not valid UTF-8 does not come back as it is on the disk:
/// each component that does not exist as Qt spells it is looked for among
/// its directory's entries, and the one entry that Qt shows the same way
/// stands for it. A component that no entry, or more than one, matches
/// stays as Qt spells it.
std::string FileSystemPath(const QString& shown) {
  QStringList components = shown.split(QLatin1Char('/'));
  std::string path;
  for (qsizetype i = 0; i < components.size(); ++i) {
    if (i > 0)
      path += '/';
    const QString& component = components[i];
    std::string spelled = QFile::encodeName(component).toStdString();
    if (component.isEmpty() || Exists(path + spelled) ||
        !component.contains(QChar::ReplacementCharacter)) {
      path += spelled;
      continue;
    }
    std::string directory = path.empty() ? "/" : path;
    std::optional<std::string> match;
    int matches = 0;
    if (DIR* entries = ::opendir(directory.c_str())) {
      while (const dirent* entry = ::readdir(entries)) {
        if (QFile::decodeName(entry->d_name) == component && ++matches == 1)
          match = entry->d_name;
      }
      ::closedir(entries);
    }
    path += matches == 1 ? *match : spelled;
  }
  return path;
}

/// Qt's file dialog, which also lists and chooses the files whose names are
/// not valid UTF-8 (UndecodedNamesModel adds them to its listing). Qt's own
/// checks would not find such a file (it does not exist as Qt spells it), so
/// such a choice is checked here, on the bytes.
class FileDialog final : public QFileDialog {
 public:
  FileDialog(QWidget* owner, bool save, bool askBeforeReplacing)
      : QFileDialog(owner), save_(save), askBeforeReplacing_(askBeforeReplacing) {
    setOption(QFileDialog::DontUseNativeDialog);
    listing_ = new UndecodedNamesModel(this);
    setProxyModel(listing_);
    WatchTheWidgets();
  }

  /// The chosen path as the file system spells it.
  std::string ChosenPath() const {
    return chosen_ ? *chosen_ : FileSystemPath(selectedFiles().value(0));
  }

 protected:
  void accept() override {
    if (std::optional<std::string> path = ChoiceQtCannotSpell()) {
      if (!save_ || !askBeforeReplacing_ || MayReplace(selectedFiles().value(0))) {
        chosen_ = std::move(path);
        QDialog::accept();
      }
      return;
    }
    QFileDialog::accept();
  }

  /// Qt's dialog takes a double click (or Enter) on an entry that its own
  /// model does not know for one on the list of drives; on an added entry
  /// it chooses the file, as it does on any other file.
  bool eventFilter(QObject* watched, QEvent* event) override {
    for (QAbstractItemView* view : views_) {
      QModelIndex target;
      bool clickActivates =
          style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, view);
      if (watched == view->viewport() &&
          (event->type() == QEvent::MouseButtonDblClick ||
           (clickActivates && event->type() == QEvent::MouseButtonRelease))) {
        target = view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      } else if (watched == view && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
          target = view->currentIndex();
      }
      if (target.isValid() && listing_->IsAdded(target)) {
        view->selectionModel()->select(
            target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ShowChosenName();
        accept();
        return true;
      }
    }
    return QFileDialog::eventFilter(watched, event);
  }

 private:
  /// Connects, after Qt's own connections, to the widgets that Qt's dialog
  /// builds by these names; a dialog built otherwise lists the added
  /// entries all the same.
  void WatchTheWidgets() {
    auto* list = findChild<QListView*>("listView");
    auto* tree = findChild<QTreeView*>("treeView");
    fileName_ = findChild<QLineEdit*>("fileNameEdit");
    buttons_ = findChild<QDialogButtonBox*>("buttonBox");
    if (!list || !tree || !fileName_ || !buttons_)
      return;
    views_ = {list, tree};
    for (QAbstractItemView* view : views_) {
      view->installEventFilter(this);
      view->viewport()->installEventFilter(this);
    }
    QItemSelectionModel* selection = list->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { ShowChosenName(); });
    connect(selection, &QItemSelectionModel::currentChanged, this, [this] { EnableChoice(); });
    connect(fileName_, &QLineEdit::textChanged, this, [this] { EnableChoice(); });
  }

  /// The one selected row, if it is an added entry.
  QModelIndex SelectedAddedEntry() const {
    if (views_.empty())
      return {};
    QModelIndexList rows = views_.front()->selectionModel()->selectedRows();
    return rows.size() == 1 && listing_->IsAdded(rows.front()) ? rows.front() : QModelIndex();
  }

  /// Qt puts the name of a file selected in the list into the name field,
  /// but not of one that its own model does not know.
  void ShowChosenName() {
    QModelIndex entry = SelectedAddedEntry();
    if (entry.isValid() && fileName_ && !fileName_->hasFocus())
      fileName_->setText(entry.data().toString());
    EnableChoice();
  }

  /// Qt enables Open only for a file that its model knows.
  void EnableChoice() {
    if (!buttons_ || !ChoiceQtCannotSpell())
      return;
    if (QPushButton* button =
            buttons_->button(acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                     : QDialogButtonBox::Save)) {
      button->setEnabled(true);
    }
  }

  /// The existing file, as the file system spells it, that the dialog has
  /// chosen where Qt cannot spell it: the added entry selected in the list
  /// (while the name field shows its name), or the one file that the name
  /// field names with U+FFFD for what does not decode.
  std::optional<std::string> ChoiceQtCannotSpell() const {
    std::optional<std::string> path;
    QModelIndex entry = SelectedAddedEntry();
    if (entry.isValid() && (!fileName_ || fileName_->text() == entry.data().toString())) {
      path = listing_->AddedPath(entry);
    } else {
      QStringList files = selectedFiles();
      if (files.size() != 1)
        return std::nullopt;
      path = FileSystemPath(files.front());
      if (*path == QFile::encodeName(files.front()).toStdString())
        return std::nullopt;
    }
    struct stat info;
    if (!path || !Exists(*path, &info) || S_ISDIR(info.st_mode))
      return std::nullopt;
    return path;
  }

  /// The question that Qt's dialog asks before it replaces a file, in its
  /// own words (and translation).
  bool MayReplace(const QString& shown) {
    QString name = shown.mid(shown.lastIndexOf(QLatin1Char('/')) + 1);
    return QMessageBox::warning(this, windowTitle(),
                                QCoreApplication::translate(
                                    "QFileDialog", "%1 already exists.\nDo you want to replace it?")
                                    .arg(name),
                                QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
  }

  bool save_;
  bool askBeforeReplacing_;
  UndecodedNamesModel* listing_ = nullptr;  // owned by the dialog
  std::vector<QAbstractItemView*> views_;
  QLineEdit* fileName_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  std::optional<std::string> chosen_;
};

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

  FileDialog box(OwnerWidget(dialog->hwndOwner), save, (dialog->Flags & OFN_OVERWRITEPROMPT) != 0);
  if (dialog->lpstrTitle)
    box.setWindowTitle(ScreenText(dialog->lpstrTitle));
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
  // The dialog names the chosen filter as it shows it, without the patterns.
  DWORD chosenFilter = 0;
  for (qsizetype i = 0; i < filters.size() && chosenFilter == 0; ++i) {
    if (box.selectedNameFilter() == filters[i] ||
        box.selectedNameFilter() == ScreenText(pairs[static_cast<std::size_t>(i)].first)) {
      chosenFilter = static_cast<DWORD>(i + 1);
    }
  }
  return FillChoice(dialog, box.ChosenPath(), chosenFilter);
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
