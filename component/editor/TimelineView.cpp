/*
 * Timeline arithmetic without drawing: pixels to frames and layers, scroll extents, hit tests on
 * object bars, the tempo grid, snapping, and the limits on moves and on edge and boundary drags.
 * Frames stay in 64 bits and are narrowed by toInt32 only where scene lookups take 32-bit frames.
 * Layers are read by walking each one's object list from the index its find functions return.
 * Selected objects are never obstacles or snap targets, so a dragged selection is not held back by
 * itself.
 */
#include "component/editor/TimelineView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "edit/LayerObjectManager.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "system/Format.h"
#include "system/TimeText.h"

namespace Component {
namespace {

constexpr int64_t kMaxFrame = std::numeric_limits<int32_t>::max();
// The pointer's reach on either side of an edge or boundary, in pixels.
constexpr int64_t kReach = 8;

// A far pixel whose frame passes the 32-bit range maps to the largest frame instead of wrapping.
int32_t toInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), kMaxFrame));
}

const Edit::SceneLayer* rowOf(const Edit::Scene& scene, int32_t row) {
  if (row < 0 || row >= scene.getLayerCount()) return nullptr;
  return &scene.getSceneLayer(row);
}

}  // namespace

int32_t visibleLayerCount(int areaHeight, int layerHeight) {
  // The + 1 counts a row that shows only in part: an area 100 high with rows of 32 gives 100 / 32
  // + 1 = 4.
  const int visible = areaHeight / std::max(layerHeight, 1) + 1;
  return visible > 0 ? visible : 0;
}

int32_t visibleFrameCount(int areaWidth, int32_t zoom) {
  // At zoom 10000 (one pixel per frame) 500 pixels give 501 frames; at zoom 5000 they give 1001.
  const int64_t visible = static_cast<int64_t>(areaWidth) * 10000 / zoom + 1;
  return visible > 0 ? toInt32(visible) : 0;
}

int32_t wantedExtent(int32_t visible, int32_t last) {
  // Visible 500 with last 2000 gives max(500, 2000 + 250) = 2250.
  return toInt32(std::max<int64_t>(visible, static_cast<int64_t>(last) + visible / 2));
}

int32_t clampFirstShown(int64_t first, int32_t extent, int32_t visible) {
  // When the extent is shorter than the visible count, the largest first row or frame is 0.
  const int64_t maximum = std::max<int64_t>(0, static_cast<int64_t>(extent) - visible);
  return static_cast<int32_t>(std::clamp<int64_t>(first, 0, maximum));
}

int64_t boundaryFrame(const Edit::Object& object, int32_t i) {
  const int32_t n = object.getOffsetCount();
  if (i <= 0) return object.start;
  if (i <= n) return static_cast<int64_t>(object.start) + object.sectionOffsets[static_cast<size_t>(i - 1)];
  return static_cast<int64_t>(object.end) + 1;
}

std::shared_ptr<Edit::Object> hitTestObject(const Edit::Scene& scene, const TimelineView& view, int x, int y) {
  const Edit::SceneLayer* row = rowOf(scene, view.layerAt(y));
  if (!row) return nullptr;
  // The pointer's x ± 8 pixels become the frame range in which the row looks for an object.
  return row->findNearestObject(toInt32(view.frameAt(x - kReach)), toInt32(view.frameAt(x + kReach)));
}

int32_t findSectionBoundary(const Edit::Object& object, const TimelineView& view, int x) {
  const int32_t n = object.getOffsetCount();
  if (n == 0) return -1;
  const int64_t f = view.frameAt(x);
  // The candidate is boundary k or k + 1, whichever lies nearer to f, and a tie keeps k. With
  // boundary k at 10, boundary k + 1 at 20 and f = 16, |16 - 20| = 4 < 6 picks k + 1. A k of 0
  // takes boundary 1.
  const int32_t k = object.getSectionIndex(toInt32(f));
  int32_t candidate = 1;
  if (k > 0) {
    candidate = k < n && std::llabs(f - boundaryFrame(object, k + 1)) < std::llabs(f - boundaryFrame(object, k))
                    ? k + 1
                    : k;
  }
  const int64_t b = boundaryFrame(object, candidate);
  // The nearest boundary counts only if its frame lies within the pointer's reach.
  return view.frameAt(x - kReach) <= b && b <= view.frameAt(x + kReach) ? candidate : -1;
}

PartHit hitTestPart(const Edit::Object& object, bool layerLocked, const TimelineView& view, int x) {
  if (layerLocked) return {};
  const int32_t b = findSectionBoundary(object, view, x);
  // g is the distance from the bar's left edge, h the distance to the pixel after its end.
  const int64_t g = x - view.xOf(object.start);
  const int64_t h = view.xOf(static_cast<int64_t>(object.end) + 1) - x;
  // Deep inside the bar, only a boundary can be hit, else the body.
  if (g > kReach && h > kReach) return b >= 0 ? PartHit{HitPart::Boundary, b} : PartHit{};
  if (b < 0) return {g < h ? HitPart::LeftEdge : HitPart::RightEdge, -1};
  const int64_t e = std::llabs(view.xOf(boundaryFrame(object, b)) - x);
  // With g = 3 and e = 5 the left edge wins; with g = e the boundary wins.
  if (g < h) return g < e ? PartHit{HitPart::LeftEdge, -1} : PartHit{HitPart::Boundary, b};
  return h < e ? PartHit{HitPart::RightEdge, -1} : PartHit{HitPart::Boundary, b};
}

TempoGrid TempoGrid::make(const TimelineView& view, int32_t rate, int32_t scale, float beatsPerMinute,
                          int32_t beatsPerBar, float offsetSeconds) {
  TempoGrid grid;
  const int64_t rate60 = static_cast<int64_t>(rate) * 60;
  const float scaleBeats = static_cast<float>(scale) * beatsPerMinute;
  // A zero or negative rate or scale, or a tempo that is not positive (NaN included), leaves the
  // grid empty with length 0.
  if (rate60 <= 0 || !(scaleBeats > 0.0f) || scale <= 0) return grid;
  // Beat length in frames is rate * 60 / (scale * BPM): rate 30, scale 1 and 120 BPM give 1800 /
  // 120 = 15 frames.
  const double beat = static_cast<double>(rate60) / static_cast<double>(scaleBeats);
  grid.origin = static_cast<float>(rate) * offsetSeconds / static_cast<float>(scale);
  // A line length is usable when two neighbouring lines lie at least 6 pixels apart.
  const auto usable = [&](double length) {
    // A trial copy tests a length without changing the grid being built.
    TempoGrid trial = grid;
    trial.length = length;
    return std::isfinite(length) && view.xOf(trial.lineFrame(1)) - view.xOf(trial.lineFrame(0)) >= 6;
  };
  if (usable(beat)) {
    grid.length = beat;
    grid.barEvery = beatsPerBar;
  } else if (beatsPerBar >= 2 && usable(beat * beatsPerBar)) {
    grid.length = beat * beatsPerBar;
    grid.barEvery = 1;
  }
  return grid;
}

int64_t TempoGrid::lineFrame(int64_t k) const {
  return static_cast<int64_t>(std::trunc(static_cast<double>(k) * length + origin));
}

int64_t TempoGrid::nearestFrame(int64_t frame) const {
  if (!usable()) return -1;
  // The nearest line index is rounded and then mapped back: with length 15 and origin 0, frame 22
  // gives round(1.47) = 1, so 15, and frame 23 gives round(1.53) = 2, so 30.
  return static_cast<int64_t>(std::trunc(std::round((static_cast<double>(frame) - origin) / length) * length + origin));
}

// At zoom 10000 this is 8 + 1 = 9 frames.
int64_t snapRadius(int32_t zoom) { return 80000 / zoom + 1; }

bool findSnapTarget(const Edit::Scene& scene, int64_t frame, int64_t& radius, const TempoGrid& grid, int64_t cursor) {
  // c holds the best distance so far; a candidate must beat it strictly, so the earlier of equal
  // candidates stays.
  int64_t c = std::llabs(radius);
  bool found = false;
  int64_t best = 0;
  const auto consider = [&](int64_t g) {
    if (std::llabs(g - frame) < c) {
      best = g;
      c = std::llabs(g - frame);
      found = true;
    }
  };
  const int32_t lastRow = std::min(scene.lastLayer, scene.getLayerCount() - 1);
  // Scanning stops once c is 0, because an exact hit cannot be beaten.
  for (int32_t r = 0; r <= lastRow && c > 0; ++r) {
    const Edit::SceneLayer& row = scene.getSceneLayer(r);
    for (size_t i = row.findObjectByEndFrame(toInt32(frame - c)); i < row.objects.size() && c > 0; ++i) {
      const Edit::Object& object = *row.objects[i];
      if (object.start > frame + c) break;
      if (object.selected) continue;
      // Boundaries 0 to n + 1 cover the start, every section start and the frame after the end.
      for (int32_t b = 0; b <= object.getOffsetCount() + 1; ++b) consider(boundaryFrame(object, b));
    }
  }
  if (grid.usable()) {
    const int64_t g = grid.nearestFrame(frame);
    if (g >= 0) consider(g);
  }
  if (c > 0) consider(cursor);
  // radius becomes the signed shift: frame 100 with best 96 gives -4.
  if (found) radius = best - frame;
  return found;
}

SelectionRange SelectionRange::of(const std::vector<std::shared_ptr<Edit::Object>>& objects) {
  SelectionRange range;
  for (const auto& object : objects) {
    if (range.spans.empty()) range.minLayer = range.maxLayer = object->layer;
    range.minLayer = std::min(range.minLayer, object->layer);
    range.maxLayer = std::max(range.maxLayer, object->layer);
    // The first object on a layer sets its span; later ones widen it.
    auto [span, added] = range.spans.try_emplace(object->layer, object->start, object->end);
    if (!added) {
      span->second.first = std::min<int64_t>(span->second.first, object->start);
      span->second.second = std::max<int64_t>(span->second.second, object->end);
    }
  }
  return range;
}

bool limitRightward(const Edit::Scene& scene, int32_t row, int64_t first, int64_t last, int64_t& d) {
  const Edit::SceneLayer* layer = rowOf(scene, row);
  if (!layer) return true;
  for (size_t i = layer->findObjectByEndFrame(toInt32(first)); i < layer->objects.size(); ++i) {
    const Edit::Object& object = *layer->objects[i];
    if (object.start > last) break;
    if (object.selected || object.end < first) continue;
    // d shrinks so the shifted end stops one frame before the obstacle. For an end of 50 tried
    // with d = 10 (last = 60) against an obstacle at 55, d becomes 55 - 1 - 50 = 4, and it never
    // goes below 0.
    d = std::max<int64_t>(0, object.start - 1 - (last - d));
    return false;
  }
  return true;
}

bool limitLeftward(const Edit::Scene& scene, int32_t row, int64_t first, int64_t last, int64_t& d) {
  const Edit::SceneLayer* layer = rowOf(scene, row);
  if (!layer) return true;
  // The walk goes backward from the index for last, toward earlier objects.
  for (size_t i = layer->findObjectByStartFrame(toInt32(last)); i-- > 0;) {
    const Edit::Object& object = *layer->objects[i];
    if (object.end < first) break;
    if (object.selected || object.start > last) continue;
    // The mirror of the rightward case: the shifted start stops one frame after the obstacle's
    // end, and d never rises above 0.
    d = std::min<int64_t>(0, static_cast<int64_t>(object.end) + 1 - (first - d));
    return false;
  }
  return true;
}

void limitMove(const Edit::Scene& scene, const SelectionRange& range, int32_t lo, int64_t fo, int32_t layerExtent,
               int32_t& dl, int64_t& df) {
  if (range.empty()) {
    dl = 0;
    df = 0;
    return;
  }
  // The layer bound holds even when the scroll extent reaches past it (a scene using the last layer).
  const int32_t rowLimit = std::min(layerExtent, Edit::LayerObjectManager::kMaxLayerCount);
  // With a limit of 100 rows, maxLayer 10 and lo 0, dl is capped at 89.
  if (dl > 0) dl = std::max(0, std::min(dl, rowLimit - 1 - (range.maxLayer + lo)));
  if (dl < 0) dl = std::min(0, std::max(dl, -(range.minLayer + lo)));
  int64_t lastEnd = 0;
  // The furthest shifted end caps a rightward df so no end passes the largest frame.
  for (const auto& [layer, span] : range.spans) lastEnd = std::max(lastEnd, span.second + fo);
  if (df > 0) df = std::min(df, kMaxFrame - lastEnd);
  if (dl == 0 && df == 0) return;
  const int64_t df0 = df;
  bool restart = true;
  // Each found obstacle reduces df or dl, and the check starts again from the first layer until a
  // full pass finds none.
  while (restart) {
    restart = false;
    for (const auto& [layer, span] : range.spans) {
      const int64_t first = span.first + fo, last = span.second + fo;
      const int32_t row = layer + lo + dl;
      if (df > 0) {
        restart = !limitRightward(scene, row, first + df, last + df, df);
      } else if (df < 0) {
        if (first + df < 0) {
          // A start that would go below frame 0 pins df so that the span starts at 0.
          df = -first;
          restart = true;
        } else {
          restart = !limitLeftward(scene, row, first + df, last + df, df);
        }
      } else if (dl != 0) {
        int64_t none = 0;
        if (!limitRightward(scene, row, first, last, none)) {
          // A vertical move whose target row is blocked steps dl one row back toward 0. It
          // restores the first frame shift df0, which an obstacle may have reduced to 0, and tries
          // again.
          dl += dl > 0 ? -1 : 1;
          df = df0;
          restart = true;
        }
      } else {
        // With both deltas at 0 nothing moves, so there is nothing left to check.
        return;
      }
      if (restart) break;
    }
  }
}

int64_t limitLeftEdge(const Edit::Scene& scene, const Edit::Object& object, int64_t d) {
  // A start of 10 dragged by -20 toward a neighbour ending at 4 gives d = min(0, 4 + 1 - 10) = -5.
  // The clamp then keeps the start between 0 and one frame before the first boundary, or the end
  // when there is none.
  limitLeftward(scene, object.layer, object.start + d, object.end, d);
  const int64_t bound = object.getOffsetCount() > 0 ? boundaryFrame(object, 1) - 1 : object.end;
  return std::clamp<int64_t>(object.start + d, 0, bound) - object.start;
}

int64_t limitRightEdge(const Edit::Scene& scene, const Edit::Object& object, int64_t d) {
  const int32_t n = object.getOffsetCount();
  // The end may shrink only to one frame past the last boundary, or down to the start when there
  // are no sections.
  const int64_t lower = n > 0 ? std::min<int64_t>(0, 1 - (object.end - boundaryFrame(object, n)))
                              : static_cast<int64_t>(object.start) - object.end;
  d = std::min(d, kMaxFrame - object.end);
  limitRightward(scene, object.layer, object.start, object.end + d, d);
  return std::max(d, lower);
}

int64_t limitBoundary(const Edit::Object& object, int32_t boundary, int64_t d) {
  const int32_t n = object.getOffsetCount();
  // Only the internal boundaries 1 to n can be dragged; any other index moves nothing.
  if (boundary < 1 || boundary > n) return 0;
  const int64_t c = boundaryFrame(object, boundary);
  const int64_t lower = boundaryFrame(object, boundary - 1) + 1 - c;
  const int64_t upper = boundary < n ? boundaryFrame(object, boundary + 1) - 1 - c : static_cast<int64_t>(object.end) - 1 - c;
  // The bounds are widened to include 0, so leaving a boundary in place is always allowed.
  return std::clamp<int64_t>(d, std::min<int64_t>(lower, 0), std::max<int64_t>(upper, 0));
}

int64_t rulerTickStep(float displayScale, int32_t zoom) {
  // At the largest zoom a display scale below 0.95 would make the step 0 (a loop that never advances).
  const int64_t pixels = std::lround(10.0 * displayScale);
  // At display scale 1.0, zoom 10000 gives 10 * 10000 / 10000 = 10 frames per tick, and zoom 20000
  // gives 5.
  return std::max<int64_t>(1, pixels * 10000 / zoom);
}

std::wstring rulerLabel(int64_t frame, int32_t rate, int32_t scale) {
  // A rate below 1 counts as 1.
  const double t = static_cast<double>(frame) * scale / std::max(rate, 1);
  const int64_t s = static_cast<int64_t>(t);
  // Frame 4530 at rate 30 and scale 1 gives t = 151 seconds, shown as "00:02:31.00".
  return System::format(L"%02d:%02d:%02d.%02d", static_cast<int>(s / 3600), static_cast<int>(s % 3600 / 60),
                        static_cast<int>(s % 60), static_cast<int>(static_cast<int64_t>(t * 100) % 100));
}

std::wstring dragTimeLabel(int64_t frame, int64_t start, int32_t rate, int32_t scale) {
  const double perFrame = static_cast<double>(scale) / std::max(rate, 1);
  const double rel = static_cast<double>(frame - start) * perFrame;
  wchar_t absolute[64];
  System::formatTimeCentisecond(absolute, static_cast<double>(frame) * perFrame);
  const double magnitude = std::fabs(rel);
  const int64_t whole = static_cast<int64_t>(magnitude);
  const std::wstring relative =
      System::format(L"%s%02d:%02d.%02d", rel < 0 ? L"-" : L"", static_cast<int>(whole / 60),
                     static_cast<int>(whole % 60), static_cast<int>(static_cast<int64_t>(magnitude * 100) % 100));
  return System::format(L"%s ( %s )", absolute, relative.c_str());
}

}  // namespace Component
