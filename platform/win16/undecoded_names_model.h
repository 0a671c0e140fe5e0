// The file dialog's listing, with the files whose names are not valid UTF-8.
#pragma once

#include <QAbstractProxyModel>
#include <QCollator>
#include <QDateTime>
#include <QFile>
#include <QPersistentModelIndex>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class QFileSystemModel;

namespace zarvinek::win16 {

/// A proxy over the QFileSystemModel of Qt's file dialog that adds, to the
/// directory the dialog lists (the model's root path), the files whose names
/// are not valid UTF-8. Qt's directory listing skips such names, as it could
/// not spell them again; here each is shown as Qt shows such a name anywhere
/// else (U+FFFD where a byte does not decode), sorted and filtered like the
/// entries around it, and keeps the bytes of its name (kPathBytesRole).
///
/// Every other entry and every other directory is Qt's own, one to one.
/// Directories with such names are left out: Qt could not list them either.
/// The source model must be a QFileSystemModel; the proxy reads the
/// directory again whenever Qt sorts or filters its listing.
class UndecodedNamesModel final : public QAbstractProxyModel {
 public:
  /// The full path of an added entry as the file system spells it
  /// (QByteArray); nothing for Qt's own entries.
  static constexpr int kPathBytesRole = Qt::UserRole + 64;

  explicit UndecodedNamesModel(QObject* parent = nullptr);
  ~UndecodedNamesModel() override;

  /// True for an entry that this proxy added.
  bool IsAdded(const QModelIndex& index) const { return AddedOf(index) != nullptr; }
  /// The full path, as the file system spells it, of an added entry.
  std::optional<std::string> AddedPath(const QModelIndex& index) const;

  void setSourceModel(QAbstractItemModel* source) override;
  QModelIndex mapToSource(const QModelIndex& proxy) const override;
  QModelIndex mapFromSource(const QModelIndex& source) const override;
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QMap<int, QVariant> itemData(const QModelIndex& index) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 private:
  /// A file of the listed directory that Qt's listing leaves out.
  struct Added {
    std::string name;  // as the file system spells it
    QString shown;
    bool hidden = false;
    bool link = false;
    bool system = false;  // not a regular file, or a link to nothing
    bool matches = true;  // passes the name filters
    qint64 size = 0;
    QDateTime modified;
    QString type;
    QFile::Permissions permissions;
  };
  /// One row of the listed directory: Qt's row `source`, or an added entry.
  struct Row {
    int source = -1;
    const Added* added = nullptr;
  };
  struct SortKeys {
    bool directory = false;
    QString name;
    qint64 size = 0;
    QString type;
    QDateTime modified;
  };
  /// What a persistent index stood for before a change of layout.
  struct Held {
    QPersistentModelIndex source;
    std::string added;  // the name of an added entry
    int column = 0;
  };

  const Added* AddedOf(const QModelIndex& index) const;
  bool IsListed(const QModelIndex& sourceParent) const;
  QString ListedPath() const;
  std::vector<std::unique_ptr<Added>> ReadAdded() const;
  bool Accepts(Added& added) const;
  std::vector<Row> Merged(const std::vector<std::unique_ptr<Added>>& added) const;
  SortKeys KeysOf(const QModelIndex& source) const;
  static SortKeys KeysOf(const Added& added);
  bool Before(const SortKeys& left, const SortKeys& right) const;
  void RebuildMaps();
  QVariant AddedData(const Added& added, int column, int role) const;

  void BeginLayout();
  void EndLayout();
  void Remerge();
  void RemoveAddedRows();
  void InsertAddedRows();
  void ListRootPath();
  void Disconnect();
  void ConnectToSource();

  void OnRowsAboutToBeInserted(const QModelIndex& parent, int first, int last);
  void OnRowsInserted(const QModelIndex& parent, int first, int last);
  void OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
  void OnRowsRemoved(const QModelIndex& parent, int first, int last);
  void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles);

  QFileSystemModel* files_ = nullptr;
  std::vector<QMetaObject::Connection> connections_;
  QCollator collator_;
  int sortColumn_ = 0;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;

  /// The directory listed, as Qt's index, and its rows as shown here.
  QPersistentModelIndex listed_;
  std::vector<std::unique_ptr<Added>> added_;
  std::unordered_set<const void*> addedPointers_;
  std::vector<Row> rows_;
  std::vector<int> shownRowOfSource_;
  std::unordered_map<const void*, int> sourceRowOfNode_;

  int insertingAt_ = -1;  // the shown row where Qt's rows go in
  bool forwardingRemoval_ = false;
  bool sawSourceLayout_ = false;
  int layoutDepth_ = 0;
  QModelIndexList layoutIndexes_;
  std::vector<Held> layoutHeld_;
};

}  // namespace zarvinek::win16
