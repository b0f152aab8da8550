/*
 * Turns calls into Qt's own mouse, wheel, key, input-method and file-drag events for the
 * NativeWindow's widget, and delivers them with QCoreApplication::sendEvent, which runs at once,
 * or postEvent, which waits for processEvents. Positions arrive in device pixels and are divided
 * by the widget's device pixel ratio into logical points. The file-scope `held` set records
 * buttons pressed and not yet released, and every mouse and wheel event reports it. Drags, drops
 * and systemWheel go to the top-level QWindow, so Qt's window-level dispatch picks the receiver.
 * The static members act on the application's active popup or modal box, not on this window.
 */
#include "platform/qt/WindowInput.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "platform/qt/ModalPrompt.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/VirtualKey.h"

namespace Platform {
namespace {

// Maps WindowInput's bit flags onto Qt's; for example Shift|Alt (5) gives
// ShiftModifier|AltModifier. Bits other than 1, 2 and 4 are dropped.
Qt::KeyboardModifiers modifiersOf(int modifiers) {
  Qt::KeyboardModifiers result;
  if (modifiers & WindowInput::Shift) result |= Qt::ShiftModifier;
  if (modifiers & WindowInput::Control) result |= Qt::ControlModifier;
  if (modifiers & WindowInput::Alt) result |= Qt::AltModifier;
  return result;
}

// The modifiers of a key event: the ones held, and the keypad flag for a key of the numeric keypad.
Qt::KeyboardModifiers keyModifiersOf(int key, int modifiers) {
  // toQtModifiers hands Qt's flags back as a uint32_t, and fromInt rebuilds the flag type so they
  // can be OR-ed in; a keypad code such as Numpad0 gains KeypadModifier this way.
  return modifiersOf(modifiers) | Qt::KeyboardModifiers::fromInt(static_cast<int>(VirtualKey::toQtModifiers(key)));
}

// Left, and any value not listed, becomes Qt::LeftButton.
Qt::MouseButton buttonOf(WindowInput::Button button) {
  switch (button) {
    case WindowInput::Right: return Qt::RightButton;
    case WindowInput::Middle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
  }
}

// Device pixels to logical coordinates: with a ratio of 2, (100, 50) becomes (50, 25). Fractions
// are kept.
QPointF logical(const QWidget* widget, int x, int y) {
  const double ratio = widget->devicePixelRatioF();
  return QPointF(x / ratio, y / ratio);
}

// The QMimeData is allocated here and owned by the caller. Each path becomes a local-file URL, and
// an empty list gives data with no URLs.
QMimeData* filesData(const std::vector<std::wstring>& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const std::wstring& path : paths) urls.append(QUrl::fromLocalFile(QString::fromStdWString(path)));
  data->setUrls(urls);
  return data;
}

// Buttons pressed through press() and not yet released. Being at file scope, it is shared by every
// WindowInput, and it starts empty.
Qt::MouseButtons held;

}  // namespace

// A move changes no button, so its button is NoButton, but the button state carries `held` so that
// a handler sees a drag in progress.
void WindowInput::move(int x, int y, int modifiers) {
  QWidget* widget = window_.qtWidget();
  const QPointF point = logical(widget, x, y);
  QMouseEvent event(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, held, modifiersOf(modifiers));
  QCoreApplication::sendEvent(widget, &event);
}

void WindowInput::press(int x, int y, Button button, int modifiers) {
  QWidget* widget = window_.qtWidget();
  const QPointF point = logical(widget, x, y);
  // Updated before the event is built, so the press reports the new button among the held ones, as
  // real input does.
  held |= buttonOf(button);
  QMouseEvent event(QEvent::MouseButtonPress, point, widget->mapToGlobal(point), buttonOf(button), held,
                    modifiersOf(modifiers));
  QCoreApplication::sendEvent(widget, &event);
}

void WindowInput::release(int x, int y, Button button, int modifiers) {
  QWidget* widget = window_.qtWidget();
  const QPointF point = logical(widget, x, y);
  // Cleared first, so the release no longer lists the released button among the held ones.
  held &= ~buttonOf(button);
  QMouseEvent event(QEvent::MouseButtonRelease, point, widget->mapToGlobal(point), buttonOf(button), held,
                    modifiersOf(modifiers));
  QCoreApplication::sendEvent(widget, &event);
}

// A press followed by a release at the same point, with no modifiers.
void WindowInput::click(int x, int y, Button button) {
  press(x, y, button);
  release(x, y, button);
}

// The delta is a vertical angle delta with no pixel delta, no scroll phase and no inversion. The
// event goes straight to the widget, past any popup.
void WindowInput::wheel(int x, int y, int delta, int modifiers) {
  QWidget* widget = window_.qtWidget();
  const QPointF point = logical(widget, x, y);
  QWheelEvent event(point, widget->mapToGlobal(point), QPoint(), QPoint(0, delta), held, modifiersOf(modifiers),
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &event);
}

// The point is mapped into the top-level widget's coordinates and sent to its QWindow, so that Qt
// routes it as it routes real input, for example to an open popup. No modifiers are ever set here.
void WindowInput::systemWheel(int x, int y, int delta) {
  QWidget* widget = window_.qtWidget();
  QWidget* top = widget->window();
  const QPointF point = widget->mapTo(top, logical(widget, x, y));
  QWheelEvent event(point, top->mapToGlobal(point), QPoint(), QPoint(0, delta), held, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(top->windowHandle(), &event);
}

// A plain Leave event sent to the widget itself.
void WindowInput::leave() {
  QEvent event(QEvent::Leave);
  QCoreApplication::sendEvent(window_.qtWidget(), &event);
}

// toQt may give 0 for a code with no Qt key; the event is sent anyway with that key.
void WindowInput::keyDown(int key, const std::wstring& text, int modifiers, bool autoRepeat) {
  QKeyEvent event(QEvent::KeyPress, VirtualKey::toQt(key), keyModifiersOf(key, modifiers), QString::fromStdWString(text),
                  autoRepeat);
  QCoreApplication::sendEvent(window_.qtWidget(), &event);
}

// Qt's queue takes ownership of the new event. It reaches the widget only when events are
// processed, after anything queued before it.
void WindowInput::postKeyDown(int key, const std::wstring& text, int modifiers, bool autoRepeat) {
  QCoreApplication::postEvent(window_.qtWidget(),
                              new QKeyEvent(QEvent::KeyPress, VirtualKey::toQt(key), keyModifiersOf(key, modifiers),
                                            QString::fromStdWString(text), autoRepeat));
}

// A release carries no text, unlike keyDown.
void WindowInput::keyUp(int key, int modifiers) {
  QKeyEvent event(QEvent::KeyRelease, VirtualKey::toQt(key), keyModifiersOf(key, modifiers));
  QCoreApplication::sendEvent(window_.qtWidget(), &event);
}

// A preedit string with no attributes; an empty string clears the composition shown.
void WindowInput::compose(const std::wstring& preedit) {
  QInputMethodEvent event(QString::fromStdWString(preedit), {});
  QCoreApplication::sendEvent(window_.qtWidget(), &event);
}

// An empty preedit with the commit string set, which ends any composition.
void WindowInput::commit(const std::wstring& text) {
  QInputMethodEvent event;
  event.setCommitString(QString::fromStdWString(text));
  QCoreApplication::sendEvent(window_.qtWidget(), &event);
}

// Drags go to the widget's window as the platform's drag and drop hands them over; the window passes them to
// the widget that took the drag.
bool WindowInput::dragFiles(const std::vector<std::wstring>& paths, int x, int y) {
  QWidget* widget = window_.qtWidget();
  QWidget* top = widget->window();
  const QPoint point = widget->mapTo(top, logical(widget, x, y)).toPoint();
  // The events only point at the data, so it must outlive both sends; unique_ptr frees it on every
  // return.
  std::unique_ptr<QMimeData> data(filesData(paths));
  QDragEnterEvent enter(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(top->windowHandle(), &enter);
  // A refused enter ends the drag here with no move. Otherwise the result is the move's
  // acceptance, so a window that takes the enter but refuses this point gives false.
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(top->windowHandle(), &move);
  return move.isAccepted();
}

bool WindowInput::dropFiles(const std::vector<std::wstring>& paths, int x, int y) {
  QWidget* widget = window_.qtWidget();
  QWidget* top = widget->window();
  const QPointF point = widget->mapTo(top, logical(widget, x, y));
  std::unique_ptr<QMimeData> data(filesData(paths));
  // The enter's acceptance is not checked here: the drop follows in any case, and only the drop's
  // acceptance is returned.
  QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(top->windowHandle(), &enter);
  QDropEvent drop(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(top->windowHandle(), &drop);
  return drop.isAccepted();
}

// Sent to the top-level window, as the other drag events are.
void WindowInput::dragLeave() {
  QDragLeaveEvent event;
  QCoreApplication::sendEvent(window_.qtWidget()->window()->windowHandle(), &event);
}

// Closes the top-level window through its close event, as the title bar's close button would.
void WindowInput::close() { window_.qtWidget()->window()->close(); }

// Runs pending events for at most 50 ms; events posted while it runs may wait for a later call.
void WindowInput::processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

}  // namespace Platform

namespace Platform {
namespace {

// The widget of a popup under a point given in device pixels from the popup's corner, and the point in it.
QWidget* popupTarget(int x, int y, QPointF& local) {
  // With no active popup it returns null and leaves `local` as it was. Example: at a ratio of 2,
  // (40, 20) is (20, 10) in the popup; childAt finds the deepest child there, or the popup itself
  // when there is none, and the point is mapped into that widget's coordinates.
  QWidget* popup = QApplication::activePopupWidget();
  if (!popup) return nullptr;
  const QPointF point = logical(popup, x, y);
  QWidget* target = popup->childAt(point.toPoint());
  if (!target) target = popup;
  local = target->mapFrom(popup, point);
  return target;
}

}  // namespace

// Only Qt's active popup counts, not other visible windows.
bool WindowInput::popupOpen() { return QApplication::activePopupWidget() != nullptr; }

// Counts visible top-level widgets of the Popup window type whose QWindow is exposed, so a popup
// made visible but not yet exposed is left out.
int WindowInput::popupsShown() {
  int shown = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowType() != Qt::Popup || !widget->isVisible()) continue;
    if (widget->windowHandle() && widget->windowHandle()->isExposed()) ++shown;
  }
  return shown;
}

void WindowInput::clickPopup(int x, int y, int modifiers) {
  QPointF local;
  QWidget* target = popupTarget(x, y, local);
  if (!target) return;
  const QPointF global = target->mapToGlobal(local);
  // The press reports the left button as held and the release reports none, matching the state
  // after each.
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, modifiersOf(modifiers));
  QCoreApplication::sendEvent(target, &press);
  // The press may have closed the popup and deleted nothing: the target lives as long as the popup window.
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      modifiersOf(modifiers));
  QCoreApplication::sendEvent(target, &release);
}

// Goes straight to the widget under the point, with no buttons and no modifiers.
void WindowInput::wheelPopup(int x, int y, int delta) {
  QPointF local;
  QWidget* target = popupTarget(x, y, local);
  if (!target) return;
  QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(target, &event);
}

void WindowInput::popupKey(int key, int modifiers) {
  QWidget* popup = QApplication::activePopupWidget();
  if (!popup) return;
  // The key goes to the popup's focus widget when it has one, such as a list inside it, and
  // otherwise to the popup.
  QWidget* target = popup->focusWidget() ? popup->focusWidget() : popup;
  // The press and the release carry the same key and modifiers.
  QKeyEvent press(QEvent::KeyPress, VirtualKey::toQt(key), keyModifiersOf(key, modifiers));
  QCoreApplication::sendEvent(target, &press);
  if (QApplication::activePopupWidget() != popup) return;  // the key closed it
  QKeyEvent release(QEvent::KeyRelease, VirtualKey::toQt(key), keyModifiersOf(key, modifiers));
  QCoreApplication::sendEvent(target, &release);
}

// Empty when no modal widget is active or it is not a QMessageBox.
std::wstring WindowInput::modalBoxText() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box ? box->text().toStdWString() : std::wstring();
}

bool WindowInput::answerModalBox(int answer) {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) return false;
  QMessageBox::StandardButton button = QMessageBox::NoButton;
  // Any answer other than these four returns false without touching the box.
  switch (answer) {
    case ModalPrompt::AnswerOk: button = QMessageBox::Ok; break;
    case ModalPrompt::AnswerCancel: button = QMessageBox::Cancel; break;
    case ModalPrompt::AnswerYes: button = QMessageBox::Yes; break;
    case ModalPrompt::AnswerNo: button = QMessageBox::No; break;
    default: return false;
  }
  // Null when the box lacks that standard button; for example Yes on a box that offers only Ok
  // gives false.
  QAbstractButton* pressed = box->button(button);
  if (!pressed) return false;
  // Clicked as a user would, so the box finishes through its own handling of that button.
  pressed->click();
  return true;
}

}  // namespace Platform
