/*
 * Holds the Qt-side state behind the dialog layer's objects. A WindowHandle is the QWidget pointer
 * itself. DialogWidget turns keys, close requests and accept or reject into handler commands.
 * DialogWindow::Data and DialogControl::Data hold the widgets. ListViewModel and ListViewWidget
 * re-export protected Qt members so DialogListView can notify the model and ask the style for item
 * geometry, and ListData keeps the list's columns and row parameters.
 */
#pragma once

// Qt forms of the dialog layer's objects, shared by the layer's dialog sources only.

#include <QAbstractTableModel>
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QTableView>
#include <vector>

#include "platform/qt/DialogControl.h"
#include "platform/qt/DialogListView.h"
#include "platform/qt/DialogWindow.h"

namespace Platform {

// The two casts are inverses: a handle is only a reinterpreted QWidget pointer.
inline QWidget* widgetOf(WindowHandle* handle) { return reinterpret_cast<QWidget*>(handle); }
inline WindowHandle* handleOfWidget(QWidget* widget) { return reinterpret_cast<WindowHandle*>(widget); }

class DialogWidget : public QDialog {
 public:
  DialogWidget(DialogWindow& owner, DialogWindow::Handler& handler, QWidget* parent);
  void command(int id, int code);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Accept and reject become commands 1 and 2, the same codes that Enter and Escape send.
  void accept() override { command(1, 0); }
  void reject() override { command(2, 0); }

 private:
  DialogWindow& owner_;
  DialogWindow::Handler& handler_;
};

struct DialogWindow::Data {
  // Not owned through a smart pointer: DialogWindow's destructor deletes it after clearing this
  // field.
  DialogWidget* widget = nullptr;
  QFont font;
  // Set by end() so run() can skip exec when initialize has already ended the dialog.
  bool ended = false;
};

// Turns the control's events into hook events.
class DialogControlFilter : public QObject {
 public:
  explicit DialogControlFilter(DialogControl& control) : control_(control) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DialogControl& control_;
};

struct DialogControl::Data {
  // QPointer becomes null once the widget is deleted, so later checks of the widget see null.
  QPointer<QWidget> widget;
  DialogControlFilter* filter = nullptr;
  // Where notifications go: the dialog, or the report list the control sits on.
  DialogControl* notifyTo = nullptr;
  // Hands a hook event over; true when the hook ate it.
  bool send(DialogControl& control, DialogControl::Event& event);
};

class ListViewModel : public QAbstractTableModel {
 public:
  explicit ListViewModel(DialogListView& owner) : owner_(owner) {}
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  using QAbstractTableModel::beginInsertRows;
  using QAbstractTableModel::beginResetModel;
  using QAbstractTableModel::endInsertRows;
  using QAbstractTableModel::endResetModel;
  using QAbstractTableModel::dataChanged;

 private:
  DialogListView& owner_;
};

class ListViewWidget : public QTableView {
 public:
  using QTableView::QTableView;
  using QTableView::initViewItemOption;
};

struct DialogListView::ListData {
  struct Column {
    QString title;
    int width;
  };
  ListViewWidget* view = nullptr;
  ListViewModel* model = nullptr;
  std::vector<Column> columns;
  // Row parameters in display order. The index into this vector is the model row.
  std::vector<uintptr_t> rows;
  bool checkBoxes = false;
  bool capture = false;
};

}  // namespace Platform
