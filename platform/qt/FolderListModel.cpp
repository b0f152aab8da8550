/*
 * Lists one folder's entries for a table view and keeps them current. setFolder clears the rows,
 * watches the folder and starts a worker thread that reads it with readFolder and sorts it with
 * sortEntries. The worker hands the sorted vector back through a queued call to listed, which
 * drops it unless its generation is still the current one. A first listing moves from pending_
 * into rows_ in batches, driven by the zero-interval batches_ timer. A later listing, started once
 * the watcher's changes have settled for kSettleMs, is merged by applyChanges as removals, updates
 * and inserts, while listAgain_ holds back a change that came in during loading until that load is
 * done.
 */
#include "platform/qt/FolderListModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <mutex>
#include <numeric>

namespace Platform {
namespace {

using Entry = FolderListModel::Entry;
using Entries = std::vector<Entry>;

// How long a folder must stay still after a change before it is listed again: a file being written changes it
// many times a second.
constexpr int kSettleMs = 300;
// More differences than this between two listings of a folder and the rows are replaced whole.
constexpr size_t kMaxChanges = 2000;

// Files share an icon and a type text by their suffix; a name without one is its own kind.
QString kindKey(const QString& name, bool folder) {
  if (folder) return QStringLiteral("/");
  // The search starts at index 1, so a leading dot is not a suffix, and the suffix is everything
  // after the first dot: "a.tar.gz" gives "tar.gz".
  const qsizetype dot = name.indexOf(u'.', 1);
  // A name without a suffix is its own key, marked with "="; a suffix is case-folded so "PNG" and
  // "png" share one entry.
  return dot < 0 ? QStringLiteral("=") + name : name.mid(dot + 1).toCaseFolded();
}

// The mime type a name says, without reading the file.
QMimeType mimeOf(const QString& name) {
  static const QMimeDatabase mimes;
  // MatchExtension looks only at the name, so no file is opened; the static database is built on
  // the first call.
  return mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
}

// The type text of a file, by its kind; the worker asks while the user-interface thread may, hence the lock.
QString typeOf(const QString& name) {
  static std::mutex mutex;
  static QHash<QString, QString> types;
  // The cache is keyed by kind, so every file with one suffix costs a single mime lookup.
  const QString key = kindKey(name, false);
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = types.constFind(key);
  if (found != types.constEnd()) return *found;
  // A missing kind is looked up and stored while the lock is still held, so the cache is filled
  // once per kind even with two threads asking.
  const QMimeType mime = mimeOf(name);
  // A mime type without comment text falls back to its name.
  const QString text = mime.comment().isEmpty() ? mime.name() : mime.comment();
  types.insert(key, text);
  return text;
}

// A name that is no valid UTF-8 has no text that could name the file again: false.
bool decodeName(const char* name, QString& text) {
  // Stateless makes an incomplete sequence at the end count as an error instead of being held for
  // more input, so hasError also catches a truncated name.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  text = decoder(QByteArrayView(name));
  return !decoder.hasError();
}

// The folders and files of a folder (links followed), without hidden entries.
Entries readFolder(const QString& folder, const QString& folderType, const std::atomic<bool>& cancelled) {
  Entries entries;
  // The path is passed in the local 8-bit encoding; a folder that cannot be opened lists as empty.
  DIR* dir = opendir(QFile::encodeName(folder).constData());
  if (dir == nullptr) return entries;
  // fstatat relative to the open folder's descriptor stats each name without building a full path.
  const int fd = dirfd(dir);
  // Checked before each entry, so stopListing's join waits at most for one entry rather than the
  // whole folder.
  while (!cancelled.load(std::memory_order_relaxed)) {
    const dirent* item = readdir(dir);
    if (item == nullptr) break;
    const char* name = item->d_name;
    if (name[0] == '.') continue;  // hidden, and the folder and its parent
    struct stat st {};
    // Flags 0 follow links, so a link to a folder is listed as a folder and a link to a file as
    // that file.
    if (fstatat(fd, name, &st, 0) != 0) continue;  // gone, or a link to nothing
    const bool isFolder = S_ISDIR(st.st_mode);
    // Entries that are neither folders nor regular files (pipes, sockets, devices) are left out.
    if (!isFolder && !S_ISREG(st.st_mode)) continue;
    Entry entry;
    if (!decodeName(name, entry.name)) continue;
    entry.folder = isFolder;
    entry.size = isFolder ? 0 : static_cast<qint64>(st.st_size);
    // Seconds and nanoseconds join as milliseconds: 5 s and 250000000 ns give 5250.
    entry.modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    // typeOf locks its shared cache, since this runs on the worker while the model may ask too.
    entry.type = isFolder ? folderType : typeOf(entry.name);
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  return entries;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Names as people sort them: case ignored, runs of digits by their value ("a2" before "a10").
int naturalCompare(const QString& a, const QString& b) {
  const qsizetype n = a.size(), m = b.size();
  qsizetype i = 0, j = 0;
  while (i < n && j < m) {
    // Leading zeros are skipped but the last digit is kept, so "007" compares as "7"; a longer
    // remaining run is a larger number: "a10" against "a2" has runs of 2 and 1 digits and gives 1.
    if (isDigit(a[i]) && isDigit(b[j])) {
      while (i < n - 1 && a[i] == u'0' && isDigit(a[i + 1])) ++i;
      while (j < m - 1 && b[j] == u'0' && isDigit(b[j + 1])) ++j;
      qsizetype endA = i, endB = j;
      while (endA < n && isDigit(a[endA])) ++endA;
      while (endB < m && isDigit(b[endB])) ++endB;
      // Runs of equal length compare digit by digit, which for equal lengths is the order of their
      // values.
      if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
      for (; i < endA; ++i, ++j) {
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
      }
      // Equal runs leave i and j past them, and the loop goes on with what follows.
      continue;
    }
    // Other characters compare by their case-folded UTF-16 unit, so "B" and "b" tie.
    const char16_t x = QChar::toCaseFolded(a[i].unicode()), y = QChar::toCaseFolded(b[j].unicode());
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  // When one name is a prefix of the other, the shorter one comes first: "a" before "ab".
  return i < n ? 1 : j < m ? -1 : 0;
}

// Thrown out of a sort whose listing is no longer wanted, so that a new folder never waits for it.
struct SortCancelled {};

// With cancelled set, the comparator polls it and throws SortCancelled out of std::sort, and the
// worker catches it. Null is for sorts on the user-interface thread, which are never cancelled.
void sortEntries(Entries& entries, int column, Qt::SortOrder order, const std::atomic<bool>* cancelled = nullptr) {
  const bool ascending = order == Qt::AscendingOrder;
  std::sort(entries.begin(), entries.end(), [column, ascending, cancelled](const Entry& a, const Entry& b) {
    if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) throw SortCancelled();
    // Descending swaps the arguments, so folders come last and ties on name reverse as well.
    return ascending ? FolderListModel::lessThan(a, b, column) : FolderListModel::lessThan(b, a, column);
  });
}

}  // namespace

FolderListModel::FolderListModel(QObject* parent) : QAbstractTableModel(parent) {
  // The type text of the temporary folder stands for every folder and is computed once here.
  folderType_ = provider_.type(QFileInfo(QDir::tempPath()));
  // Interval 0 fires once per pass of the event loop, so joinBatch runs between other events.
  batches_.setInterval(0);
  QObject::connect(&batches_, &QTimer::timeout, this, [this] { joinBatch(); });
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  QObject::connect(&settle_, &QTimer::timeout, this, [this] { folderChanged(); });
  // Each change restarts the single-shot settle_ timer, so a folder that keeps changing is listed
  // again only kSettleMs after its last change.
  QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString&) { settle_.start(); });
}

// Cancels and joins the worker, so no listing thread outlives the model.
FolderListModel::~FolderListModel() { stopListing(); }

bool FolderListModel::lessThan(const Entry& a, const Entry& b, int column) {
  // Folders come before files under every column: when only a is a folder this gives true.
  if (a.folder != b.folder) return a.folder;
  switch (column) {
    case Size:
      if (a.size != b.size) return a.size < b.size;
      break;
    case Type:
      if (const int order = naturalCompare(a.type, b.type)) return order < 0;
      break;
    case DateModified:
      if (a.modified != b.modified) return a.modified < b.modified;
      break;
    default: break;
  }
  // Ties fall to natural order and then to plain string order, so names natural order holds equal,
  // such as "a01" and "a1", still get a fixed order.
  if (const int order = naturalCompare(a.name, b.name)) return order < 0;
  return a.name < b.name;
}

void FolderListModel::setFolder(const QString& folder) {
  // The old worker is joined and the timers stopped before rows_ change, so nothing of the old
  // folder lands in the new one.
  stopListing();
  batches_.stop();
  settle_.stop();
  // A relisting still waiting belongs to the old folder.
  listAgain_ = false;
  if (!folder_.isEmpty()) watcher_.removePath(folder_);
  beginResetModel();
  rows_.clear();
  pending_.clear();
  next_ = 0;
  endResetModel();
  folder_ = folder;
  if (folder_.isEmpty()) return;
  watcher_.addPath(folder_);
  startListing();
}

// row must be in range; entry indexes rows_ without a check.
QString FolderListModel::filePath(int row) const { return QDir(folder_).filePath(entry(row).name); }

void FolderListModel::startListing() {
  // Each listing gets a fresh flag: stopListing sets the latest one, and each worker keeps its own
  // flag alive through the shared pointer.
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  cancelled_ = cancelled;
  // The generation lets listed drop a result that a later startListing has replaced.
  const uint64_t generation = ++generation_;
  // Column and order are copied for the worker; listed sorts again if the user changes them while
  // it runs.
  const int column = sortColumn_;
  const Qt::SortOrder order = sortOrder_;
  // The worker reaches the model only through a queued call; the model waits for it before it goes.
  worker_ = std::thread([this, folder = folder_, type = folderType_, cancelled, generation, column, order] {
    // The entries live in a shared pointer so the queued functor can be copied without copying the
    // vector.
    auto entries = std::make_shared<Entries>(readFolder(folder, type, *cancelled));
    // A read that was cancelled may be partial, so it is thrown away.
    if (cancelled->load()) return;
    try {
      sortEntries(*entries, column, order, cancelled.get());
    } catch (const SortCancelled&) {
      return;
    }
    // Runs listed on the model's thread in a later pass of the loop; queuing it is the worker's
    // last step.
    QMetaObject::invokeMethod(
        this, [this, generation, column, order, entries] { listed(generation, column, order, entries); },
        Qt::QueuedConnection);
  });
}

void FolderListModel::stopListing() {
  // Setting the flag makes the worker stop at its next entry or comparison, so the join below
  // returns soon.
  if (cancelled_) cancelled_->store(true);
  if (worker_.joinable()) worker_.join();
}

void FolderListModel::listed(uint64_t generation, int column, Qt::SortOrder order, std::shared_ptr<Entries> entries) {
  // A stale generation means a newer listing replaced this one.
  if (generation != generation_) return;
  // The worker's only step left is to exit, so this join is brief, and afterwards loading() no
  // longer counts the worker.
  if (worker_.joinable()) worker_.join();
  // The sort may have changed while the worker ran; the result is sorted again here without being
  // cancelled.
  if (column != sortColumn_ || order != sortOrder_) sortEntries(*entries, sortColumn_, sortOrder_);
  // An empty model takes the listing as a first load in batches; otherwise it is merged into the
  // rows shown.
  if (rows_.empty()) {
    pending_ = std::move(*entries);
    next_ = 0;
    rows_.reserve(pending_.size());
    // The first batch joins at once so the view shows rows without waiting a loop pass; the timer
    // brings in the rest.
    joinBatch();
    if (next_ < pending_.size()) batches_.start();
    return;
  }
  applyChanges(*entries);
  // A change seen while this listing ran is listed again now.
  if (listAgain_) {
    listAgain_ = false;
    startListing();
  }
}

void FolderListModel::joinBatch() {
  // At most kBatchRows rows per call: 10000 waiting rows join as 4000, 4000 and 2000 over three
  // calls.
  const size_t count = std::min(kBatchRows, pending_.size() - next_);
  if (count > 0) {
    const int first = static_cast<int>(rows_.size());
    // Rows are appended at the end: pending_ is already sorted and rows_ holds only the rows taken
    // from it before.
    beginInsertRows({}, first, first + static_cast<int>(count) - 1);
    const auto from = pending_.begin() + static_cast<std::ptrdiff_t>(next_);
    rows_.insert(rows_.end(), std::make_move_iterator(from), std::make_move_iterator(from + static_cast<std::ptrdiff_t>(count)));
    endInsertRows();
    next_ += count;
  }
  // Once every row has joined, the timer stops, pending_ is released and a relisting asked for
  // during the load starts.
  if (next_ < pending_.size()) return;
  batches_.stop();
  pending_.clear();
  next_ = 0;
  if (listAgain_) {
    listAgain_ = false;
    startListing();
  }
}

void FolderListModel::folderChanged() {
  if (folder_.isEmpty()) return;
  // A new listing now would replace the one under way, so the request waits in listAgain_ for
  // listed or joinBatch.
  if (loading()) {
    listAgain_ = true;
    return;
  }
  startListing();
}

void FolderListModel::applyChanges(Entries& listing) {
  QHash<QString, size_t> fresh;
  fresh.reserve(static_cast<qsizetype>(listing.size()));
  // Maps each name to its place in the new listing; names within one folder are unique.
  for (size_t i = 0; i < listing.size(); ++i) fresh.insert(listing[i].name, i);
  // known marks listing entries already shown; those left at 0 are new.
  std::vector<char> known(listing.size(), 0);
  std::vector<int> gone;
  for (size_t row = 0; row < rows_.size(); ++row) {
    const auto found = fresh.constFind(rows_[row].name);
    if (found == fresh.constEnd()) {
      gone.push_back(static_cast<int>(row));
    } else {
      known[*found] = 1;
    }
  }
  const size_t added = static_cast<size_t>(std::count(known.begin(), known.end(), 0));
  // Too many differences replace all rows at once: 1500 gone and 600 added make 2100, above
  // kMaxChanges, so one reset stands in for 2100 signals.
  if (gone.size() + added > kMaxChanges) {
    beginResetModel();
    rows_ = std::move(listing);
    endResetModel();
    return;
  }
  // Rows that went, in runs from the last.
  for (size_t k = gone.size(); k > 0;) {
    // gone is ascending; walking it from the end joins consecutive rows into one removal, and
    // removing later rows first keeps the earlier indices valid: 2, 3, 4 and 9 remove 9, then 2 to
    // 4.
    const int last = gone[--k];
    int first = last;
    while (k > 0 && gone[k - 1] == first - 1) first = gone[--k];
    beginRemoveRows({}, first, last);
    rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
    endRemoveRows();
  }
  // Rows whose entry changed.
  bool reorder = false;
  int top = INT_MAX, bottom = -1;
  for (size_t row = 0; row < rows_.size(); ++row) {
    // After the removals every row's name is in fresh, so value finds its new entry.
    const Entry& now = listing[fresh.value(rows_[row].name)];
    Entry& shown = rows_[row];
    // Entries with equal size, time, kind and type need no signal.
    if (now.size == shown.size && now.modified == shown.modified && now.folder == shown.folder && now.type == shown.type)
      continue;
    // A row whose change moves it under the sort, or that turned between folder and file, needs a
    // full sort at the end; under Name the name has not changed, so its place holds.
    reorder = reorder || now.folder != shown.folder || (sortColumn_ != Name && (lessThan(now, shown, sortColumn_) ||
                                                                                 lessThan(shown, now, sortColumn_)));
    shown = now;
    top = std::min(top, static_cast<int>(row));
    bottom = std::max(bottom, static_cast<int>(row));
  }
  // One dataChanged spans the first to the last changed row, across all columns.
  if (bottom >= 0) emit dataChanged(index(top, 0), index(bottom, ColumnCount - 1));
  // New entries at their places.
  for (size_t i = 0; i < listing.size(); ++i) {
    if (known[i]) continue;
    // lower_bound in the model's order finds each new entry's place; if reorder is set, sortRows
    // below puts every row in its place afterwards.
    const auto place = std::lower_bound(rows_.begin(), rows_.end(), listing[i], [this](const Entry& a, const Entry& b) {
      return sortOrder_ == Qt::AscendingOrder ? lessThan(a, b, sortColumn_) : lessThan(b, a, sortColumn_);
    });
    const int row = static_cast<int>(place - rows_.begin());
    beginInsertRows({}, row, row);
    rows_.insert(place, std::move(listing[i]));
    endInsertRows();
  }
  if (reorder) sortRows();
}

void FolderListModel::sort(int column, Qt::SortOrder order) {
  // A column out of range sorts by name.
  if (column < 0 || column >= ColumnCount) column = Name;
  // The same column and order change nothing and do not restart the worker.
  if (column == sortColumn_ && order == sortOrder_) return;
  sortColumn_ = column;
  sortOrder_ = order;
  // A listing under way is read again in the new order; rows still waiting join now.
  if (worker_.joinable()) {
    // A running worker is restarted so that its result already comes in the new order.
    stopListing();
    startListing();
  }
  // Rows still waiting in pending_ join now, so sortRows orders them together with the rest.
  if (next_ < pending_.size()) {
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(pending_.size() - next_) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(pending_.begin() + static_cast<std::ptrdiff_t>(next_)),
                 std::make_move_iterator(pending_.end()));
    endInsertRows();
    pending_.clear();
    next_ = 0;
    batches_.stop();
  }
  sortRows();
}

void FolderListModel::sortRows() {
  // VerticalSortHint tells views that only rows move.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Indices are sorted rather than entries, so the old place of each row is known: place maps an
  // old row to its new one.
  std::vector<size_t> order(rows_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  const auto less = [this](size_t a, size_t b) {
    return sortOrder_ == Qt::AscendingOrder ? lessThan(rows_[a], rows_[b], sortColumn_)
                                            : lessThan(rows_[b], rows_[a], sortColumn_);
  };
  std::sort(order.begin(), order.end(), less);
  std::vector<int> place(rows_.size());
  Entries sorted;
  sorted.reserve(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    place[order[i]] = static_cast<int>(i);
    sorted.push_back(std::move(rows_[order[i]]));
  }
  rows_ = std::move(sorted);
  // Persistent indexes, such as the selection and the current item, follow their rows: an index at
  // old row 5 goes to place[5].
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before) after.push_back(this->index(place[static_cast<size_t>(index.row())], index.column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int FolderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const Entry& e = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case Name: return e.name;
        // Folders show no size; files show a byte count in the system locale's units.
        case Size: return e.folder ? QString() : QLocale::system().formattedDataSize(e.size);
        case Type: return e.type;
        case DateModified:
          // modified is in milliseconds since the epoch, shown in the system locale's short
          // format.
          return QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(e.modified), QLocale::ShortFormat);
        default: return {};
      }
    // Only the Name column carries an icon.
    case Qt::DecorationRole: return index.column() == Name ? QVariant(iconOf(e)) : QVariant();
    case Qt::TextAlignmentRole:
      return index.column() == Size ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default: return {};
  }
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case Name: return QCoreApplication::translate("QFileSystemModel", "Name");
    case Size: return QCoreApplication::translate("QFileSystemModel", "Size");
    case Type: return QCoreApplication::translate("QFileSystemModel", "Type");
    case DateModified: return QCoreApplication::translate("QFileSystemModel", "Date Modified");
    default: return {};
  }
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Every row can be selected and dragged; none has children.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList FolderListModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* FolderListModel::mimeData(const QModelIndexList& indexes) const {
  std::vector<int> rows;
  // A row selected across four columns comes in four times; sorting and unique keep each row once,
  // in row order.
  for (const QModelIndex& index : indexes) {
    if (index.isValid() && index.row() < static_cast<int>(rows_.size())) rows.push_back(index.row());
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  QList<QUrl> urls;
  for (int row : rows) urls.push_back(QUrl::fromLocalFile(filePath(row)));
  // The caller takes ownership of the returned QMimeData, as Qt's drag code expects.
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

QIcon FolderListModel::iconOf(const Entry& entry) const {
  // Icons are cached by kind key, so every file of one suffix shares a single lookup.
  const QString key = kindKey(entry.name, entry.folder);
  const auto found = icons_.constFind(key);
  if (found != icons_.constEnd()) return *found;
  QIcon icon;
  if (entry.folder) {
    icon = provider_.icon(QAbstractFileIconProvider::Folder);
  } else {
    const QMimeType mime = mimeOf(entry.name);
    // The theme icon for the mime type comes first, then its generic icon, then the provider's
    // plain file icon.
    icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull()) icon = provider_.icon(QAbstractFileIconProvider::File);
  }
  icons_.insert(key, icon);
  return icon;
}

}  // namespace Platform
