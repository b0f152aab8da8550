/*
 * Drives the Qt dialogs with synthetic input: keys, clicks, closes and pointer events are built as
 * Qt events and sent to the widgets behind dialog controls. The whenShown helpers poll on a 5 ms
 * timer for a dialog opened after the call, then run a script against it inside that dialog's own
 * modal loop. The other methods then act on that dialog's controls. Key codes are virtual keys,
 * turned into Qt keys and modifiers through VirtualKey.
 */
#include "platform/qt/DialogInput.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "platform/qt/DialogQt.h"
#include "platform/qt/DrawQt.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/VirtualKey.h"

namespace Platform {
namespace {

// Maps the DialogInput modifier bits to Qt modifiers. For example, Shift|Alt (5) becomes
// ShiftModifier|AltModifier.
Qt::KeyboardModifiers modifiersOf(int modifiers) {
  Qt::KeyboardModifiers out;
  if (modifiers & DialogInput::Shift) out |= Qt::ShiftModifier;
  if (modifiers & DialogInput::Control) out |= Qt::ControlModifier;
  if (modifiers & DialogInput::Alt) out |= Qt::AltModifier;
  return out;
}

// Where keys typed into a control go: an editable combo box types into its edit field.
QWidget* keyTarget(DialogControl& control) {
  QWidget* widget = control.data().widget.data();
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) return combo->lineEdit();
  return widget;
}

// Sends a press and a release, so a widget that reacts on either sees a complete keystroke. A null
// target is ignored.
void sendKey(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers modifiers) {
  if (!target) return;
  const int qtKey = VirtualKey::toQt(key);
  // Modifiers implied by the virtual key itself are added to the ones the caller asked for.
  modifiers |= Qt::KeyboardModifiers::fromInt(static_cast<int>(VirtualKey::toQtModifiers(key)));
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
  QApplication::sendEvent(target, &release);
}

}  // namespace

void DialogInput::whenShown(std::function<void(DialogWindow&)> script, int timeoutMs) {
  // Only a dialog that opens after this call counts. The current number of open dialogs is the
  // baseline.
  const size_t before = DialogWindow::openDialogs().size();
  // The timer has no parent and is deleted through deleteLater once it stops. The lambda's
  // captures hold the script and the clock until then.
  auto* timer = new QTimer();
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  timer->setInterval(5);
  // Timer events are dispatched by whatever loop is running, so the script runs inside the new
  // dialog's exec loop. With the default 5000 ms this polls about 1000 times before giving up.
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, before, timeoutMs, script = std::move(script)] {
    const auto& open = DialogWindow::openDialogs();
    // The innermost dialog must exist and also be visible. A dialog that has opened but whose
    // widget is not yet shown waits for a later tick.
    if (open.size() > before && open.back()->data().widget && open.back()->data().widget->isVisible()) {
      timer->stop();
      timer->deleteLater();
      DialogWindow& dialog = *open.back();
      // The script runs through the dialog's guard rather than directly.
      dialog.guard([&] { script(dialog); });
      return;
    }
    if (clock->elapsed() > timeoutMs) {
      // A dialog that never showed is ended, so the caller does not wait for ever.
      timer->stop();
      timer->deleteLater();
      if (open.size() > before) open.back()->end(0);
    }
  });
  timer->start();
}

// Works like whenShown, but watches the file dialog list and finds the widget through the dialog's
// handle.
void DialogInput::whenFileDialogShown(std::function<void(FileDialog&)> script, int timeoutMs) {
  const size_t before = FileDialog::openDialogs().size();
  auto* timer = new QTimer();
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, before, timeoutMs, script = std::move(script)] {
    const auto& open = FileDialog::openDialogs();
    QWidget* widget = open.size() > before ? widgetOf(open.back()->handle()) : nullptr;
    if (widget && widget->isVisible()) {
      timer->stop();
      timer->deleteLater();
      FileDialog& dialog = *open.back();
      // An exception from the script rejects the dialog instead of leaving the timer slot, so the
      // file dialog's loop ends.
      try {
        script(dialog);
      } catch (...) {
        dialog.reject();
      }
      return;
    }
    // On timeout this only stops polling. Unlike whenShown, it does not end a file dialog that
    // never showed.
    if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

void DialogInput::clickRowButton(FileDialog& dialog) {
  // Each step may come back null (no added row, no widget, no button), and then nothing is
  // clicked. The first QPushButton found under the row's widget is the one clicked.
  if (FileDialogRow* row = dialog.row())
    if (QWidget* widget = widgetOf(row->handle()))
      if (auto* button = widget->findChild<QPushButton*>()) button->click();
}

DialogWindow* DialogInput::active() {
  const auto& open = DialogWindow::openDialogs();
  return open.empty() ? nullptr : open.back();
}

// Pending events are processed so the focus change takes effect before keys are sent to the
// widget.
void DialogInput::focus(DialogControl& control) {
  if (QWidget* widget = keyTarget(control)) widget->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
}

void DialogInput::type(DialogControl& control, const std::wstring& text) {
  focus(control);
  for (wchar_t c : text) {
    const std::wstring one(1, c);
    int key = 0;
    // Lower-case letters map to the upper-case virtual key, since virtual keys have no case: 'c'
    // becomes 'C'. Letters, digits and space get a key code. Any other character is sent as
    // Qt::Key_unknown carrying only its text.
    if (c >= L'a' && c <= L'z') key = 'A' + (c - L'a');
    else if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) key = c;
    else if (c == L' ') key = VirtualKey::Space;
    // The target is looked up again for each character, after focus has been set.
    QWidget* target = keyTarget(control);
    QKeyEvent press(QEvent::KeyPress, key ? VirtualKey::toQt(key) : Qt::Key_unknown, Qt::NoModifier,
                    toQString(one));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key ? VirtualKey::toQt(key) : Qt::Key_unknown, Qt::NoModifier,
                      toQString(one));
    QApplication::sendEvent(target, &release);
  }
}

void DialogInput::key(DialogControl& control, int key, const std::wstring& text, int modifiers) {
  focus(control);
  sendKey(keyTarget(control), key, toQString(text), modifiersOf(modifiers));
}

void DialogInput::key(DialogWindow& dialog, int key, int modifiers) {
  // The focused widget is used only if it belongs to this dialog's window. Otherwise the dialog
  // widget itself gets the key, and its keyPressEvent handles Enter and Escape.
  QWidget* target = QApplication::focusWidget();
  if (!target || target->window() != dialog.data().widget) target = dialog.data().widget;
  sendKey(target, key, QString(), modifiersOf(modifiers));
}

void DialogInput::click(DialogControl& button) {
  if (auto* push = qobject_cast<QPushButton*>(button.data().widget.data())) push->click();
}

void DialogInput::close(DialogWindow& dialog) {
  if (dialog.data().widget) dialog.data().widget->close();
}

// x and y are viewport pixels, as from cellCentre. The global position is derived from the
// viewport.
void DialogInput::mouse(DialogListView& list, Mouse what, int x, int y, int modifiers) {
  QWidget* viewport = list.listData().view->viewport();
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  Qt::MouseButtons buttons = Qt::NoButton;
  switch (what) {
    case Mouse::Move: break;
    // A press reports its button as held. A release reports no held buttons, as a real release
    // does.
    case Mouse::LeftDown: type = QEvent::MouseButtonPress, button = Qt::LeftButton, buttons = Qt::LeftButton; break;
    case Mouse::LeftUp: type = QEvent::MouseButtonRelease, button = Qt::LeftButton; break;
    case Mouse::RightDown: type = QEvent::MouseButtonPress, button = Qt::RightButton, buttons = Qt::RightButton; break;
    case Mouse::RightUp: type = QEvent::MouseButtonRelease, button = Qt::RightButton; break;
  }
  const QPointF local(x, y);
  QMouseEvent event(type, local, viewport->mapToGlobal(local), button, buttons, modifiersOf(modifiers));
  QApplication::sendEvent(viewport, &event);
}

void DialogInput::clickColumn(DialogListView& list, int column) {
  // Emitting the header's signal directly reaches the sectionClicked connection made in
  // createListView, which raises the ColumnClick hook event.
  emit list.listData().view->horizontalHeader()->sectionClicked(column);
}

void DialogInput::cellCentre(DialogListView& list, int row, int column, int& x, int& y) {
  const auto& d = list.listData();
  // visualRect is in viewport coordinates, the same space mouse() expects.
  const QRect r = d.view->visualRect(d.model->index(row, column));
  x = r.center().x();
  y = r.center().y();
}

}  // namespace Platform
