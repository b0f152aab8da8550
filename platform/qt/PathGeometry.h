#pragma once

#include <memory>

#include "platform/qt/DrawTypes.h"

namespace Platform {

class GeometrySink;
class StrokeStyle;

enum class FillMode { Alternate = 0, Winding = 1 };

// A shape made of figures of lines, arcs and Bezier curves. It is written once through its sink (open, add the
// figures, close) and is read-only afterwards; a geometry that was never closed draws nothing.
class PathGeometry : public std::enable_shared_from_this<PathGeometry> {
 public:
  struct Data;

  static std::shared_ptr<PathGeometry> create();
  virtual ~PathGeometry();
  PathGeometry(const PathGeometry&) = delete;
  PathGeometry& operator=(const PathGeometry&) = delete;

  // Hands out the one sink of the geometry; a second call fails with kDrawWrongState.
  int32_t open(std::shared_ptr<GeometrySink>* out);
  bool isClosed() const;
  int figureCount() const;
  // The bounds of the filled and outlined figures together; an empty geometry gives an empty rectangle at 0.
  DrawRect bounds() const;
  // Whether the point lies inside the filled figures (under the fill mode).
  bool fillContains(DrawPoint point) const;
  // A closed geometry whose fill is the stroke of this one's figures at the width and style, so one stroke can be
  // filled at several places; kDrawWrongState before this one is closed.
  int32_t widen(float strokeWidth, const StrokeStyle* style, std::shared_ptr<PathGeometry>* out) const;

  Data& data() { return *data_; }
  const Data& data() const { return *data_; }

 protected:
  PathGeometry();

 private:
  std::unique_ptr<Data> data_;
};

// A closed geometry drawn through a matrix: a copy of the source's figures mapped by the matrix.
class TransformedGeometry : public PathGeometry {
 public:
  static int32_t create(const PathGeometry& source, const DrawMatrix& matrix,
                        std::shared_ptr<TransformedGeometry>* out);
  const DrawMatrix& matrix() const { return matrix_; }

 private:
  TransformedGeometry() = default;
  DrawMatrix matrix_;
};

// Writes the figures of one geometry. A figure starts with beginFigure and ends with endFigure; segments
// outside a figure, a figure begun inside another, or any call after close put the sink in error, and close
// then reports kDrawWrongState.
class GeometrySink {
 public:
  explicit GeometrySink(std::shared_ptr<PathGeometry> geometry);
  ~GeometrySink();
  GeometrySink(const GeometrySink&) = delete;
  GeometrySink& operator=(const GeometrySink&) = delete;

  void setFillMode(FillMode mode);
  // A hollow figure is outlined but never filled.
  void beginFigure(DrawPoint start, bool filled);
  void addLine(DrawPoint point);
  void addBezier(DrawPoint control1, DrawPoint control2, DrawPoint end);
  void addQuadraticBezier(DrawPoint control, DrawPoint end);
  // An elliptical arc from the current point to end with the radii, rotated by rotationDegrees. Radii too
  // small to reach the end point are scaled up evenly; a zero radius makes a straight line.
  void addArc(DrawPoint end, float radiusX, float radiusY, float rotationDegrees, bool clockwise, bool largeArc);
  void endFigure(bool closed);
  int32_t close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Platform
