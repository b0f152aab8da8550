/*
 * Builds path geometries on top of QPainterPath. A GeometrySink collects each figure in a path of
 * its own. endFigure appends that figure to the geometry's outline path, and also to its fill path
 * when the figure is filled. close then sets the fill rule on both paths and marks the geometry
 * closed. Sink calls made out of order set a sticky failure flag that close reports. widen and
 * TransformedGeometry::create each derive a new closed geometry from a closed one, by stroking the
 * outline or by mapping both paths through a matrix.
 */
#include "platform/qt/PathGeometry.h"

#include <QTransform>
#include <cmath>

#include "platform/qt/DrawQt.h"

namespace Platform {
namespace {

QPointF qpoint(DrawPoint p) { return QPointF(p.x, p.y); }

double angleBetween(double ux, double uy, double vx, double vy) {
  // Signed angle from u to v, taken from atan2 of their cross and dot products, so it lies in
  // (-pi, pi].
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// Appends an elliptical arc given by its end points (the form of scalable vector graphics' path arcs): the
// centre form is solved, then the arc is drawn as cubic Beziers of at most a quarter turn each.
void appendArc(QPainterPath& path, QPointF from, QPointF to, double rx, double ry, double rotationDegrees,
               bool clockwise, bool largeArc) {
  // Identical end points give no arc at all, not even a line.
  if (from == to) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  // A zero or non-finite radius turns the arc into a plain line to the end point.
  if (rx == 0.0 || ry == 0.0 || !std::isfinite(rx) || !std::isfinite(ry)) {
    path.lineTo(to);
    return;
  }
  const double phi = rotationDegrees * M_PI / 180.0;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  // Half the chord from the end to the start, rotated by -phi into the ellipse's own axes; (x1,
  // y1) is the start point relative to the chord's midpoint.
  const double hx = (from.x() - to.x()) / 2.0, hy = (from.y() - to.y()) / 2.0;
  const double x1 = cosPhi * hx + sinPhi * hy;
  const double y1 = -sinPhi * hx + cosPhi * hy;
  // lambda above 1 means the ellipse cannot span the chord. Scaling both radii by sqrt(lambda)
  // makes it just fit: from (0,0) to (10,0) with radii 1 gives x1=-5, y1=0, lambda=25, so the
  // radii become 5.
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1.0) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double rx2 = rx * rx, ry2 = ry * ry;
  const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
  // Continuing that example, the denominator is 625, as is rx2*ry2, so the coefficient is 0 and
  // the centre is the midpoint (5,0), giving a half circle. The max guards against rounding
  // pushing the square root's argument below zero.
  double coefficient = denominator > 0.0 ? std::sqrt(std::max(0.0, (rx2 * ry2 - denominator) / denominator)) : 0.0;
  // Two ellipses pass through both points; the sign picks the centre that gives the requested
  // sweep direction and arc size.
  if (largeArc == clockwise) coefficient = -coefficient;
  const double cxp = coefficient * rx * y1 / ry;
  const double cyp = -coefficient * ry * x1 / rx;
  const double cx = cosPhi * cxp - sinPhi * cyp + (from.x() + to.x()) / 2.0;
  const double cy = sinPhi * cxp + cosPhi * cyp + (from.y() + to.y()) / 2.0;
  const double theta = angleBetween(1.0, 0.0, (x1 - cxp) / rx, (y1 - cyp) / ry);
  double delta = angleBetween((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
  // y grows downwards, so a clockwise sweep on the screen is a growing angle.
  if (!clockwise && delta > 0.0) delta -= 2.0 * M_PI;
  if (clockwise && delta < 0.0) delta += 2.0 * M_PI;

  auto map = [&](double ux, double uy) {
    return QPointF(cx + rx * cosPhi * ux - ry * sinPhi * uy, cy + rx * sinPhi * ux + ry * cosPhi * uy);
  };
  // One cubic per quarter turn or less; the small epsilon keeps a sweep of exactly pi/2 at one
  // segment, so a sweep of pi gives two.
  const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (M_PI / 2.0) - 1e-9)));
  const double step = delta / segments;
  // Distance of each control point along the tangent on the unit circle; map then stretches and
  // rotates it onto the ellipse.
  const double k = 4.0 / 3.0 * std::tan(step / 4.0);
  double a = theta;
  for (int i = 0; i < segments; ++i) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // The last segment ends exactly at the requested point, so rounding in map cannot leave a gap.
    QPointF end = i + 1 == segments ? to : map(cb, sb);
    path.cubicTo(map(ca - k * sa, sa + k * ca), map(cb + k * sb, sb - k * cb), end);
    a = b;
  }
}

}  // namespace

PathGeometry::PathGeometry() : data_(std::make_unique<Data>()) {}
PathGeometry::~PathGeometry() = default;

std::shared_ptr<PathGeometry> PathGeometry::create() { return std::shared_ptr<PathGeometry>(new PathGeometry()); }

// out is cleared first so every failure leaves it null. The sink holds the geometry through
// shared_from_this, which needs shared ownership; create guarantees that because the constructor
// is protected.
int32_t PathGeometry::open(std::shared_ptr<GeometrySink>* out) {
  if (!out) return kDrawInvalidArgument;
  *out = nullptr;
  if (data_->opened) return kDrawWrongState;
  data_->opened = true;
  *out = std::make_shared<GeometrySink>(shared_from_this());
  return kDrawOk;
}

bool PathGeometry::isClosed() const { return data_->closed; }
int PathGeometry::figureCount() const { return data_->figures; }

DrawRect PathGeometry::bounds() const {
  QRectF r = data_->outline.boundingRect().united(data_->fill.boundingRect());
  return {static_cast<float>(r.left()), static_cast<float>(r.top()), static_cast<float>(r.right()),
          static_cast<float>(r.bottom())};
}

bool PathGeometry::fillContains(DrawPoint point) const { return data_->fill.contains(qpoint(point)); }

int32_t PathGeometry::widen(float strokeWidth, const StrokeStyle* style, std::shared_ptr<PathGeometry>* out) const {
  if (!out) return kDrawInvalidArgument;
  *out = nullptr;
  if (!isClosed()) return kDrawWrongState;
  std::shared_ptr<PathGeometry> geometry = create();
  Data& data = geometry->data();
  // A width of zero or less leaves the fill empty, giving zero figures. Winding fill keeps
  // overlapping parts of the stroke from cancelling out.
  if (strokeWidth > 0.0f) data.fill = strokeOutline(data_->outline, strokeWidth, style);
  data.fill.setFillRule(Qt::WindingFill);
  data.outline = data.fill;
  data.figures = data.fill.elementCount() ? 1 : 0;
  data.opened = data.closed = true;
  *out = std::move(geometry);
  return kDrawOk;
}

int32_t TransformedGeometry::create(const PathGeometry& source, const DrawMatrix& matrix,
                                    std::shared_ptr<TransformedGeometry>* out) {
  if (!out) return kDrawInvalidArgument;
  *out = nullptr;
  if (!source.isClosed()) return kDrawWrongState;
  std::shared_ptr<TransformedGeometry> geometry(new TransformedGeometry());
  // QTransform takes its arguments in the order m11, m12, m21, m22, dx, dy, the same order as the
  // matrix fields.
  QTransform transform(matrix.m11, matrix.m12, matrix.m21, matrix.m22, matrix.dx, matrix.dy);
  Data& data = geometry->data();
  data.fill = transform.map(source.data().fill);
  data.outline = transform.map(source.data().outline);
  // The source's fill rule is set explicitly, so the mapped fill is filled the same way as the
  // source.
  data.fill.setFillRule(source.data().fill.fillRule());
  data.figures = source.data().figures;
  data.opened = data.closed = true;
  geometry->matrix_ = matrix;
  *out = std::move(geometry);
  return kDrawOk;
}

// figure holds the figure being written and filled is its flag; failed is sticky until close reads
// it.
struct GeometrySink::State {
  std::shared_ptr<PathGeometry> geometry;
  QPainterPath figure;
  bool inFigure = false;
  bool filled = false;
  bool failed = false;
  bool closed = false;
  Qt::FillRule fillRule = Qt::OddEvenFill;
};

GeometrySink::GeometrySink(std::shared_ptr<PathGeometry> geometry) : state_(std::make_unique<State>()) {
  state_->geometry = std::move(geometry);
}

GeometrySink::~GeometrySink() = default;

void GeometrySink::setFillMode(FillMode mode) {
  // Before close the fill mode may be set at any point; it is applied only in close.
  if (state_->closed) {
    state_->failed = true;
    return;
  }
  state_->fillRule = mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill;
}

void GeometrySink::beginFigure(DrawPoint start, bool filled) {
  if (state_->closed || state_->inFigure) {
    state_->failed = true;
    return;
  }
  state_->figure = QPainterPath(qpoint(start));
  state_->inFigure = true;
  state_->filled = filled;
}

void GeometrySink::addLine(DrawPoint point) {
  if (!state_->inFigure) {
    state_->failed = true;
    return;
  }
  state_->figure.lineTo(qpoint(point));
}

void GeometrySink::addBezier(DrawPoint control1, DrawPoint control2, DrawPoint end) {
  if (!state_->inFigure) {
    state_->failed = true;
    return;
  }
  state_->figure.cubicTo(qpoint(control1), qpoint(control2), qpoint(end));
}

void GeometrySink::addQuadraticBezier(DrawPoint control, DrawPoint end) {
  if (!state_->inFigure) {
    state_->failed = true;
    return;
  }
  state_->figure.quadTo(qpoint(control), qpoint(end));
}

void GeometrySink::addArc(DrawPoint end, float radiusX, float radiusY, float rotationDegrees, bool clockwise,
                          bool largeArc) {
  if (!state_->inFigure) {
    state_->failed = true;
    return;
  }
  appendArc(state_->figure, state_->figure.currentPosition(), qpoint(end), radiusX, radiusY, rotationDegrees,
            clockwise, largeArc);
}

void GeometrySink::endFigure(bool closed) {
  if (!state_->inFigure) {
    state_->failed = true;
    return;
  }
  // Hollow figures go only to the outline, but every figure ends up in figureCount.
  if (closed) state_->figure.closeSubpath();
  PathGeometry::Data& data = state_->geometry->data();
  data.outline.addPath(state_->figure);
  if (state_->filled) data.fill.addPath(state_->figure);
  ++data.figures;
  state_->figure = QPainterPath();
  state_->inFigure = false;
}

int32_t GeometrySink::close() {
  if (state_->closed) return kDrawWrongState;
  // closed is set before the failure check, so a failed sink also refuses later calls, while its
  // geometry stays unclosed and widen or transforming it is rejected.
  state_->closed = true;
  if (state_->failed || state_->inFigure) return kDrawWrongState;
  PathGeometry::Data& data = state_->geometry->data();
  data.fill.setFillRule(state_->fillRule);
  data.outline.setFillRule(state_->fillRule);
  data.closed = true;
  return kDrawOk;
}

}  // namespace Platform
