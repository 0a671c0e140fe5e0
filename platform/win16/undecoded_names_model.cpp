/*
 * Presents the tree of a QFileSystemModel with one directory altered: the model's root path also
 * shows the files whose names are not valid UTF-8. ReadAdded collects those files with readdir,
 * Merged weaves them between Qt's rows into rows_, and RebuildMaps derives from rows_ the lookups
 * that translate row numbers both ways. An index made here carries either Qt's own node pointer or
 * a pointer to an Added, and addedPointers_ tells the two apart. Signals from the source are
 * translated into shown rows; rows_ and the maps have to be up to date before the matching end
 * call, because listeners query the model from there.
 */
#include "platform/win16/undecoded_names_model.h"

#include <QAbstractFileIconProvider>
#include <QByteArrayView>
#include <QDir>
#include <QFileSystemModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>

namespace zarvinek::win16 {
namespace {

// Only the nine permission bits are looked at, so the file type bits of a full st_mode do no harm.
// The owner's bits set both the Owner and the User flags: mode 0640 gives read and write for Owner
// and User, and read for Group.
QFile::Permissions PermissionsOf(mode_t mode) {
  QFile::Permissions permissions;
  if (mode & S_IRUSR)
    permissions |= QFile::ReadOwner | QFile::ReadUser;
  if (mode & S_IWUSR)
    permissions |= QFile::WriteOwner | QFile::WriteUser;
  if (mode & S_IXUSR)
    permissions |= QFile::ExeOwner | QFile::ExeUser;
  if (mode & S_IRGRP)
    permissions |= QFile::ReadGroup;
  if (mode & S_IWGRP)
    permissions |= QFile::WriteGroup;
  if (mode & S_IXGRP)
    permissions |= QFile::ExeGroup;
  if (mode & S_IROTH)
    permissions |= QFile::ReadOther;
  if (mode & S_IWOTH)
    permissions |= QFile::WriteOther;
  if (mode & S_IXOTH)
    permissions |= QFile::ExeOther;
  return permissions;
}

}  // namespace

// The collator has to order names as the source does, because Merged takes Qt's rows in the order
// they stand and puts an added entry before the first row that sorts after it. With numeric mode
// "file2" comes before "file10".
UndecodedNamesModel::UndecodedNamesModel(QObject* parent) : QAbstractProxyModel(parent) {
  // As Qt's file model sorts its names.
  collator_.setNumericMode(true);
  collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

UndecodedNamesModel::~UndecodedNamesModel() {
  Disconnect();
}

std::optional<std::string> UndecodedNamesModel::AddedPath(const QModelIndex& index) const {
  const Added* added = AddedOf(index);
  if (!added)
    return std::nullopt;
  // The path is built from bytes, not from the shown name, whose replacement characters no longer
  // tell which bytes they stand for. The slash is added only where it is missing, so the root "/"
  // does not become "//".
  std::string directory = QFile::encodeName(ListedPath()).toStdString();
  if (directory.empty() || directory.back() != '/')
    directory += '/';
  return directory + added->name;
}

const UndecodedNamesModel::Added* UndecodedNamesModel::AddedOf(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this)
    return nullptr;
  // The pointer may be a node of Qt's model, so it is looked up by address first and cast only if
  // it belongs to a current added entry. Nothing is dereferenced for the test.
  const void* pointer = index.internalPointer();
  return addedPointers_.count(pointer) ? static_cast<const Added*>(pointer) : nullptr;
}

bool UndecodedNamesModel::IsListed(const QModelIndex& sourceParent) const {
  // An unset listed_ would compare equal to the invalid index that stands for the top level, so
  // without the validity test the top level would be taken for the listed directory.
  return listed_.isValid() && listed_ == sourceParent;
}

QString UndecodedNamesModel::ListedPath() const {
  return files_ && listed_.isValid() ? files_->filePath(listed_) : QString();
}

void UndecodedNamesModel::Disconnect() {
  for (const QMetaObject::Connection& connection : connections_)
    QObject::disconnect(connection);
  connections_.clear();
}

void UndecodedNamesModel::setSourceModel(QAbstractItemModel* source) {
  beginResetModel();
  Disconnect();
  QAbstractProxyModel::setSourceModel(source);
  // Any other kind of source leaves files_ null. The accessors test for that first, so the proxy
  // then reports no rows, no columns and no data.
  files_ = qobject_cast<QFileSystemModel*>(source);
  listed_ = QPersistentModelIndex();
  rows_.clear();
  added_.clear();
  addedPointers_.clear();
  if (files_) {
    ConnectToSource();
    // The rows are merged inside the reset, so views see the added entries from their first query
    // on and need no separate insert signals.
    if (!files_->rootPath().isEmpty())
      listed_ = files_->index(files_->rootPath());
    Remerge();
  } else {
    RebuildMaps();
  }
  endResetModel();
}

// The before and after signals of the source are handled as pairs: what the first opens (a layout
// change, an insertion, a removal, a reset) the second closes. Each connection is kept in
// connections_, so that Disconnect can cut exactly these when the source is replaced.
void UndecodedNamesModel::ConnectToSource() {
  using Model = QAbstractItemModel;
  auto add = [this](QMetaObject::Connection connection) { connections_.push_back(connection); };
  add(connect(files_, &Model::rowsAboutToBeInserted, this,
              &UndecodedNamesModel::OnRowsAboutToBeInserted));
  add(connect(files_, &Model::rowsInserted, this, &UndecodedNamesModel::OnRowsInserted));
  add(connect(files_, &Model::rowsAboutToBeRemoved, this,
              &UndecodedNamesModel::OnRowsAboutToBeRemoved));
  add(connect(files_, &Model::rowsRemoved, this, &UndecodedNamesModel::OnRowsRemoved));
  add(connect(files_, &Model::dataChanged, this, &UndecodedNamesModel::OnDataChanged));
  add(connect(files_, &Model::headerDataChanged, this, &Model::headerDataChanged));
  add(connect(files_, &Model::layoutAboutToBeChanged, this, [this] { BeginLayout(); }));
  add(connect(files_, &Model::layoutChanged, this, [this] {
    // Tells sort() that the source has reordered its rows and that the merge was done here, so it
    // need not do it again.
    sawSourceLayout_ = true;
    Remerge();
    EndLayout();
  }));
  // Qt's file model moves no rows; were it to, the listing is merged anew.
  add(connect(files_, &Model::rowsAboutToBeMoved, this, [this] { BeginLayout(); }));
  add(connect(files_, &Model::rowsMoved, this, [this] {
    Remerge();
    EndLayout();
  }));
  add(connect(files_, &Model::modelAboutToBeReset, this, [this] { beginResetModel(); }));
  add(connect(files_, &Model::modelReset, this, [this] {
    // A reset invalidates every persistent index into the source, listed_ among them, so the
    // directory is looked up again from the root path before merging.
    listed_ = files_->rootPath().isEmpty()
                  ? QPersistentModelIndex()
                  : QPersistentModelIndex(files_->index(files_->rootPath()));
    Remerge();
    endResetModel();
  }));
  add(connect(files_, &QFileSystemModel::rootPathChanged, this, [this] { ListRootPath(); }));
}

// --- The added entries --------------------------------------------------------

std::vector<std::unique_ptr<UndecodedNamesModel::Added>> UndecodedNamesModel::ReadAdded() const {
  // An empty result stands for an unset directory, one that cannot be opened, and one without such
  // names alike; callers then show Qt's rows alone.
  std::vector<std::unique_ptr<Added>> found;
  std::string directory = QFile::encodeName(ListedPath()).toStdString();
  if (directory.empty())
    return found;
  if (directory.back() != '/')
    directory += '/';
  DIR* entries = ::opendir(directory.c_str());
  if (!entries)
    return found;
  QMimeDatabase mimeTypes;
  while (const dirent* entry = ::readdir(entries)) {
    std::string name = entry->d_name;
    // Qt lists every name that is valid UTF-8 itself.
    if (name == "." || name == ".." ||
        QByteArrayView(name.data(), static_cast<qsizetype>(name.size())).isValidUtf8()) {
      continue;
    }
    std::string path = directory + name;
    struct stat info;
    // An entry that cannot be examined, for instance because it was deleted after readdir returned
    // it, is left out. lstat is used first so that a link is seen as a link and not as its target.
    if (::lstat(path.c_str(), &info) != 0)
      continue;
    auto added = std::make_unique<Added>();
    added->link = S_ISLNK(info.st_mode);
    if (added->link) {
      struct stat target;
      // For a link that resolves, size, time, mode and type are those of the target. A link to
      // nothing keeps its own values and counts as a system entry, which Accepts shows only with
      // QDir::System.
      if (::stat(path.c_str(), &target) == 0)
        info = target;
      else
        added->system = true;
    }
    // This test comes after links are followed, so a link to a directory is left out as well.
    if (S_ISDIR(info.st_mode))
      continue;  // Qt could not list what is in it
    added->name = name;
    added->shown = QFile::decodeName(QByteArray::fromStdString(name));
    added->hidden = name.front() == '.';
    // Besides broken links, this covers sockets, pipes and devices, as none of them is a regular
    // file.
    added->system = added->system || !S_ISREG(info.st_mode);
    added->size = static_cast<qint64>(info.st_size);
    // Whole seconds and the nanosecond remainder are joined into milliseconds: 5 s and 250000000
    // ns give 5000 + 250 = 5250.
    added->modified = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
    // MatchExtension goes by the name alone and never opens the file. That matters here, since the
    // decoded name would not lead back to the file on disk.
    QMimeType mimeType = mimeTypes.mimeTypeForFile(added->shown, QMimeDatabase::MatchExtension);
    added->type = mimeType.comment().isEmpty() ? mimeType.name() : mimeType.comment();
    added->permissions = PermissionsOf(info.st_mode);
    if (Accepts(*added))
      found.push_back(std::move(added));
  }
  ::closedir(entries);
  return found;
}

/// Qt's own filter, as the file model applies it to its entries.
bool UndecodedNamesModel::Accepts(Added& added) const {
  // The attribute filters reject an entry outright, whereas the name patterns set added.matches as
  // well, which flags() later reads. Accepts must therefore have run before an entry is shown.
  QDir::Filters filter = files_->filter();
  if (!(filter & QDir::Files) || (added.hidden && !(filter & QDir::Hidden)) ||
      (added.system && !(filter & QDir::System)) || (added.link && (filter & QDir::NoSymLinks))) {
    return false;
  }
  const QStringList patterns = files_->nameFilters();
  Qt::CaseSensitivity caseSensitivity =
      (filter & QDir::CaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // No patterns means that every name passes. Otherwise one match is enough, and the wildcard is
  // tested against the decoded name, so "*.txt" still finds a file whose undecodable byte stands
  // before the extension.
  added.matches = patterns.isEmpty() ||
                  std::any_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
                    return QRegularExpression::fromWildcard(pattern, caseSensitivity)
                        .match(added.shown)
                        .hasMatch();
                  });
  // A model that shows what the filters leave out shows it disabled.
  return added.matches || files_->nameFilterDisables();
}

UndecodedNamesModel::SortKeys UndecodedNamesModel::KeysOf(const QModelIndex& source) const {
  return {files_->isDir(source), files_->fileName(source), files_->size(source),
          files_->type(source), files_->lastModified(source)};
}

UndecodedNamesModel::SortKeys UndecodedNamesModel::KeysOf(const Added& added) {
  // The directory key is a constant because ReadAdded keeps no directories.
  return {false, added.shown, added.size, added.type, added.modified};
}

/// Whether `left` is shown before `right`: Qt's file model sorts by the
/// column, directories before files, then by name, and shows a descending
/// order as the ascending one backwards.
bool UndecodedNamesModel::Before(const SortKeys& left, const SortKeys& right) const {
  // Swapping the operands turns the ascending comparison into the descending one. For Before("b",
  // "a") in descending order l is "a" and r is "b", so the answer is true and "b" is shown first.
  // Equal keys give false in both orders, as std::stable_sort requires.
  const SortKeys& l = sortOrder_ == Qt::AscendingOrder ? left : right;
  const SortKeys& r = sortOrder_ == Qt::AscendingOrder ? right : left;
  auto byName = [&] { return collator_.compare(l.name, r.name) < 0; };
  // Only the size column and the default case put directories first; type and date compare their
  // own key at once. Equal sizes, types or times fall back to the name.
  switch (sortColumn_) {
    case 1:
      if (l.directory != r.directory)
        return l.directory;
      return l.size != r.size ? l.size < r.size : byName();
    case 2: {
      int byType = collator_.compare(l.type, r.type);
      return byType != 0 ? byType < 0 : byName();
    }
    case 3:
      return l.modified != r.modified ? l.modified < r.modified : byName();
    default:
      if (l.directory != r.directory)
        return l.directory;
      return byName();
  }
}

/// Qt's rows in Qt's order, with the added entries among them where the
/// sort puts them.
std::vector<UndecodedNamesModel::Row> UndecodedNamesModel::Merged(
    const std::vector<std::unique_ptr<Added>>& added) const {
  // If Qt's rows are a, c, e and the one added entry sorts between a and c, the result is source
  // 0, the added entry, source 1, source 2. Qt's rows are never reordered, and where keys are
  // equal Qt's row comes before the added one.
  std::vector<Row> merged;
  int count = listed_.isValid() ? files_->rowCount(listed_) : 0;
  merged.reserve(static_cast<std::size_t>(count) + added.size());
  std::vector<std::pair<SortKeys, const Added*>> order;
  for (const auto& entry : added)
    order.emplace_back(KeysOf(*entry), entry.get());
  std::stable_sort(order.begin(), order.end(),
                   [this](const auto& l, const auto& r) { return Before(l.first, r.first); });
  std::size_t next = 0;
  for (int source = 0; source < count; ++source) {
    // Keys of Qt's rows are fetched only while added entries are left to place, so a directory
    // without any costs no comparisons.
    if (next < order.size()) {
      SortKeys keys = KeysOf(files_->index(source, 0, listed_));
      while (next < order.size() && Before(order[next].first, keys))
        merged.push_back({-1, order[next++].second});
    }
    merged.push_back({source, nullptr});
  }
  while (next < order.size())
    merged.push_back({-1, order[next++].second});
  return merged;
}

// Has to run after every change to rows_, to the listed directory or to the source's numbering.
// For shown rows source 0, added, source 1 it gives shownRowOfSource_ = {0, 2}; -1 marks a source
// row that is not shown.
void UndecodedNamesModel::RebuildMaps() {
  int count = files_ && listed_.isValid() ? files_->rowCount(listed_) : 0;
  shownRowOfSource_.assign(static_cast<std::size_t>(count), -1);
  sourceRowOfNode_.clear();
  for (std::size_t shown = 0; shown < rows_.size(); ++shown) {
    int source = rows_[shown].source;
    if (source < 0 || source >= count)
      continue;
    shownRowOfSource_[static_cast<std::size_t>(source)] = static_cast<int>(shown);
    // The node pointer is taken from column 0 but serves for all columns, since in Qt's file model
    // it identifies the file and not the cell.
    sourceRowOfNode_[files_->index(source, 0, listed_).internalPointer()] = source;
  }
}

// Replaces the added entries with newly read ones and emits nothing itself, so the caller must
// wrap it in a layout change or a reset.
void UndecodedNamesModel::Remerge() {
  std::vector<std::unique_ptr<Added>> fresh;
  if (files_ && listed_.isValid())
    fresh = ReadAdded();
  // The old entries are still alive while the new ones are allocated, so no new entry can share an
  // address with an old one. Moving the vector afterwards leaves the entries where they are on the
  // heap, and the pointers in rows_ stay good.
  rows_ = Merged(fresh);
  added_ = std::move(fresh);
  addedPointers_.clear();
  for (const auto& entry : added_)
    addedPointers_.insert(entry.get());
  RebuildMaps();
}

// --- Changes of layout --------------------------------------------------------

void UndecodedNamesModel::BeginLayout() {
  // Nested changes collapse into one: only the outermost call announces the change and records the
  // indexes.
  if (layoutDepth_++ > 0)
    return;
  emit layoutAboutToBeChanged();
  // The list is taken after the signal because views may create persistent indexes in response to
  // it. Each is then recorded in a form that survives the merge: Qt's entries as a persistent
  // source index, added ones by the bytes of their name.
  layoutIndexes_ = persistentIndexList();
  layoutHeld_.clear();
  for (const QModelIndex& index : layoutIndexes_) {
    Held held;
    held.column = index.column();
    if (const Added* added = AddedOf(index))
      held.added = added->name;
    else
      held.source = mapToSource(index);
    layoutHeld_.push_back(std::move(held));
  }
}

void UndecodedNamesModel::EndLayout() {
  if (layoutDepth_ == 0 || --layoutDepth_ > 0)
    return;
  QModelIndexList now;
  for (const Held& held : layoutHeld_) {
    // An empty name marks one of Qt's entries, as an added entry always has a name.
    if (held.added.empty()) {
      now.append(mapFromSource(held.source));
      continue;
    }
    // Remerge has made new Added objects, so the entry is found again by name and the index gets
    // the new pointer. If the file is gone, the index stays invalid and the persistent index with
    // it.
    QModelIndex found;
    for (std::size_t row = 0; row < rows_.size() && !found.isValid(); ++row) {
      if (rows_[row].added && rows_[row].added->name == held.added)
        found = createIndex(static_cast<int>(row), held.column, rows_[row].added);
    }
    now.append(found);
  }
  changePersistentIndexList(layoutIndexes_, now);
  layoutIndexes_.clear();
  layoutHeld_.clear();
  emit layoutChanged();
}

void UndecodedNamesModel::sort(int column, Qt::SortOrder order) {
  if (!files_)
    return;
  // Both fields are set before the source sorts, because its layoutChanged arrives during that
  // call and Remerge already compares by them.
  sortColumn_ = column;
  sortOrder_ = order;
  sawSourceLayout_ = false;
  files_->sort(column, order);
  if (!sawSourceLayout_) {  // Qt's order stands; the added entries may move
    BeginLayout();
    Remerge();
    EndLayout();
  }
}

// --- The directory listed -----------------------------------------------------

void UndecodedNamesModel::RemoveAddedRows() {
  QModelIndex parent = mapFromSource(listed_);
  // Works from the last row to the first, so that removing one run of added rows leaves the
  // numbers of the runs before it unchanged. Each adjoining run is announced as one removal.
  for (std::size_t end = rows_.size(); end > 0;) {
    if (!rows_[end - 1].added) {
      --end;
      continue;
    }
    std::size_t first = end - 1;
    while (first > 0 && rows_[first - 1].added)
      --first;
    beginRemoveRows(parent, static_cast<int>(first), static_cast<int>(end - 1));
    for (std::size_t row = first; row < end; ++row)
      addedPointers_.erase(rows_[row].added);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(first),
                rows_.begin() + static_cast<std::ptrdiff_t>(end));
    RebuildMaps();
    endRemoveRows();
    end = first;
  }
  // The entries are freed only after every removal has been announced, and by then neither rows_
  // nor addedPointers_ refers to them.
  added_.clear();
  addedPointers_.clear();
}

// REQUIRES: rows_ holds Qt's rows of the listed directory in Qt's order.
void UndecodedNamesModel::InsertAddedRows() {
  if (!listed_.isValid())
    return;
  added_ = ReadAdded();
  std::vector<Row> target = Merged(added_);
  QModelIndex parent = mapFromSource(listed_);
  // Runs go in from the front. When a run at `first` is reached, rows_ already equals target up to
  // there, so positions in target are also positions in rows_. For Qt, added, added, Qt, added the
  // insertions are 1..2 and then 4..4.
  for (std::size_t first = 0; first < target.size();) {
    if (!target[first].added) {
      ++first;
      continue;
    }
    std::size_t end = first;
    while (end < target.size() && target[end].added)
      ++end;
    beginInsertRows(parent, static_cast<int>(first), static_cast<int>(end - 1));
    // The pointers are registered before endInsertRows, otherwise a view asking about a new row
    // would have it taken for one of Qt's nodes.
    for (std::size_t row = first; row < end; ++row)
      addedPointers_.insert(target[row].added);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(first),
                 target.begin() + static_cast<std::ptrdiff_t>(first),
                 target.begin() + static_cast<std::ptrdiff_t>(end));
    RebuildMaps();
    endInsertRows();
    first = end;
  }
}

/// The dialog has gone to another directory: the one it left gets Qt's rows
/// alone again, the one it shows gets its added entries.
void UndecodedNamesModel::ListRootPath() {
  QPersistentModelIndex next;
  if (!files_->rootPath().isEmpty())
    next = files_->index(files_->rootPath());
  if (next == listed_)
    return;
  // The added rows are removed while listed_ still names the old directory, as the removal signals
  // need it as their parent.
  RemoveAddedRows();
  bool inQtsOrder = true;
  // If every shown row equals its source row, the old directory looks the same once it is passed
  // through one to one, and no layout change has to be announced.
  for (std::size_t row = 0; row < rows_.size(); ++row)
    inQtsOrder = inQtsOrder && rows_[row].source == static_cast<int>(row);
  if (!inQtsOrder)
    BeginLayout();
  listed_ = next;
  rows_.clear();
  int count = listed_.isValid() ? files_->rowCount(listed_) : 0;
  for (int source = 0; source < count; ++source)
    rows_.push_back({source, nullptr});
  RebuildMaps();
  if (!inQtsOrder)
    EndLayout();
  InsertAddedRows();
}

// --- Qt's changes, passed on ----------------------------------------------------

void UndecodedNamesModel::OnRowsAboutToBeInserted(const QModelIndex& parent, int first, int last) {
  if (IsListed(parent)) {
    // The new rows go in front of the shown place of the row now at `first`, or at the end if
    // there is none. With source 0, added, source 1 shown, inserting source rows 1..2 is announced
    // as shown rows 2..3.
    bool before = first >= 0 && static_cast<std::size_t>(first) < shownRowOfSource_.size() &&
                  shownRowOfSource_[static_cast<std::size_t>(first)] >= 0;
    insertingAt_ = before ? shownRowOfSource_[static_cast<std::size_t>(first)]
                          : static_cast<int>(rows_.size());
    beginInsertRows(mapFromSource(parent), insertingAt_, insertingAt_ + last - first);
    return;
  }
  beginInsertRows(mapFromSource(parent), first, last);
}

void UndecodedNamesModel::OnRowsInserted(const QModelIndex& parent, int first, int last) {
  if (IsListed(parent) && insertingAt_ >= 0) {
    int count = last - first + 1;
    // Existing rows from `first` on make room before the new ones are added. In that example
    // source 1 becomes 3, and the result is source 0, added, source 1, source 2, source 3.
    for (Row& row : rows_) {
      if (row.source >= first)
        row.source += count;
    }
    std::vector<Row> inserted;
    for (int source = first; source <= last; ++source)
      inserted.push_back({source, nullptr});
    rows_.insert(rows_.begin() + insertingAt_, inserted.begin(), inserted.end());
    insertingAt_ = -1;
    RebuildMaps();
  }
  endInsertRows();
}

void UndecodedNamesModel::OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
  if (listed_.isValid() && !IsListed(parent)) {
    // The listed directory, or one above it, goes: its added entries first.
    for (QModelIndex above = listed_; above.isValid(); above = above.parent()) {
      if (above.parent() == parent && above.row() >= first && above.row() <= last) {
        RemoveAddedRows();
        listed_ = QPersistentModelIndex();
        rows_.clear();
        RebuildMaps();
        break;
      }
    }
  }
  if (IsListed(parent)) {
    // Qt's rows first..last may stand apart here: each run of them goes.
    QModelIndex shownParent = mapFromSource(parent);
    auto going = [&](std::size_t row) {
      return rows_[row].source >= first && rows_[row].source <= last;
    };
    // With source 0, added, source 1 shown, removing source rows 0..1 becomes two removals, shown
    // row 2 and then shown row 0. The remaining rows keep their source numbers for now, since the
    // source has not yet dropped anything; OnRowsRemoved renumbers them.
    for (std::size_t end = rows_.size(); end > 0;) {
      if (!going(end - 1)) {
        --end;
        continue;
      }
      std::size_t start = end - 1;
      while (start > 0 && going(start - 1))
        --start;
      beginRemoveRows(shownParent, static_cast<int>(start), static_cast<int>(end - 1));
      rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(start),
                  rows_.begin() + static_cast<std::ptrdiff_t>(end));
      RebuildMaps();
      endRemoveRows();
      end = start;
    }
    return;
  }
  // Remembers that a removal was opened here and has to be closed in OnRowsRemoved. Removals in
  // the listed directory are already closed run by run.
  forwardingRemoval_ = true;
  beginRemoveRows(mapFromSource(parent), first, last);
}

void UndecodedNamesModel::OnRowsRemoved(const QModelIndex& parent, int first, int last) {
  if (IsListed(parent)) {
    int count = last - first + 1;
    // Rows behind the gap move up: after source rows 2..3 are removed, source 5 becomes 3.
    for (Row& row : rows_) {
      if (row.source > last)
        row.source -= count;
    }
    RebuildMaps();
    return;
  }
  if (forwardingRemoval_) {
    forwardingRemoval_ = false;
    endRemoveRows();
  }
}

void UndecodedNamesModel::OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                        const QList<int>& roles) {
  if (!topLeft.isValid() || !bottomRight.isValid())
    return;
  QModelIndex parent = topLeft.parent();
  if (!IsListed(parent)) {
    emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
    return;
  }
  // The signal covers the span from the lowest to the highest shown row concerned, so added rows
  // in between are reported as changed too. That costs a repaint at most.
  int low = INT_MAX;
  int high = -1;
  for (int source = topLeft.row(); source <= bottomRight.row(); ++source) {
    if (source < 0 || static_cast<std::size_t>(source) >= shownRowOfSource_.size())
      continue;
    int shown = shownRowOfSource_[static_cast<std::size_t>(source)];
    if (shown >= 0) {
      low = std::min(low, shown);
      high = std::max(high, shown);
    }
  }
  if (high < 0)
    return;
  QModelIndex shownParent = mapFromSource(parent);
  emit dataChanged(index(low, topLeft.column(), shownParent),
                   index(high, bottomRight.column(), shownParent), roles);
}

// --- The model ------------------------------------------------------------------

QModelIndex UndecodedNamesModel::mapToSource(const QModelIndex& proxy) const {
  if (!files_ || !proxy.isValid() || proxy.model() != this || AddedOf(proxy))
    return {};
  void* node = proxy.internalPointer();
  // A node of the listed directory has its source row in the map. Elsewhere the row numbers agree,
  // and the proxy's own row is used.
  auto found = sourceRowOfNode_.find(node);
  int row = found != sourceRowOfNode_.end() ? found->second : proxy.row();
  return createSourceIndex(row, proxy.column(), node);
}

QModelIndex UndecodedNamesModel::mapFromSource(const QModelIndex& source) const {
  if (!files_ || !source.isValid() || source.model() != files_)
    return {};
  void* node = source.internalPointer();
  // A node missing from the map lies outside the listed directory, where rows are numbered as in
  // the source.
  if (!sourceRowOfNode_.count(node))
    return createIndex(source.row(), source.column(), node);
  auto row = static_cast<std::size_t>(source.row());
  if (row >= shownRowOfSource_.size() || shownRowOfSource_[row] < 0)
    return {};
  return createIndex(shownRowOfSource_[row], source.column(), node);
}

QModelIndex UndecodedNamesModel::index(int row, int column, const QModelIndex& parent) const {
  if (!files_ || row < 0 || column < 0 || column >= columnCount(parent) || AddedOf(parent))
    return {};
  QModelIndex sourceParent = mapToSource(parent);
  // A valid parent that does not map to the source must not be passed on, because an invalid
  // source parent would mean the top level.
  if (parent.isValid() && !sourceParent.isValid())
    return {};
  if (IsListed(sourceParent)) {
    if (static_cast<std::size_t>(row) >= rows_.size())
      return {};
    const Row& shown = rows_[static_cast<std::size_t>(row)];
    if (shown.added)
      return createIndex(row, column, shown.added);
    QModelIndex source = files_->index(shown.source, column, sourceParent);
    // The index carries the shown row together with Qt's node pointer; mapToSource later uses that
    // pointer to find the source row again.
    return source.isValid() ? createIndex(row, column, source.internalPointer()) : QModelIndex();
  }
  QModelIndex source = files_->index(row, column, sourceParent);
  return source.isValid() ? createIndex(row, column, source.internalPointer()) : QModelIndex();
}

QModelIndex UndecodedNamesModel::parent(const QModelIndex& child) const {
  if (!files_ || !child.isValid())
    return {};
  // An added entry has no source index, so mapping it would yield an invalid parent and put it at
  // the top level. Its parent is the listed directory by construction.
  if (AddedOf(child))
    return mapFromSource(listed_);
  return mapFromSource(mapToSource(child).parent());
}

QModelIndex UndecodedNamesModel::sibling(int row, int column, const QModelIndex& index) const {
  // Going through index() and parent() makes the row a shown row, so added entries are reached as
  // siblings too.
  return this->index(row, column, parent(index));
}

int UndecodedNamesModel::rowCount(const QModelIndex& parent) const {
  if (!files_ || AddedOf(parent) || parent.column() > 0)
    return 0;
  QModelIndex sourceParent = mapToSource(parent);
  if (IsListed(sourceParent))
    return static_cast<int>(rows_.size());
  return files_->rowCount(sourceParent);
}

int UndecodedNamesModel::columnCount(const QModelIndex& parent) const {
  if (!files_ || AddedOf(parent))
    return 0;
  return files_->columnCount(mapToSource(parent));
}

bool UndecodedNamesModel::hasChildren(const QModelIndex& parent) const {
  if (!files_ || AddedOf(parent))
    return false;
  QModelIndex sourceParent = mapToSource(parent);
  // A listed directory whose only entries are added ones still has children, although Qt sees it
  // as empty.
  return (IsListed(sourceParent) && !rows_.empty()) || files_->hasChildren(sourceParent);
}

bool UndecodedNamesModel::canFetchMore(const QModelIndex& parent) const {
  return files_ && !AddedOf(parent) && files_->canFetchMore(mapToSource(parent));
}

void UndecodedNamesModel::fetchMore(const QModelIndex& parent) {
  if (files_ && !AddedOf(parent))
    files_->fetchMore(mapToSource(parent));
}

QVariant UndecodedNamesModel::data(const QModelIndex& index, int role) const {
  if (!files_)
    return {};
  if (const Added* added = AddedOf(index))
    return AddedData(*added, index.column(), role);
  return files_->data(mapToSource(index), role);
}

QVariant UndecodedNamesModel::AddedData(const Added& added, int column, int role) const {
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      switch (column) {
        case 0:
          return added.shown;
        case 1:
          return QLocale::system().formattedDataSize(added.size);
        case 2:
          return added.type;
        case 3:
          return QLocale::system().toString(added.modified, QLocale::ShortFormat);
        default:
          return {};
      }
    case Qt::DecorationRole:
      if (column == 0 && files_->iconProvider())
        return files_->iconProvider()->icon(QAbstractFileIconProvider::File);
      return {};
    case Qt::TextAlignmentRole:
      if (column == 1)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignTrailing | Qt::AlignVCenter));
      return {};
    case QFileSystemModel::FilePathRole: {
      QString directory = ListedPath();
      // This is the decoded path, for display; kPathBytesRole gives the path that opens the file.
      return directory.endsWith('/') ? directory + added.shown : directory + '/' + added.shown;
    }
    case QFileSystemModel::FileNameRole:
      return added.shown;
    case QFileSystemModel::FilePermissions:
      return static_cast<int>(added.permissions.toInt());
    case kPathBytesRole: {
      std::string directory = QFile::encodeName(ListedPath()).toStdString();
      if (directory.empty() || directory.back() != '/')
        directory += '/';
      return QByteArray::fromStdString(directory + added.name);
    }
    default:
      return {};
  }
}

QMap<int, QVariant> UndecodedNamesModel::itemData(const QModelIndex& index) const {
  // The implementation of QAbstractItemModel gathers the values through data(), which knows added
  // entries. It covers only the roles below Qt::UserRole, so the path roles have to be asked for
  // singly.
  if (AddedOf(index))
    return QAbstractItemModel::itemData(index);
  return files_ ? files_->itemData(mapToSource(index)) : QMap<int, QVariant>();
}

Qt::ItemFlags UndecodedNamesModel::flags(const QModelIndex& index) const {
  if (const Added* added = AddedOf(index)) {
    // Chosen, not renamed or dragged: Qt's file model could not find it.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // An entry that fails the name patterns is here only because the model shows such entries
    // disabled, so it does not get the enabled flag.
    return added->matches ? flags | Qt::ItemIsEnabled : flags;
  }
  return files_ ? files_->flags(mapToSource(index)) : Qt::NoItemFlags;
}

QVariant UndecodedNamesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  return files_ ? files_->headerData(section, orientation, role) : QVariant();
}

// Qt's file model drops into the directory it is given and reads neither row
// nor column; an added entry is no directory to drop into.
bool UndecodedNamesModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                          const QModelIndex& parent) const {
  // Row and column are given as -1, meaning the parent itself, so shown row numbers never reach
  // the source, where they could mean other entries.
  return files_ && !AddedOf(parent) &&
         files_->canDropMimeData(data, action, -1, -1, mapToSource(parent));
}

bool UndecodedNamesModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                       const QModelIndex& parent) {
  return files_ && !AddedOf(parent) &&
         files_->dropMimeData(data, action, -1, -1, mapToSource(parent));
}

}  // namespace zarvinek::win16
