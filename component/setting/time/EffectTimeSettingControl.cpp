/*
 * Draws and edits the time-control curve of itemTarget's number item. TimeControlCurve holds the
 * anchors, maps curve values to pixels and back, and tests hits. This control turns mouse input
 * into edits and writes the resulting values into the item, or into every member of its link
 * group. Single edits (add, delete, paste, preset) each run editStep as one undo record. A drag
 * opens a record on the press, rewrites the values at every move and commits in endDrag, which
 * every target change also calls. A press away from any anchor captures the mouse instead and
 * seeks the scene frame along the horizontal axis.
 */
#include "component/setting/time/EffectTimeSettingControl.h"

#include <algorithm>
#include <cmath>

#include "component/setting/time/EffectTimeSettingComponent.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "platform/qt/DrawSurface.h"
#include "platform/qt/PathGeometry.h"
#include "platform/qt/VirtualKey.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/control/PaintScope.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

using Kind = TimeControlCurve::HoverKind;

// Builds a circle from two half-circle arcs, left point to right and back. It returns null when
// the geometry cannot be opened or closed, and callers then skip the shape.
std::shared_ptr<Platform::PathGeometry> circle(Platform::DrawPoint centre, float radius) {
  std::shared_ptr<Platform::PathGeometry> path = Platform::PathGeometry::create();
  std::shared_ptr<Platform::GeometrySink> sink;
  if (path->open(&sink) < 0) return nullptr;
  sink->beginFigure({centre.x - radius, centre.y}, true);
  sink->addArc({centre.x + radius, centre.y}, radius, radius, 0.0f, true, false);
  sink->addArc({centre.x - radius, centre.y}, radius, radius, 0.0f, true, false);
  sink->endFigure(true);
  if (sink->close() < 0) return nullptr;
  return path;
}

}  // namespace

EffectTimeSettingControl::EffectTimeSettingControl(Window::ControlArea& area, EffectTimeSettingComponent& window,
                                                   int x, int y, int w, int h)
    : WindowControlRenderTarget(area, x, y, w, h), window(window) {
  contextMenuEnabled = true;
}

EffectTimeSettingControl::~EffectTimeSettingControl() = default;

// Target --------------------------------------------------------------------------------------------------------

bool EffectTimeSettingControl::setTarget(const std::shared_ptr<Edit::Object>& object,
                                         const std::shared_ptr<Effect::EffectBase>& effect,
                                         Effect::EffectItemNumber* item) {
  // For the same target nothing is reset, so a drag in progress continues.
  if (object == itemTarget.object && effect == itemTarget.effect && item == itemTarget.item) return false;
  endDrag();  // a drag never carries over to another curve
  itemTarget.object = object;
  itemTarget.effect = effect;
  itemTarget.item = item;
  // A null item gives an empty anchor list.
  buildAnchors(item ? item->timeCurve : std::vector<double>{});
  if (object) {
    if (const std::shared_ptr<Edit::Scene>& scene = editService().getCurrentScene()) {
      // A negative fraction means no cursor line, because procPaint draws the line only at values
      // of 0 or more.
      cursorFraction = TimeControlCurve::frameFraction(object->start, object->end, scene->cursorFrame);
    }
  }
  procPaint();
  return true;
}

bool EffectTimeSettingControl::clearTarget() {
  if (!itemTarget.item) return false;
  endDrag();
  itemTarget.object.reset();
  itemTarget.effect.reset();
  itemTarget.item = nullptr;
  hover = {};
  curve.anchors.clear();
  // -1 hides the cursor line.
  cursorFraction = -1.0f;
  procPaint();
  return true;
}

void EffectTimeSettingControl::buildAnchors(const std::vector<double>& values) {
  curve.buildAnchors(values);
  // The anchor under the pointer was one of the old anchors; the next pointer move finds the new one.
  hover = {};
}

std::vector<double> EffectTimeSettingControl::makeValues() const { return curve.makeValues(); }

void EffectTimeSettingControl::writeValues(const std::vector<double>& values) {
  Effect::EffectItemNumber* item = itemTarget.item;
  if (!item) return;
  // Without a link group, only the item's curve is written; with one, every member of the group
  // receives the same values. The address check skips assigning a vector to itself when `values`
  // is already that curve.
  if (!item->linkGroup) {
    if (&item->timeCurve != &values) item->timeCurve = values;
    return;
  }
  for (Effect::EffectItemNumber* member : *item->linkGroup) {
    if (&member->timeCurve != &values) member->timeCurve = values;
  }
}

// Edits ---------------------------------------------------------------------------------------------------------

void EffectTimeSettingControl::editStep(const std::vector<double>* values) {
  Edit::UpdateSection section = editService().beginUpdateSection();
  section.setObject(itemTarget.object);
  // A record is begun only when the section has none yet, so a step inside an already recorded
  // section joins that record.
  if (!section.undoRecorded) undoService().beginRecord(section);
  // The effect's state is pushed before the new values are written.
  undoService().pushEffectUndoUpdate(itemTarget.effect);
  // Given values replace the anchors and are stored as given. Without values, the caller has
  // already changed the anchors, and their values are stored instead.
  if (values) {
    buildAnchors(*values);
    writeValues(*values);
  } else {
    hover = {};  // an added or deleted anchor moves the indices of those after it
    writeValues(makeValues());
  }
  procPaint();
}

void EffectTimeSettingControl::applyValues(const std::vector<double>& values) {
  if (!itemTarget.item) return;
  // A curve of values that are no numbers would make every frame's value one too.
  if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) return;
  const std::vector<double> copy = values;  // the values may be the copy buffer or the item's own
  editStep(&copy);
}

void EffectTimeSettingControl::addAnchor(double x, double y) {
  // Adding needs at least the two end anchors; with fewer, the request is ignored.
  if (!itemTarget.item || curve.anchors.size() < 2) return;
  curve.addAnchor(x, y);
  editStep(nullptr);
}

void EffectTimeSettingControl::deleteAnchor(int32_t index) {
  // When the curve refuses the deletion, neither the values nor the undo history change.
  if (!itemTarget.item || !curve.deleteAnchor(index)) return;
  editStep(nullptr);
}

void EffectTimeSettingControl::setCursorFrame(int32_t frame) {
  if (!itemTarget.object) return;
  const float before = cursorFraction;
  cursorFraction = TimeControlCurve::frameFraction(itemTarget.object->start, itemTarget.object->end, frame);
  // Repaints only when the line is visible now or was before; a frame outside the object both
  // times draws nothing.
  if (cursorFraction >= 0.0f || before >= 0.0f) procPaint();
}

void EffectTimeSettingControl::seekFrame(int32_t x) {
  if (!itemTarget.object) return;
  const std::shared_ptr<Edit::Scene>& scene = editService().getCurrentScene();
  if (!scene) return;
  // The frame under pixel x is clamped to 0..scene length, and a negative length clamps to 0.
  const int32_t frame = TimeControlCurve::frameAt(itemTarget.object->start, itemTarget.object->end, curve.plotWidth, x);
  editService().setCurrentFrame(std::clamp(frame, 0, std::max(scene->length, 0)));
}

// Mouse ---------------------------------------------------------------------------------------------------------

void EffectTimeSettingControl::hitTest(int x, int y) {
  // Without an item nothing is hovered, and the control repaints only when the hover changes.
  const TimeControlCurve::Hover next = itemTarget.item ? curve.hitTest(x, y) : TimeControlCurve::Hover{};
  if (next == hover) return;
  hover = next;
  procPaint();
}

void EffectTimeSettingControl::procMouseMove(int x, int y) {
  // Mouse coordinates are shifted from the visible area to the control's full area, where the
  // curve lays out its pixels.
  hitTest(x + visibleRect.left - fullRect.left, y + visibleRect.top - fullRect.top);
}

void EffectTimeSettingControl::procLeftDown(int x, int y) {
  if (hover.kind != Kind::kNothing) {
    // A second press during a drag, or a press without a target, is ignored.
    if (drag.kind != Kind::kNothing || !itemTarget.item) return;
    drag = hover;
    // savedAnchor keeps the anchor as it was at the press, and dragAnchor hands it to curve.drag
    // with each offset.
    savedAnchor = curve.anchors[drag.index];
    mouseService.startCapture(x, y, Window::WindowMouseService::Cursor::SizeAll);
    // The whole drag is one undo step: the values are recorded now and committed when the press ends.
    undoService().beginRecord();
    undoService().pushEffectUndoUpdate(itemTarget.effect);
    return;
  }
  if (!itemTarget.item) return;
  // Later drag offsets are measured from the control's corner, so they are positions in the control.
  mouseService.startCapture(fullRect.left - visibleRect.left, fullRect.top - visibleRect.top,
                            Window::WindowMouseService::Cursor::Arrow);
  // The press itself also seeks, at its position in control coordinates.
  seekFrame(x + visibleRect.left - fullRect.left);
}

void EffectTimeSettingControl::procMouseDrag(int dx, int dy) {
  if (drag.kind != Kind::kNothing) {
    dragAnchor(dx, dy);
  } else if (itemTarget.item) {
    // Here dx is a position in the control, because the capture started at the control's corner.
    seekFrame(dx);
  }
}

void EffectTimeSettingControl::dragAnchor(int a, int b) {
  if (!itemTarget.item || curve.anchors.size() < 2) return;
  Edit::UpdateSection section = editService().beginUpdateSection();
  section.setObject(itemTarget.object);
  // Nothing is recorded here; the press opened the record and endDrag commits it. Holding Shift
  // changes how the curve applies the move.
  curve.drag(drag, savedAnchor, a, b, Platform::VirtualKey::isDown(Platform::VirtualKey::Shift));
  writeValues(makeValues());
  procPaint();
}

void EffectTimeSettingControl::endDrag() {
  // Without a drag there is no open record, so nothing is committed.
  if (drag.kind == Kind::kNothing) return;
  drag = {};
  undoService().commit();
  // The hover is recomputed from the last pointer position, since the dragged anchor may no longer
  // be under it.
  hitTest(mouseService.lastMoveX() - fullRect.left, mouseService.lastMoveY() - fullRect.top);
}

// Releasing a key ends the drag and commits its undo step.
void EffectTimeSettingControl::procKeyRelease() { endDrag(); }

// Losing the capture ends the drag in the same way.
void EffectTimeSettingControl::procCaptureRelease() { endDrag(); }

void EffectTimeSettingControl::procContextMenu(int x, int y) {
  const bool hasTarget = itemTarget.item != nullptr;
  // The point and the hovered anchor of the moment the menu opens.
  const double cx = curve.plotWidth > 0 ? (x + visibleRect.left - fullRect.left - TimeControlCurve::kMargin) /
                                              static_cast<double>(curve.plotWidth)
                                        : 0.0;
  const double cy = curve.plotHeight > 0 ? 1.0 - (y + visibleRect.top - fullRect.top - TimeControlCurve::kMargin) /
                                                     static_cast<double>(curve.plotHeight)
                                         : 0.0;
  // Only an inner anchor can be deleted, and index 0 is excluded as well.
  const int32_t index = hover.kind == Kind::kInnerAnchor ? hover.index : -1;
  Window::PopupMenu menu;
  menu.enableItem(menu.insertItem(L"制御点を追加", [this, cx, cy] { addAnchor(cx, cy); }), hasTarget);
  menu.enableItem(menu.insertItem(L"制御点を削除", [this, index] { deleteAnchor(index); }), hasTarget && index > 0);
  menu.insertSeparator();
  // The copy buffer belongs to the control and outlives the target, so a curve can be pasted onto
  // another item.
  menu.enableItem(menu.insertItem(L"コピー", [this] { copyBuffer = makeValues(); }), hasTarget);
  menu.enableItem(menu.insertItem(L"貼り付け", [this] { applyValues(copyBuffer); }), hasTarget);
  menu.insertSeparator();
  // The window's own options and entries follow.
  window.appendWindowMenu(menu);
  menu.show();
}

// The curve keeps the control size for its pixel mapping.
void EffectTimeSettingControl::procMove() { curve.setControlSize(fullRect.width, fullRect.height); }

// Painting ------------------------------------------------------------------------------------------------------

void EffectTimeSettingControl::procPaint() {
  Control::PaintScope scope(*this, *this);
  // A false scope means nothing can be drawn at this moment.
  if (!scope) return;
  const int32_t w = curve.plotWidth, h = curve.plotHeight;
  fillRectangle(0, 0, fullRect.width, fullRect.height, brushes.background.get());
  if (w <= 0 || h <= 0) return;
  // The plot frame sits 10 pixels in from the corner, and the dashed lines mark its middle. With w
  // = 200, the vertical line is at x = (200 + 20) / 2 = 110.
  fillRectangle(10, 10, w + 11, h + 11, brushes.grouping.get());
  drawRectangle(10, 10, w + 11, h + 11, brushes.border.get(), 1, nullptr);
  Platform::StrokeStyle* dash = strokeStyleList->styles[1].get();
  drawLine(10, (h + 20) / 2, w + 10, (h + 20) / 2, brushes.borderHalf.get(), 1, dash);
  drawLine((w + 20) / 2, 10, (w + 20) / 2, h + 10, brushes.borderHalf.get(), 1, dash);
  // With fewer than two anchors, only the empty frame is shown.
  if (curve.anchors.size() < 2) return;
  if (itemTarget.object && window.displaySectionPosition != 0) {
    // Section offsets are scaled by the object's length, taken as at least 1. Offset 30 of a
    // 120-frame span with w = 200 lands at x = 30 / 120 * 200 + 10 = 60.
    const float span = static_cast<float>(std::max(itemTarget.object->end - itemTarget.object->start, 1));
    for (int32_t offset : itemTarget.object->sectionOffsets) {
      const int32_t x = static_cast<int32_t>(std::lroundf(static_cast<float>(offset) / span * w + 10.0f));
      drawLine(x, 10, x, h + 10, brushes.borderHalf.get(), 1, nullptr);
    }
  }
  if (cursorFraction >= 0.0f) {
    const int32_t x = static_cast<int32_t>(std::lroundf(w * cursorFraction)) + 10;
    drawLine(x, 0, x, fullRect.height, brushes.frameCursor.get(), 1, nullptr);
  }
  paintCurve();
  const int32_t n = static_cast<int32_t>(curve.anchors.size());
  // Every anchor is first drawn plain, and the hovered one is drawn again on top with its
  // highlight. The first anchor has no back handle and the last has no front handle.
  for (int32_t i = 0; i < n; ++i) paintAnchor(curve.anchors[i], i < n - 1, i > 0, Kind::kNothing);
  if (hover.kind != Kind::kNothing && hover.index >= 0 && hover.index < n) {
    paintAnchor(curve.anchors[hover.index], hover.index < n - 1, hover.index > 0, hover.kind);
  }
}

void EffectTimeSettingControl::paintCurve() {
  const std::vector<TimeControlCurve::PixelPoint> points = curve.samples();
  const float ox = static_cast<float>(origin.x), oy = static_cast<float>(origin.y);
  // Consecutive samples are joined by straight segments.
  for (size_t j = 1; j < points.size(); ++j) {
    target->drawLine({points[j - 1].x + ox, points[j - 1].y + oy}, {points[j].x + ox, points[j].y + oy},
                     *brushes.anchor.get(), 1.0f, nullptr);
  }
}

void EffectTimeSettingControl::paintAnchor(const ControlAnchor& anchor, bool withNext, bool withPrevious,
                                           int32_t hoverKind) {
  const float ox = static_cast<float>(origin.x), oy = static_cast<float>(origin.y);
  const TimeControlCurve::PixelPoint pixel = curve.toPixel(anchor.x, anchor.y);
  // The handle vector is in curve units. The front handle lies at the anchor plus it and the back
  // handle at the anchor minus it, so both lie on one line.
  const TimeControlCurve::PixelPoint v = curve.toPixelOffset(anchor.dx, anchor.dy);
  const Platform::DrawPoint p{pixel.x + ox, pixel.y + oy};
  const Platform::DrawPoint front{p.x + v.x, p.y + v.y}, back{p.x - v.x, p.y - v.y};
  const auto fill = [this](Platform::DrawPoint centre, float radius, Platform::DrawBrush* brush) {
    if (auto shape = circle(centre, radius)) target->fillGeometry(*shape, *brush);
  };
  const auto ring = [this](Platform::DrawPoint centre, Platform::DrawBrush* brush) {
    if (auto shape = circle(centre, 3.5f)) target->drawGeometry(*shape, *brush, 2.0f, nullptr);
  };
  // A handle line stops 4 pixels short of its end, where the ring is drawn.
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  Platform::DrawBrush* lineBrush = hoverKind != Kind::kNothing ? brushes.anchorSelect.get() : brushes.anchor.get();
  const auto handle = [&](float sign) {
    // A handle shorter than 4 pixels draws no line, only its ring.
    if (length < 4.0f) return;
    // scale shortens the line by exactly 4 pixels: a 20-pixel handle draws 16.
    const float scale = 1.0f - 4.0f / length;
    target->drawLine(p, {p.x + sign * v.x * scale, p.y + sign * v.y * scale}, *lineBrush, 2.0f, nullptr);
  };
  fill(p, 4.0f, brushes.anchor.get());
  if (withPrevious) {
    handle(-1.0f);
    ring(back, brushes.anchorOut.get());
  }
  if (withNext) {
    handle(1.0f);
    ring(front, brushes.anchorIn.get());
  }
  // A hovered handle is filled in its ring's colour. A hovered anchor is filled with the selection
  // brush at radius 5, larger than the plain 4-pixel dot.
  switch (hoverKind) {
    case Kind::kFrontHandle: fill(front, 4.5f, brushes.anchorIn.get()); break;
    case Kind::kBackHandle: fill(back, 4.5f, brushes.anchorOut.get()); break;
    case Kind::kEndAnchor:
    case Kind::kInnerAnchor: fill(p, 5.0f, brushes.anchorSelect.get()); break;
    default: break;
  }
}

}  // namespace Component
