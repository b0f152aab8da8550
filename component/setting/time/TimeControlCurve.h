#pragma once

#include <cstdint>
#include <vector>

namespace Component {

// The time-control curve of a numeric item as the curve editor shows it: anchors in the unit square (x the
// progress through the object, y the progress the movement uses) joined by cubic Bezier segments, drawn in a
// plot with a 10-pixel margin, and the editor's rules for reading, encoding, hitting, dragging, adding and
// deleting anchors. Plain maths: the control owns one and draws from it.
class TimeControlCurve {
 public:
  // A point of the curve and its handle offset: the control point after it is (x + dx, y + dy), the one
  // before it (x - dx, y - dy), so the two handles are always point-symmetric.
  struct ControlAnchor {
    double x = 0.0, y = 0.0, dx = 0.0, dy = 0.0;
    bool operator==(const ControlAnchor&) const = default;
  };
  // What lies under the pointer.
  enum HoverKind : int32_t {
    kNothing = 0,
    kEndAnchor = 1,    // the first or the last anchor
    kInnerAnchor = 2,
    kBackHandle = 3,   // (x - dx, y - dy) of an anchor other than the first
    kFrontHandle = 4,  // (x + dx, y + dy) of an anchor other than the last
  };
  struct Hover {
    int32_t kind = kNothing;
    int32_t index = -1;
    bool operator==(const Hover&) const = default;
  };
  struct PixelPoint {
    float x = 0.0f, y = 0.0f;
  };

  static constexpr int32_t kMargin = 10;
  static constexpr double kMinimumGap = 1e-7;

  // The anchors of an item's values: fewer than 4, not a multiple of 4, or holding a value that is no finite
  // number: the straight diagonal; 4 values (a, b, c, d): {0, 0, a, b} and {1, 1, c, d}; 4n: n anchors x, y, dx,
  // dy as they are.
  void buildAnchors(const std::vector<double>& values);
  // The values of the anchors: none for the identity (two end anchors with their handles on the diagonal, or
  // fewer than two anchors), 4 for two anchors at exactly (0, 0) and (1, 1), else 4 per anchor.
  std::vector<double> makeValues() const;

  // The plot is the control less the margin on every side.
  void setControlSize(int32_t width, int32_t height);
  PixelPoint toPixel(double x, double y) const;
  // A handle offset as a pixel vector.
  PixelPoint toPixelOffset(double dx, double dy) const;

  // The anchor or handle within 12 pixels of a point of the control (the nearest; on a tie the front handle,
  // then the back handle, then the anchor, and the lower index).
  Hover hitTest(int32_t mx, int32_t my) const;
  // Moves an anchor or handle from its saved state by a pointer offset in pixels, then keeps it in its place:
  // end anchors at x 0 and 1, inner anchors between their neighbours, y and the handle ends in the unit square.
  // Shift snaps a handle to its nearer axis and an anchor to the axis it moved more along.
  void drag(const Hover& what, const ControlAnchor& saved, int32_t a, int32_t b, bool shift);
  // A new anchor with a short horizontal handle at a free x near x (never on another anchor's x when there is
  // room), kept sorted; its index.
  int32_t addAnchor(double x, double y);
  // Removes an inner anchor; the first and the last stay. False when nothing was removed.
  bool deleteAnchor(int32_t index);

  // The curve's y at x: the segment that holds x, its Bezier parameter solved for x.
  double valueAt(double x) const;
  // The points the curve is drawn through: one every 3 pixels of plot width, in control pixels.
  std::vector<PixelPoint> samples() const;

  // The frame under a point of the plot, within the object's frames.
  static int32_t frameAt(int32_t start, int32_t end, int32_t plotWidth, int32_t mx);
  // The position of a frame in the object as 0..1, or -1 outside it.
  static float frameFraction(int32_t start, int32_t end, int32_t frame);

  std::vector<ControlAnchor> anchors;
  int32_t plotWidth = 0;
  int32_t plotHeight = 0;
};

}  // namespace Component
