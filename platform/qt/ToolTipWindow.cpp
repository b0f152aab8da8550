/*
 * Shows a plain-text tooltip in its own frameless top-level QLabel. Positions and sizes are passed
 * in device pixels and converted with the label's device pixel ratio: moveTo divides and floors,
 * and the getters multiply and round. Calling setText or show resizes the label to its text.
 */
#include "platform/qt/ToolTipWindow.h"

#include <QLabel>
#include <QToolTip>
#include <QWidget>
#include <cmath>

#include "platform/qt/DrawQt.h"

namespace Platform {

class ToolTipWindow::Label final : public QLabel {
 public:
  // The window flags make it a top-most tooltip window without a frame; the attribute and focus
  // policy below keep it from ever taking focus.
  Label() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(false);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setMargin(2);
    setMaximumWidth(65536);
  }
};

// A window of its own (no toolkit parent), so that its owner here decides when it goes.
ToolTipWindow::ToolTipWindow() : label_(std::make_unique<Label>()) {}

ToolTipWindow::~ToolTipWindow() = default;

void ToolTipWindow::setText(const std::wstring& text) {
  // A tab shows as a blank: the toolkit's label would draw nothing for it.
  QString shown = toQString(text);
  // Each tab becomes four spaces.
  shown.replace(QLatin1Char('\t'), QLatin1String("    "));
  label_->setText(shown);
  // The label is resized at once, so width and height describe the new text even before show.
  label_->adjustSize();
}

void ToolTipWindow::moveTo(int x, int y) {
  const double ratio = label_->devicePixelRatioF();
  // For example, x 301 at ratio 2 places the label at 150, and x() then reports 300.
  label_->move(static_cast<int>(std::floor(x / ratio)), static_cast<int>(std::floor(y / ratio)));
}

void ToolTipWindow::show() {
  label_->adjustSize();
  label_->show();
  label_->raise();
}

void ToolTipWindow::hide() { label_->hide(); }

bool ToolTipWindow::isVisible() const { return label_->isVisible(); }

int ToolTipWindow::x() const { return static_cast<int>(std::lround(label_->x() * label_->devicePixelRatioF())); }

int ToolTipWindow::y() const { return static_cast<int>(std::lround(label_->y() * label_->devicePixelRatioF())); }

int ToolTipWindow::width() const {
  // The size hint is used rather than the current size, so the value holds while the window is
  // hidden.
  return static_cast<int>(std::lround(label_->sizeHint().width() * label_->devicePixelRatioF()));
}

int ToolTipWindow::height() const {
  return static_cast<int>(std::lround(label_->sizeHint().height() * label_->devicePixelRatioF()));
}

std::wstring ToolTipWindow::text() const { return toWString(label_->text()); }

}  // namespace Platform
