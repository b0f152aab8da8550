/*
 * The timeline window: it builds layout strips holding the scroll bars, the time and zoom gauges,
 * the scene button, the layer header and the object area, and keeps the scene's first shown layer
 * and frame, cursor and zoom in step with the scroll bars. setDisplayLayer and setDisplayFrame
 * work out how many rows and frames fit, grow the scroll extents and clamp the start; setView
 * compares the values before and after so that redraw repaints only the parts that changed.
 * Event-service listeners and the timeline-pointer hook point back at the window; all are guarded
 * through alive_ or cleared in the destructor.
 */
#include "component/editor/EditComponent.h"

#include <algorithm>

#include "component/editor/EditLayerHeaderControl.h"
#include "component/editor/EditLayerObjectControl.h"
#include "component/editor/TimeGaugeControl.h"
#include "edit/EditCommand.h"
#include "edit/Scene.h"
#include "system/SettingService.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"
#include "window/WindowMouseService.h"
#include "window/control/LayoutControl.h"
#include "window/control/RectControl.h"
#include "window/control/ScrollBarControl.h"
#include "window/control/ZoomGaugeControl.h"
#include "window/dialog/DialogItemInteger.h"
#include "window/dialog/DialogItemNumber.h"
#include "window/dialog/GridTempDialog.h"
#include "window/menu/BaseMenu.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

const Window::WindowClientLayout kLayout{0.2f, 0.7f, 0.5f, 1.0f, static_cast<int32_t>(Window::DockArea::Bottom), true};

// A required "Layout" value of the style (scaled for the display by the settings service).
int styleLayout(const char* key) {
  return System::Service<Setting::SettingService>::get()->layout().getValue(key).toInt();
}

// A listener that does nothing once the window is gone (the event service's lists are never emptied).
template <class Owner, class... Args>
std::function<void(Args...)> guarded(const std::shared_ptr<Owner*>& alive, void (*call)(Owner&, Args...)) {
  // Only a weak pointer to the cell holding the window is captured. Once the destructor resets
  // alive_, lock() fails and the call is skipped, so listeners left in the event lists never reach
  // a destroyed window.
  return [weak = std::weak_ptr<Owner*>(alive), call](Args... args) {
    if (auto owner = weak.lock()) call(**owner, args...);
  };
}

}  // namespace

// The horizontal span is the visible rectangle cut to the full rectangle; the vertical span is the
// visible rectangle cut to the row [top, top+height). For example, visible top 100 and height 200
// with a row at top 280 and height 40 gives a 20-pixel strip from 280 to 300. An empty span or a
// hidden control gives nullopt.
std::optional<Window::Rect> rowClip(const Window::WindowControl& control, int top, int height) {
  const Window::Rect& v = control.visibleRect;
  const int left = std::max(v.left, control.fullRect.left);
  const int right = std::min(v.left + v.width, control.fullRect.left + control.fullRect.width);
  const int upper = std::max(v.top, top), lower = std::min(v.top + v.height, top + height);
  if (left >= right || upper >= lower || !control.visible) return std::nullopt;
  return Window::Rect{left, upper, right - left, lower - upper};
}

EditComponent::SceneButtonControl::SceneButtonControl(Window::WindowControl& parent, EditComponent& owner)
    : TextButtonControl(parent, 0, 2, -3, -4, 2), owner(owner) {
  contextMenuEnabled = true;
}

// The tooltip is read again on each hover, so it shows the scene's current info text.
void EditComponent::SceneButtonControl::procMouseHover() {
  toolTip = owner.scene().getInfoText();
  TextButtonControl::procMouseHover();
}

// Builds the scene's context menu from the edit service's items; an empty text becomes a
// separator, the same rule menuInserter follows.
void EditComponent::SceneButtonControl::procContextMenu(int, int) {
  Window::PopupMenu popup;
  owner.editService().addSceneMenuItem(owner.scene(), [&](const std::wstring& text, std::function<void()> command,
                                                         bool enabled) {
    if (text.empty()) {
      popup.insertSeparator();
    } else {
      popup.enableItem(popup.insertItem(text.c_str(), std::move(command)), enabled);
    }
  });
  popup.show();
}

// The row height is kept at 1 or more because it is passed to visibleLayerCount. The scroll bar
// size falls back to 20 when the style metric is not positive. alive_ holds this window for the
// guarded listeners.
EditComponent::EditComponent()
    : WindowClientRenderTarget(L"レイヤー編集", "Window.edit", kLayout),
      gaugeHeight(styleLayout("TimeGaugeHeight")),
      headerWidth(styleLayout("LayerHeaderWidth")),
      layerHeight(std::max(1, styleLayout("LayerHeight"))),
      scrollBarSize(Window::StyleMetrics::scrollBarSize > 0 ? Window::StyleMetrics::scrollBarSize : 20),
      controls(depth, &pixelRect, &pixelRect),
      alive_(std::make_shared<EditComponent*>(this)) {
  config.load();
  const int s = scrollBarSize, g = gaugeHeight, hw = headerWidth;
  mainArea = std::make_unique<Control::LayoutControl>(controls, 0, 0, -s, -s);
  topStrip = std::make_unique<Control::LayoutControl>(*mainArea, 0, 0, 0, g);
  layerStrip = std::make_unique<Control::LayoutControl>(*mainArea, 0, g, 0, 0);
  bottomStrip = std::make_unique<Control::LayoutControl>(controls, 0, -s, -s, 0);
  // The four layout containers are taken off the mouse service, so they are not mouse targets
  // themselves.
  for (Window::WindowMouse* layout : {static_cast<Window::WindowMouse*>(mainArea.get()), static_cast<Window::WindowMouse*>(topStrip.get()),
                                      static_cast<Window::WindowMouse*>(layerStrip.get()), static_cast<Window::WindowMouse*>(bottomStrip.get())})
    layout->mouseService.unregisterMouse(layout);
  verticalBar = std::make_unique<Control::ScrollBarControl>(controls, -s, 0, s);
  corner = std::make_unique<Control::RectControl>(*topStrip, 0, 0, hw, 0);
  corner->backgroundBrush = brushes.background.get();
  sceneButton = std::make_unique<SceneButtonControl>(*corner, *this);
  timeGauge = std::make_unique<Control::TimeGaugeControl>(*topStrip, hw, 0, 0, 0);
  layerHeader = std::make_unique<EditLayerHeaderControl>(*layerStrip, *this);
  objectArea = std::make_unique<EditLayerObjectControl>(*layerStrip, *this);
  // The time gauge is tied to the object area, which must already exist at this point.
  timeGauge->target = objectArea.get();
  zoomGauge = std::make_unique<Control::ZoomGaugeControl>(*bottomStrip, 0, 0, hw, 0);
  horizontalBar = std::make_unique<Control::ScrollBarControl>(*bottomStrip, hw, -s, 0, s);

  zoomGauge->zoom = Edit::FrameZoom().value;
  // A scroll position is clamped against the extent and the visible count before it becomes the
  // first shown layer or frame. setView then redraws only what moved, and the cursor is kept.
  verticalBar->onScroll = [this](Control::ScrollBarControl&, int p) {
    setView(clampFirstShown(p, layerExtent, visibleLayerCount), scene().displayFrame, scene().cursorFrame);
  };
  horizontalBar->onScroll = [this](Control::ScrollBarControl&, int p) {
    setView(scene().displayLayer, clampFirstShown(p, frameExtent, visibleFrameCount), scene().cursorFrame);
  };
  zoomGauge->onZoom = [this](Control::ZoomGaugeControl&, Edit::FrameZoom& zoom) { zoomAround(zoom, scene().cursorFrame); };
  sceneButton->caption = scene().name;
  sceneButton->onClick = [this](Control::ButtonControl&) { showSceneMenu(); };
  // A hover change repaints only that layer's row in the object area and its header, inside one
  // draw level.
  layerHeader->onHoverChanged = [this](int32_t layer) {
    inDrawLevel([&] {
      objectArea->drawLayerRow(layer);
      layerHeader->drawLayerHeader(layer);
    });
  };

  Event::EventService& events = eventService();
  // A layer update repaints only the header. An object update further down goes through
  // refreshEdit(-1), which recomputes the extents and repaints the whole object area.
  events.layerUpdateListeners.push_back(guarded<EditComponent>(alive_, +[](EditComponent& c) { c.layerHeader->procPaint(); }));
  events.currentFrameListeners.push_back(guarded<EditComponent, int>(alive_, +[](EditComponent& c, int frame) { c.followCursor(frame); }));
  events.objectUpdateListeners.push_back(guarded<EditComponent, std::shared_ptr<Edit::Object>&>(
      alive_, +[](EditComponent& c, std::shared_ptr<Edit::Object>&) { c.refreshEdit(-1); }));
  events.currentSceneListeners.push_back(guarded<EditComponent, int>(alive_, +[](EditComponent& c, int) { c.refreshScene(); }));
  // Only playback frames move the timeline; preview renders are ignored here.
  events.renderFrameListeners.push_back(guarded<EditComponent, Render::RenderTaskType, int>(
      alive_, +[](EditComponent& c, Render::RenderTaskType type, int frame) {
        if (type == Render::RenderTaskType::Playback) c.followPlayback(frame);
      }));
  // When playback stops, the object area puts back its saved image, which removes the playback
  // cursor drawn over it.
  events.playStateListeners.push_back(guarded<EditComponent, bool>(alive_, +[](EditComponent& c, bool playing) {
    if (!playing) c.objectArea->restoreSavedImage();
  }));
  // Cleared in the destructor, so the hook never calls into a destroyed window.
  Edit::EditHooks::get().getTimelinePointer = [this] { return pointer(); };
  updatePosition(true);
}

// The hook and alive_ are dropped first, so nothing outside reaches the window while it is torn
// down. After that, the controls go before the strips that hold them, the reverse of construction.
EditComponent::~EditComponent() {
  Edit::EditHooks::get().getTimelinePointer = nullptr;
  alive_.reset();
  horizontalBar.reset();
  zoomGauge.reset();
  objectArea.reset();
  layerHeader.reset();
  timeGauge.reset();
  sceneButton.reset();
  corner.reset();
  verticalBar.reset();
  bottomStrip.reset();
  layerStrip.reset();
  topStrip.reset();
  mainArea.reset();
}

// The last mouse-move position counts only while the window shows and that position lies inside
// the object area's visible rectangle, whose right and bottom edges are excluded. The result
// carries the area's full rectangle and the row height.
std::optional<Edit::TimelinePointer> EditComponent::pointer() const {
  const Window::WindowMouseService& mouse = objectArea->mouseService;
  const int x = mouse.lastMoveX(), y = mouse.lastMoveY();
  const Window::Rect& shown = objectArea->visibleRect;
  if (isHidden() || !objectArea->visible || x < shown.left || x >= shown.left + shown.width || y < shown.top ||
      y >= shown.top + shown.height)
    return std::nullopt;
  const Window::Rect& area = objectArea->fullRect;
  return Edit::TimelinePointer{x, y, area.left, area.top, area.width, area.height, layerHeight};
}

TimelineView EditComponent::view() const {
  const Edit::Scene& s = scene();
  return {s.displayFrame, s.displayLayer, s.zoom.value, layerHeight};
}

TempoGrid EditComponent::tempoGrid() const {
  // With the grid hidden, an empty grid is returned.
  if (!tempoGridShown) return {};
  const Edit::Scene& s = scene();
  return TempoGrid::make(view(), s.videoRate, s.videoScale, tempoBeatPerMinute, tempoBeatTime, tempoOffsetTime);
}

// Fits the rows between the gauge and the horizontal bar. The extent only grows unless force is
// set. The top is then clamped. Returns false when the vertical bar already shows this start and
// maximum, and callers use that to skip repainting.
bool EditComponent::setDisplayLayer(int32_t top, bool force) {
  Edit::Scene& s = scene();
  visibleLayerCount = Component::visibleLayerCount(pixelRect.height - gaugeHeight - scrollBarSize, layerHeight);
  const int32_t wanted = wantedExtent(visibleLayerCount, s.lastLayer);
  if (layerExtent < wanted || force) layerExtent = wanted;
  s.displayLayer = clampFirstShown(top, layerExtent, visibleLayerCount);
  if (verticalBar->viewStart == s.displayLayer && verticalBar->maximum == layerExtent) return false;
  // Taking the minimum and maximum against 0 keeps the bar's range valid even for a negative
  // extent.
  verticalBar->minimum = std::min(layerExtent, 0);
  verticalBar->maximum = std::max(layerExtent, 0);
  verticalBar->setViewRange(verticalBar->viewStart, verticalBar->viewEnd);
  verticalBar->setViewRange(s.displayLayer, s.displayLayer + visibleLayerCount);
  return true;
}

// Same scheme as setDisplayLayer, but the visible frame count depends on the zoom and an equal
// extent is also rewritten. Range listeners fire whenever the first frame or the count changes,
// even when the bar needs no update.
bool EditComponent::setDisplayFrame(int32_t left, bool force) {
  Edit::Scene& s = scene();
  visibleFrameCount = Component::visibleFrameCount(pixelRect.width - headerWidth - scrollBarSize, s.zoom.value);
  const int32_t wanted = wantedExtent(visibleFrameCount, s.length);
  if (frameExtent <= wanted || force) frameExtent = wanted;
  left = clampFirstShown(left, frameExtent, visibleFrameCount);
  const bool same = left == s.displayFrame && visibleFrameCount == s.displayFrameCount;
  s.displayFrame = left;
  s.displayFrameCount = visibleFrameCount;
  if (!same) Event::EventService::fire(eventService().timelineRangeListeners, left, visibleFrameCount);
  if (horizontalBar->viewStart == left && horizontalBar->maximum == frameExtent) return false;
  horizontalBar->minimum = std::min(frameExtent, 0);
  horizontalBar->maximum = std::max(frameExtent, 0);
  horizontalBar->setViewRange(horizontalBar->viewStart, horizontalBar->viewEnd);
  horizontalBar->setViewRange(left, left + visibleFrameCount);
  horizontalBar->wheelStep = 100;
  return true;
}

// The visible frame count depends on the zoom, so setDisplayFrame is run again to clamp the first
// frame against it.
void EditComponent::setFrameZoom(const Edit::FrameZoom& zoom) {
  Edit::Scene& s = scene();
  s.zoom = zoom;
  zoomGauge->zoom = zoom.value;
  zoomGauge->level = Edit::FrameZoom::indexOf(zoom.value);
  setDisplayFrame(s.displayFrame, false);
}

// A hidden window paints nothing. Otherwise paint runs inside one draw scope over the whole
// window.
void EditComponent::inDrawLevel(const std::function<void()>& paint) {
  if (isHidden()) return;
  Media::RenderTarget::DrawScope scope(*this, pixelRect.left, pixelRect.top, pixelRect.left + pixelRect.width,
                                       pixelRect.top + pixelRect.height, true);
  paint();
}

void EditComponent::paintChildren() {
  inDrawLevel([this] {
    for (Window::WindowControl* child : controls.children) child->procPaint();
  });
}

// A layer change repaints the vertical bar and the header and forces a full object-area paint. A
// frame or cursor change repaints the horizontal bar, the gauge and the object area. Otherwise,
// changed objects repaint one row when row is 0 or more, and the whole area when it is negative.
void EditComponent::redraw(bool objectsChanged, bool layerChanged, bool frameChanged, bool cursorChanged,
                           int32_t row) {
  inDrawLevel([&] {
    if (layerChanged) {
      verticalBar->procPaint();
      layerHeader->procPaint();
      objectsChanged = true;
      row = -1;
    }
    if (frameChanged || cursorChanged) {
      horizontalBar->procPaint();
      timeGauge->procPaint();
      objectArea->procPaint();
    } else if (objectsChanged) {
      if (row < 0) {
        objectArea->procPaint();
      } else {
        objectArea->drawLayerRow(row);
      }
    }
  });
  // followCursor compares against this value to skip a frame it has already drawn.
  lastDrawnCursor = scene().cursorFrame;
}

// Layer, then frame, then the cursor, which is clamped to [0, length]: with length 300, a cursor
// of 500 becomes 300, and a negative length pins it to 0. A redraw happens only if one of the
// three values changed.
void EditComponent::setView(int32_t top, int32_t left, int32_t cursor) {
  Edit::Scene& s = scene();
  const int32_t oldTop = s.displayLayer, oldLeft = s.displayFrame, oldCursor = s.cursorFrame;
  setDisplayLayer(top, false);
  setDisplayFrame(left, false);
  s.cursorFrame = std::clamp(cursor, 0, std::max(s.length, 0));
  const bool layerChanged = s.displayLayer != oldTop, frameChanged = s.displayFrame != oldLeft;
  const bool cursorChanged = s.cursorFrame != oldCursor;
  if (layerChanged || frameChanged || cursorChanged) redraw(false, layerChanged, frameChanged, cursorChanged, -1);
}

// The forced passes rebuild both extents from the current scene. The cursor is clamped again in
// case the scene got shorter, and any clamp counts as a cursor change for redraw.
void EditComponent::refreshEdit(int32_t row) {
  Edit::Scene& s = scene();
  const bool layerChanged = setDisplayLayer(s.displayLayer, true);
  const bool frameChanged = setDisplayFrame(s.displayFrame, true);
  const int32_t clamped = std::clamp(s.cursorFrame, 0, std::max(s.length, 0));
  const bool cursorClamped = clamped != s.cursorFrame;
  s.cursorFrame = clamped;
  redraw(true, layerChanged, frameChanged, cursorClamped, row);
}

void EditComponent::refreshScene() {
  Edit::Scene& s = scene();
  // The zoom is applied first, so the visible frame count belongs to the new scene before the
  // forced passes.
  setFrameZoom(s.zoom);
  setDisplayLayer(s.displayLayer, true);
  setDisplayFrame(s.displayFrame, true);
  sceneButton->caption = s.name;
  paintChildren();
  lastDrawnCursor = s.cursorFrame;
}

// A frame before the first shown frame, or past first frame plus the visible count, recentres the
// view: with 200 frames visible, frame 1000 gives a first frame of 900 before clamping. The
// comparison is done in 64 bits so the sum cannot overflow.
void EditComponent::followCursor(int32_t frame) {
  if (frame == lastDrawnCursor) return;
  Edit::Scene& s = scene();
  if (frame < s.displayFrame || static_cast<int64_t>(frame) > static_cast<int64_t>(s.displayFrame) + visibleFrameCount) {
    setDisplayFrame(static_cast<int32_t>(frame - visibleFrameCount / 2), false);
    redraw(false, false, true, true, -1);
    return;
  }
  inDrawLevel([this] {
    horizontalBar->procPaint();
    timeGauge->procPaint();
    objectArea->procPaint();
  });
  lastDrawnCursor = s.cursorFrame;
}

// Out of view, the frame becomes the left edge instead of the centre. In view, the saved image is
// restored, and when none exists the objects are redrawn. In both cases the playback cursor is
// then drawn on top.
void EditComponent::followPlayback(int32_t frame) {
  Edit::Scene& s = scene();
  if (frame < s.displayFrame || static_cast<int64_t>(frame) > static_cast<int64_t>(s.displayFrame) + visibleFrameCount) {
    setDisplayFrame(frame, false);
    redraw(false, false, true, true, -1);
  } else if (!objectArea->restoreSavedImage()) {
    redraw(true, false, false, false, -1);
  }
  objectArea->drawPlayerCursor();
}

// d is the frame span of x measured from the left edge. An x left of the area scrolls back by the
// span of -x, and an x past its right edge scrolls forward by the span of the overshoot plus one,
// with the first frame capped at frameExtent minus visibleFrameCount. The cursor is then clamped
// to the scene length and announced to the current-frame listeners.
void EditComponent::seekByPosition(int x) {
  Edit::Scene& s = scene();
  const TimelineView v = view();
  const int64_t d = v.frameSpan(x);
  if (s.displayFrame + d == s.cursorFrame) return;
  int64_t left = s.displayFrame;
  const int width = objectArea->fullRect.width;
  if (x < 0) {
    left = std::max<int64_t>(0, s.displayFrame - v.frameSpan(-x));
  } else if (x >= width) {
    left = std::min<int64_t>(static_cast<int64_t>(frameExtent) - visibleFrameCount,
                             s.displayFrame + v.frameSpan(static_cast<int64_t>(x) - width + 1));
  }
  const int64_t cursor = s.displayFrame + d;
  setView(s.displayLayer, static_cast<int32_t>(std::max<int64_t>(left, 0)),
          static_cast<int32_t>(std::clamp<int64_t>(cursor, 0, INT32_MAX)));
  s.cursorFrame = static_cast<int32_t>(std::clamp<int64_t>(cursor, 0, std::max(s.length, 0)));
  Event::EventService::fire(eventService().currentFrameListeners, static_cast<int>(s.cursorFrame));
}

void EditComponent::zoomAround(const Edit::FrameZoom& zoom, int64_t frame) {
  Edit::Scene& s = scene();
  const int64_t old = s.zoom.value, oldLeft = s.displayFrame;
  setFrameZoom(zoom);
  // Keeps frame at the same pixel; the formulas treat zoom/10000 as pixels per frame. For example,
  // with frame 1000, a first frame of 800 and an old zoom of 10000, x is 200 (rounded to nearest);
  // at a new zoom of 20000 the first frame becomes 1000 − 100 = 900.
  const int64_t x = ((frame - oldLeft) * old + 5000) / 10000;
  setDisplayFrame(static_cast<int32_t>(std::clamp<int64_t>(frame - x * 10000 / s.zoom.value, 0, INT32_MAX)), false);
  inDrawLevel([this] {
    zoomGauge->procPaint();
    horizontalBar->procPaint();
    timeGauge->procPaint();
    objectArea->procPaint();
  });
}

// Returns early while the extent is non-negative and below the layer count. Otherwise the scene is
// extended to the extent, capped at the last allowed layer, but only if that layer is not there
// yet.
void EditComponent::ensureLayerRows() {
  Edit::Scene& s = scene();
  if (layerExtent >= 0 && layerExtent < s.getLayerCount()) return;
  const int32_t last = std::min(layerExtent, Edit::LayerObjectManager::kMaxLayerCount - 1);
  if (last < s.getLayerCount()) return;
  // Only the render passes are kept out; nothing is refreshed and playback goes on.
  editService().editLock.lockExclusive();
  try {
    s.extendLayer(last);
  } catch (...) {
    editService().editLock.unlockExclusive();
    throw;
  }
  editService().editLock.unlockExclusive();
}

// The grid flag is changed through the edit command, then everything is repainted, because the
// grid appears in more than one control.
void EditComponent::toggleTempoGrid() {
  Edit::EditCommand::setTempoGrid(tempoGridShown);
  paintChildren();
}

// Tempo is limited to 1 to 1000, beats to 0 to 100 and the offset to ±3600. A cancelled dialog
// leaves all three values as they were.
void EditComponent::showTempoGridDialog() {
  Dialog::GridTempDialog dialog(L"グリッド(BPM)の設定");
  Dialog::DialogItemNumber* tempo = dialog.addItemNumber(L"テンポ", static_cast<double>(tempoBeatPerMinute), 1.0, 1000.0);
  Dialog::DialogItemInteger* beats = dialog.addInteger(L"拍子", tempoBeatTime, 0, 100);
  Dialog::DialogItemNumber* offset = dialog.addItemNumber(L"基準時間", static_cast<double>(tempoOffsetTime), -3600.0, 3600.0);
  if (!dialog.create(0)) return;
  tempoBeatPerMinute = static_cast<float>(tempo->value);
  tempoBeatTime = beats->value;
  tempoOffsetTime = static_cast<float>(offset->value);
  paintChildren();
}

void EditComponent::showSceneMenu() {
  Window::PopupMenu popup;
  for (const auto& s : editService().project.getSceneList()) {
    const int32_t id = s->id;
    // The scene id is captured by value, so the command switches to that scene even if the list
    // changes later. The current scene is shown checked.
    const Window::MenuItem item = popup.insertItem(s->name.c_str(), [this, id] { editService().updateScene(id); });
    popup.checkItem(item, s.get() == &scene());
  }
  popup.show();
}

void EditComponent::procPaint() { paintChildren(); }

// The layout is run both before and after the view ranges are recomputed for the new size.
void EditComponent::procMove() {
  controls.updateLayout();
  Edit::Scene& s = scene();
  setDisplayLayer(s.displayLayer, true);
  setDisplayFrame(s.displayFrame, true);
  setFrameZoom(s.zoom);
  controls.updateLayout();
}

void EditComponent::appendWindowMenu(Window::BaseMenu& menu) {
  menu.checkItem(menu.insertItem(L"グリッド(BPM)の表示", [this] { toggleTempoGrid(); }), tempoGridShown != 0);
  menu.insertSeparator();
  Window::BaseMenu options(menu, L"オプション");
  options.insertItem(L"グリッド(BPM)の設定", [this] { showTempoGridDialog(); });
  options.insertSeparator();
  Edit::EditService& edit = editService();
  // Each toggle flips the referenced field between 0 and 1. Only the layer-range display repaints,
  // since it changes what the timeline draws; the fields belong to the edit service or this
  // window, so the references stay valid while the menu exists.
  const auto toggle = [&](const wchar_t* caption, int& value, bool repaint) {
    options.checkItem(options.insertItem(caption, [this, &value, repaint] {
                        value = value ? 0 : 1;
                        if (repaint) paintChildren();
                      }),
                      value != 0);
  };
  toggle(L"シングルクリックでオブジェクトをフォーカス(レイヤー)", edit.singleClickFocusLayerObject, false);
  toggle(L"クリック時にオブジェクトのグループを選択(レイヤー)", edit.clickLayerObjectSelectGroup, false);
  toggle(L"オブジェクトのスナップ(レイヤー)", edit.layerObjectMoveSnap, false);
  toggle(L"オブジェクトの区間変更時に時間を表示", showMoveObjectTime, false);
  toggle(L"対象レイヤー範囲を表示", displayLayerRange, true);
  toggle(L"中間点追加・分割を現在のフレームで行う", edit.addSectionSplitByCursorFrame, false);
  WindowClientRenderTarget::appendWindowMenu(menu);
}

}  // namespace Component
