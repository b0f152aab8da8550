/*
 * Backs a dialog's report list with a QTableView and a table model. The model stores no cell data:
 * it reads row parameters and column titles from the list's ListData and asks the owner's cellText
 * and checkState callbacks each time the view paints. DialogListView edits ListData and tells the
 * model through reset, insert-row or dataChanged notifications. DialogWindow::createListView
 * builds the view and model, connects header and scroll bar signals to the control's hook, and
 * takes ownership of the control.
 */
#include "platform/qt/DialogListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

#include "platform/qt/DialogQt.h"
#include "platform/qt/DrawQt.h"

namespace Platform {

// The table is flat: any valid parent has no children.
int ListViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(owner_.listData().rows.size());
}

int ListViewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(owner_.listData().columns.size());
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const {
  const auto& d = owner_.listData();
  if (!index.isValid() || index.row() >= static_cast<int>(d.rows.size())) return {};
  // The row's parameter is what the owner's callbacks receive, not the row index.
  const uintptr_t param = d.rows[static_cast<size_t>(index.row())];
  if (role == Qt::DisplayRole) {
    if (!owner_.cellText) return {};
    std::wstring text;
    // The owner's callback runs through the dialog's guard. If nothing is assigned to the text, an
    // empty string is shown.
    owner_.dialog().guard([&] { text = owner_.cellText(param, index.column()); });
    return toQString(text);
  }
  // A check state is reported only for column 0 while check boxes are on, so the view draws no
  // indicator elsewhere. Without a checkState callback the box shows unchecked.
  if (role == Qt::CheckStateRole && d.checkBoxes && index.column() == 0) {
    bool checked = false;
    if (owner_.checkState) owner_.dialog().guard([&] { checked = owner_.checkState(param); });
    return checked ? Qt::Checked : Qt::Unchecked;
  }
  return {};
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const auto& d = owner_.listData();
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= static_cast<int>(d.columns.size()))
    return {};
  return d.columns[static_cast<size_t>(section)].title;
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex& index) const {
  // Never user-checkable: check boxes change only through the owner.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

DialogListView::DialogListView(DialogWindow& dialog, int id)
    : DialogControl(dialog, Kind::ListView, id), list_(std::make_unique<ListData>()) {}

DialogListView::~DialogListView() = default;

void DialogListView::setCheckBoxes(bool on) {
  list_->checkBoxes = on;
  updateAll();
}

bool DialogListView::checkBoxes() const { return list_->checkBoxes; }

// The index is clamped, so inserting at 5 into two columns appends at 2.
void DialogListView::insertColumn(int index, const std::wstring& title, int width) {
  ListData& d = *list_;
  index = std::clamp(index, 0, static_cast<int>(d.columns.size()));
  // A column insert resets the whole model. The reset also drops the view's column widths, so the
  // loop after it sets every column's stored width again, including the shifted ones.
  d.model->beginResetModel();
  d.columns.insert(d.columns.begin() + index, {toQString(title), width});
  d.model->endResetModel();
  for (size_t i = 0; i < d.columns.size(); ++i) d.view->setColumnWidth(static_cast<int>(i), d.columns[i].width);
}

int DialogListView::columnCount() const { return static_cast<int>(list_->columns.size()); }

void DialogListView::insertRow(int index, uintptr_t param) {
  ListData& d = *list_;
  // Clamped as for columns: an index of -3 inserts at 0.
  index = std::clamp(index, 0, static_cast<int>(d.rows.size()));
  d.model->beginInsertRows(QModelIndex(), index, index);
  d.rows.insert(d.rows.begin() + index, param);
  d.model->endInsertRows();
}

int DialogListView::rowCount() const { return static_cast<int>(list_->rows.size()); }

uintptr_t DialogListView::rowParam(int row) const {
  // An index outside the rows gives 0.
  return row >= 0 && row < rowCount() ? list_->rows[static_cast<size_t>(row)] : 0;
}

void DialogListView::setRowParam(int row, uintptr_t param) {
  if (row < 0 || row >= rowCount()) return;
  list_->rows[static_cast<size_t>(row)] = param;
  updateRow(row);
}

int DialogListView::findRow(uintptr_t param) const {
  const auto& rows = list_->rows;
  // With duplicate parameters, the first row holding it is returned.
  const auto found = std::find(rows.begin(), rows.end(), param);
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

void DialogListView::updateRow(int row) {
  ListData& d = *list_;
  if (row < 0 || row >= rowCount() || d.columns.empty()) return;
  // The changed range covers every column of the row, so the view asks for texts and the check
  // state again.
  d.model->dataChanged(d.model->index(row, 0), d.model->index(row, static_cast<int>(d.columns.size()) - 1));
}

void DialogListView::updateAll() {
  ListData& d = *list_;
  // With no rows or no columns there is no valid index range to report.
  if (d.rows.empty() || d.columns.empty()) return;
  d.model->dataChanged(d.model->index(0, 0),
                       d.model->index(static_cast<int>(d.rows.size()) - 1, static_cast<int>(d.columns.size()) - 1));
}

DialogListView::HitTest DialogListView::hitTest(int x, int y) const {
  HitTest hit;
  ListData& d = *list_;
  // Coordinates are viewport pixels. A point outside every cell leaves row and column at -1.
  const QModelIndex index = d.view->indexAt(QPoint(x, y));
  if (!index.isValid()) return hit;
  hit.row = index.row();
  hit.column = index.column();
  if (d.checkBoxes && index.column() == 0) {
    // The check indicator's rectangle is computed by the view's style with the same option the
    // view paints with, so the hit test matches what is drawn.
    QStyleOptionViewItem option;
    d.view->initViewItemOption(&option);
    option.rect = d.view->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = d.view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, d.view);
    hit.onCheckBox = box.contains(x, y);
  }
  return hit;
}

int DialogListView::selectedRow() const {
  const QModelIndexList rows = list_->view->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void DialogListView::selectRow(int row) {
  ListData& d = *list_;
  // An out-of-range row, such as -1 from findRow, clears the selection.
  if (row < 0 || row >= rowCount()) {
    d.view->clearSelection();
    return;
  }
  d.view->selectRow(row);
}

DialogListView::CellRect DialogListView::cellRect(int row, int column) const {
  ListData& d = *list_;
  QRect r = d.view->visualRect(d.model->index(row, column));
  // In the check box column, the text rectangle beside the indicator is returned so an editor
  // placed there leaves the box uncovered.
  if (d.checkBoxes && column == 0) {
    QStyleOptionViewItem option;
    d.view->initViewItemOption(&option);
    option.rect = r;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    r = d.view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, d.view);
  }
  return {r.x(), r.y(), r.width(), r.height()};
}

int DialogListView::viewHeight() const { return list_->view->viewport()->height(); }

void DialogListView::scrollBy(int dy) {
  QScrollBar* bar = list_->view->verticalScrollBar();
  // The scroll bar clamps the value to its range. With per-pixel scrolling, dy is in pixels.
  bar->setValue(bar->value() + dy);
}

void DialogListView::sortRows(const std::function<int(uintptr_t, uintptr_t)>& compare) {
  ListData& d = *list_;
  // rowParam gives 0 for -1, so this is safe to compute without a selection. hadSelection decides
  // whether it is used.
  const uintptr_t selected = rowParam(selectedRow());
  const bool hadSelection = selectedRow() >= 0;
  // The model reset clears the view's selection, which is restored afterwards by the stored
  // parameter.
  d.model->beginResetModel();
  // A comparison result below zero is read as "a before b". A stable sort keeps equal rows in
  // their previous order.
  std::stable_sort(d.rows.begin(), d.rows.end(), [&](uintptr_t a, uintptr_t b) { return compare(a, b) < 0; });
  d.model->endResetModel();
  if (hadSelection) selectRow(findRow(selected));
}

// The capture flag records the grab so releaseCapture acts only once per grab.
void DialogListView::setCapture() {
  list_->capture = true;
  list_->view->viewport()->grabMouse();
}

void DialogListView::releaseCapture() {
  // Without a grab, this does nothing and sends no CaptureChanged event.
  if (!list_->capture) return;
  list_->capture = false;
  list_->view->viewport()->releaseMouse();
  if (hook) {
    Event event;
    event.type = Event::Type::CaptureChanged;
    dialog().guard([&] { hook(event); });
  }
}

bool DialogListView::hasCapture() const { return list_->capture; }

void DialogListView::setCursor(Cursor cursor) {
  QWidget* viewport = list_->view->viewport();
  switch (cursor) {
    case Cursor::Hand: viewport->setCursor(Qt::PointingHandCursor); break;
    // The Drag cursor is Qt's vertical split cursor. Arrow and any other value fall back to the
    // inherited cursor.
    case Cursor::Drag: viewport->setCursor(Qt::SplitVCursor); break;
    default: viewport->unsetCursor(); break;
  }
}

// The viewport, not the table, is the handle. Cell editors made with it as parent are reported
// through this list (see createControl).
WindowHandle* DialogListView::rowsArea() const { return handleOfWidget(list_->view->viewport()); }

DialogListView* DialogWindow::createListView(int id, int x, int y, int width, int height) {
  std::unique_ptr<DialogListView> control(new DialogListView(*this, id));
  DialogListView* self = control.get();
  DialogListView::ListData& d = self->listData();
  d.view = new ListViewWidget(data_->widget);
  d.model = new ListViewModel(*self);
  // Parenting the model to the view makes the view delete it.
  d.model->setParent(d.view);
  d.view->setModel(d.model);
  // Whole rows are selected, one at a time, and cells are never edited in place.
  d.view->setSelectionBehavior(QAbstractItemView::SelectRows);
  d.view->setSelectionMode(QAbstractItemView::SingleSelection);
  d.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  d.view->setShowGrid(true);
  d.view->setWordWrap(false);
  d.view->setTextElideMode(Qt::ElideRight);
  d.view->verticalHeader()->hide();
  d.view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  d.view->horizontalHeader()->setSectionsClickable(true);
  d.view->horizontalHeader()->setHighlightSections(false);
  d.view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  d.view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The list never keeps the keyboard focus: it stays with the dialog.
  d.view->setFocusPolicy(Qt::NoFocus);
  // Tracking on both the view and the viewport delivers mouse moves without a pressed button, for
  // hover cursors.
  d.view->setMouseTracking(true);
  d.view->viewport()->setMouseTracking(true);
  d.view->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
  // Header clicks become ColumnClick hook events carrying the column index, sent only when a hook
  // is set.
  QObject::connect(d.view->horizontalHeader(), &QHeaderView::sectionClicked, d.view, [this, self](int column) {
    if (!self->hook) return;
    DialogControl::Event event;
    event.type = DialogControl::Event::Type::ColumnClick;
    event.column = column;
    guard([&] { self->hook(event); });
  });
  auto beginScroll = [this, self] {
    if (!self->hook) return;
    DialogControl::Event event;
    event.type = DialogControl::Event::Type::BeginScroll;
    guard([&] { self->hook(event); });
  };
  // actionTriggered fires for user scroll bar actions, not for setValue, so scrollBy raises no
  // BeginScroll.
  QObject::connect(d.view->verticalScrollBar(), &QScrollBar::actionTriggered, d.view, beginScroll);
  QObject::connect(d.view->horizontalScrollBar(), &QScrollBar::actionTriggered, d.view, beginScroll);
  d.view->show();
  self->attach(d.view);
  // The rows area gets the mouse; the wheel over it starts a scroll.
  d.view->viewport()->installEventFilter(self->data().filter);
  // The dialog's controls_ owns the control from here on. The raw pointer stays valid while the
  // dialog lives.
  controls_.push_back(std::move(control));
  return self;
}

}  // namespace Platform
