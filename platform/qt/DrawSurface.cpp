/*
 * Draws with Qt's raster engine into a QImage that the surface either allocates itself or wraps
 * over the caller's pixels. beginDraw opens the single QPainter on that image and endDraw closes
 * it, then passes the union of all marked rectangles, cut to the image, to the presenter. Each
 * draw call returns at once when no draw is open, sets the render hints through prepare, paints,
 * and marks the bounds it may have touched, widened by a pixel where antialiasing can spill.
 * Strokes become filled outlines that QPainterPathStroker builds from a pen carrying the stroke
 * style, and clips are kept as a stack of already intersected rectangles.
 */
#include "platform/qt/DrawSurface.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/qt/DrawBitmap.h"
#include "platform/qt/DrawBrush.h"
#include "platform/qt/DrawQt.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/StrokeStyle.h"
#include "platform/qt/SvgDocument.h"
#include "platform/qt/TextLayout.h"

namespace Platform {

// Per-surface drawing state. The painter is active only between beginDraw and endDraw, and misuse
// collects calls made in the wrong order so that endDraw can report them.
struct DrawSurface::Data {
  QImage image;
  // True only for surfaces from create; resize refuses wrapped pixels because their memory belongs
  // to the caller.
  bool owned = false;
  SurfacePresenter* presenter = nullptr;
  QPainter painter;
  bool drawing = false;
  bool misuse = false;
  std::vector<QRectF> clips;  // the clip in force after each push
  // Union of everything the current draw touched, reset by beginDraw; an empty rectangle adds
  // nothing to the union, so the first mark sets it.
  QRectF changed;
  AntialiasMode antialias = AntialiasMode::PerPrimitive;
  TextAntialiasMode textAntialias = TextAntialiasMode::Default;

  // With no clip pushed, the whole image is the clip; otherwise it is the top of the stack, which
  // push has already intersected with every clip below it.
  QRectF clip() const { return clips.empty() ? QRectF(image.rect()) : clips.back(); }
  // Only the part inside the clip counts, e.g. a fill 10 wide starting at x -5, with no clip
  // pushed, marks just x 0 to 5.
  void mark(const QRectF& bounds) { changed = changed.united(bounds.intersected(clip())); }
  // Applied before each primitive because the mode setters only store values and may be called in
  // the middle of a draw.
  void prepare() {
    painter.setRenderHint(QPainter::Antialiasing, antialias == AntialiasMode::PerPrimitive);
    painter.setRenderHint(QPainter::TextAntialiasing, textAntialias != TextAntialiasMode::Aliased);
  }
};

namespace {

// Upper bound for each side of an own or wrapped surface.
constexpr int kMaxSize = 16384;

// Converts the brush by its concrete type, with the brush's opacity multiplying each colour's
// alpha; a DrawBrush of any other type paints transparent.
QBrush brushOf(const DrawBrush& brush) {
  if (auto* solid = dynamic_cast<const SolidColorBrush*>(&brush))
    return QBrush(toQColor(solid->color(), brush.opacity()));
  if (auto* linear = dynamic_cast<const LinearGradientBrush*>(&brush)) {
    const DrawPoint start = linear->startPoint(), end = linear->endPoint();
    QLinearGradient gradient(start.x, start.y, end.x, end.y);
    // PadSpread continues the end stops' colours beyond the start and end points.
    gradient.setSpread(QGradient::PadSpread);
    for (const auto& stop : linear->stops())
      gradient.setColorAt(std::clamp(stop.position, 0.0f, 1.0f), toQColor(stop.color, brush.opacity()));
    // A single transparent stop stands in for an empty stop list, so the gradient paints nothing
    // visible.
    if (linear->stops().empty()) gradient.setColorAt(0.0, Qt::transparent);
    return QBrush(gradient);
  }
  return QBrush(Qt::transparent);
}

// Qt has no triangle cap, so Triangle shares the square cap; any other value falls back to flat.
Qt::PenCapStyle capOf(CapStyle cap) {
  switch (cap) {
    case CapStyle::Round:
      return Qt::RoundCap;
    case CapStyle::Square:
    case CapStyle::Triangle:
      return Qt::SquareCap;
    case CapStyle::Flat:
    default:
      return Qt::FlatCap;
  }
}

// MiterOrBevel maps to SvgMiterJoin, which bevels a joint whose miter passes the limit instead of
// clipping the miter as MiterJoin does.
Qt::PenJoinStyle joinOf(LineJoin join) {
  switch (join) {
    case LineJoin::Bevel:
      return Qt::BevelJoin;
    case LineJoin::Round:
      return Qt::RoundJoin;
    case LineJoin::MiterOrBevel:
      return Qt::SvgMiterJoin;
    case LineJoin::Miter:
    default:
      return Qt::MiterJoin;
  }
}

// Without a style the pen has flat caps, miter joins and a miter limit of 5, which equals a style
// limit of 10 after halving. With a style, only its startCap, lineJoin, miterLimit, dash pattern,
// dashOffset and dashCap are read.
QPen penOf(const DrawBrush& brush, float width, const StrokeStyle* style) {
  QPen pen(brushOf(brush), width);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setMiterLimit(5.0);
  if (style) {
    const StrokeStyleProperties& p = style->properties();
    pen.setCapStyle(capOf(p.startCap));
    pen.setJoinStyle(joinOf(p.lineJoin));
    // Qt measures the miter from the joint in whole stroke widths.
    pen.setMiterLimit(p.miterLimit / 2.0);
    if (!style->pattern().empty()) {
      QList<qreal> pattern;
      // Qt needs positive lengths; a zero-length dash is a dot that only its caps make visible.
      for (float length : style->pattern()) pattern.append(std::max(length, 1.0e-3f));
      pen.setDashPattern(pattern);
      // The offset shifts where along the path the dash pattern starts.
      pen.setDashOffset(p.dashOffset);
      // A Qt pen has one cap, so when dashes exist and the dash cap differs from the start cap,
      // the dash cap applies to every segment.
      if (p.dashCap != p.startCap) pen.setCapStyle(capOf(p.dashCap));
    }
  }
  return pen;
}

// Strokes are filled outlines of the stroke: Qt's thin-line fast path would leave the corners of one-pixel
// outlines partly uncovered.
QRectF strokePath(QPainter& painter, const QPainterPath& path, const QPen& pen) {
  // Returns the outline's bounds widened by a pixel on each side to cover antialiased edge pixels;
  // callers pass this rectangle to mark.
  QPainterPathStroker stroker(pen);
  QPainterPath outline = stroker.createStroke(path);
  // The winding rule covers places where the outline overlaps itself, such as sharp joins, instead
  // of letting the overlaps cancel out.
  outline.setFillRule(Qt::WindingFill);
  painter.fillPath(outline, pen.brush());
  return outline.boundingRect().adjusted(-1, -1, 1, 1);
}

// Built from two corners rather than a size, so right < left gives a negative width; callers that
// need an ordered rectangle normalise it.
QRectF rectOf(const DrawRect& r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }

}  // namespace

// The colour plays no part here: only the pen's width, caps, joins and dashes shape the stroker's
// outline.
QPainterPath strokeOutline(const QPainterPath& path, float width, const StrokeStyle* style) {
  QPainterPathStroker stroker(penOf(SolidColorBrush({0, 0, 0, 1}), width, style));
  QPainterPath outline = stroker.createStroke(path);
  outline.setFillRule(Qt::WindingFill);
  return outline;
}

DrawSurface::DrawSurface() : data_(std::make_unique<Data>()) {}

DrawSurface::~DrawSurface() {
  // Ends a painter left open by a beginDraw that had no matching endDraw.
  if (data_->painter.isActive()) data_->painter.end();
}

int32_t DrawSurface::create(int width, int height, std::shared_ptr<DrawSurface>* out) {
  if (!out) return kDrawInvalidArgument;
  *out = nullptr;
  if (width <= 0 || height <= 0 || width > kMaxSize || height > kMaxSize) return kDrawInvalidArgument;
  QtApplication::ensure();
  std::shared_ptr<DrawSurface> surface(new DrawSurface());
  surface->data_->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  if (surface->data_->image.isNull()) return kDrawOutOfMemory;
  surface->data_->image.fill(Qt::transparent);
  // Marking the surface as owned is what later allows resize to replace its image.
  surface->data_->owned = true;
  *out = std::move(surface);
  return kDrawOk;
}

int32_t DrawSurface::wrap(void* pixels, int width, int height, int pitch, std::shared_ptr<DrawSurface>* out) {
  // Defaults to 8-bit BGRA, the same layout that create allocates.
  return wrap(pixels, width, height, pitch, SurfaceFormat::Bgra8, out);
}

int32_t DrawSurface::wrap(void* pixels, int width, int height, int pitch, SurfaceFormat format,
                          std::shared_ptr<DrawSurface>* out) {
  if (!out) return kDrawInvalidArgument;
  *out = nullptr;
  QImage::Format qtFormat;
  // Size in bytes of one pixel in the caller's layout, used to check the pitch.
  int bytes;
  switch (format) {
    case SurfaceFormat::Bgra8:
      qtFormat = QImage::Format_ARGB32_Premultiplied, bytes = 4;
      break;
    case SurfaceFormat::Rgba8:
      qtFormat = QImage::Format_RGBA8888_Premultiplied, bytes = 4;
      break;
    case SurfaceFormat::Rgba16Float:
      qtFormat = QImage::Format_RGBA16FPx4_Premultiplied, bytes = 8;
      break;
    case SurfaceFormat::Rgba32Float:
      qtFormat = QImage::Format_RGBA32FPx4_Premultiplied, bytes = 16;
      break;
    case SurfaceFormat::Alpha8:
      qtFormat = QImage::Format_Alpha8, bytes = 1;
      break;
    default:
      return kDrawInvalidArgument;
  }
  // The pitch must hold a whole row and be a multiple of 4, as Qt requires of rows in a buffer it
  // is handed. For example, width 10 in Rgba16Float needs a pitch of 80 or more, and Alpha8 at
  // width 10 needs 12 rather than 10.
  if (!pixels || width <= 0 || height <= 0 || width > kMaxSize || height > kMaxSize || pitch < width * bytes ||
      pitch % 4)
    return kDrawInvalidArgument;
  QtApplication::ensure();
  std::shared_ptr<DrawSurface> surface(new DrawSurface());
  // This QImage works on the caller's buffer in place rather than copying it, so the buffer must
  // outlive the surface; owned stays false.
  surface->data_->image = QImage(static_cast<uchar*>(pixels), width, height, pitch, qtFormat);
  *out = std::move(surface);
  return kDrawOk;
}

int DrawSurface::width() const { return data_->image.width(); }
int DrawSurface::height() const { return data_->image.height(); }
const uint8_t* DrawSurface::pixels() const { return data_->image.constBits(); }
int DrawSurface::pitch() const { return static_cast<int>(data_->image.bytesPerLine()); }

uint32_t DrawSurface::pixel(int x, int y) const {
  const QImage& image = data_->image;
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return 0;
  // Pixels of other formats are read by converting a 1 x 1 copy, so each such read allocates;
  // ARGB32 pixels are read in place as 0xAARRGGBB words.
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    const QImage one = image.copy(x, y, 1, 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return reinterpret_cast<const uint32_t*>(one.constScanLine(0))[0];
  }
  return reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x];
}

void DrawSurface::setPresenter(SurfacePresenter* presenter) { data_->presenter = presenter; }

int32_t DrawSurface::resize(int width, int height) {
  // Refused while drawing because the painter is bound to the current image.
  if (!data_->owned || data_->drawing) return kDrawWrongState;
  if (width <= 0 || height <= 0 || width > kMaxSize || height > kMaxSize) return kDrawInvalidArgument;
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return kDrawOutOfMemory;
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    // Source mode copies the old pixels with their alpha instead of blending them onto the
    // transparent fill. For example, going from 100 x 100 to 50 x 200 keeps the top-left 50 x 100
    // and leaves the rest transparent.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), data_->image);
  }
  data_->image = std::move(image);
  return kDrawOk;
}

void DrawSurface::setAntialiasMode(AntialiasMode mode) { data_->antialias = mode; }
void DrawSurface::setTextAntialiasMode(TextAntialiasMode mode) { data_->textAntialias = mode; }

void DrawSurface::beginDraw() {
  Data& d = *data_;
  // A second beginDraw only flags misuse and leaves the open draw and its changed area as they
  // are; endDraw then returns kDrawWrongState.
  if (d.drawing) {
    d.misuse = true;
    return;
  }
  d.painter.begin(&d.image);
  d.drawing = true;
  d.changed = QRectF();
}

int32_t DrawSurface::endDraw() {
  Data& d = *data_;
  if (!d.drawing) return kDrawWrongState;
  // Clips still pushed are dropped so the next draw starts unclipped, and they count as misuse.
  if (!d.clips.empty()) {
    d.clips.clear();
    d.misuse = true;
  }
  d.painter.end();
  d.drawing = false;
  // Rounded outward to whole pixels and cut to the image, e.g. changed (2.5, 3.2)-(7.1, 9.0)
  // presents x 2, y 3, width 6, height 6.
  const QRect changed = d.changed.toAlignedRect().intersected(d.image.rect());
  // Nothing is presented when no presenter is set or nothing changed.
  if (d.presenter && !changed.isEmpty())
    d.presenter->present(changed.x(), changed.y(), changed.width(), changed.height());
  const bool misuse = d.misuse;
  // Cleared before returning, so one faulty draw does not fail the next.
  d.misuse = false;
  return misuse ? kDrawWrongState : kDrawOk;
}

bool DrawSurface::isDrawing() const { return data_->drawing; }

void DrawSurface::pushAxisAlignedClip(const DrawRect& rect, AntialiasMode mode) {
  Data& d = *data_;
  // Ignored outside a draw.
  if (!d.drawing) return;
  QRectF r = rectOf(rect).normalized();
  // Aliased clips snap each edge to the nearest whole pixel, e.g. 1.4..5.6 becomes 1..6.
  if (mode == AntialiasMode::Aliased)
    r = QRectF(QPointF(std::round(r.left()), std::round(r.top())), QPointF(std::round(r.right()), std::round(r.bottom())));
  QRectF effective = d.clip().intersected(r);
  // An empty intersection is stored as a zero-size rectangle at r's corner, so drawing under it is
  // clipped away, and clips nested inside it are empty too.
  if (effective.isEmpty()) effective = QRectF(r.topLeft(), QSizeF(0, 0));
  d.clips.push_back(effective);
  // ReplaceClip with the already intersected rectangle keeps the painter's clip equal to the top
  // of the stack.
  d.painter.setClipRect(effective, Qt::ReplaceClip);
}

void DrawSurface::popAxisAlignedClip() {
  Data& d = *data_;
  if (!d.drawing) return;
  // Popping an empty stack is flagged rather than silently ignored, so endDraw can report it.
  if (d.clips.empty()) {
    d.misuse = true;
    return;
  }
  d.clips.pop_back();
  // Removing the last clip turns clipping off, which is the state before any push.
  if (d.clips.empty()) d.painter.setClipping(false);
  else d.painter.setClipRect(d.clips.back(), Qt::ReplaceClip);
}

void DrawSurface::clear(const System::ColorRGBA& color) {
  Data& d = *data_;
  if (!d.drawing) return;
  // Source mode writes the colour together with its alpha, so a transparent colour erases. The
  // mode is set back to SourceOver for later draws; the antialias hints are not applied here.
  d.painter.setCompositionMode(QPainter::CompositionMode_Source);
  d.painter.fillRect(d.clip(), toQColor(color));
  d.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  d.mark(d.clip());
}

void DrawSurface::fillRectangle(const DrawRect& rect, const DrawBrush& brush) {
  Data& d = *data_;
  if (!d.drawing) return;
  d.prepare();
  // normalized swaps inverted corners, so left and right may be given either way round.
  const QRectF r = rectOf(rect).normalized();
  d.painter.fillRect(r, brushOf(brush));
  d.mark(r);
}

void DrawSurface::drawRectangle(const DrawRect& rect, const DrawBrush& brush, float strokeWidth,
                                const StrokeStyle* style) {
  Data& d = *data_;
  // Writing !(strokeWidth > 0) also rejects NaN widths along with zero and negative ones.
  if (!d.drawing || !(strokeWidth > 0.0f)) return;
  d.prepare();
  QPainterPath path;
  path.addRect(rectOf(rect));
  const QPen pen = penOf(brush, strokeWidth, style);
  d.mark(strokePath(d.painter, path, pen));
}

void DrawSurface::drawLine(DrawPoint from, DrawPoint to, const DrawBrush& brush, float strokeWidth,
                           const StrokeStyle* style) {
  Data& d = *data_;
  if (!d.drawing || !(strokeWidth > 0.0f)) return;
  d.prepare();
  QPainterPath path(QPointF(from.x, from.y));
  path.lineTo(QPointF(to.x, to.y));
  const QPen pen = penOf(brush, strokeWidth, style);
  d.mark(strokePath(d.painter, path, pen));
}

void DrawSurface::drawEllipse(DrawPoint centre, float radiusX, float radiusY, const DrawBrush& brush,
                              float strokeWidth) {
  Data& d = *data_;
  if (!d.drawing || !(strokeWidth > 0.0f)) return;
  d.prepare();
  QPainterPath path;
  path.addEllipse(QPointF(centre.x, centre.y), radiusX, radiusY);
  // No style is passed, so the ellipse is stroked with the default flat caps and miter joins.
  const QPen pen = penOf(brush, strokeWidth, nullptr);
  d.mark(strokePath(d.painter, path, pen));
}

void DrawSurface::drawGeometry(const PathGeometry& geometry, const DrawBrush& brush, float strokeWidth,
                               const StrokeStyle* style) {
  Data& d = *data_;
  // Geometries whose isClosed is false are skipped. Strokes use the outline path, which holds
  // every figure, while fills use the fill path.
  if (!d.drawing || !geometry.isClosed() || !(strokeWidth > 0.0f)) return;
  d.prepare();
  const QPen pen = penOf(brush, strokeWidth, style);
  d.mark(strokePath(d.painter, geometry.data().outline, pen));
}

void DrawSurface::fillGeometry(const PathGeometry& geometry, const DrawBrush& brush) {
  fillGeometry(geometry, brush, {0.0f, 0.0f});
}

void DrawSurface::fillGeometry(const PathGeometry& geometry, const DrawBrush& brush, DrawPoint offset) {
  Data& d = *data_;
  if (!d.drawing || !geometry.isClosed()) return;
  d.prepare();
  const QPainterPath& path = geometry.data().fill;
  // The translation is wrapped in save and restore only when an offset is given, so the painter's
  // transform is unchanged afterwards.
  if (offset.x != 0.0f || offset.y != 0.0f) {
    d.painter.save();
    d.painter.translate(offset.x, offset.y);
    d.painter.fillPath(path, brushOf(brush));
    d.painter.restore();
  } else {
    d.painter.fillPath(path, brushOf(brush));
  }
  // Marks the fill's bounds moved by the offset and widened by a pixel for antialiased edges.
  d.mark(path.boundingRect().translated(offset.x, offset.y).adjusted(-1, -1, 1, 1));
}

void DrawSurface::drawBitmap(const DrawBitmap& bitmap, const DrawRect& destination, float opacity,
                             InterpolationMode mode, const DrawRect* source) {
  Data& d = *data_;
  if (!d.drawing) return;
  d.prepare();
  const QImage& image = imageOf(bitmap);
  const QRectF target = rectOf(destination);
  // A null source takes the whole bitmap; when source and destination differ in size, the bitmap
  // is stretched to fit.
  const QRectF from = source ? rectOf(*source) : QRectF(image.rect());
  // Linear turns smooth scaling on and NearestNeighbor turns it off; prepare does not touch this
  // hint.
  d.painter.setRenderHint(QPainter::SmoothPixmapTransform, mode == InterpolationMode::Linear);
  // Opacity is clamped to 0..1 and set back to 1 right after the bitmap is drawn, so later draws
  // are not faded.
  d.painter.setOpacity(std::clamp(opacity, 0.0f, 1.0f));
  d.painter.drawImage(target, image, from);
  d.painter.setOpacity(1.0);
  d.mark(target.normalized());
}

void DrawSurface::drawText(const wchar_t* text, size_t length, const TextFormat& format, const DrawRect& box,
                           const DrawBrush& brush, bool clip) {
  if (!data_->drawing) return;
  std::shared_ptr<TextLayout> layout;
  // An inverted box gives a layout box of zero size rather than a negative one.
  const float width = std::max(0.0f, box.right - box.left), height = std::max(0.0f, box.bottom - box.top);
  // If the layout cannot be built, nothing is drawn.
  if (TextLayout::create(text, length, format, width, height, &layout) != kDrawOk) return;
  drawTextLayout({box.left, box.top}, *layout, brush, clip);
}

void DrawSurface::drawTextLayout(DrawPoint origin, const TextLayout& layout, const DrawBrush& brush, bool clip) {
  Data& d = *data_;
  if (!d.drawing) return;
  d.prepare();
  TextMetrics metrics;
  layout.getMetrics(&metrics);
  const QPointF at(origin.x, origin.y);
  // The clip box comes from the layout's own width and height, not from any box the caller had.
  const QRectF box(at, QSizeF(metrics.layoutWidth, metrics.layoutHeight));
  d.painter.save();
  // IntersectClip keeps any pushed clip in force; the restore below removes the text clip
  // afterwards.
  if (clip) d.painter.setClipRect(box, Qt::IntersectClip);
  // A pen 1 wide made from the brush, so solid and gradient brushes both reach the glyphs.
  d.painter.setPen(penOf(brush, 1.0f, nullptr));
  paintTextLayout(d.painter, layout, at);
  d.painter.restore();
  // Glyphs may reach past their advances by part of a line.
  const qreal line = metrics.lineCount ? metrics.height / metrics.lineCount : 0.0;
  // Example: 3 lines with a total height of 45 pad the inked box by 15 on every side.
  const QRectF inked = QRectF(at + QPointF(metrics.left, metrics.top),
                              QSizeF(metrics.widthIncludingTrailingWhitespace, metrics.height))
                           .adjusted(-line, -line, line, line);
  d.mark(clip ? box.intersected(inked) : inked);
}

bool DrawSurface::drawSvgDocument(const SvgDocument& document, float width, float height) {
  Data& d = *data_;
  if (!d.drawing) return false;
  d.prepare();
  d.painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // The renderer draws into the viewport at the painter's origin, with the smooth-scaling hint set
  // just above.
  const bool drawn = document.render(d.painter, width, height);
  // The whole viewport is marked whether or not rendering succeeded.
  d.mark(QRectF(0, 0, width, height));
  return drawn;
}

// Read access to a surface's image for the layer's other sources, such as
// DrawBitmap::copyFromSurface.
const QImage& imageOf(const DrawSurface& surface) { return surface.data().image; }

}  // namespace Platform
