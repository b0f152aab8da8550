#pragma once

#include <QAbstractTableModel>
#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace Platform {

// The entries of one folder as the media explorer lists them: name, size, type and date modified, folders
// first. A worker thread reads and sorts the folder; the rows then join the model in batches, one per pass of
// the user-interface loop, so that a folder of any size never holds the loop up for long. A watcher lists the
// folder again when its entries change and applies only the differences, keeping the rows the view shows and
// selects. Hidden entries and names that are no valid UTF-8 are left out. User-interface thread only.
class FolderListModel : public QAbstractTableModel {
 public:
  enum Column { Name = 0, Size = 1, Type = 2, DateModified = 3, ColumnCount = 4 };
  struct Entry {
    QString name;
    QString type;
    qint64 size = 0;      // bytes; 0 for a folder
    qint64 modified = 0;  // milliseconds since the epoch
    bool folder = false;
  };
  // Rows joining the model per loop pass.
  static constexpr size_t kBatchRows = 4000;

  explicit FolderListModel(QObject* parent);
  ~FolderListModel() override;

  // Lists a folder (an absolute path) from now on; its rows arrive in the background.
  void setFolder(const QString& folder);
  const QString& folder() const { return folder_; }
  // Whether rows are still being read or joining the model.
  bool loading() const { return worker_.joinable() || next_ < pending_.size(); }
  const Entry& entry(int row) const { return rows_[static_cast<size_t>(row)]; }
  QString filePath(int row) const;

  // The order of the rows: ascending folders first, then by the column (ties by name); descending reverses it.
  static bool lessThan(const Entry& a, const Entry& b, int column);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  void sort(int column, Qt::SortOrder order) override;

 private:
  using Entries = std::vector<Entry>;

  void startListing();
  void stopListing();
  // A listing of generation `generation` finished on the worker, sorted by column and order.
  void listed(uint64_t generation, int column, Qt::SortOrder order, std::shared_ptr<Entries> entries);
  // Moves the next batch of a new folder's rows into the model.
  void joinBatch();
  // Brings the rows shown in line with a new listing of the same folder.
  void applyChanges(Entries& listing);
  void sortRows();
  void folderChanged();
  QIcon iconOf(const Entry& entry) const;

  QString folder_;
  Entries rows_;
  Entries pending_;
  size_t next_ = 0;
  int sortColumn_ = Name;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  uint64_t generation_ = 0;
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
  bool listAgain_ = false;
  QTimer batches_;
  QTimer settle_;
  QFileSystemWatcher watcher_;
  QString folderType_;
  QFileIconProvider provider_;
  mutable QHash<QString, QIcon> icons_;
};

}  // namespace Platform
