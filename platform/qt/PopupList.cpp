/*
 * Implements the drop-down choice list as a popup-window frame around a list widget, converting
 * every position and size between device pixels and the toolkit's logical pixels by the widget's
 * device pixel ratio. An event filter turns key presses on the list, and pointer moves, left
 * presses and wheel turns on its viewport, into Event values; the handler's answer decides whether
 * the list sees them. A hide not started by hide() or the destructor reports Closed, because both
 * set the hiding flag first. Wheel turns outside the popup are forwarded to the widget under the
 * pointer.
 */
#include "platform/qt/PopupList.h"

#include <QApplication>
#include <QFrame>
#include <QHideEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "platform/qt/ControlFontData.h"
#include "platform/qt/DrawQt.h"
#include "platform/qt/VirtualKey.h"

namespace Platform {

// The popup is a frame holding the list, so that a press outside the list reaches the frame, which closes the
// popup (the list itself would take it as a press on its rows).
class PopupList::Widget final : public QFrame {
 public:
  // A window of its own (no toolkit parent), so that its owner here decides when it goes.
  Widget() : QFrame(nullptr, Qt::Popup) {
    // The one-pixel plain border drawn around the rows.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    list = new QListWidget(this);
    list->setFrameShape(QFrame::NoFrame);
    // The list takes whatever height the popup is given, however small.
    list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    list->setUniformItemSizes(true);
    // With uniform heights and per-item scrolling, the vertical scroll bar's value is a row index,
    // which setTopIndex and topIndex rely on.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tracking on both list and viewport makes MouseMove arrive with no button held; the list
    // widget delivers pointer events to its viewport, so the filter sits on both (keys at the
    // list, pointer at the viewport).
    list->setMouseTracking(true);
    list->viewport()->setMouseTracking(true);
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    layout->addWidget(list);
    updateRowHeight();
  }

  // Each item carries its own size hint, so a new height is written to every existing row as well
  // as to rows added later; for example, a font height of 14 gives rows of 16 logical pixels.
  void updateRowHeight() {
    rowHeight = list->fontMetrics().height() + 2;
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(0, rowHeight));
  }

  QListWidget* list = nullptr;
  // Replaced by the constructor's updateRowHeight before any row exists.
  int rowHeight = 16;
  // True only while hide() or the destructor hides the popup, so hideEvent then reports nothing.
  bool hiding = false;
  Handler handler;

 protected:
  // With no handler every event passes through; otherwise the handler's true stops the list from
  // seeing the event.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (!handler) return false;
    const double ratio = devicePixelRatioF();
    Event out;
    switch (event->type()) {
      case QEvent::KeyPress: {
        if (object != list) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        out.type = Event::Type::KeyDown;
        // The Qt modifier flags are passed as raw bits together with the key and its native scan
        // code.
        out.key = VirtualKey::fromQt(key->key(), static_cast<uint32_t>(key->modifiers().toInt()), key->nativeScanCode());
        out.control = key->modifiers().testFlag(Qt::ControlModifier);
        return handler(out);
      }
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        if (object != list->viewport()) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Right and middle presses are not reported and reach the list untouched; a left
        // double-click is reported as a second LeftPress.
        if (event->type() != QEvent::MouseMove && mouse->button() != Qt::LeftButton) return false;
        out.type = event->type() == QEvent::MouseMove ? Event::Type::MouseMove : Event::Type::LeftPress;
        // Logical positions are scaled to device pixels and floored: at ratio 1.5 a pointer at
        // 10.4 gives 15.
        out.x = static_cast<int>(std::floor(mouse->position().x() * ratio));
        out.y = static_cast<int>(std::floor(mouse->position().y() * ratio));
        out.control = mouse->modifiers().testFlag(Qt::ControlModifier);
        return handler(out);
      }
      case QEvent::Wheel: {
        if (object != list->viewport()) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Horizontal-only turns are not reported and pass to the list.
        if (wheel->angleDelta().y() == 0) return false;
        out.type = Event::Type::Wheel;
        out.delta = wheel->angleDelta().y();
        return handler(out);
      }
      default: return false;
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    // A press outside closes the popup and goes nowhere else.
    if (!rect().contains(event->position().toPoint())) setAttribute(Qt::WA_NoMouseReplay);
    // The base handling closes a popup pressed outside its rectangle, which runs hideEvent and
    // reports Closed.
    QFrame::mousePressEvent(event);
  }

  // While the popup is open the toolkit gives it every wheel turn, wherever the pointer is; a turn outside it
  // goes on to the widget under the pointer (a choice control steps through the open list by the wheel over
  // itself), as the window system would deliver it without the popup. It goes to the widget's own handler: the
  // toolkit drops wheel events sent to widgets outside the open popup.
  void wheelEvent(QWheelEvent* event) override {
    const QPointF global = event->globalPosition();
    // Inside the frame the turn takes the normal path, reaching the handler through the viewport
    // filter.
    if (frameGeometry().contains(global.toPoint())) {
      QFrame::wheelEvent(event);
      return;
    }
    event->accept();
    // Walks from the deepest widget under the pointer up through its parents, stopping at a
    // top-level window and never entering the popup's own window, until one accepts a copy mapped
    // to its coordinates.
    for (QWidget* target = QApplication::widgetAt(global.toPoint()); target && target->window() != this;
         target = target->isWindow() ? nullptr : target->parentWidget()) {
      QWheelEvent forwarded(target->mapFromGlobal(global), global, event->pixelDelta(), event->angleDelta(),
                            event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source(),
                            event->pointingDevice());
      // QWidget::event is protected, so it is reached through the QObject base.
      static_cast<QObject*>(target)->event(&forwarded);
      if (forwarded.isAccepted()) return;
    }
  }

  // Fires for any hide, including the toolkit closing the popup on an outside press; only hides
  // outside hide() and the destructor reach the handler, each as one Closed.
  void hideEvent(QHideEvent* event) override {
    QFrame::hideEvent(event);
    if (hiding || !handler) return;
    Event out;
    out.type = Event::Type::Closed;
    handler(out);
  }
};

// The widget has no toolkit parent, so this unique_ptr alone owns it; it stays hidden until
// show().
PopupList::PopupList() : widget_(std::make_unique<Widget>()) {}

// The handler is cleared and hiding set before the widget is destroyed, so a hide during
// destruction reports nothing.
PopupList::~PopupList() {
  widget_->handler = nullptr;
  widget_->hiding = true;
}

void PopupList::setHandler(Handler handler) { widget_->handler = std::move(handler); }

void PopupList::setFont(const ControlFont& font) {
  widget_->list->setFont(font.data().font);
  widget_->updateRowHeight();
}

// The row takes the current row height; its index is the last one, count minus one.
int PopupList::addString(const std::wstring& text) {
  auto* item = new QListWidgetItem(toQString(text), widget_->list);
  item->setSizeHint(QSize(0, widget_->rowHeight));
  return widget_->list->count() - 1;
}

void PopupList::clear() { widget_->list->clear(); }

int PopupList::count() const { return widget_->list->count(); }

// An index out of range has no item and gives an empty string.
std::wstring PopupList::text(int index) const {
  const QListWidgetItem* item = widget_->list->item(index);
  return item ? toWString(item->text()) : std::wstring();
}

// Logical row height scaled to device pixels and rounded: 16 at ratio 1.25 gives 20.
int PopupList::itemHeight() const {
  return static_cast<int>(std::lround(widget_->rowHeight * widget_->devicePixelRatioF()));
}

int PopupList::itemFromPoint(int x, int y) const {
  const double ratio = widget_->devicePixelRatioF();
  // Device pixels are divided by the ratio and truncated: x 30 at ratio 1.5 gives 20.
  const QModelIndex index = widget_->list->indexAt(QPoint(static_cast<int>(x / ratio), static_cast<int>(y / ratio)));
  return index.isValid() ? index.row() : -1;
}

void PopupList::setSelection(int index) {
  QListWidget* list = widget_->list;
  // Any index out of range, -1 included, clears both the selection and the current row.
  if (index < 0 || index >= list->count()) {
    list->clearSelection();
    list->setCurrentRow(-1);
    return;
  }
  list->setCurrentRow(index);
}

int PopupList::selection() const {
  // Reads the selected item, not the current row.
  const QList<QListWidgetItem*> selected = widget_->list->selectedItems();
  return selected.isEmpty() ? -1 : widget_->list->row(selected.front());
}

// Negative rows clamp to 0; the scroll bar itself clamps values past its maximum.
void PopupList::setTopIndex(int index) { widget_->list->verticalScrollBar()->setValue(std::max(index, 0)); }

int PopupList::topIndex() const { return widget_->list->verticalScrollBar()->value(); }

void PopupList::setGeometry(int x, int y, int width, int height) {
  const double r = widget_->devicePixelRatioF();
  // Origin floored and size ceiled so the logical rectangle covers the device one: x 15 and width
  // 25 at ratio 2 give 7 and 13.
  widget_->setGeometry(static_cast<int>(std::floor(x / r)), static_cast<int>(std::floor(y / r)),
                       static_cast<int>(std::ceil(width / r)), static_cast<int>(std::ceil(height / r)));
}

// Read back through rounding, a position can differ from what setGeometry got: x 15 at ratio 2
// becomes 7, then 14.
int PopupList::x() const { return static_cast<int>(std::lround(widget_->x() * widget_->devicePixelRatioF())); }

int PopupList::y() const { return static_cast<int>(std::lround(widget_->y() * widget_->devicePixelRatioF())); }

int PopupList::width() const {
  return static_cast<int>(std::lround(widget_->width() * widget_->devicePixelRatioF()));
}

int PopupList::height() const {
  return static_cast<int>(std::lround(widget_->height() * widget_->devicePixelRatioF()));
}

void PopupList::show() {
  widget_->show();
  // Raised above other windows, with the focus on the list so key presses reach the filter.
  widget_->raise();
  widget_->list->setFocus(Qt::PopupFocusReason);
  widget_->update();
}

void PopupList::hide() {
  // The flag is up only around this hide, so this hide never reports Closed while later outside
  // closes still do.
  widget_->hiding = true;
  widget_->hide();
  widget_->hiding = false;
}

bool PopupList::isVisible() const { return widget_->isVisible(); }

}  // namespace Platform
