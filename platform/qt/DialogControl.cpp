/*
 * Turns Qt events of a dialog control's widget into DialogControl::Event values and passes them to
 * the control's hook. It also maps the control's operations onto whichever Qt widget type it
 * wraps. attach() installs a DialogControlFilter on the widget, and also on the inner line edit of
 * an editable combo box. The filter builds each event and hands it to Data::send, which calls the
 * hook through the dialog's guard; a true from the hook swallows the Qt event. Each operation
 * casts the stored widget to the type it needs and does nothing, or returns an empty value, when
 * there is no widget or the type differs.
 */
#include "platform/qt/DialogControl.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "platform/qt/DialogQt.h"
#include "platform/qt/DrawQt.h"
#include "platform/qt/VirtualKey.h"

namespace Platform {
namespace {

using Type = DialogControl::Event::Type;

void setModifiers(DialogControl::Event& event, Qt::KeyboardModifiers modifiers) {
  event.shift = modifiers & Qt::ShiftModifier;
  event.control = modifiers & Qt::ControlModifier;
  event.alt = modifiers & Qt::AltModifier;
}

// An editable combo box gives its line edit; a combo box that is not editable gives null, as
// QComboBox::lineEdit() does.
QLineEdit* lineEditOf(QWidget* widget) {
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit;
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->lineEdit();
  return nullptr;
}

}  // namespace

// With no hook nothing is swallowed, so every event reaches the widget.
bool DialogControl::Data::send(DialogControl& control, DialogControl::Event& event) {
  if (!control.hook) return false;
  bool eaten = false;
  control.dialog().guard([&] { eaten = control.hook(event); });
  return eaten;
}

bool DialogControlFilter::eventFilter(QObject* watched, QEvent* qevent) {
  DialogControl::Data& data = control_.data();
  DialogControl::Event event;
  // Points from the combo box's inner line edit are moved into the control's own pixels. For
  // example, an edit at (4,3) inside the combo turns (10,5) into (14,8).
  auto relative = [&](const QPointF& local) {
    QWidget* from = qobject_cast<QWidget*>(watched);
    QPoint point = local.toPoint();
    if (from && data.widget && from != data.widget) point = from->mapTo(data.widget.data(), point);
    event.x = point.x();
    event.y = point.y();
  };
  switch (qevent->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(qevent);
      const bool press = qevent->type() == QEvent::KeyPress;
      event.key = VirtualKey::fromQt(key->key(), key->modifiers(), key->nativeScanCode());
      setModifiers(event, key->modifiers());
      // Alt without Control, or F10 on its own, makes a system key. Alt held together with Control
      // counts as an ordinary key.
      const bool system = (event.alt && !event.control) || event.key == VirtualKey::F10;
      event.type = press ? (system ? Type::SysKeyDown : Type::KeyDown) : (system ? Type::SysKeyUp : Type::KeyUp);
      if (data.send(control_, event)) return true;
      // Char events follow only a key press that the hook did not swallow, that carries text and
      // that is not a system key. Each code point is sent on its own, and a true for any of them
      // swallows the whole key.
      if (press && !key->text().isEmpty() && !system) {
        for (char32_t c : key->text().toStdU32String()) {
          DialogControl::Event character;
          character.type = Type::Char;
          character.character = c;
          setModifiers(character, key->modifiers());
          if (data.send(control_, character)) return true;
        }
      }
      return false;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      auto* focus = static_cast<QFocusEvent*>(qevent);
      // Opening a combo box's list keeps the focus where it is, as far as the dialog is concerned.
      if (focus->reason() == Qt::PopupFocusReason) return false;
      // When the focus only moves inside the control, for example from a combo box to its line
      // edit, no KillFocus is reported.
      if (qevent->type() == QEvent::FocusOut) {
        QWidget* next = QApplication::focusWidget();
        if (next && data.widget && (next == data.widget || data.widget->isAncestorOf(next))) return false;
      }
      event.type = qevent->type() == QEvent::FocusIn ? Type::SetFocus : Type::KillFocus;
      const bool eaten = data.send(control_, event);
      // The dialog hears of a lost focus only when the hook let the KillFocus pass.
      if (event.type == Type::KillFocus && !eaten) {
        if (control_.kind() == DialogControl::Kind::Edit) control_.dialog().notifyFrom(control_, DialogWindow::kEditKillFocus);
        if (control_.kind() == DialogControl::Kind::ComboBox || control_.kind() == DialogControl::Kind::ListBox)
          control_.dialog().notifyFrom(control_, DialogWindow::kComboKillFocus);
      }
      return eaten;
    }
    case QEvent::ContextMenu: {
      relative(static_cast<QContextMenuEvent*>(qevent)->pos());
      event.type = Type::ContextMenu;
      return data.send(control_, event);
    }
    case QEvent::Wheel:
      // The result of BeginScroll is ignored, so the wheel always reaches the list.
      if (control_.kind() == DialogControl::Kind::ListView) {
        event.type = Type::BeginScroll;
        data.send(control_, event);
      }
      return false;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(qevent);
      if (control_.kind() == DialogControl::Kind::ListView) {
        // A report list's mouse is that of its rows area, in the area's pixels.
        if (watched == data.widget) return false;
        const QPoint point = mouse->position().toPoint();
        event.x = point.x();
        event.y = point.y();
      } else {
        relative(mouse->position());
      }
      setModifiers(event, mouse->modifiers());
      if (qevent->type() == QEvent::MouseMove) {
        event.type = Type::MouseMove;
      } else {
        const bool down = qevent->type() != QEvent::MouseButtonRelease;
        // Buttons other than left and right are not reported and reach the widget.
        if (mouse->button() == Qt::LeftButton) event.type = down ? Type::LeftButtonDown : Type::LeftButtonUp;
        else if (mouse->button() == Qt::RightButton) event.type = down ? Type::RightButtonDown : Type::RightButtonUp;
        else return false;
      }
      return data.send(control_, event);
    }
    default: return false;
  }
}

DialogControl::DialogControl(DialogWindow& dialog, Kind kind, int id)
    : dialog_(dialog), kind_(kind), id_(id), data_(std::make_unique<Data>()) {}

DialogControl::~DialogControl() = default;

// The filter is a child of the widget, so it is deleted together with the widget. An editable
// combo box also filters its line edit, which receives the keys and the focus.
void DialogControl::attach(void* widget) {
  QWidget* w = static_cast<QWidget*>(widget);
  data_->widget = w;
  data_->filter = new DialogControlFilter(*this);
  data_->filter->setParent(w);
  w->installEventFilter(data_->filter);
  if (QLineEdit* edit = lineEditOf(w); edit && edit != w) edit->installEventFilter(data_->filter);
}

WindowHandle* DialogControl::handle() const { return handleOfWidget(data_->widget.data()); }

void DialogControl::setGeometry(int x, int y, int width, int height) {
  // Negative sizes are clamped to 0.
  if (data_->widget) data_->widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
}

// Right and bottom are exclusive. A widget at screen (100,50) of size 80x20 gives right 180 and
// bottom 70.
ScreenRect DialogControl::screenRect() const {
  ScreenRect r;
  if (!data_->widget) return r;
  const QPoint topLeft = data_->widget->mapToGlobal(QPoint(0, 0));
  r.left = topLeft.x();
  r.top = topLeft.y();
  r.right = r.left + data_->widget->width();
  r.bottom = r.top + data_->widget->height();
  return r;
}

void DialogControl::setVisible(bool visible) {
  if (data_->widget) data_->widget->setVisible(visible);
}

// isHidden() looks only at the widget's own flag, so a control that was not hidden still counts as
// visible while its dialog is hidden.
bool DialogControl::isVisible() const { return data_->widget && !data_->widget->isHidden(); }

void DialogControl::setEnabled(bool enabled) {
  if (data_->widget) data_->widget->setEnabled(enabled);
}

void DialogControl::setFocus() {
  if (data_->widget) data_->widget->setFocus(Qt::OtherFocusReason);
}

bool DialogControl::hasFocus() const {
  if (!data_->widget) return false;
  QWidget* focus = QApplication::focusWidget();
  // Focus on a child, such as a combo box's line edit, counts as the control's focus.
  return focus && (focus == data_->widget || data_->widget->isAncestorOf(focus));
}

std::wstring DialogControl::text() const {
  QWidget* w = data_->widget.data();
  if (!w) return {};
  // The line edit is checked first so that an editable combo box gives its typed text. A combo box
  // that is not editable falls through to currentText().
  if (QLineEdit* edit = lineEditOf(w)) return toWString(edit->text());
  if (auto* combo = qobject_cast<QComboBox*>(w)) return toWString(combo->currentText());
  if (auto* label = qobject_cast<QLabel*>(w)) return toWString(label->text());
  if (auto* button = qobject_cast<QPushButton*>(w)) return toWString(button->text());
  return {};
}

void DialogControl::setText(const std::wstring& text) {
  QWidget* w = data_->widget.data();
  if (!w) return;
  const QString value = toQString(text);
  // A combo box that is not editable, and any other widget, ignores the text.
  if (QLineEdit* edit = lineEditOf(w)) edit->setText(value);
  else if (auto* label = qobject_cast<QLabel*>(w)) label->setText(value);
  else if (auto* button = qobject_cast<QPushButton*>(w)) button->setText(value);
}

void DialogControl::setDigitsOnly(bool digitsOnly) {
  QLineEdit* edit = lineEditOf(data_->widget.data());
  if (!edit) return;
  if (digitsOnly) {
    // The pattern accepts an empty field. The validator is a child of the edit and is freed with
    // it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  } else {
    edit->setValidator(nullptr);
  }
}

void DialogControl::setInputMethodEnabled(bool enabled) {
  if (QWidget* w = data_->widget.data()) {
    w->setAttribute(Qt::WA_InputMethodEnabled, enabled);
    // The flag is set on the combo box's line edit as well, since that edit is the widget that
    // takes the input.
    if (QLineEdit* edit = lineEditOf(w)) edit->setAttribute(Qt::WA_InputMethodEnabled, enabled);
  }
}

void DialogControl::setPlaceholder(const std::wstring& text) {
  if (QLineEdit* edit = lineEditOf(data_->widget.data())) edit->setPlaceholderText(toQString(text));
}

std::wstring DialogControl::placeholder() const {
  if (QLineEdit* edit = lineEditOf(data_->widget.data())) return toWString(edit->placeholderText());
  return {};
}

void DialogControl::addString(const std::wstring& text) {
  if (auto* combo = qobject_cast<QComboBox*>(data_->widget.data())) {
    // Adding entries keeps the edit field's text and the selection as they are.
    const QSignalBlocker block(combo);
    const QString kept = combo->isEditable() ? combo->currentText() : QString();
    const int index = combo->currentIndex();
    combo->addItem(toQString(text));
    combo->setCurrentIndex(index);
    if (combo->isEditable()) combo->setEditText(kept);
  }
}

void DialogControl::clearStrings() {
  if (auto* combo = qobject_cast<QComboBox*>(data_->widget.data())) {
    const QSignalBlocker block(combo);
    // clear() empties an editable field too, so the typed text is kept and put back.
    const QString kept = combo->isEditable() ? combo->currentText() : QString();
    combo->clear();
    if (combo->isEditable()) combo->setEditText(kept);
  }
}

int DialogControl::count() const {
  auto* combo = qobject_cast<QComboBox*>(data_->widget.data());
  return combo ? combo->count() : 0;
}

std::wstring DialogControl::stringAt(int index) const {
  auto* combo = qobject_cast<QComboBox*>(data_->widget.data());
  // An index outside 0..count-1 gives an empty string.
  return combo && index >= 0 && index < combo->count() ? toWString(combo->itemText(index)) : std::wstring();
}

int DialogControl::currentIndex() const {
  auto* combo = qobject_cast<QComboBox*>(data_->widget.data());
  return combo ? combo->currentIndex() : -1;
}

void DialogControl::setCurrentIndex(int index) {
  // An index out of range clears the selection, setting it to -1.
  if (auto* combo = qobject_cast<QComboBox*>(data_->widget.data()))
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

}  // namespace Platform
