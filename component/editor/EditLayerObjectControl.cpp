/*
 * Draws and handles the object area of the timeline, with one row per visible layer showing its
 * objects, layer ranges, tempo grid, cursor, and the hover and focus marks. Pointer moves keep
 * hover (the object and the part hit), and a press picks a dragType that procMouseDrag dispatches
 * on. The capture's end goes through endDrag and finishDrag. A press on an object begins its drag
 * through beginEditDrag, which opens an undo record that finishDrag commits. Meanwhile
 * appliedLayer and appliedFrame hold what has been applied since the press. Listeners installed in
 * the constructor hold only a weak pointer to alive_, and the player cursor and frame marker save
 * the pixels beneath them so they can be restored.
 */
#include "component/editor/EditLayerObjectControl.h"

#include <algorithm>
#include <cstdlib>

#include "component/editor/EditComponent.h"
#include "component/editor/EditLayerHeaderControl.h"
#include "component/editor/EditLayerObjectMenu.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "media/resource/ResourceService.h"
#include "platform/qt/VirtualKey.h"
#include "render/RenderService.h"
#include "window/StyleBrushSet.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/control/PaintScope.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

using Cursor = Window::WindowMouseService::Cursor;

constexpr int kVirtualKeyLeft = 0x25;
constexpr int kVirtualKeyRight = 0x27;
// Pixel positions far outside any window stay far outside after the conversion to int.
constexpr int64_t kFarPixel = 1 << 28;

// Clamps a 64-bit pixel position before narrowing it: an xOf of 5000000000 becomes 268435456.
int px(int64_t x) { return static_cast<int>(std::clamp<int64_t>(x, -kFarPixel, kFarPixel)); }

bool keyDown(int key) { return Platform::VirtualKey::isDown(key); }
bool ctrlDown() { return keyDown(Platform::VirtualKey::Control); }

// A drag step makes the preview frame being rendered stale: the walk stops at its next object, so the step's
// edit waits for one object at most rather than for a whole frame.
Edit::UpdateSection beginDragSection(Edit::EditService& edit) {
  if (Render::RenderService* render = Render::RenderService::instance()) render->videoWorker.withdrawPreviews();
  return edit.beginUpdateSection();
}

}  // namespace

EditLayerObjectControl::EditLayerObjectControl(Window::WindowControl& parent, EditComponent& owner)
    : WindowControlRenderTarget(parent, owner.headerWidth, 0, 0, 0),
      owner(owner),
      alive_(std::make_shared<EditLayerObjectControl*>(this)) {
  rightButtonEnabled = true;
  wheelEnabled = true;
  contextMenuEnabled = true;
  dropEnabled = true;
  layerHeight = owner.layerHeight;
  const int lineHeight = static_cast<int>(textFormats[Resource::ResourceService::kLayerObject]->getHeight());
  // The object bar starts 6 pixels below the row top, so the label is centred in the rest of the
  // row: layerHeight 32 and a line height of 16 give 6 + 5 = 11.
  labelOffset = 6 + static_cast<int>((layerHeight - 6 - lineHeight) * 0.5);
  // Copies the current focus object; the listeners below keep this copy in step with focus and
  // scene changes.
  focusMirror = owner.scene().focusObject;
  Event::EventService& events = eventService();
  // Each listener locks the weak pointer first, so once the destructor resets alive_ the lock
  // fails and the listener returns without doing anything.
  const std::weak_ptr<EditLayerObjectControl*> weak = alive_;
  events.focusObjectListeners.push_back([weak](std::shared_ptr<Edit::Object>& focused) {
    if (auto self = weak.lock()) (*self)->mirrorFocus(focused);
  });
  events.currentSceneListeners.push_back([weak](int) {
    if (auto self = weak.lock()) (*self)->focusMirror = (*self)->owner.scene().focusObject;
  });
  events.selectObjectListeners.push_back([weak] {
    // Any selection change repaints the whole control.
    if (auto self = weak.lock()) (*self)->owner.inDrawLevel([&] { (*self)->procPaint(); });
  });
}

// Resetting alive_ in the body expires the listeners' weak pointers before any member is
// destroyed.
EditLayerObjectControl::~EditLayerObjectControl() { alive_.reset(); }

TimelineView EditLayerObjectControl::view() const {
  TimelineView v = owner.view();
  // The owner's view, with this control's row height.
  v.layerHeight = layerHeight;
  return v;
}

const std::vector<std::shared_ptr<Edit::Object>>& EditLayerObjectControl::selection() const {
  return owner.scene().selection.objects;
}

Edit::Object* EditLayerObjectControl::singleSelected() const {
  return selection().size() == 1 ? selection().front().get() : nullptr;
}

void EditLayerObjectControl::repaintRow(int32_t layer) {
  owner.inDrawLevel([&] { drawLayerRow(layer); });
}

void EditLayerObjectControl::mirrorFocus(const std::shared_ptr<Edit::Object>& focused) {
  // The old row is repainted only when it differs from the new row, so moving focus within one row
  // repaints that row once.
  if (focused == focusMirror) return;
  const std::shared_ptr<Edit::Object> old = focusMirror;
  focusMirror = focused;
  if (old && (!focused || old->layer != focused->layer)) repaintRow(old->layer);
  if (focused) repaintRow(focused->layer);
}

// ---- pointer

void EditLayerObjectControl::clearHover() {
  if (!hover.object) return;
  const int32_t layer = hover.object->layer;
  hover = {};
  // An object whose layer is -1 has no row to repaint.
  if (layer != -1) repaintRow(layer);
}

void EditLayerObjectControl::procMouseMove(int x, int y) {
  const Edit::Scene& scene = owner.scene();
  const TimelineView v = view();
  // With nothing under the pointer, the hover is cleared.
  std::shared_ptr<Edit::Object> object = hitTestObject(scene, v, x, y);
  if (!object) {
    clearHover();
    return;
  }
  const PartHit hit = hitTestPart(*object, scene.getSceneLayer(object->layer).layer->lock != 0, v, x);
  // Repaints only when the object or its hit part changed. Hovering an object in another row
  // clears and repaints the old row first. trackMouseEvent asks for the later hover and leave
  // events.
  if (object != hover.object || !(hit == hover.hit)) {
    if (hover.object && hover.object->layer != object->layer) clearHover();
    hover = {object, hit};
    repaintRow(object->layer);
    trackMouseEvent();
  }
  // Edges and boundaries show the resize cursor, except while Ctrl is held, because a press then
  // selects instead of resizing.
  if (hit.part != HitPart::Body && !ctrlDown()) mouseService.setCursor(Cursor::SizeWE);
}

void EditLayerObjectControl::procMouseLeave() { clearHover(); }

void EditLayerObjectControl::procMouseHover() {
  // Mode -1 shows the time label whatever showMoveObjectTime is; only mode 0 checks that setting.
  if (hover.object && hover.object->layer != -1 && hover.hit.part != HitPart::Body) showTimeLabel(-1);
}

void EditLayerObjectControl::procLeftDown(int x, int y) {
  Edit::EditService& edit = editService();
  Edit::Scene& scene = owner.scene();
  const bool ctrl = ctrlDown();
  if (hover.object && hover.object->layer != -1) {
    const std::shared_ptr<Edit::Object> object = hover.object;
    // Without Ctrl, a double-click on the focused object clears focus. Otherwise focus is set by a
    // single click when singleClickFocusLayerObject is on, and by a double-click when it is off.
    if (!ctrl) {
      const bool doubleClick = mouseService.doubleClick();
      if (doubleClick && object == scene.focusObject) {
        edit.setFocusObject(nullptr);
      } else if (edit.singleClickFocusLayerObject ? !doubleClick : doubleClick) {
        edit.setFocusObject(object);
      }
    }
    // An edge or boundary press adds the object to the selection and begins the matching drag; the
    // table is indexed by the hit part's value.
    if (hover.hit.part != HitPart::Body && !ctrl) {
      mouseService.startCapture(0, 0, Cursor::SizeWE);
      edit.addSelectObject(object, true);
      static constexpr DragType kEdgeDrags[] = {DragType::Move, DragType::LeftEdge, DragType::RightEdge,
                                                DragType::Boundary};
      beginEditDrag(kEdgeDrags[static_cast<int>(hover.hit.part)], x, y);
      repaintRow(object->layer);
    } else {
      // A body press, or any press with Ctrl held, goes through click selection and starts a move.
      mouseService.startCapture(0, 0, Cursor::Arrow);
      edit.clickSelectObject(this, object, edit.clickLayerObjectSelectGroup != 0);
      beginEditDrag(DragType::Move, x, y);
    }
    return;
  }
  // A press on empty space saves the view. With Ctrl it starts a rectangle selection, with this
  // control as the Ctrl key target so the key's release ends it. Without Ctrl it seeks to the
  // pointer's frame and keeps seeking while dragged.
  mouseService.startCapture(0, 0, Cursor::Arrow);
  dragTop = scene.displayLayer;
  dragLeft = scene.displayFrame;
  if (ctrl) {
    if (mouseService.keyTargetKey() == 0) mouseService.setKeyTarget(this, Platform::VirtualKey::Control);
    rectangle = {};
    rectangle.x0 = x;
    rectangle.y0 = y;
    dragType = DragType::Rectangle;
  } else {
    dragType = DragType::Seek;
    owner.seekByPosition(x);
  }
}

void EditLayerObjectControl::procRightDown(int x, int y) {
  // A right press anywhere pans, including one forwarded from the layer header.
  mouseService.startCapture(x, y, Cursor::SizeAll);
  beginDrag(DragType::Pan, x, y);
}

void EditLayerObjectControl::procMouseDrag(int x, int y) {
  switch (dragType) {
    case DragType::Move:
      // A move with nothing selected only shows the no-entry cursor.
      if (selection().empty()) {
        mouseService.setCursor(Cursor::No);
      } else {
        dragMove(x, y);
      }
      break;
    case DragType::LeftEdge:
    case DragType::RightEdge:
    case DragType::Boundary: {
      // d is the frame under the pointer less the frame already applied. Snapping and the drag's
      // limits can shrink it, and appliedFrame grows only by what was applied. With 100 applied
      // and the pointer at 105, d is 5; if only 3 are allowed, applied becomes 103, and the next
      // step tries the remaining 2.
      int64_t d = view().frameAt(x) - appliedFrame;
      snapFrame(d);
      if (dragType == DragType::LeftEdge) dragLeftEdge(d);
      if (dragType == DragType::RightEdge) dragRightEdge(d);
      if (dragType == DragType::Boundary) dragSectionBoundary(d);
      appliedFrame += d;
      break;
    }
    case DragType::Seek: owner.seekByPosition(x); break;
    case DragType::Rectangle:
      // width and height keep the sign of the drag; left, right, top and bottom are the normalised
      // edges that drawing and selectInRectangle use.
      rectangle.width = x - rectangle.x0;
      rectangle.height = y - rectangle.y0;
      rectangle.left = std::min(rectangle.x0, x);
      rectangle.right = std::max(rectangle.x0, x);
      rectangle.top = std::min(rectangle.y0, y);
      rectangle.bottom = std::max(rectangle.y0, y);
      selectInRectangle();
      break;
    case DragType::Pan: {
      const TimelineView v = view();
      // Pans from the view saved at the press, against the pointer's movement: with dragTop 10,
      // layerHeight 32 and y 70, the top shown layer becomes 8, kept within the extents.
      const int32_t top = clampFirstShown(dragTop - y / layerHeight, owner.layerExtent, owner.visibleLayerCount);
      const int32_t left = clampFirstShown(dragLeft - v.frameSpan(x), owner.frameExtent, owner.visibleFrameCount);
      owner.setView(top, left, owner.scene().cursorFrame);
      break;
    }
    case DragType::None: break;
  }
}

bool EditLayerObjectControl::procCaptureKey(int key) {
  // Only the Left and Right arrows during an edit drag are taken, each nudging the drag by one
  // frame. For any other key the function returns false.
  if (!isEditDrag() || (key != kVirtualKeyLeft && key != kVirtualKeyRight)) return false;
  int64_t d = key == kVirtualKeyLeft ? -1 : 1;
  switch (dragType) {
    case DragType::Move: {
      int32_t dl = 0;
      // The nudge is limited like a pointer move. When nothing moved, d is zeroed so appliedFrame
      // stays where it is.
      if (!moveSelection(dl, d)) d = 0;
      break;
    }
    case DragType::LeftEdge: dragLeftEdge(d); break;
    case DragType::RightEdge: dragRightEdge(d); break;
    default: dragSectionBoundary(d); break;
  }
  appliedFrame += d;
  return true;
}

// Runs when the Ctrl key target is released and ends the drag as a release would.
void EditLayerObjectControl::procKeyRelease() { endDrag(true); }

void EditLayerObjectControl::procCaptureCancel() {
  // endDrag(false) skips clickClearSelectObject. The finishDrag after it also resets drags that
  // endDrag doesn't finish itself.
  endDrag(false);
  finishDrag();
}

void EditLayerObjectControl::procCaptureRelease() {
  endDrag(true);
  finishDrag();
}

void EditLayerObjectControl::procWheel(int x, int, int delta) {
  Edit::Scene& scene = owner.scene();
  const TimelineView v = view();
  if (ctrlDown()) {
    // With Ctrl held, the zoom steps one level down for a delta below 1 and one level up
    // otherwise, around the frame under the pointer.
    owner.zoomAround(scene.zoom.stepLevel(scene.zoom.value, delta < 1 ? -1 : 1), v.frameAt(x));
    return;
  }
  // Without Ctrl, the view scrolls by 100 pixels' worth of frames. Zoom 10000 is one pixel per
  // frame (the conversion in dragMove uses this scale), so that is 100 frames; at zoom 20000 it is
  // 50.
  const int64_t step = 1000000 / v.zoom;
  const int32_t left = clampFirstShown(scene.displayFrame + (delta < 1 ? step : -step), owner.frameExtent,
                                       owner.visibleFrameCount);
  owner.setView(scene.displayLayer, left, scene.cursorFrame);
}

void EditLayerObjectControl::procContextMenu(int x, int y) { EditLayerObjectMenu::showContextMenu(*this, x, y); }

bool EditLayerObjectControl::procDragOver(int x, int y, Window::DropData& drop) {
  return EditLayerObjectMenu::dragOver(*this, x, y, drop);
}

bool EditLayerObjectControl::procDrop(int x, int y, Window::DropData& drop) {
  return EditLayerObjectMenu::drop(*this, x, y, drop);
}

void EditLayerObjectControl::procDragLeave() { EditLayerObjectMenu::dragLeave(*this); }

// ---- drags

void EditLayerObjectControl::beginDrag(DragType type, int x, int y) {
  const Edit::Scene& scene = owner.scene();
  dragType = type;
  dragTop = scene.displayLayer;
  dragLeft = scene.displayFrame;
  const TimelineView v = view();
  // The press layer and frame also start as the applied ones, so later steps add only the
  // difference.
  pressLayer = appliedLayer = v.layerAt(y);
  pressFrame = appliedFrame = v.frameAt(x);
  // Edge and boundary drags show the time label at once.
  if (type == DragType::LeftEdge || type == DragType::RightEdge || type == DragType::Boundary) showTimeLabel(0);
}

void EditLayerObjectControl::beginEditDrag(DragType type, int x, int y) {
  beginDrag(type, x, y);
  // Undo entries for every selected object are pushed before anything changes. selectionRange
  // feeds the move limits, and with a single selected object its start and end at the press are
  // kept for finishDrag's edge event.
  if (!isEditDrag()) return;
  Undo::UndoService& undo = undoService();
  undo.beginRecord();
  for (const auto& object : selection()) undo.pushObjectUndoUpdate(object);
  selectionRange = SelectionRange::of(selection());
  if (const Edit::Object* only = singleSelected()) {
    dragStart = only->start;
    dragEnd = only->end;
  }
}

void EditLayerObjectControl::endDrag(bool release) {
  Edit::Scene& scene = owner.scene();
  bool repaint = false;
  if (rectangle.shown()) {
    rectangle = {};
    repaint = true;
  }
  const bool editDrag = isEditDrag();
  // A drag counts as moved only when it was an edit drag and the pointer really dragged; a plain
  // click leaves moved false.
  const bool moved = editDrag && mouseService.dragStarted();
  if (editDrag) {
    if (!moved && scene.selection.reselected) {
      // A click on a group whose members were partly selected already takes the remembered member out again.
      Edit::Object* pending = scene.selection.reselected;
      scene.selection.reselected = nullptr;
      auto& objects = scene.selection.objects;
      const auto found = std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == pending; });
      if (found != objects.end()) {
        (*found)->selected = 0;
        objects.erase(found);
      }
      repaint = true;
    }
    finishDrag();
  }
  // A release goes through clickClearSelectObject; a cancel doesn't.
  if (release) editService().clickClearSelectObject(this);
  // A move tells the object listeners about no particular object. Otherwise, a cleared rectangle
  // or a changed selection refreshes every row.
  if (moved) {
    std::shared_ptr<Edit::Object> none;
    Event::EventService::fire(eventService().objectUpdateListeners, none);
  } else if (repaint) {
    owner.refreshEdit(-1);
  }
}

void EditLayerObjectControl::finishDrag() {
  // After an edge drag on a single object, the object is told inside an update section which edge
  // was dragged and the frame that edge had at the press. data points to a local that lives only
  // for the call.
  if (dragType == DragType::LeftEdge || dragType == DragType::RightEdge) {
    if (Edit::Object* only = singleSelected()) {
      Edit::UpdateSection section = editService().beginUpdateSection();
      const int32_t frame = dragType == DragType::LeftEdge ? dragStart : dragEnd;
      Effect::EffectEvent event;
      event.code = dragType == DragType::LeftEdge ? Effect::EffectEvent::kStartDragged : Effect::EffectEvent::kEndDragged;
      event.section = &section;
      event.object = only;
      event.data = &frame;
      only->notifyInputEffect(event);
    }
  }
  // Commits the drag's undo record, then resets the drag state and hides any time label.
  if (isEditDrag()) undoService().commit();
  dragType = DragType::None;
  selectionRange = {};
  if (Window::ToolTips::isActive()) Window::ToolTips::hide();
}

void EditLayerObjectControl::dragMove(int x, int y) {
  Edit::Scene& scene = owner.scene();
  const TimelineView v = view();
  // The layer offset runs from the applied layer to the row 3 pixels above the pointer: y 70,
  // layerHeight 32, displayLayer 5 and applied layer 6 give 2 + 5 - 6 = 1.
  int32_t dl = (y - 3) / layerHeight + scene.displayLayer - appliedLayer;
  int64_t df = v.frameAt(x) - appliedFrame;
  snapFrame(df);
  if (keyDown(Platform::VirtualKey::Shift)) {
    // The axis lock keeps the larger of the two movements from the press.
    const int64_t frames = std::llabs(appliedFrame - pressFrame + df);
    // For example, 30 frames at zoom 5000 round to 15 pixels. One layer at 32 pixels is larger, so
    // the frame movement returns to the press frame and only the layer move stays.
    const int64_t framePixels = (frames * v.zoom + 5000) / 10000;
    const int64_t layerPixels = static_cast<int64_t>(std::abs(appliedLayer - pressLayer + dl)) * layerHeight;
    if (layerPixels > framePixels) {
      df = pressFrame - appliedFrame;
    } else {
      dl = pressLayer - appliedLayer;
    }
  }
  int64_t top = scene.displayLayer, left = scene.displayFrame;
  const int height = fullRect.height, width = fullRect.width;
  // Auto-scroll: a pointer at least a full row above the area scrolls up by whole rows, because
  // the division truncates toward zero. A pointer beyond the left or right side scrolls by the
  // frames spanning the overshoot.
  if (y < 0) top = std::max<int64_t>(0, top + y / layerHeight);
  if (y >= height - layerHeight)
    top = std::min<int64_t>(owner.layerExtent - owner.visibleLayerCount, top + 1 + (y - layerHeight - height) / layerHeight);
  if (x < 0) left = std::max<int64_t>(0, left - v.frameSpan(-x));
  if (x >= width) left = std::min<int64_t>(owner.frameExtent - owner.visibleFrameCount, left + v.frameSpan(x - width + 1));
  // Both results are kept at zero or above.
  top = std::max<int64_t>(top, 0);
  left = std::max<int64_t>(left, 0);
  const bool scrolled = top != scene.displayLayer || left != scene.displayFrame;
  // The scroll is written to the scene directly so that moveSelection's refresh draws it. When the
  // selection didn't move, the owner is told of the new view here and redraws layers and frames
  // instead.
  if (scrolled) {
    scene.displayLayer = static_cast<int32_t>(top);
    scene.displayFrame = static_cast<int32_t>(left);
  }
  if (!moveSelection(dl, df) && scrolled) {
    owner.setDisplayLayer(scene.displayLayer, false);
    owner.setDisplayFrame(scene.displayFrame, false);
    owner.redraw(false, true, true, false, -1);
  }
  // moveSelection returns dl and df limited, so the applied values follow only what was actually
  // applied.
  appliedLayer += dl;
  appliedFrame += df;
}

bool EditLayerObjectControl::moveSelection(int32_t& dl, int64_t& df) {
  Edit::Scene& scene = owner.scene();
  if (selection().empty()) {
    dl = 0;
    df = 0;
    return false;
  }
  // limitMove may shrink dl and df, given the offset already applied since the press and the layer
  // extent; if both end up zero, nothing is done.
  limitMove(scene, selectionRange, appliedLayer - pressLayer, appliedFrame - pressFrame, owner.layerExtent, dl, df);
  if (dl == 0 && df == 0) return false;
  const int32_t oldLength = scene.length;
  {
    // The update section closes at the end of this block, before the rows are refreshed. Each
    // object changes layer only when dl is nonzero, is shifted by df, and has its new row marked.
    Edit::UpdateSection section = beginDragSection(editService());
    section.relayout = true;
    section.resetSettingSection = true;
    section.refreshTime = true;
    for (const auto& object : selection()) {
      if (dl != 0) scene.setObjectLayer(object, object->layer + dl);
      object->start = static_cast<int32_t>(object->start + df);
      object->end = static_cast<int32_t>(object->end + df);
      scene.markRow(object->layer, true, false, object->controlObject != 0);
    }
  }
  // A single row is refreshed only when the selection stays on one layer without changing layer,
  // the scene length is unchanged and no control object is selected. In every other case all rows
  // are refreshed.
  const bool oneRow = dl == 0 && selectionRange.minLayer == selectionRange.maxLayer && scene.length == oldLength &&
                      !scene.selection.hasControlObject;
  owner.refreshEdit(oneRow ? selection().front()->layer : -1);
  return true;
}

void EditLayerObjectControl::changeFrames(Edit::Object& object, const std::function<void()>& change) {
  // Uses the same section flags as a move. The section closes when this returns, after the row is
  // marked.
  Edit::UpdateSection section = beginDragSection(editService());
  section.relayout = true;
  section.resetSettingSection = true;
  section.refreshTime = true;
  change();
  owner.scene().markRow(object.layer, true, false, object.controlObject != 0);
}

void EditLayerObjectControl::dragLeftEdge(int64_t& d) {
  Edit::Object* object = singleSelected();
  if (!object) {
    d = 0;
    return;
  }
  Edit::Scene& scene = owner.scene();
  // limitLeftEdge can shrink d to zero, and then nothing changes; the label is still updated.
  d = limitLeftEdge(scene, *object, d);
  if (d != 0) {
    changeFrames(*object, [&] {
      object->start = static_cast<int32_t>(object->start + d);
      // The boundaries keep their frames.
      for (int32_t& offset : object->sectionOffsets) offset = static_cast<int32_t>(offset - d);
    });
    // Refreshes only this row unless a control object is selected.
    owner.refreshEdit(scene.selection.hasControlObject ? -1 : object->layer);
  }
  showTimeLabel(0);
}

void EditLayerObjectControl::dragRightEdge(int64_t& d) {
  Edit::Object* object = singleSelected();
  if (!object) {
    d = 0;
    return;
  }
  Edit::Scene& scene = owner.scene();
  d = limitRightEdge(scene, *object, d);
  if (d != 0) {
    const int32_t oldLength = scene.length;
    changeFrames(*object, [&] { object->end = static_cast<int32_t>(object->end + d); });
    // A change in the scene length also needs every row refreshed.
    owner.refreshEdit(scene.length != oldLength || scene.selection.hasControlObject ? -1 : object->layer);
  }
  showTimeLabel(0);
}

void EditLayerObjectControl::dragSectionBoundary(int64_t& d) {
  Edit::Object* object = singleSelected();
  // i is the 1-based boundary index from the hover hit. An index outside 1 to the offset count, or
  // no single selection, applies nothing.
  const int32_t i = hover.hit.boundary;
  if (!object || i < 1 || i > object->getOffsetCount()) {
    d = 0;
    return;
  }
  d = limitBoundary(*object, i, d);
  if (d != 0) {
    {
      Edit::UpdateSection section = beginDragSection(editService());
      section.resetSettingSection = true;
      section.refreshTime = true;
      // Offsets are stored from the object's start: a boundary at 120, a start of 100 and a d of 4
      // store 24.
      object->sectionOffsets[static_cast<size_t>(i - 1)] =
          static_cast<int32_t>(boundaryFrame(*object, i) + d - object->start);
    }
    owner.refreshEdit(object->layer);
  }
  showTimeLabel(0);
}

void EditLayerObjectControl::snapFrame(int64_t& d) {
  // Snapping needs a hovered object and the snap setting. v starts at the radius, findSnapTarget
  // may replace it, and d changes only when the result is nearer than the radius.
  if (!hover.object || !editService().layerObjectMoveSnap) return;
  const Edit::Scene& scene = owner.scene();
  const Edit::Object& object = *hover.object;
  const int64_t radius = snapRadius(scene.zoom.value);
  int64_t v = radius;
  const TempoGrid grid = owner.tempoGrid();
  const int64_t end = static_cast<int64_t>(object.end) + 1;
  switch (dragType) {
    case DragType::Move:
      // A move checks both the start and the frame after the end, so either side can snap.
      findSnapTarget(scene, object.start + d, v, grid, scene.cursorFrame);
      findSnapTarget(scene, end + d, v, grid, scene.cursorFrame);
      break;
    case DragType::LeftEdge: findSnapTarget(scene, object.start + d, v, grid, scene.cursorFrame); break;
    case DragType::RightEdge: findSnapTarget(scene, end + d, v, grid, scene.cursorFrame); break;
    case DragType::Boundary:
      findSnapTarget(scene, boundaryFrame(object, hover.hit.boundary) + d, v, grid, scene.cursorFrame);
      break;
    default: return;
  }
  if (std::llabs(v) < radius) d += v;
}

void EditLayerObjectControl::selectInRectangle() {
  Edit::EditService& edit = editService();
  const Edit::Scene& scene = owner.scene();
  const TimelineView v = view();
  // Rows come from the rectangle clamped to the control: displayLayer 3, top 40, bottom 100 and
  // layerHeight 32 give layers 4 to 6, capped at the last layer.
  const int32_t firstLayer = scene.displayLayer + std::max(rectangle.top, 0) / layerHeight;
  const int32_t lastLayer =
      std::min(scene.displayLayer + std::min(rectangle.bottom, fullRect.height) / layerHeight, scene.getLayerCount() - 1);
  // Frames span the rectangle clamped to the control width. Each row is scanned from the index
  // findObjectByEndFrame gives for the first frame, while objects start no later than the last
  // frame.
  const int64_t firstFrame = v.frameAt(std::max(rectangle.left, 0));
  const int64_t lastFrame = v.frameAt(std::min(rectangle.right, fullRect.width));
  for (int32_t layer = std::max(firstLayer, 0); layer <= lastLayer; ++layer) {
    const Edit::SceneLayer& row = scene.getSceneLayer(layer);
    for (size_t i = row.findObjectByEndFrame(static_cast<int32_t>(std::max<int64_t>(firstFrame, INT32_MIN)));
         i < row.objects.size() && row.objects[i]->start <= lastFrame; ++i) {
      // The scan only adds to the selection, so shrinking the rectangle deselects nothing.
      if (!row.objects[i]->selected) edit.addSelectObject(row.objects[i], false);
    }
  }
  Event::EventService::fire(eventService().selectObjectListeners);
}

void EditLayerObjectControl::showTimeLabel(int mode) {
  // Mode 0 shows the label only when showMoveObjectTime is on; a body hit shows nothing in any
  // mode.
  if (mode == 0 && !owner.showMoveObjectTime) return;
  if (!hover.object || hover.hit.part == HitPart::Body) return;
  const Edit::Object& object = *hover.object;
  const Edit::Scene& scene = owner.scene();
  const TimelineView v = view();
  // The label's frame is the start for the left edge, the boundary frame for a boundary, and the
  // frame after the end for the right edge.
  int64_t c = object.start;
  if (hover.hit.part == HitPart::Boundary) c = boundaryFrame(object, hover.hit.boundary);
  if (hover.hit.part == HitPart::RightEdge) c = static_cast<int64_t>(object.end) + 1;
  const std::wstring text = dragTimeLabel(c, object.start, scene.videoRate, scene.videoScale);
  int x = fullRect.left + px(v.xOf(c));
  // Placed 3 pixels below the object's row at the frame's x, then converted to screen coordinates
  // when the mouse service has a window.
  int y = fullRect.top + (object.layer - scene.displayLayer + 1) * layerHeight + 3;
  if (Platform::NativeWindow* window = mouseService.window()) window->clientToScreen(x, y);
  Window::ToolTips::show(x, y, text.c_str(), mode);
}

// ---- drawing

void EditLayerObjectControl::procPaint() {
  owner.ensureLayerRows();
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  const int32_t top = owner.scene().displayLayer;
  for (int32_t layer = top; layer < top + owner.visibleLayerCount; ++layer) drawLayerRow(layer);
  // The selection rectangle is drawn last, over the rows.
  if (rectangle.shown()) {
    drawRectangle(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom, brushes.borderSelect.get(), 2,
                  strokeStyleList->styles[1].get());
  }
}

void EditLayerObjectControl::drawLayerRow(int32_t layer) {
  const int32_t top = owner.scene().displayLayer;
  if (layer < 0 || layer >= top + owner.visibleLayerCount || !visible) return;
  const int rowTop = fullRect.top + (layer - top) * layerHeight;
  const std::optional<Window::Rect> clip = rowClip(*this, rowTop, layerHeight);
  if (!clip) return;
  {
    Media::RenderTarget::DrawScope scope(*this, clip->left, clip->top, clip->left + clip->width,
                                         clip->top + clip->height, true);
    origin = {fullRect.left, rowTop};
    paintRow(layer, fullRect.width);
  }
  // The row repaint paints over the area a saved image was taken from, so the image is dropped
  // instead of being restored over the new pixels.
  savedImageHeld_ = false;
}

void EditLayerObjectControl::paintRow(int32_t layer, int width) {
  Edit::Scene& scene = owner.scene();
  const Edit::SceneLayer& row = scene.getSceneLayer(layer);
  const TimelineView v = view();
  const int lh = layerHeight;
  const bool hidden = row.layer->hide != 0;
  Window::StyleBrushSet& b = brushes;
  Platform::TextFormat* format = textFormats[Resource::ResourceService::kLayerObject]->get();
  const int64_t first = v.left;
  // last is one frame past the frame at the right edge, so a partly shown last frame is still
  // drawn.
  const int64_t last = v.frameAt(width) + 1;

  fillRectangle(0, 0, width, lh,
                owner.layerHeader->hoveredLayer == layer ? b.layerHover.get()
                : hidden                                 ? b.layerDisable.get()
                                                         : b.layer.get());
  // Each layer range is drawn from its start to the frame after its end, capped at last; the last
  // layer of a range also gets a bottom line.
  if (owner.displayLayerRange) {
    scene.forEachLayerRange(layer, static_cast<int32_t>(first), static_cast<int32_t>(std::min<int64_t>(last, INT32_MAX)),
                            [&](int32_t start, int32_t end, bool lastLayer) {
                              const int a = px(v.xOf(start));
                              const int r = px(v.xOf(std::min<int64_t>(last, static_cast<int64_t>(end) + 1)));
                              fillRectangle(a, 0, r, lh, b.layerRange.get());
                              drawLine(a + 1, 0, a + 1, lh, b.layerRangeFrame.get(), 2, nullptr);
                              drawLine(r - 1, 0, r - 1, lh, b.layerRangeFrame.get(), 2, nullptr);
                              if (lastLayer) drawLine(a + 2, lh - 1, r - 2, lh - 1, b.layerRangeFrame.get(), 2, nullptr);
                            });
  }
  const TempoGrid grid = owner.tempoGrid();
  if (grid.usable()) {
    const int64_t kFirst = static_cast<int64_t>((first - grid.origin) / grid.length);
    const int64_t kLast = static_cast<int64_t>((last - grid.origin) / grid.length);
    for (int64_t k = kFirst; k <= kLast; ++k) {
      const int x = px(v.xOf(grid.lineFrame(k)));
      const bool bar = grid.barEvery != 0 && k % grid.barEvery == 0;
      drawLine(x, 1, x, lh, bar ? b.border.get() : b.guideLine.get(), 1, strokeStyleList->styles[1].get());
    }
  }
  // Past the scene's length the row is greyed with the disabled brush, and a guide line marks the
  // end.
  const int64_t sceneEnd = v.xOf(static_cast<int64_t>(scene.length) + 1);
  if (sceneEnd <= width) {
    fillRectangle(px(sceneEnd), 0, width, lh, b.layerDisable.get());
    drawLine(px(sceneEnd), 1, px(sceneEnd), lh, b.guideLine.get(), 1, nullptr);
  }
  // A one-pixel line along the row top, placed on pixel centres.
  target->drawLine({origin.x - 0.5f + 0.0f, origin.y + 0.5f}, {origin.x + width + 1.5f, origin.y + 0.5f}, *b.border.get(),
                   1.0f, nullptr);

  // m is where the last sub-pixel object, widened to one pixel, ended, and later objects starting
  // left of m are pushed right or skipped. An object at x 50 to 50 is drawn 50 to 51; a following
  // object at 50 to 60 is drawn 51 to 60; another at 50 to 51 is skipped.
  int64_t m = -100000;
  for (size_t i = row.findObjectByEndFrame(static_cast<int32_t>(std::clamp<int64_t>(first, INT32_MIN, INT32_MAX)));
       i < row.objects.size() && row.objects[i]->start <= last; ++i) {
    const Edit::Object& object = *row.objects[i];
    int64_t l = v.xOf(object.start), r = v.xOf(static_cast<int64_t>(object.end) + 1);
    if (l < m) {
      if (r <= m) continue;
      l = m;
    }
    if (l == r) {
      r = l + 1;
      m = r;
    }
    const int L = px(l), R = px(r);
    const bool selected = object.selected != 0;
    // The object type picks a selected fill and a gradient; any type not listed keeps the control
    // pair.
    const int type = object.getObjectType();
    Platform::DrawBrush* solid = b.objectControlSelect.get();
    Platform::LinearGradientBrush* gradient = b.objectControl.get();
    if (type == 1 || type == 3) {
      solid = b.objectVideoSelect.get();
      gradient = b.objectVideo.get();
    } else if (type == 2) {
      solid = b.objectAudioSelect.get();
      gradient = b.objectAudio.get();
    } else if (type == 4 || type == 6) {
      solid = b.objectVideoFilterSelect.get();
      gradient = b.objectVideoFilter.get();
    } else if (type == 5) {
      solid = b.objectAudioFilterSelect.get();
      gradient = b.objectAudioFilter.get();
    }
    if (selected) {
      fillRectangle(L, 6, R, lh, solid);
    } else {
      fillGradientRectangle(L, 6, R, lh, gradient);
    }
    Effect::EffectBase* head = object.effects.empty() ? nullptr : object.effects.front().get();
    if (!selected) {
      // Bands are painted over unselected objects only, with each gradient reset to run from the
      // band's top to the row bottom. With lh 32, the audio band starts at y 19 and the clipping
      // band at y 28.
      const auto band = [&](Platform::LinearGradientBrush* brush, int from) {
        brush->setStartPoint({0.0f, static_cast<float>(origin.y + from)});
        brush->setEndPoint({0.0f, static_cast<float>(origin.y + lh)});
        fillRectangle(L, from, R, lh, brush);
      };
      if (head && head->kind == 1 && head->media == 3 && head->hasAudio(0)) band(b.objectAudioFade.get(), (lh + 5) / 2 + 1);
      if (object.clipping) band(b.clippingObjectFade.get(), (3 * (lh + 5)) / 4 + 1);
    }
    // The head effect's name is drawn only when more than 4 pixels remain after the 4-pixel inset.
    // It is greyed on a hidden layer or when the head effect is disabled; for head kind 3, only
    // when every effect is disabled.
    if (head && R - (L + 4) > 0) {
      bool disabled = hidden;
      if (!hidden) {
        disabled = head->kind == 3 ? std::all_of(object.effects.begin(), object.effects.end(),
                                                 [](const auto& e) { return e->disable; })
                                   : head->disable;
      }
      const std::wstring name = head->getDisplayName();
      drawText(name.c_str(), format, disabled ? b.textDisable.get() : b.text.get(), L + 4, labelOffset, R - (L + 4),
               lh - labelOffset);
    }
    // Boundary marks are drawn only on objects at least 4 pixels wide.
    if (R - L >= 4) {
      for (int32_t k = 1; k <= object.getOffsetCount(); ++k) {
        drawSectionMark(px(v.cellCentre(boundaryFrame(object, k))), L, R, b.objectSection.get());
      }
    }
  }

  const auto overlaps = [&](const Edit::Object& object) {
    return object.layer == layer && object.start <= last && object.end >= first;
  };
  // The hover mark is an outline for an unselected object, or the dragged edge for a selected one
  // during an edge drag. The hovered boundary gets its mark too, plus a line while that boundary
  // is dragged.
  if (hover.object && hover.object->layer != -1 && overlaps(*hover.object)) {
    const Edit::Object& object = *hover.object;
    const int K = px(v.xOf(object.start)), R = px(v.xOf(static_cast<int64_t>(object.end) + 1));
    const int R1 = K == R ? R + 1 : R;
    if (!object.selected) {
      drawRectangle(K, 6, R1, lh, b.objectHover.get(), 2, nullptr);
    } else if (dragType == DragType::LeftEdge) {
      drawLine(K, 6, K, lh, b.borderSelect.get(), 2, nullptr);
    } else if (dragType == DragType::RightEdge) {
      drawLine(std::max(K, R - 1), 6, std::max(K, R - 1), lh, b.borderSelect.get(), 2, nullptr);
    }
    if (hover.hit.part == HitPart::Boundary) {
      const int p = px(v.cellCentre(boundaryFrame(object, hover.hit.boundary)));
      if (R1 - K >= 4) drawSectionMark(p, K, R1, b.borderSelect.get());
      if (dragType == DragType::Boundary && object.selected) drawLine(p, 6, p, lh, b.borderSelect.get(), 2, nullptr);
    }
  }
  // The focus outline is shown only while the focused object isn't selected.
  if (focusMirror && !focusMirror->selected && overlaps(*focusMirror)) {
    const int K = px(v.xOf(focusMirror->start)), R = px(v.xOf(static_cast<int64_t>(focusMirror->end) + 1));
    const float right = static_cast<float>(K == R ? R + 1 : R) - 0.5f;
    const Platform::DrawPoint outline[4] = {{K + 0.5f, 6.5f}, {right, 6.5f}, {right, lh - 0.5f}, {K + 0.5f, lh - 0.5f}};
    drawPath(outline, 4, b.borderSelect.get(), 1.2f, strokeStyleList->styles[0].get());
  }
  const int64_t cursor = scene.cursorFrame;
  // The edit cursor is a line while a frame is one pixel wide or less, and a filled cell when
  // frames are wider.
  if (cursor >= first && cursor <= last) {
    const int I = px(v.xOf(cursor)), J = px(v.xOf(cursor + 1));
    if (J - I <= 1) {
      drawLine(I, 1, I, lh, b.frameCursor.get(), 1, nullptr);
    } else {
      fillRectangle(I, 1, J, lh, b.frameCursorWide.get());
    }
  }
}

void EditLayerObjectControl::drawSectionMark(int x, int left, int right, Platform::DrawBrush* brush) {
  // A triangle above the bar, from y 2 down to a point at y 6, cut to the object's left and right.
  const Platform::DrawPoint triangle[3] = {{static_cast<float>(std::max(left, x - 4)), 2.0f},
                                           {static_cast<float>(std::min(x + 5, right)), 2.0f},
                                           {x + 0.5f, 6.0f}};
  fillPath(triangle, brush);
}

bool EditLayerObjectControl::restoreSavedImage() {
  // Returns whether a saved image was put back.
  if (!savedImageHeld_) return false;
  savedImage_.popImage();
  savedImageHeld_ = false;
  return true;
}

void EditLayerObjectControl::drawPlayerCursor() {
  const Edit::Scene& scene = owner.scene();
  const TimelineView v = view();
  const int64_t p = scene.playerFrame;
  // Outside the visible frames, or while the control is hidden, nothing is saved or drawn.
  if (p < v.left || p > v.frameAt(fullRect.width) + 1 || !visible) return;
  const int d = px(v.xOf(p)), e = px(v.xOf(p + 1));
  // The pixels under the cursor, one pixel wider than it, are saved first so that
  // restoreSavedImage can take the cursor away again.
  savedOrigin_ = {fullRect.left, fullRect.top};
  savedImage_.pushImage(savedOrigin_, *this, d, e - d + 1, fullRect.height);
  savedImageHeld_ = true;
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  if (e - d < 2) {
    drawLine(d, 1, d, fullRect.height, brushes.playerCursor.get(), 1, nullptr);
  } else {
    fillRectangle(d, 1, e, fullRect.height, brushes.playerCursor.get());
  }
}

void EditLayerObjectControl::drawFrameMarker(int32_t frame) {
  // Any earlier cursor or marker is taken away first, even when the new frame is out of view.
  restoreSavedImage();
  const TimelineView v = view();
  if (frame < v.left || frame > v.frameAt(fullRect.width) + 1 || !visible) return;
  // The marker sits in the middle of the frame's cell: cell edges at 100 and 110 give x 105.
  const int x = px(v.xOf(frame) + (v.xOf(static_cast<int64_t>(frame) + 1) - v.xOf(frame)) / 2);
  savedOrigin_ = {fullRect.left, fullRect.top};
  // A strip 2 pixels wide is saved under the marker.
  savedImage_.pushImage(savedOrigin_, *this, x, 2, fullRect.height);
  savedImageHeld_ = true;
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  drawLine(x, 1, x, fullRect.height, brushes.guideLine.get(), 1, nullptr);
}

}  // namespace Component
