/*
 * Puts the program's window on Qt widgets: a Frame top-level widget holds an optional menu bar
 * above a client Widget, and both turn Qt events into WindowMessage values that go to one
 * WindowMessageHandler. The program's side works in device pixels, so each crossing multiplies or
 * divides by the device pixel ratio. The client paints straight from the DrawSurface set with
 * setSurface, and present only schedules repaints of the areas named. Every input event also
 * updates VirtualKey's shared key and button state, and auto-repeated keys are queued and merged.
 * dispatch runs the handler under the QtMessageLoop guard when one is current, while deliver calls
 * it directly for messages the program causes itself.
 */
#include "platform/qt/NativeWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QIcon>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "platform/qt/QtApplication.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/VirtualKey.h"
#include "system/Log.h"

namespace Platform {
namespace {

// Some cursors share a Qt shape (SizeWE and ArrowsHorizontal both give SizeHorCursor); any other
// value gives the arrow.
Qt::CursorShape shapeOf(NativeWindow::Cursor cursor) {
  switch (cursor) {
    case NativeWindow::Cursor::Hidden: return Qt::BlankCursor;
    case NativeWindow::Cursor::Arrow: return Qt::ArrowCursor;
    case NativeWindow::Cursor::SizeWE: return Qt::SizeHorCursor;
    case NativeWindow::Cursor::SizeNS: return Qt::SizeVerCursor;
    case NativeWindow::Cursor::SizeAll: return Qt::SizeAllCursor;
    case NativeWindow::Cursor::Hand: return Qt::PointingHandCursor;
    case NativeWindow::Cursor::IBeam: return Qt::IBeamCursor;
    case NativeWindow::Cursor::No: return Qt::ForbiddenCursor;
    case NativeWindow::Cursor::Wait: return Qt::WaitCursor;
    case NativeWindow::Cursor::ArrowsHorizontal: return Qt::SizeHorCursor;
    case NativeWindow::Cursor::ArrowsVertical: return Qt::SizeVerCursor;
    case NativeWindow::Cursor::Cross: return Qt::CrossCursor;
    case NativeWindow::Cursor::SwapVertical: return Qt::SplitVCursor;
    case NativeWindow::Cursor::SwapHorizontal: return Qt::SplitHCursor;
    default: return Qt::ArrowCursor;
  }
}

// The primary screen's ratio, for screen-wide coordinates that belong to no window; 1.0 when there
// is no screen.
double screenRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

// Characters that a key press types, as the system's character messages carry them: control characters
// included (Backspace, Tab, Enter, Escape, Ctrl+letter), Delete's DEL left out.
std::vector<char32_t> typedCharacters(const QString& text) {
  std::vector<char32_t> characters;
  for (char32_t c : text.toUcs4()) {
    if (c != 0x7F) characters.push_back(c);
  }
  return characters;
}

}  // namespace

// The client area: receives the input, paint and focus events and turns them into messages for
// owner_.
class NativeWindow::Widget final : public QWidget {
 public:
  explicit Widget(NativeWindow& owner) : owner_(owner) {
    // paintEvent fills its whole area itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Moves arrive without a button held, which MouseMove and hover tracking rely on.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    hoverTimer_.setSingleShot(true);
    // Single-shot, restarted on each move while hover tracking is armed, so it fires only after
    // the pointer has rested kHoverTimeMs.
    QObject::connect(&hoverTimer_, &QTimer::timeout, this, [this] { onHover(); });
  }

  // Set by the first paint from a surface; waitExposed waits for it.
  bool painted = false;
  // Armed by trackMouse; each is cleared once the message it allows is sent, so the handler must
  // arm again for the next one.
  bool trackLeave = false;
  bool trackHover = false;
  // In logical pixels, as inputMethodQuery reports it to the input method.
  QRect imeArea;
  QTimer hoverTimer_;

  void flushRepeats() {
    // The queue is moved out before dispatching, so key events a handler causes start a new queue
    // instead of being replayed here. Each entry sends its key-down, then its characters.
    std::vector<Pending> pending = std::move(pending_);
    pending_.clear();
    for (Pending& entry : pending) {
      owner_.dispatch(entry.down);
      for (WindowMessage& character : entry.characters) owner_.dispatch(character);
    }
  }

  QPoint devicePoint(const QPointF& point) const {
    // Floors after scaling: with a ratio of 1.5, (10.5, 3) gives (15, 4).
    const double ratio = devicePixelRatioF();
    return QPoint(static_cast<int>(std::floor(point.x() * ratio)), static_cast<int>(std::floor(point.y() * ratio)));
  }

 protected:
  // Returning false keeps Tab from moving focus, so it reaches keyPressEvent.
  bool focusNextPrevChild(bool) override { return false; }  // Tab is a key like any other

  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    // Source mode copies the buffer's pixels, alpha included, instead of blending them over what
    // was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect area = event->rect();
    const DrawSurface* surface = owner_.surface_;
    if (!surface) {
      painter.fillRect(area, Qt::black);
      return;
    }
    // The QImage wraps the surface's memory without copying it, so the surface must stay valid
    // while painting.
    const QImage image(surface->pixels(), surface->width(), surface->height(), surface->pitch(),
                       QImage::Format_ARGB32_Premultiplied);
    const double ratio = devicePixelRatioF();
    // The buffer is in device pixels: with a ratio of 2, the logical area (10, 10, 50, 20) reads
    // the source (20, 20, 100, 40).
    const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio);
    painter.fillRect(area, Qt::black);  // where the buffer does not reach yet (during a resize)
    painter.drawImage(QRectF(area), image, source);
    painted = true;
  }

  void resizeEvent(QResizeEvent*) override {
    WindowMessage size;
    size.type = WindowMessage::Type::Size;
    // The new client size in device pixels, from the owner's own conversion.
    size.width = owner_.clientWidth();
    size.height = owner_.clientHeight();
    owner_.dispatch(size);
  }

  void focusOutEvent(QFocusEvent*) override {
    // Queued repeats go out before KillFocus, and every key is marked up since releases after
    // focus leaves never come here.
    flushRepeats();
    VirtualKey::releaseAll();
    // A capture ends with the focus and is reported before KillFocus.
    if (owner_.captured_) {
      owner_.captured_ = false;
      WindowMessage changed;
      changed.type = WindowMessage::Type::CaptureChanged;
      owner_.dispatch(changed);
    }
    WindowMessage kill;
    kill.type = WindowMessage::Type::KillFocus;
    owner_.dispatch(kill);
  }

  void mousePressEvent(QMouseEvent* event) override {
    flushRepeats();
    // Key state is updated even for a press that is swallowed below.
    noteButtons(event);
    if (!isActiveWindow()) {
      // The click that activates the window is not delivered (nor its release).
      activateWindow();
      // Remembered so the matching release is swallowed too.
      eatenButtons_ |= event->button();
      return;
    }
    WindowMessage press = mouseMessage(event->position());
    switch (event->button()) {
      case Qt::LeftButton: press.type = WindowMessage::Type::LeftButtonDown; break;
      case Qt::RightButton: press.type = WindowMessage::Type::RightButtonDown; break;
      default:
        press.type = WindowMessage::Type::OtherButtonDown;
        // Buttons other than left and right carry otherButton's code in key.
        press.key = otherButton(event->button());
        break;
    }
    owner_.dispatch(press);
  }

  // The second press of a double click arrives as a press too; double clicks are the handler's to detect.
  void mouseDoubleClickEvent(QMouseEvent*) override {}

  void mouseReleaseEvent(QMouseEvent* event) override {
    noteButtons(event);
    if (eatenButtons_ & event->button()) {
      eatenButtons_ &= ~event->button();
      return;
    }
    WindowMessage release = mouseMessage(event->position());
    switch (event->button()) {
      case Qt::LeftButton: release.type = WindowMessage::Type::LeftButtonUp; break;
      case Qt::RightButton: release.type = WindowMessage::Type::RightButtonUp; break;
      default:
        release.type = WindowMessage::Type::OtherButtonUp;
        release.key = otherButton(event->button());
        break;
    }
    // The handler's return says whether it used the release.
    const bool consumed = owner_.dispatch(release);
    // An unused right-button release also asks for a context menu, unless the handler destroyed
    // the window meanwhile.
    if (release.type == WindowMessage::Type::RightButtonUp && !consumed && !owner_.destroyed_) {
      WindowMessage menu = mouseMessage(event->position());
      menu.type = WindowMessage::Type::ContextMenu;
      owner_.dispatch(menu);
    }
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    noteButtons(event);
    WindowMessage move = mouseMessage(event->position());
    move.type = WindowMessage::Type::MouseMove;
    // Only a change of device position restarts the hover wait; the anchor starts at (-1, -1), so
    // the first move while armed always starts it.
    if (trackHover && (move.x != hoverAnchor_.x() || move.y != hoverAnchor_.y())) {
      hoverAnchor_ = QPoint(move.x, move.y);
      hoverTimer_.start(kHoverTimeMs);
    }
    owner_.dispatch(move);
  }

  void leaveEvent(QEvent*) override {
    // Sent only while armed; sending it disarms both leave and hover.
    if (!trackLeave) return;
    trackLeave = false;
    trackHover = false;
    hoverTimer_.stop();
    WindowMessage leave;
    leave.type = WindowMessage::Type::MouseLeave;
    owner_.dispatch(leave);
  }

  void wheelEvent(QWheelEvent* event) override {
    VirtualKey::setModifiers(event->modifiers().toInt());
    const QPoint delta = event->angleDelta();
    // Vertical and horizontal turns go as separate messages, vertical first, with Qt's angle delta
    // as it stands; an event with neither still gets accepted.
    if (delta.y() != 0) {
      WindowMessage wheel = mouseMessage(event->position());
      wheel.type = WindowMessage::Type::MouseWheel;
      wheel.delta = delta.y();
      owner_.dispatch(wheel);
    }
    if (delta.x() != 0) {
      WindowMessage wheel = mouseMessage(event->position());
      wheel.type = WindowMessage::Type::MouseHWheel;
      wheel.delta = delta.x();
      owner_.dispatch(wheel);
    }
    event->accept();
  }

  void keyPressEvent(QKeyEvent* event) override {
    const uint32_t modifiers = static_cast<uint32_t>(event->modifiers().toInt());
    VirtualKey::setModifiers(modifiers);
    const int code = VirtualKey::fromQt(event->key(), modifiers, event->nativeScanCode());
    // Alt counts only without Ctrl, so Ctrl+Alt keys go out as plain keys and characters.
    const bool alt = event->modifiers().testFlag(Qt::AltModifier) && !event->modifiers().testFlag(Qt::ControlModifier);
    // F10 goes out as a system key like an Alt combination.
    const bool system = alt || code == VirtualKey::F10;
    // Code 0 means no key code: no key-down is sent for it, but its characters still are.
    if (code != 0) VirtualKey::setDown(code, true);

    Pending entry;
    entry.down.type = system ? WindowMessage::Type::SysKeyDown : WindowMessage::Type::KeyDown;
    entry.down.key = code;
    entry.down.autoRepeat = event->isAutoRepeat();
    for (char32_t c : typedCharacters(event->text())) {
      WindowMessage character;
      character.type = alt ? WindowMessage::Type::SysChar : WindowMessage::Type::Char;
      character.character = c;
      entry.characters.push_back(character);
    }
    // Only repeats of mapped keys are queued; the first press and unmapped keys go out at once
    // below.
    if (event->isAutoRepeat() && code != 0) {
      // Repeats that pile up while a handler is slow are skipped: a repeat of the same key still waiting is
      // replaced by the newer one (its characters are kept), so a held arrow key never lags behind.
      for (Pending& waiting : pending_) {
        if (waiting.down.key == code) {
          waiting.down = entry.down;
          waiting.characters.insert(waiting.characters.end(), entry.characters.begin(), entry.characters.end());
          return;
        }
      }
      pending_.push_back(std::move(entry));
      // Only the first entry posts a flush; later ones ride on that call. Three repeats of Down
      // before it runs leave one entry with the last key-down and all three sets of characters.
      if (pending_.size() == 1)
        QMetaObject::invokeMethod(
            this, [this] { flushRepeats(); }, Qt::QueuedConnection);
      return;
    }
    // Queued repeats go before this key, so messages keep the order the keys came in.
    flushRepeats();
    if (code != 0) owner_.dispatch(entry.down);
    for (WindowMessage& character : entry.characters) owner_.dispatch(character);
  }

  void keyReleaseEvent(QKeyEvent* event) override {
    if (event->isAutoRepeat()) return;  // held keys send no release until they are let go
    flushRepeats();
    const uint32_t modifiers = static_cast<uint32_t>(event->modifiers().toInt());
    // The code comes from the modifiers of the release, then VirtualKey gets them; code 0 sends
    // nothing.
    const int code = VirtualKey::fromQt(event->key(), modifiers, event->nativeScanCode());
    const bool alt = event->modifiers().testFlag(Qt::AltModifier) && !event->modifiers().testFlag(Qt::ControlModifier);
    VirtualKey::setModifiers(modifiers);
    if (code == 0) return;
    VirtualKey::setDown(code, false);
    WindowMessage up;
    up.type = alt ? WindowMessage::Type::SysKeyUp : WindowMessage::Type::KeyUp;
    up.key = code;
    owner_.dispatch(up);
  }

  void inputMethodEvent(QInputMethodEvent* event) override {
    flushRepeats();
    const bool composingText = !event->preeditString().isEmpty();
    const QString committed = event->commitString();
    // A commit with no preedit, such as a single composed character, sends start, composition and
    // end in one event.
    if ((composingText || !committed.isEmpty()) && !composing_) {
      composing_ = true;
      WindowMessage start;
      start.type = WindowMessage::Type::ImeStartComposition;
      owner_.dispatch(start);
    }
    if (!committed.isEmpty()) {
      WindowMessage result;
      result.type = WindowMessage::Type::ImeComposition;
      result.text = committed.toStdWString();
      owner_.dispatch(result);
    }
    if (!composingText && composing_) {
      composing_ = false;
      WindowMessage end;
      end.type = WindowMessage::Type::ImeEndComposition;
      owner_.dispatch(end);
    }
    event->accept();
  }

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
    switch (query) {
      case Qt::ImEnabled: return testAttribute(Qt::WA_InputMethodEnabled);
      // Tells the input method where to put its candidate window.
      case Qt::ImCursorRectangle: return imeArea;
      default: return QWidget::inputMethodQuery(query);
    }
  }

  void dragEnterEvent(QDragEnterEvent* event) override {
    // Accepting the entry keeps the moves coming; each move says whether a drop is possible there.
    if (localFiles(event->mimeData()).empty()) {
      event->ignore();
      return;
    }
    event->acceptProposedAction();
  }

  void dragMoveEvent(QDragMoveEvent* event) override {
    // The handler answers on each move through the drop data, so acceptance can change with the
    // position.
    if (dropMessage(WindowMessage::Type::DragOver, event)) {
      event->acceptProposedAction();
    } else {
      event->ignore();
    }
  }

  void dragLeaveEvent(QDragLeaveEvent*) override {
    WindowMessage leave;
    leave.type = WindowMessage::Type::DragLeave;
    owner_.dispatch(leave);
  }

  void dropEvent(QDropEvent* event) override {
    const bool accepted = dropMessage(WindowMessage::Type::Drop, event);
    // A drop ends the drag: the toolkit sends no leave after it, the window does.
    WindowMessage leave;
    leave.type = WindowMessage::Type::DragLeave;
    owner_.dispatch(leave);
    if (accepted) {
      event->acceptProposedAction();
    } else {
      event->ignore();
    }
  }

 private:
  // A queued key-down together with the characters it typed.
  struct Pending {
    WindowMessage down;
    std::vector<WindowMessage> characters;
  };

  static int otherButton(Qt::MouseButton button) {
    switch (button) {
      case Qt::MiddleButton: return 4;
      case Qt::BackButton: return 5;
      case Qt::ForwardButton: return 6;
      default: return 0;
    }
  }

  // Copies the buttons held and the modifiers into VirtualKey from every mouse event.
  static void noteButtons(QMouseEvent* event) {
    VirtualKey::setModifiers(event->modifiers().toInt());
    VirtualKey::setDown(VirtualKey::LeftButton, event->buttons().testFlag(Qt::LeftButton));
    VirtualKey::setDown(VirtualKey::RightButton, event->buttons().testFlag(Qt::RightButton));
    VirtualKey::setDown(VirtualKey::MiddleButton, event->buttons().testFlag(Qt::MiddleButton));
  }

  WindowMessage mouseMessage(const QPointF& position) const {
    WindowMessage message;
    const QPoint point = devicePoint(position);
    message.x = point.x();
    message.y = point.y();
    return message;
  }

  // Only local file URLs are kept; null data gives an empty list.
  static std::vector<std::wstring> localFiles(const QMimeData* data) {
    std::vector<std::wstring> files;
    if (!data) return files;
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdWString());
    }
    return files;
  }

  // The message carries client device pixels and the drop data screen device pixels. The drop data
  // is a local, so its pointer is valid only during dispatch, and the handler answers by setting
  // accepted.
  bool dropMessage(WindowMessage::Type type, QDropEvent* event) {
    DropData drop;
    drop.files = localFiles(event->mimeData());
    const QPoint point = devicePoint(event->position());
    drop.x = point.x();
    drop.y = point.y();
    owner_.clientToScreen(drop.x, drop.y);
    WindowMessage message;
    message.type = type;
    message.x = point.x();
    message.y = point.y();
    message.drop = &drop;
    owner_.dispatch(message);
    return drop.accepted;
  }

  // Fires once per arming, and not at all if tracking was cancelled in between.
  void onHover() {
    if (!trackHover) return;
    trackHover = false;
    // A popup (a menu, the drop-down list) has the pointer: the window below it is not hovered, or what the
    // hover shows (a tooltip) would stand over the popup.
    if (QApplication::activePopupWidget()) return;
    WindowMessage hover;
    hover.type = WindowMessage::Type::MouseHover;
    owner_.dispatch(hover);
  }

  NativeWindow& owner_;
  std::vector<Pending> pending_;
  Qt::MouseButtons eatenButtons_;
  QPoint hoverAnchor_{-1, -1};
  // True between a sent ImeStartComposition and its ImeEndComposition.
  bool composing_ = false;
};

// The top-level window: the menu bar (when there is one) above the client widget. It takes the window system's
// events about the window as a whole (moves, sizes, state, activation, closing).
class NativeWindow::Frame final : public QWidget {
 public:
  // The client is parented to the frame and deleted with it; the focus proxy hands focus given to
  // the frame on to the client.
  explicit Frame(NativeWindow& owner) : owner_(owner) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    client = new Widget(owner);
    client->setParent(this);
    layout_->addWidget(client);
    setFocusProxy(client);
  }

  // The bar belongs to its menu object, never to the window: a bar that is replaced, or still here when the
  // window goes, is handed back without a parent.
  void setMenuBar(QWidget* bar) {
    QWidget* old = layout_->menuBar();
    if (old == bar) return;
    // The layout takes the new bar into the frame; a null bar only removes the old one.
    layout_->setMenuBar(bar);
    if (old) {
      old->hide();
      old->setParent(nullptr);
    }
    // Lays out at once, so the client gets its new size now.
    layout_->activate();
  }

  Widget* client = nullptr;

 protected:
  // Frame moves and sizes become WindowPosChanged; a state change sends one with neither flag set.
  void resizeEvent(QResizeEvent*) override { sendPosition(false, true); }

  void moveEvent(QMoveEvent*) override { sendPosition(true, false); }

  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange) {
      sendPosition(false, false);
    } else if (event->type() == QEvent::ActivationChange) {
      WindowMessage activate;
      activate.type = WindowMessage::Type::Activate;
      activate.active = isActiveWindow();
      owner_.dispatch(activate);
    }
    QWidget::changeEvent(event);
  }

  void closeEvent(QCloseEvent* event) override {
    // Ignoring the event keeps the window open; the handler decides and calls destroy itself.
    event->ignore();  // the handler decides and destroys the window itself
    WindowMessage close;
    close.type = WindowMessage::Type::Close;
    owner_.dispatch(close);
  }

 private:
  void sendPosition(bool moved, bool sized) {
    WindowMessage position;
    position.type = WindowMessage::Type::WindowPosChanged;
    const double ratio = devicePixelRatioF();
    const QRect area = geometry();
    // geometry leaves out the window system's frame; values are rounded: with a ratio of 1.25, x
    // 101 becomes 126.
    position.x = static_cast<int>(std::lround(area.x() * ratio));
    position.y = static_cast<int>(std::lround(area.y() * ratio));
    position.width = static_cast<int>(std::lround(area.width() * ratio));
    position.height = static_cast<int>(std::lround(area.height() * ratio));
    position.moved = moved;
    position.sized = sized;
    position.maximized = isMaximized();
    position.minimized = isMinimized();
    owner_.dispatch(position);
  }

  NativeWindow& owner_;
  QVBoxLayout* layout_ = nullptr;
};

NativeWindow::NativeWindow(WindowMessageHandler& handler, const std::wstring& title, const std::wstring& className)
    : handler_(handler) {
  // Creates the QApplication for widgets when none exists.
  QtApplication::ensureWidgets();  // widgets need a QApplication; a plain one existing already is an error
  // The class under X11 (WM_CLASS) is the application's name when the window is created.
  const QString name = QString::fromStdWString(className);
  // Set before the frame's widget is created so the new window picks it up.
  if (QCoreApplication::applicationName() != name) QCoreApplication::setApplicationName(name);
  frame_ = std::make_unique<Frame>(*this);
  widget_ = frame_->client;
  frame_->setObjectName(name);
  frame_->setWindowTitle(QString::fromStdWString(title));
}

NativeWindow::~NativeWindow() {
  // Methods that check destroyed_ return early from here on; the bar is detached first so it
  // survives the frame, since its NativeMenu owns it.
  destroyed_ = true;
  frame_->setMenuBar(nullptr);
  // The client is deleted with the frame.
  widget_ = nullptr;
  frame_.reset();
}

void NativeWindow::setMenuBar(void* menuBar) {
  // menuBar is a NativeMenu's qtObject; null removes the bar.
  frame_->setMenuBar(static_cast<QWidget*>(menuBar));
}

void NativeWindow::setGeometry(int x, int y, int width, int height) {
  // The position is truncated and the size rounded up: with a ratio of 2, (101, 51, 801, 601)
  // becomes (50, 25, 401, 301).
  const double r = ratio();
  QRect area(static_cast<int>(x / r), static_cast<int>(y / r), static_cast<int>(std::ceil(width / r)),
             static_cast<int>(std::ceil(height / r)));
  // A position stored on a screen that is no longer there would open the window out of reach.
  if (!QGuiApplication::screenAt(area.topLeft() + QPoint(8, 8))) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      area.moveTopLeft(screen->availableGeometry().topLeft());
  }
  frame_->setGeometry(area);
  // Lays out at once, so the client's size follows the new geometry now.
  if (QLayout* layout = frame_->layout()) layout->activate();
}

void NativeWindow::setMinimumSize(int width, int height) {
  const double r = ratio();
  frame_->setMinimumSize(static_cast<int>(std::ceil(width / r)), static_cast<int>(std::ceil(height / r)));
}

void NativeWindow::setIcon(int resourceId) {
  // The icon comes from the Qt resources by id; a missing resource leaves the icon as it was.
  const QString path = QStringLiteral(":/PNG/%1.png").arg(resourceId);
  QIcon icon(path);
  if (!icon.isNull()) frame_->setWindowIcon(icon);
}

void NativeWindow::show(bool maximized) {
  // A destroyed window is never shown again.
  if (destroyed_) return;
  if (maximized) {
    frame_->showMaximized();
  } else {
    frame_->show();
  }
}

bool NativeWindow::waitExposed(int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!destroyed_) {
    // Runs events except user input in 20 ms slices until the native window is exposed and the
    // client has painted once; false on timeout or when the window is destroyed meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    const QWindow* window = frame_->windowHandle();
    if (window && window->isExposed() && widget_->painted) return true;
    if (timer.elapsed() >= timeoutMs) return false;
  }
  return false;
}

void NativeWindow::destroy() {
  // Only the first call acts. The frame is only hidden here and lives until the destructor.
  if (destroyed_) return;
  destroyed_ = true;
  frame_->hide();
  WindowMessage message;
  message.type = WindowMessage::Type::Destroy;
  // Sent directly, not under the loop's guard, so what the handler throws reaches the caller.
  deliver(message);
}

// The client's ratio, which follows the screen the window is on.
double NativeWindow::ratio() const { return widget_->devicePixelRatioF(); }

// With a ratio of 1.5, a client 640 logical pixels wide is 960.
int NativeWindow::clientWidth() const { return static_cast<int>(std::lround(widget_->width() * ratio())); }

int NativeWindow::clientHeight() const { return static_cast<int>(std::lround(widget_->height() * ratio())); }

int NativeWindow::outerHeight() const {
  // frameGeometry includes the window system's frame, unlike the client height.
  return static_cast<int>(std::lround(frame_->frameGeometry().height() * ratio()));
}

// Only the pointer is kept; paintEvent reads it each time, and null paints black.
void NativeWindow::setSurface(const DrawSurface* surface) { surface_ = surface; }

void NativeWindow::present(int x, int y, int width, int height) {
  if (destroyed_ || width <= 0 || height <= 0) return;
  // The area is rounded outward in logical pixels: with a ratio of 1.5, x 10 and width 5 give left
  // 6 and right 10.
  const double r = ratio();
  const int left = static_cast<int>(std::floor(x / r));
  const int top = static_cast<int>(std::floor(y / r));
  const int right = static_cast<int>(std::ceil((x + width) / r));
  const int bottom = static_cast<int>(std::ceil((y + height) / r));
  // update only schedules; several presents before the next paint merge into one.
  widget_->update(QRect(left, top, right - left, bottom - top));
}

void NativeWindow::showNow() {
  if (destroyed_) return;
  // A repaint paints and flushes at once; the window system has the cursor set by then already.
  widget_->repaint();
}

bool NativeWindow::hasFocus() const { return widget_->hasFocus(); }

void NativeWindow::setFocus() { widget_->setFocus(Qt::OtherFocusReason); }

bool NativeWindow::isActive() const { return frame_->isActiveWindow(); }

void NativeWindow::activate() { frame_->activateWindow(); }

// Only a flag; it ends with releaseCapture or loss of focus, and each reports CaptureChanged once.
void NativeWindow::setCapture() { captured_ = true; }

void NativeWindow::releaseCapture() {
  if (!captured_) return;
  captured_ = false;
  WindowMessage message;
  message.type = WindowMessage::Type::CaptureChanged;
  deliver(message);
}

void NativeWindow::setCursor(Cursor cursor) { widget_->setCursor(QCursor(shapeOf(cursor))); }

void NativeWindow::trackMouse() {
  widget_->trackLeave = true;
  // A hover wait already running is not restarted, so repeated calls do not postpone the hover.
  if (!widget_->trackHover) {
    widget_->trackHover = true;
    widget_->hoverTimer_.start(kHoverTimeMs);
  }
}

void NativeWindow::cancelTrackMouse() {
  widget_->trackLeave = false;
  widget_->trackHover = false;
  widget_->hoverTimer_.stop();
}

void NativeWindow::setInputMethodEnabled(bool enabled) {
  if (widget_->testAttribute(Qt::WA_InputMethodEnabled) == enabled) return;
  widget_->setAttribute(Qt::WA_InputMethodEnabled, enabled);
  // Tells a focused widget's input method at once; an unfocused one is queried when it gets focus.
  if (widget_->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

bool NativeWindow::isInputMethodEnabled() const { return widget_->testAttribute(Qt::WA_InputMethodEnabled); }

void NativeWindow::setInputMethodArea(int x, int y, int width, int height) {
  const double r = ratio();
  // Converted like setGeometry, truncating the position and rounding the size up.
  widget_->imeArea = QRect(static_cast<int>(x / r), static_cast<int>(y / r), static_cast<int>(std::ceil(width / r)),
                           static_cast<int>(std::ceil(height / r)));
  if (widget_->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void NativeWindow::clientToScreen(int& x, int& y) const {
  const double r = ratio();
  // The client's origin in global logical pixels, scaled by the window's ratio and added to the
  // client point.
  const QPoint global = widget_->mapToGlobal(QPoint(0, 0));
  x += static_cast<int>(std::lround(global.x() * r));
  y += static_cast<int>(std::lround(global.y() * r));
}

void NativeWindow::screenToClient(int& x, int& y) const {
  const double r = ratio();
  const QPoint global = widget_->mapToGlobal(QPoint(0, 0));
  x -= static_cast<int>(std::lround(global.x() * r));
  y -= static_cast<int>(std::lround(global.y() * r));
}

uintptr_t NativeWindow::nativeId() const { return static_cast<uintptr_t>(frame_->winId()); }

void NativeWindow::setTitle(const std::wstring& title) { frame_->setWindowTitle(QString::fromStdWString(title)); }

std::wstring NativeWindow::title() const { return frame_->windowTitle().toStdWString(); }

QWidget* NativeWindow::qtWidget() const { return widget_; }

void NativeWindow::cursorPos(int& x, int& y) {
  // Uses the primary screen's ratio, not a window's.
  const double r = screenRatio();
  const QPoint point = QCursor::pos();
  x = static_cast<int>(std::lround(point.x() * r));
  y = static_cast<int>(std::lround(point.y() * r));
}

void NativeWindow::setCursorPos(int x, int y) {
  const double r = screenRatio();
  QCursor::setPos(static_cast<int>(std::lround(x / r)), static_cast<int>(std::lround(y / r)));
}

// Covers the virtual desktop; right and bottom are one past the last pixel, and all are 0 without
// a screen.
void NativeWindow::virtualScreen(int& left, int& top, int& right, int& bottom) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->virtualGeometry() : QRect(0, 0, 0, 0);
  const double r = screenRatio();
  left = static_cast<int>(std::lround(area.x() * r));
  top = static_cast<int>(std::lround(area.y() * r));
  right = static_cast<int>(std::lround((area.x() + area.width()) * r));
  bottom = static_cast<int>(std::lround((area.y() + area.height()) * r));
}

int NativeWindow::cursorHeight() {
  // The toolkit does not tell the size of the shape cursors; the X cursor theme's size is the usual setting.
  bool ok = false;
  const int size = qEnvironmentVariableIntValue("XCURSOR_SIZE", &ok);
  // Falls back to 32 when the variable is unset, not a number or not positive; 24 at a ratio of 2
  // gives 48.
  return static_cast<int>(std::lround((ok && size > 0 ? size : 32) * screenRatio()));
}

bool NativeWindow::screenPixel(int x, int y, uint32_t& argb) {
  const double r = screenRatio();
  const QPoint point(static_cast<int>(x / r), static_cast<int>(y / r));
  QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  // Window id 0 grabs the whole screen, so the point is made relative to the screen's own origin;
  // the pixel comes back as 0xAARRGGBB.
  const QPoint local = point - screen->geometry().topLeft();
  const QImage image = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
  if (image.isNull()) return false;
  argb = image.pixel(0, 0);
  return true;
}

bool NativeWindow::grabFromScreen(std::vector<uint32_t>& pixels, int& width, int& height) const {
  QScreen* screen = frame_->screen();
  if (!screen) return false;
  // The client area of the top-level window (the menu bar left out).
  const QPoint offset = widget_->mapTo(frame_.get(), QPoint(0, 0));
  // Grabs the client's logical area at its offset in the frame; the image may come back in device
  // pixels, so the size is taken from the image.
  const QImage image = screen->grabWindow(frame_->winId(), offset.x(), offset.y(), widget_->width(), widget_->height())
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return false;
  width = image.width();
  height = image.height();
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Copied row by row, since a scanline may be longer than width words.
  for (int row = 0; row < height; ++row) {
    const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(row));
    std::copy(line, line + width, pixels.begin() + static_cast<ptrdiff_t>(row) * width);
  }
  return true;
}

std::string NativeWindow::platformName() { return QGuiApplication::platformName().toStdString(); }

bool NativeWindow::dispatch(WindowMessage& message) {
  bool consumed = false;
  auto call = [&] { consumed = handler_.handleMessage(message); };
  // Under the loop's guard, a throwing handler leaves consumed false; outside it only
  // std::exception is caught and logged.
  if (auto* loop = dynamic_cast<QtMessageLoop*>(System::MessageLoop::current())) {
    loop->guard(call);
    return consumed;
  }
  try {
    call();
  } catch (const std::exception& exception) {
    System::Log::error("Platform::NativeWindow::dispatch", "%s", exception.what());
  }
  return consumed;
}

// No guard here: what the handler throws goes to the caller.
bool NativeWindow::deliver(WindowMessage& message) { return handler_.handleMessage(message); }

}  // namespace Platform
