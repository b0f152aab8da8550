/*
 * Runs modal dialogs on Qt and creates their controls. run() builds a DialogWidget, records the
 * dialog in a process-wide list of open dialogs, lets the handler initialize it, then enters exec
 * and rethrows any error left in error_. DialogWidget turns Enter, Escape, close and accept or
 * reject into handler commands 1 and 2. Controls report through notifyFrom, either to the dialog's
 * handler or to the hook of the report list they sit on. The destructor sends Destroy to hooks
 * before tearing down widgets.
 */
#include "platform/qt/DialogWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/qt/ControlFontData.h"
#include "platform/qt/DialogQt.h"
#include "platform/qt/DrawQt.h"
#include "platform/qt/NativeWindow.h"

namespace Platform {
namespace {

std::vector<DialogWindow*>& openList() {
  // Innermost dialog last. whenShown and active() read the back of this list.
  static std::vector<DialogWindow*> dialogs;
  return dialogs;
}

}  // namespace

DialogWidget::DialogWidget(DialogWindow& owner, DialogWindow::Handler& handler, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      owner_(owner),
      handler_(handler) {
  // The dialog widget can take focus itself, so keys reach keyPressEvent even when no control has
  // focus.
  setFocusPolicy(Qt::StrongFocus);
}

void DialogWidget::command(int id, int code) {
  owner_.guard([&] { handler_.command(owner_, id, code); });
}

void DialogWidget::keyPressEvent(QKeyEvent* event) {
  // The keypad flag is dropped so the keypad's Enter counts as an unmodified Enter.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: command(1, 0); return;
      case Qt::Key_Escape: command(2, 0); return;
      default: break;
    }
  }
  QDialog::keyPressEvent(event);
}

void DialogWidget::closeEvent(QCloseEvent* event) {
  // The window is not closed by Qt. Close becomes command 2, and the handler decides whether to
  // end the dialog.
  event->ignore();
  command(2, 0);
}

DialogWindow::DialogWindow(const std::wstring& title, Handler& handler)
    : title_(title), handler_(handler), data_(std::make_unique<Data>()) {}

DialogWindow::~DialogWindow() {
  // Every control hears of the end while it still exists (a report list keeps its final order).
  for (auto& control : controls_) {
    if (!control->hook) continue;
    DialogControl::Event event;
    event.type = DialogControl::Event::Type::Destroy;
    guard([&] { control->hook(event); });
  }
  // Hooks are cleared once all Destroy events are sent, so nothing later reaches them.
  for (auto& control : controls_) control->hook = nullptr;
  // The dialog is gone for notifications before its widget goes: a control's signal raised while the widget is
  // being destroyed (an edit's text change) then reaches nothing, not a half-destroyed dialog widget.
  DialogWidget* widget = data_->widget;
  data_->widget = nullptr;
  delete widget;
  controls_.clear();
}

const std::vector<DialogWindow*>& DialogWindow::openDialogs() { return openList(); }

int DialogWindow::run(const std::wstring& title, Handler& handler, WindowHandle* owner) {
  // Without a QApplication there is no widget loop, so -1 is returned.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return -1;
  DialogWindow dialog(title, handler);
  QWidget* parent = widgetOf(owner);
  dialog.data_->widget = new DialogWidget(dialog, handler, parent);
  DialogWidget& widget = *dialog.data_->widget;
  widget.setWindowTitle(toQString(title));
  // With an owner, only that window is blocked. Without one, the whole application is.
  widget.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  openList().push_back(&dialog);
  // The guard object takes the dialog off the open list on every way out, including the rethrow
  // below.
  struct Leave {
    ~Leave() { std::erase(openList(), dialog); }
    DialogWindow* dialog;
  } leave{&dialog};
  dialog.guard([&] { handler.initialize(dialog); });
  int result = 0;
  // If initialize already called end(), exec is skipped and the code stored by done() is returned.
  if (!dialog.data_->ended) result = widget.exec();
  else result = widget.result();
  // error_ is cleared before rethrowing, so the dialog's destructor runs with no pending error.
  std::exception_ptr error = dialog.error_;
  dialog.error_ = nullptr;
  if (error) std::rethrow_exception(error);
  return result;
}

WindowHandle* DialogWindow::handleOf(NativeWindow& window) {
  // The top-level window (the frame with the menu bar), not the client widget inside it.
  return handleOfWidget(window.qtWidget()->window());
}

ScreenRect DialogWindow::windowRect(WindowHandle* window) {
  ScreenRect r;
  QWidget* widget = widgetOf(window);
  if (!widget) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // With no widget, the primary screen's available area is used, or 1024x768 with no screen.
    // Here, as below, right and bottom are left plus width and top plus height, one past the last
    // pixel.
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  }
  widget = widget->window();
  const QRect frame = widget->frameGeometry();
  r.left = frame.left();
  r.top = frame.top();
  r.right = frame.left() + frame.width();
  r.bottom = frame.top() + frame.height();
  return r;
}

void DialogWindow::cursorPosition(int& x, int& y) {
  const QPoint point = QCursor::pos();
  x = point.x();
  y = point.y();
}

void DialogWindow::end(int code) {
  // The flag is set even without a widget, so a later run() returns at once instead of entering
  // exec.
  data_->ended = true;
  if (data_->widget) data_->widget->done(code);
}

WindowHandle* DialogWindow::handle() const { return handleOfWidget(data_->widget); }

void DialogWindow::setFont(const ControlFont& font) {
  data_->font = font.data().font;
  if (data_->widget) data_->widget->setFont(data_->font);
}

int DialogWindow::textWidth(const std::wstring& text) const {
  // The widget's font is used once it exists, otherwise the stored font set by setFont.
  return QFontMetrics(data_->widget ? data_->widget->font() : data_->font).horizontalAdvance(toQString(text));
}

int DialogWindow::textHeight(const std::wstring& text) const {
  // The line height of the font, as the system measures a text's extent.
  const QFontMetrics metrics(data_->widget ? data_->widget->font() : data_->font);
  return text.empty() ? 0 : metrics.height();
}

void DialogWindow::frameSize(int clientWidth, int clientHeight, int& width, int& height) const {
  // The frame the window system adds is known once a window was shown; before, the parent's frame tells it.
  QWidget* reference = data_->widget;
  QMargins margins;
  if (reference) {
    // Margins are the frame minus the client rectangle on each side. For example, a 808x631 frame
    // around an 800x600 client at offset (4, 27) gives margins of 4, 27, 4 and 4, so 800x600 maps
    // to 808x631. Without a widget the margins stay zero.
    const QRect frame = reference->frameGeometry(), inner = reference->geometry();
    margins = QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                       frame.bottom() - inner.bottom());
  }
  width = clientWidth + margins.left() + margins.right();
  height = clientHeight + margins.top() + margins.bottom();
}

void DialogWindow::setGeometry(int x, int y, int width, int height) {
  DialogWidget* widget = data_->widget;
  if (!widget) return;
  int frameWidth = 0, frameHeight = 0;
  // Called with a zero client size, this gives only the frame's extra width and height.
  frameSize(0, 0, frameWidth, frameHeight);
  // The given size includes the frame, which is subtracted to fix the client size, at least 1
  // pixel each way. For example, 400x300 with 8x31 of frame fixes 392x269.
  widget->setFixedSize(std::max(width - frameWidth, 1), std::max(height - frameHeight, 1));
  widget->move(x, y);
}

void DialogWindow::setClientSize(int width, int height) {
  if (data_->widget) data_->widget->setFixedSize(std::max(width, 1), std::max(height, 1));
}

void DialogWindow::focusDialog() {
  if (data_->widget) data_->widget->setFocus(Qt::OtherFocusReason);
}

DialogControl* DialogWindow::findControl(WindowHandle* handle) const {
  for (const auto& control : controls_)
    if (control->handle() == handle) return control.get();
  return nullptr;
}

void DialogWindow::notifyFrom(DialogControl& control, int code) {
  // A control on a report list sends a Command event with its id and code to the list's hook. It
  // is dropped if the list has no hook.
  if (DialogControl* list = control.data().notifyTo) {
    if (!list->hook) return;
    DialogControl::Event event;
    event.type = DialogControl::Event::Type::Command;
    event.id = control.id();
    event.code = code;
    guard([&] { list->hook(event); });
    return;
  }
  if (data_->widget) data_->widget->command(control.id(), code);
}

DialogControl* DialogWindow::createControl(DialogControl::Kind kind, int id, const std::wstring& text, int x, int y,
                                           int width, int height, WindowHandle* parent, bool centred) {
  QWidget* parentWidget = parent ? widgetOf(parent) : data_->widget;
  std::unique_ptr<DialogControl> control(new DialogControl(*this, kind, id));
  DialogControl* self = control.get();
  if (parent) {
    // With a parent handle, the control notifies through any report list whose widget contains
    // that parent. The loop keeps the last match.
    for (const auto& other : controls_)
      if (other->kind() == DialogControl::Kind::ListView && other->data().widget &&
          other->data().widget->isAncestorOf(parentWidget))
        self->data().notifyTo = other.get();
  }
  QWidget* widget = nullptr;
  const QString caption = toQString(text);
  switch (kind) {
    case DialogControl::Kind::Static: {
      auto* label = new QLabel(caption, parentWidget);
      // Centred labels are vertically centred, others align to the top. Plain text keeps markup
      // characters literal.
      label->setAlignment(Qt::AlignLeft | (centred ? Qt::AlignVCenter : Qt::AlignTop));
      label->setTextFormat(Qt::PlainText);
      widget = label;
      break;
    }
    case DialogControl::Kind::Edit: {
      auto* edit = new QLineEdit(caption, parentWidget);
      // Every text change, including one made by code, sends kEditUpdate.
      QObject::connect(edit, &QLineEdit::textChanged, edit,
                       [this, self] { notifyFrom(*self, kEditUpdate); });
      widget = edit;
      break;
    }
    case DialogControl::Kind::ComboBox:
    case DialogControl::Kind::ListBox: {
      auto* combo = new QComboBox(parentWidget);
      // A list box is the same QComboBox, but not editable. Typed text is never added as an item.
      combo->setEditable(kind == DialogControl::Kind::ComboBox);
      combo->setInsertPolicy(QComboBox::NoInsert);
      if (combo->isEditable()) combo->setEditText(caption);
      widget = combo;
      break;
    }
    case DialogControl::Kind::Button: {
      auto* button = new QPushButton(caption, parentWidget);
      // Buttons are never default or auto-default, so Enter is not taken by a button and reaches
      // the dialog's keyPressEvent as command 1.
      button->setAutoDefault(false);
      button->setDefault(false);
      QObject::connect(button, &QPushButton::clicked, button, [this, self] { notifyFrom(*self, kButtonClicked); });
      widget = button;
      break;
    }
    // The report list has its own setup and registers itself, so this path returns before the
    // common code below.
    case DialogControl::Kind::ListView: return createListView(id, x, y, width, height);
  }
  // Negative sizes are clamped to 0 before the geometry is applied.
  widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
  widget->show();
  self->attach(widget);
  controls_.push_back(std::move(control));
  return self;
}

}  // namespace Platform
