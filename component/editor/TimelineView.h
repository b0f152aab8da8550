#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Edit {
class Object;
class Scene;
}  // namespace Edit

namespace Component {

// The timeline's view maths, shared by the window and its children and kept free of drawing and input so that
// tables of cases check it. Frames are computed in 64 bits: an object may end at the largest frame, and a
// frame + 1 or a product with the zoom must not wrap.
struct TimelineView {
  int32_t left = 0;          // the first visible frame
  int32_t top = 0;           // the top visible layer
  int32_t zoom = 10000;      // ten-thousandths of a pixel per frame, always a value of the zoom table
  int32_t layerHeight = 32;  // one layer row in pixels

  // The frame under x of the object area and the frames that x pixels span (truncating toward zero).
  int64_t frameAt(int64_t x) const { return left + frameSpan(x); }
  int64_t frameSpan(int64_t x) const { return x * 10000 / zoom; }
  // The x of a frame's left edge and of the centre of its cell.
  int64_t xOf(int64_t frame) const { return (zoom * (frame - left) + 5000) / 10000; }
  int64_t cellCentre(int64_t frame) const { return ((frame - left) * 2 + 1) * zoom / 20000; }
  int32_t layerAt(int y) const { return y / layerHeight + top; }
  int rowTop(int32_t layer) const { return (layer - top) * layerHeight; }
};

// Scroll extents. visible: the rows or frames that fit (0 when none); wanted: the extent the content asks for
// (half a screen past the last layer or frame); firstShown: a first row or frame clamped into the extent.
int32_t visibleLayerCount(int areaHeight, int layerHeight);
int32_t visibleFrameCount(int areaWidth, int32_t zoom);
int32_t wantedExtent(int32_t visible, int32_t last);
int32_t clampFirstShown(int64_t first, int32_t extent, int32_t visible);

// Parts of an object bar under the pointer.
enum class HitPart : int32_t { Body = 0, LeftEdge = 1, RightEdge = 2, Boundary = 3 };
struct PartHit {
  HitPart part = HitPart::Body;
  int32_t boundary = -1;
  bool operator==(const PartHit&) const = default;
};

// Boundary i of an object: the start for 0, start + offset i - 1 for 1..n, end + 1 past n.
int64_t boundaryFrame(const Edit::Object& object, int32_t i);
// The object nearest to the pointer on the row under y, within 8 pixels either side; none off the rows.
std::shared_ptr<Edit::Object> hitTestObject(const Edit::Scene& scene, const TimelineView& view, int x, int y);
// The internal section boundary within 8 pixels of x, or -1.
int32_t findSectionBoundary(const Edit::Object& object, const TimelineView& view, int x);
// Edge, boundary or body: the strictly nearer of an edge and a boundary wins, a tie goes to the boundary; a
// locked layer has only the body.
PartHit hitTestPart(const Edit::Object& object, bool layerLocked, const TimelineView& view, int x);

// The tempo (BPM) grid: the line length in frames in use (beats, else bars when beats are narrower than 6
// pixels), its origin and every how many lines a bar starts (0: never marked). length 0: no grid.
struct TempoGrid {
  double length = 0.0;
  float origin = 0.0f;
  int32_t barEvery = 0;

  static TempoGrid make(const TimelineView& view, int32_t rate, int32_t scale, float beatsPerMinute,
                        int32_t beatsPerBar, float offsetSeconds);
  bool usable() const { return length > 0.0; }
  int64_t lineFrame(int64_t k) const;
  // The nearest grid line to a frame, or -1 without a grid.
  int64_t nearestFrame(int64_t frame) const;
};

// The snapping radius in frames: 8 pixels and one frame.
int64_t snapRadius(int32_t zoom);
// Looks for the snapping candidate nearest to frame and strictly closer than |radius|: the boundaries of the
// unselected objects (rows ascending, objects in row order), then the grid line, then the cursor; the first of
// equally near candidates wins. Returns true and sets radius to candidate - frame when one was found.
bool findSnapTarget(const Edit::Scene& scene, int64_t frame, int64_t& radius, const TempoGrid& grid, int64_t cursor);

// The selected spans at the start of a move: the smallest and largest layer and, per layer in ascending order,
// the first start and the last end of the selected objects on it.
struct SelectionRange {
  int32_t minLayer = 0;
  int32_t maxLayer = 0;
  std::map<int32_t, std::pair<int64_t, int64_t>> spans;

  static SelectionRange of(const std::vector<std::shared_ptr<Edit::Object>>& objects);
  bool empty() const { return spans.empty(); }
};

// Collision tests of a span shifted by d on a row (a row outside the scene is empty; selected objects are no
// obstacles): false after reducing d so that the span stops one frame before (rightward) or after (leftward)
// the first obstacle.
bool limitRightward(const Edit::Scene& scene, int32_t row, int64_t first, int64_t last, int64_t& d);
bool limitLeftward(const Edit::Scene& scene, int32_t row, int64_t first, int64_t last, int64_t& d);

// Reduces a move of the selection by dl layers and df frames (the selection having moved lo and fo so far) until
// it overlaps no unselected object, keeps every start at frame 0 or later and every end within 32-bit frames,
// and keeps its layers inside 0 .. min(layerExtent, the layer bound) - 1. Layers are checked in ascending order.
void limitMove(const Edit::Scene& scene, const SelectionRange& range, int32_t lo, int64_t fo, int32_t layerExtent,
               int32_t& dl, int64_t& df);
// The reduced frame deltas of edge and boundary drags of one object.
int64_t limitLeftEdge(const Edit::Scene& scene, const Edit::Object& object, int64_t d);
int64_t limitRightEdge(const Edit::Scene& scene, const Edit::Object& object, int64_t d);
int64_t limitBoundary(const Edit::Object& object, int32_t boundary, int64_t d);

// The time ruler's tick spacing in frames (never below 1) and a major tick's label.
int64_t rulerTickStep(float displayScale, int32_t zoom);
std::wstring rulerLabel(int64_t frame, int32_t rate, int32_t scale);
// The drag time label: absolute and relative (from the object's start) time of a frame.
std::wstring dragTimeLabel(int64_t frame, int64_t start, int32_t rate, int32_t scale);

}  // namespace Component
