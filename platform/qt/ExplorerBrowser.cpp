/*
 * Implements the folder view as a stacked widget over the main window's client widget, holding a
 * details table and a list view that share one folder model; only one view shows at a time, chosen
 * by the view mode. Public calls take client coordinates in device pixels and divide them by the
 * widget's device pixel ratio before placing the stack or aiming a drop. Selecting, opening and
 * synthesized drops all act on whichever view is current. Opening a folder row is reported through
 * onOpenFolder rather than navigated here, and the stack stays hidden until setRect gives it a
 * non-empty rectangle.
 */
#include "platform/qt/ExplorerBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QWindow>

#include <cmath>

#include "platform/qt/FolderListModel.h"
#include "platform/qt/NativeWindow.h"

namespace Platform {
class ExplorerBrowser::Impl {
 public:
  explicit Impl(ExplorerBrowser& owner, NativeWindow& window) : owner_(owner), client(window.qtWidget()) {
    stack = new QStackedWidget(client);
    model = new FolderListModel(stack);

    // A table rather than a tree: its rows are one fixed height and are not laid out one by one, so a folder
    // of 100000 entries joins it batch by batch without the whole list being measured again each time.
    details = new QTableView(stack);
    details->setShowGrid(false);
    details->setWordWrap(false);
    details->setSelectionBehavior(QAbstractItemView::SelectRows);
    details->verticalHeader()->hide();
    details->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height is the font's line height plus 4 pixels, e.g. 16 + 4 = 20.
    details->verticalHeader()->setDefaultSectionSize(details->fontMetrics().height() + 4);
    details->horizontalHeader()->setHighlightSections(false);
    details->horizontalHeader()->setStretchLastSection(true);
    details->setSortingEnabled(true);
    details->horizontalHeader()->setSectionsMovable(true);
    list = new QListView(stack);
    // Both views get the same model, selection rules and activation handler, so switching modes
    // keeps the listing and only changes how it is drawn.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(details), static_cast<QAbstractItemView*>(list)}) {
      view->setModel(model);
      view->setSelectionMode(QAbstractItemView::ExtendedSelection);
      // Dragging out gives the model's file URLs; nothing is dropped into the view.
      view->setDragEnabled(true);
      view->setDragDropMode(QAbstractItemView::DragOnly);
      view->setDefaultDropAction(Qt::CopyAction);
      // Activating a file row does nothing; a folder row is passed on as a full path, and only
      // when the owner has set onOpenFolder.
      QObject::connect(view, &QAbstractItemView::activated, [this](const QModelIndex& index) {
        if (index.isValid() && model->entry(index.row()).folder && owner_.onOpenFolder)
          owner_.onOpenFolder(model->filePath(index.row()).toStdWString());
      });
      stack->addWidget(view);
    }
    stack->setCurrentWidget(details);
    stack->hide();
  }
  // The model and both views are children of the stack, so this one delete frees them all.
  ~Impl() { delete stack; }

  QAbstractItemView* current() const { return static_cast<QAbstractItemView*>(stack->currentWidget()); }
  double ratio() const { return client->devicePixelRatioF(); }
  // A linear scan for the first row whose name matches exactly, returning its column-0 index; when
  // nothing matches, the index is invalid, and select and open then skip the name.
  QModelIndex find(const std::wstring& name) const {
    const QString text = QString::fromStdWString(name);
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->entry(row).name == text) return model->index(row, 0);
    }
    return {};
  }

  ExplorerBrowser& owner_;
  QWidget* client;
  QStackedWidget* stack = nullptr;
  FolderListModel* model = nullptr;
  QTableView* details = nullptr;
  QListView* list = nullptr;
  // The last shell view-mode number set; it starts at 4, matching the details table the
  // constructor shows.
  int viewMode = 4;
};

ExplorerBrowser::ExplorerBrowser(NativeWindow& window) : impl_(std::make_unique<Impl>(*this, window)) {}

ExplorerBrowser::~ExplorerBrowser() = default;

void ExplorerBrowser::setRect(int x, int y, int width, int height) {
  // A zero or negative size only hides the view and keeps its last geometry.
  if (width <= 0 || height <= 0) {
    impl_->stack->hide();
    return;
  }
  // Position is truncated and size rounded up so the view covers the whole area, e.g. at ratio
  // 1.5, x 100 becomes 66 and width 301 becomes ceil(200.67) = 201.
  const double r = impl_->ratio();
  impl_->stack->setGeometry(static_cast<int>(x / r), static_cast<int>(y / r), static_cast<int>(std::ceil(width / r)),
                            static_cast<int>(std::ceil(height / r)));
  impl_->stack->show();
  impl_->stack->raise();
}

bool ExplorerBrowser::isShown() const { return impl_->stack->isVisible(); }

bool ExplorerBrowser::browse(const std::wstring& path) {
  if (path.empty()) return false;
  const QFileInfo info(QString::fromStdWString(path));
  if (!info.isDir() || !info.isReadable()) return false;
  // The model gets the absolute, cleaned path, while folder_ keeps the same path with the
  // platform's separators.
  const QString absolute = QDir::cleanPath(info.absoluteFilePath());
  impl_->model->setFolder(absolute);
  folder_ = QDir::toNativeSeparators(absolute).toStdWString();
  return true;
}

std::wstring ExplorerBrowser::desktopPath() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) return desktop.toStdWString();
  return QDir::homePath().toStdWString();
}

void ExplorerBrowser::setViewMode(int mode, int iconSize) {
  impl_->viewMode = mode;
  QListView* list = impl_->list;
  // Only 4 and 3 are told apart; every other value gives the wrapping icon view, and the list
  // settings are reapplied on each call.
  if (mode == 4) {
    impl_->stack->setCurrentWidget(impl_->details);
  } else {
    list->setViewMode(mode == 3 ? QListView::ListMode : QListView::IconMode);
    list->setFlow(mode == 3 ? QListView::TopToBottom : QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    impl_->stack->setCurrentWidget(list);
  }
  // The icon size is at least 16 (0 gives 16) and is kept on the list view even in details mode,
  // which is where getViewMode reads it back.
  const int side = std::max(16, iconSize);
  list->setIconSize(QSize(side, side));
}

void ExplorerBrowser::getViewMode(int& mode, int& iconSize) const {
  mode = impl_->viewMode;
  iconSize = impl_->list->iconSize().width();
}

void ExplorerBrowser::setColumns(const std::vector<ColumnInfo>& columns) {
  QHeaderView* header = impl_->details->horizontalHeader();
  // Every column is hidden first, so a column missing from the list stays hidden; each listed one
  // is then shown and moved to the next display slot. E.g. {Size, Name}: Size moves from slot 1 to
  // 0, and Name, now at slot 1, stays there. Out-of-range entries use no slot.
  for (int column = 0; column < ColumnCount; ++column) header->setSectionHidden(column, true);
  int position = 0;
  for (const ColumnInfo& info : columns) {
    if (info.column < 0 || info.column >= ColumnCount) continue;
    header->setSectionHidden(info.column, false);
    header->moveSection(header->visualIndex(info.column), position++);
    if (info.width > 0) header->resizeSection(info.column, info.width);
  }
}

std::vector<ExplorerBrowser::ColumnInfo> ExplorerBrowser::getColumns() const {
  std::vector<ColumnInfo> columns;
  const QHeaderView* header = impl_->details->horizontalHeader();
  // Walks display order and maps each slot back to its model column, giving the visible columns in
  // the order setColumns takes them.
  for (int visual = 0; visual < header->count(); ++visual) {
    const int column = header->logicalIndex(visual);
    if (!header->isSectionHidden(column)) columns.push_back({column, header->sectionSize(column)});
  }
  return columns;
}

void ExplorerBrowser::setSortColumn(int column, bool ascending) {
  const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
  QHeaderView* header = impl_->details->horizontalHeader();
  // Any column outside the model's range means no sort: the indicator is hidden and the model is
  // put back in ascending name order directly, so getSortColumn then reports -1.
  if (column < 0 || column >= ColumnCount) {
    header->setSortIndicatorShown(false);
    impl_->model->sort(FolderListModel::Name, Qt::AscendingOrder);
    return;
  }
  header->setSortIndicatorShown(true);
  impl_->details->sortByColumn(column, order);
}

int ExplorerBrowser::getSortColumn(bool& ascending) const {
  const QHeaderView* header = impl_->details->horizontalHeader();
  ascending = header->sortIndicatorOrder() == Qt::AscendingOrder;
  return header->isSortIndicatorShown() ? header->sortIndicatorSection() : -1;
}

std::vector<std::wstring> ExplorerBrowser::listedNames() const {
  std::vector<std::wstring> names;
  for (int row = 0; row < impl_->model->rowCount(); ++row) names.push_back(impl_->model->entry(row).name.toStdWString());
  return names;
}

size_t ExplorerBrowser::listedCount() const { return static_cast<size_t>(impl_->model->rowCount()); }

void ExplorerBrowser::select(const std::vector<std::wstring>& names) {
  // Acts on the current view's selection; each found name selects its whole row, and unlisted
  // names are ignored.
  QItemSelectionModel* selection = impl_->current()->selectionModel();
  selection->clearSelection();
  for (const std::wstring& name : names) {
    const QModelIndex index = impl_->find(name);
    if (index.isValid()) selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

void ExplorerBrowser::open(const std::wstring& name) {
  const QModelIndex index = impl_->find(name);
  // Emitting activated runs the same handler as a double click, so only folders reach
  // onOpenFolder.
  if (index.isValid()) emit impl_->current()->activated(index);
}

bool ExplorerBrowser::dropSelection(int x, int y) {
  QModelIndexList indexes;
  // The details table reports one selected index per cell; keeping column 0 gives each row once.
  for (const QModelIndex& index : impl_->current()->selectionModel()->selectedIndexes())
    if (index.column() == 0) indexes.push_back(index);
  // The drag data is owned here and lives until all three events have been sent.
  std::unique_ptr<QMimeData> data(impl_->model->mimeData(indexes));
  if (!data) return false;
  QWidget* client = impl_->client;
  QWidget* top = client->window();
  const double r = impl_->ratio();
  // The point is turned from device pixels into client widget units, then into the top-level
  // window's coordinates, where the events go.
  const QPointF point = client->mapTo(top, QPointF(x / r, y / r));
  QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(top->windowHandle(), &enter);
  QDragMoveEvent move(point.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(top->windowHandle(), &move);
  // As in a real drag, a move the window does not accept ends without a drop.
  if (!move.isAccepted()) return false;
  QDropEvent drop(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(top->windowHandle(), &drop);
  return drop.isAccepted();
}

}  // namespace Platform
