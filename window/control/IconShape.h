#pragma once

#include <cstddef>

namespace Control {

// The vector glyph of an icon button, in fractions of the control's width (x) and height (y): an optional filled
// triangle, an optional filled rectangle (left, top, right, bottom) and strokes (x1, y1, x2, y2 and a width in
// fractions of the height) drawn with round caps, so a zero-length stroke is a dot.
struct IconShape {
  struct Point {
    float x, y;
  };
  struct Line {
    float x1, y1, x2, y2, width;
  };
  const Point* triangle = nullptr;  // three points
  const float* rectangle = nullptr;  // four values
  const Line* lines = nullptr;
  size_t lineCount = 0;
};

extern const IconShape IconStepBackShape;
extern const IconShape IconStepForwardShape;
extern const IconShape IconPlayShape;
extern const IconShape IconTriangleLeftShape;
extern const IconShape IconTriangleUpShape;
extern const IconShape IconTriangleDownShape;
extern const IconShape IconDoubleLeftShape;
extern const IconShape IconDoubleRightShape;
extern const IconShape IconPauseShape;
extern const IconShape IconPlusShape;
extern const IconShape IconArrowLeftShape;
extern const IconShape IconArrowRightShape;
extern const IconShape IconArrowUpShape;
extern const IconShape IconFolderShape;
extern const IconShape IconListShape;
extern const IconShape IconCloseShape;
extern const IconShape IconSliderPlusShape;
extern const IconShape IconSliderMinusShape;

}  // namespace Control
