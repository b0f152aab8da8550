/*
 * Draws the owner's picture in the preview pane, with the shown frame's anchors over it, and turns
 * mouse and arrow-key input on those anchors into anchor events for their effects. Painting asks
 * the owning PreviewControl for the picture rectangle and lays the anchors out again whenever that
 * rectangle changes. Hovering, hit tests and drags then work from hitList and anchorList. A drag
 * runs beginDrag, then dragTo for each move or arrow step, then endDrag: beginDrag opens an undo
 * record in which each effect is recorded once, and endDrag commits it. Capture release, capture
 * cancel, key release and the destructor all call endDrag.
 */
#include "component/editor/PreviewVideoControl.h"

#include <algorithm>
#include <cmath>

#include "component/editor/PreviewAnchorLayout.h"
#include "component/editor/PreviewAnchorPainter.h"
#include "component/editor/PreviewControl.h"
#include "component/setting/SettingComponent.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effects/camera/CameraControl.h"
#include "platform/qt/DrawBitmap.h"
#include "platform/qt/DrawSurface.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/VirtualKey.h"
#include "window/StyleBrushSet.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/control/PaintScope.h"

namespace Component {
namespace {

using Layout = PreviewAnchorLayout;
using Platform::VirtualKey;
using Cursor = Window::WindowMouseService::Cursor;

bool keyDown(int key) { return VirtualKey::isDown(key); }

}  // namespace

PreviewVideoControl::PreviewVideoControl(Window::WindowControl& parent, PreviewControl& owner)
    : WindowControlRenderTarget(parent, 0, 0, 0, 0), owner(owner) {
  // Lets the right button reach procRightDown, which drags the camera anchor.
  rightButtonEnabled = true;
}

PreviewVideoControl::~PreviewVideoControl() {
  // A drag that the window's end cuts short still leaves its step, and the undo service recording again.
  if (dragMode != kNoDrag) {
    // An exception leaving a destructor would end the program, so a std::exception from endDrag
    // stops here.
    try {
      endDrag();
    } catch (const std::exception&) {
      // Logged by the exception's builder.
    }
  }
}

// Rebuilds hitList and snapPoints for the current displayRect and pane width. The old hovered
// pointer belonged to the previous hitList, so the anchor is found again by effect, point index
// and flags; if nothing matches, the hover is dropped.
void PreviewVideoControl::updateAnchorLayout() {
  Layout::layout(anchorList, displayRect, static_cast<float>(fullRect.width), hitList, snapPoints);
  if (hoveredEffect) {
    hovered = Layout::findSame(hitList, hoveredEffect, hoveredPoint, hoveredFlags);
    if (!hovered) clearHoverAnchor();
  } else {
    hovered = nullptr;
  }
}

// Pane coordinates are shifted by the visible part's offset inside the full rectangle: x 10 with
// visibleRect.left 40 and fullRect.left 0 tests 50.
const Anchor::AnchorItem* PreviewVideoControl::hitTestAnchor(int x, int y) const {
  const Edit::Scene& scene = *editService().getCurrentScene();
  return findAnchor(anchorList, static_cast<float>(x + visibleRect.left - fullRect.left),
                    static_cast<float>(y + visibleRect.top - fullRect.top), scene.focusObject.get());
}

Anchor::AnchorItem* PreviewVideoControl::findCameraAnchor() const { return Layout::findCamera(hitList); }

// Keeps the effect, point index and flags as well as the pointer, so updateAnchorLayout can find
// the same anchor again. Returns true only on a change, so callers repaint only then.
bool PreviewVideoControl::setHoverAnchor(Item* item) {
  if (item == hovered) return false;
  hovered = item;
  hoveredEffect = item ? item->effect : nullptr;
  hoveredPoint = item ? item->pointIndex : 0;
  hoveredFlags = item ? item->flags : 0;
  return true;
}

void PreviewVideoControl::clearHoverAnchor() { setHoverAnchor(nullptr); }

// True for the whole-object selection anchor of an object that is selected; these are the anchors
// that move together in a group drag.
bool PreviewVideoControl::isSelectionAnchor(const Item& item) const {
  return (item.flags & Item::kSelection) != 0 && item.pointIndex == Item::kAllPoints && item.object &&
         item.object->selected != 0;
}

Anchor::AnchorEvent PreviewVideoControl::makeEvent(const Item& item, int32_t code) const {
  Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(item, code);
  const Edit::Scene& scene = *editService().getCurrentScene();
  event.view = {displayRect.left, displayRect.top, displayRect.right, displayRect.bottom};
  // A pointer to this pane's snapPoints, which updateAnchorLayout refills.
  event.snapPoints = &snapPoints;
  event.sceneWidth = scene.videoWidth;
  event.sceneHeight = scene.videoHeight;
  event.snap = editService().anchorObjectMoveSnap != 0;
  return event;
}

// Within one drag each effect gets a single undo update; recorded_ is cleared at the start and at
// the end of each drag.
void PreviewVideoControl::recordEffect(const std::shared_ptr<Effect::EffectBase>& effect) {
  if (!effect || std::find(recorded_.begin(), recorded_.end(), effect) != recorded_.end()) return;
  recorded_.push_back(effect);
  undoService().pushEffectUndoUpdate(effect);
}

bool PreviewVideoControl::focusOnPress(bool doubleClick) const {
  // An exclusive or: with single-click focus on, a single press focuses and a double press does
  // not; with it off, only a double press focuses. Example: option 1 and doubleClick false give
  // true != false, which is true.
  return (editService().singleClickFocusAnchorObject != 0) != doubleClick;
}

void PreviewVideoControl::beginDrag(int x, int y, int button, Item* item) {
  if (dragMode != kNoDrag) return;
  dragX = dragY = 0;
  keyX_ = keyY_ = 0;
  recorded_.clear();
  // With no item or effect the mouse is captured but dragMode stays kNoDrag, so dragTo ignores the
  // moves.
  if (!item || !item->effect) {
    mouseService.startCapture(x, y, mouseService.windowCursor());
    return;
  }
  Edit::EditService& edit = editService();
  Undo::UndoService& undo = undoService();
  if (button == kRightButton) {
    dragRecords.push_back(makeEvent(*item, Anchor::AnchorEvent::kDragStart));
    mouseService.startCapture(x, y, Cursor::SizeAll);
    dragMode = kRightDrag;
    undo.beginRecord();
    recordEffect(item->effect);
    return;
  }
  // Icon parts, such as the anchor buttons, get one click event and start no capture or drag.
  if ((item->flags & Item::kIconPart) != 0) {
    Anchor::AnchorEvent click = makeEvent(*item, Anchor::AnchorEvent::kClick);
    item->effect->anchorEvent(click);
    return;
  }
  // The item may be replaced by a new frame while the handlers below run: what follows works on copies.
  const std::shared_ptr<Edit::Object> object = item->object;
  const std::shared_ptr<Effect::EffectBase> effect = item->effect;
  const uint32_t flags = item->flags;
  Anchor::AnchorEvent pressed = makeEvent(*item, Anchor::AnchorEvent::kDrag);
  const bool doubleClick = mouseService.doubleClick();
  if (!keyDown(VirtualKey::Control) && focusOnPress(doubleClick)) edit.setFocusObject(object);
  if (doubleClick) {
    Anchor::AnchorEvent event = pressed;
    event.code = Anchor::AnchorEvent::kDoubleClick;
    // An effect that handles the double click ends the press here, without a capture.
    if (effect->anchorEvent(event)) return;
  } else {
    if ((flags & Item::kSelection) != 0 && object) {
      edit.clickSelectObject(this, object, edit.clickAnchorObjectSelectGroup != 0);
    }
    Anchor::AnchorEvent event = pressed;
    event.code = Anchor::AnchorEvent::kClick;
    effect->anchorEvent(event);
  }
  mouseService.startCapture(x, y, Cursor::SizeAll);
  // With a selection, pressing a selection anchor drags every selected whole-object anchor, each
  // with its own event. If hitList holds none of them, the capture stays but nothing is dragged.
  if (!edit.getCurrentScene()->selection.empty() && (flags & Item::kSelection) != 0) {
    std::vector<Item*> selected;
    for (Item* anchor : hitList) {
      if (isSelectionAnchor(*anchor)) selected.push_back(anchor);
    }
    if (selected.empty()) return;
    dragMode = kLeftDrag;
    undo.beginRecord();
    for (Item* anchor : selected) {
      dragRecords.push_back(makeEvent(*anchor, Anchor::AnchorEvent::kDrag));
      recordEffect(anchor->effect);
    }
    return;
  }
  dragRecords.push_back(pressed);
  dragMode = kLeftDrag;
  undo.beginRecord();
  recordEffect(effect);
  // A source-size handle of an output effect also changes the object's first effect, so that
  // effect is recorded for undo too.
  if ((flags & Item::kSourceSize) != 0 && effect->kind == Effect::EffectBase::kOutput && object &&
      !object->effects.empty()) {
    recordEffect(object->effects.front());
  }
}

void PreviewVideoControl::dragTo(int32_t dx, int32_t dy) {
  if (dragMode == kNoDrag) return;
  dragX = dx;
  dragY = dy;
  const bool shift = keyDown(VirtualKey::Shift);
  // dx and dy are totals since the press; the arrow-key steps are added on top. Each record then
  // gets its own copy, constrained by Shift and the record's flags.
  const int32_t sx = dx + keyX_, sy = dy + keyY_;
  Edit::UpdateSection section = editService().beginUpdateSection();
  section.refreshSetting = true;
  section.refreshColor = true;
  // The object is named only when a single record is dragged.
  section.setObject(dragRecords.size() == 1 ? dragRecords.front().object : nullptr);
  for (Anchor::AnchorEvent& record : dragRecords) {
    int32_t ox = sx, oy = sy;
    Layout::constrain(ox, oy, shift, record.flags);
    record.dx = ox;
    record.dy = oy;
    record.view = {displayRect.left, displayRect.top, displayRect.right, displayRect.bottom};
    record.effect->anchorEvent(record);
  }
}

void PreviewVideoControl::endDrag() {
  if (dragMode == kNoDrag) return;
  dragRecords.clear();
  recorded_.clear();
  dragMode = kNoDrag;
  // The undo record is committed only after the drag state is reset.
  undoService().commit();
}

void PreviewVideoControl::procMouseMove(int x, int y) {
  Item* item = const_cast<Item*>(hitTestAnchor(x, y));
  // Repaints only when the hovered anchor changed.
  if (setHoverAnchor(item)) procPaint();
  if (item) trackMouseEvent();
}

void PreviewVideoControl::procMouseDrag(int dx, int dy) { dragTo(dx, dy); }

void PreviewVideoControl::procCaptureCancel() { endDrag(); }

// Each arrow press nudges by one unit, then replays the last mouse delta: dragX 5 after two Right
// presses moves by 7.
bool PreviewVideoControl::procCaptureKey(int key) {
  if (dragMode == kNoDrag) return false;
  switch (key) {
    case VirtualKey::Left: --keyX_; break;
    case VirtualKey::Up: --keyY_; break;
    case VirtualKey::Right: ++keyX_; break;
    case VirtualKey::Down: ++keyY_; break;
    default: return false;
  }
  dragTo(dragX, dragY);
  return true;
}

void PreviewVideoControl::procKeyRelease() {
  endDrag();
  editService().clickClearSelectObject(this);
}

void PreviewVideoControl::procLeftDown(int x, int y) {
  Item* item = hovered;
  // With Ctrl held, ctrlTarget may pick a different anchor than the hovered one.
  if (item && keyDown(VirtualKey::Control)) item = Layout::ctrlTarget(hitList, item);
  if (item) {
    beginDrag(x, y, kLeftButton, item);
  } else if (mouseService.doubleClick()) {
    // A double click on empty picture focuses the camera anchor's object, if there is one.
    if (Item* camera = findCameraAnchor()) editService().setFocusObject(camera->object);
  }
}

void PreviewVideoControl::procRightDown(int x, int y) { beginDrag(x, y, kRightButton, findCameraAnchor()); }

void PreviewVideoControl::procMouseLeave() {
  if (!hovered) return;
  clearHoverAnchor();
  procPaint();
}

void PreviewVideoControl::procCaptureRelease() {
  endDrag();
  finishPress();
}

void PreviewVideoControl::finishPress() {
  editService().clickClearSelectObject(this);
  // Replays the last mouse position, converted to pane terms, so the hover matches the picture
  // after the drag.
  procMouseMove(mouseService.lastMoveX() - visibleRect.left, mouseService.lastMoveY() - visibleRect.top);
}

void PreviewVideoControl::procMouseHover() {
  const Item* item = hovered;
  // Only item-bound anchors that have both an object and an effect get a tooltip.
  if (!item || (item->flags & Item::kItemBound) == 0 || !item->object || !item->effect) return;
  const wchar_t* fixed = nullptr;
  if (item->pointIndex == Item::kClippingButton) {
    fixed = L"クリッピングオブジェクトの視覚化";
  } else if (item->pointIndex == Effect::CameraControl::kFreeViewButton) {
    fixed = L"カメラ制御の視点モードを切り替え\n緑色:カメラ視点\n白色:カメラ視点(編集不可)\n灰色:編集用視点(自由移動)";
  } else if ((item->flags & Item::kScaleSquare) != 0) {
    fixed = (item->flags & Item::kSourceSize) != 0 ? L"サイズの変更" : L"拡大率の変更";
  }
  if (fixed) {
    int x = mouseService.lastMoveX(), y = mouseService.lastMoveY();
    if (Platform::NativeWindow* window = mouseService.window()) window->clientToScreen(x, y);
    Window::ToolTips::show(x, y + Platform::NativeWindow::cursorHeight(), fixed, -1);
    return;
  }
  Effect::EffectBase* named = item->effect.get();
  // An output effect is named by the object's first effect, as in beginDrag's source-size case.
  if (named->kind == Effect::EffectBase::kOutput && !item->object->effects.empty()) {
    named = item->object->effects.front().get();
  }
  const std::wstring text = editService().getLayerName(item->object->layer) + L" : " + named->getDisplayName();
  Window::ToolTips::showAtCursor(text.c_str());
}

// Width and height are rounded. When the area is at least as large as the picture, it is drawn
// directly and the cache is dropped. Otherwise a scaled copy is kept and remade only when
// bitmapGeneration or the size changes. If createScaled fails, nothing is drawn.
void PreviewVideoControl::drawSmoothed(Platform::DrawBitmap& picture, const DisplayRect& rect) {
  const int width = static_cast<int>(std::lround(rect.right - rect.left));
  const int height = static_cast<int>(std::lround(rect.bottom - rect.top));
  if (width <= 0 || height <= 0) return;
  const float left = std::round(rect.left) + static_cast<float>(origin.x);
  const float top = std::round(rect.top) + static_cast<float>(origin.y);
  const Platform::DrawRect to{left, top, left + static_cast<float>(width), top + static_cast<float>(height)};
  if (width >= picture.width() && height >= picture.height()) {
    // A fitted picture enlarged into a large area: nothing to average, and no enlarged copy made per frame.
    smoothed_.reset();
    target->drawBitmap(picture, to, 1.0f, Platform::InterpolationMode::Linear);
    return;
  }
  // Resampled once per picture and size, then copied pixel for pixel: a repaint (hover, selection) costs a copy.
  if (!smoothed_ || smoothedGeneration_ != owner.bitmapGeneration || smoothed_->width() != width ||
      smoothed_->height() != height) {
    if (picture.createScaled(width, height, &smoothed_) < 0) smoothed_.reset();
    smoothedGeneration_ = owner.bitmapGeneration;
  }
  if (!smoothed_) return;
  target->drawBitmap(*smoothed_, to, 1.0f, Platform::InterpolationMode::NearestNeighbor);
}

void PreviewVideoControl::procPaint() {
  if (!visible) return;
  // Before the paint's own level: the rectangle decides whether the bars show, which may resize this pane.
  const DisplayRect rect = owner.getDisplayRect();
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  fillRectangle(0, 0, fullRect.width, fullRect.height, brushes.outsideDisplay.get());
  Platform::DrawBitmap* picture = owner.bitmap.get();
  // Without a picture only the background is painted, so no anchors are drawn either.
  if (!picture || picture->width() <= 0 || picture->height() <= 0) return;
  const float ox = static_cast<float>(origin.x), oy = static_cast<float>(origin.y);
  if (PreviewView::shownZoom(*owner.zoom) < 100) {
    drawSmoothed(*picture, rect);
  } else {
    // Enlarged pictures keep their pixels sharp.
    target->drawBitmap(*picture, {ox + rect.left, oy + rect.top, ox + rect.right, oy + rect.bottom}, 1.0f,
                       Platform::InterpolationMode::NearestNeighbor);
  }
  // The anchors are laid out again only when the picture rectangle moved or changed size.
  if (!(rect == displayRect)) {
    displayRect = rect;
    updateAnchorLayout();
  }
  Edit::EditService& edit = editService();
  DrawState state;
  state.current = hovered;
  // The setting window's shown point and section view mode are used only while that window has a
  // target.
  if (const SettingComponent* setting = SettingComponent::instance(); setting && setting->target) {
    state.currentPoint = setting->shownPoint;
    state.displayMode = setting->sectionViewMode;
  }
  state.hideOthersWhileHovering = edit.mouseHoverHideOtherAnchor != 0;
  state.origin = {ox, oy};
  state.isSelected = [](const Edit::Object* object) { return object && object->selected != 0; };
  Platform::StrokeStyle* dashed = strokeStyleList->styles[1].get();
  PreviewAnchorPainter painter(*this, brushes, dashed);
  drawAnchors(painter, anchorList, state);
}

}  // namespace Component
