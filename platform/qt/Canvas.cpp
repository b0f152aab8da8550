/*
 * Wraps the caller's pixel buffer in a QImage and keeps one QPainter open on it for the whole life
 * of the Canvas. Every drawing call goes through that painter. Calls that set a brush or pen set
 * it back to none afterwards, so the next shape gets no outline or leftover fill. The Qt
 * application is created first through QtApplication::ensure(), because painting and fonts need
 * it.
 */
#include "platform/qt/Canvas.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "platform/qt/QtApplication.h"

namespace Platform {
namespace {

QColor colorOf(uint32_t argb) { return QColor::fromRgba(argb); }

QString stringOf(const std::wstring& text) {
  // Each wchar_t is read as one 32-bit code point.
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace

struct Canvas::State {
  QImage image;
  QPainter painter;
};

Canvas::Canvas(void* pixels, int width, int height, int pitch) : state_(std::make_unique<State>()) {
  QtApplication::ensure();
  // QImage works on the caller's buffer in place, so the buffer must stay alive for as long as the
  // Canvas.
  state_->image = QImage(static_cast<uchar*>(pixels), width, height, pitch, QImage::Format_ARGB32_Premultiplied);
  state_->painter.begin(&state_->image);
  state_->painter.setRenderHint(QPainter::Antialiasing, true);
  state_->painter.setRenderHint(QPainter::TextAntialiasing, true);
  state_->painter.setPen(Qt::NoPen);
}

// The painter is ended while the image it paints on still exists.
Canvas::~Canvas() { state_->painter.end(); }

void Canvas::clear(uint32_t color) {
  // Source mode replaces pixels, alpha included, instead of blending them, so clearing with a
  // transparent colour really leaves transparent pixels.
  state_->painter.setCompositionMode(QPainter::CompositionMode_Source);
  state_->painter.fillRect(state_->image.rect(), colorOf(color));
  state_->painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::fillRect(float x, float y, float width, float height, uint32_t color) {
  state_->painter.fillRect(QRectF(x, y, width, height), colorOf(color));
}

void Canvas::fillEllipse(float centerX, float centerY, float radiusX, float radiusY, uint32_t color) {
  state_->painter.setBrush(colorOf(color));
  state_->painter.drawEllipse(QPointF(centerX, centerY), radiusX, radiusY);
  state_->painter.setBrush(Qt::NoBrush);
}

void Canvas::drawText(float x, float y, const std::wstring& text, const std::wstring& family, float pixelSize,
                      uint32_t color) {
  QFont font(stringOf(family));
  // The size is rounded to the nearest pixel with a floor of 1: 11.6 becomes 12, and 0.2 becomes
  // 0, which is then raised to 1.
  font.setPixelSize(std::max(1, static_cast<int>(pixelSize + 0.5f)));
  state_->painter.setFont(font);
  state_->painter.setPen(colorOf(color));
  state_->painter.drawText(QPointF(x, y), stringOf(text));
  state_->painter.setPen(Qt::NoPen);
}

}  // namespace Platform
