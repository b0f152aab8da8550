#pragma once

// Qt forms of the drawing layer's objects, shared by the layer's own sources only.

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QString>
#include <string>

#include "platform/qt/FontCollection.h"
#include "platform/qt/PathGeometry.h"
#include "system/Color.h"

class QImage;
class QPainter;
class QPaintDevice;

namespace Platform {

struct PathGeometry::Data {
  QPainterPath fill;     // the filled figures
  QPainterPath outline;  // every figure, as stroked
  bool opened = false;
  bool closed = false;
  int figures = 0;
};

inline QString toQString(const std::wstring& text) {
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline QString toQString(const wchar_t* text, size_t length) {
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(text), static_cast<qsizetype>(length));
}

inline std::wstring toWString(const QString& text) {
  std::u32string wide = text.toStdU32String();
  return std::wstring(wide.begin(), wide.end());
}

inline QColor toQColor(const System::ColorRGBA& color, float opacity = 1.0f) {
  auto clamp = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
  return QColor::fromRgbF(clamp(color.r), clamp(color.g), clamp(color.b), clamp(color.a * opacity));
}

// The device whose resolution text is measured at: 96 dots per inch, so one font pixel is one pixel.
QPaintDevice* referenceDevice();
// The font of a text format's settings for size pixels: a font of a whole pixel size and the factor that scales
// what it sets to the size asked for.
struct ScaledFont {
  QFont font;
  qreal factor = 1.0;
};
ScaledFont fontOf(const std::wstring& family, int weight, FontStyle style, int stretch, float size);

class TextLayout;
class DrawBitmap;
class DrawSurface;
class StrokeStyle;
// The outline of a path's stroke (filled with the winding rule, it is the stroke).
QPainterPath strokeOutline(const QPainterPath& path, float width, const StrokeStyle* style);
// Paints a layout with its box's top-left corner at origin; the painter's pen is the text's colour.
void paintTextLayout(QPainter& painter, const TextLayout& layout, QPointF origin);
QImage& imageOf(DrawBitmap& bitmap);
const QImage& imageOf(const DrawBitmap& bitmap);
const QImage& imageOf(const DrawSurface& surface);

}  // namespace Platform
