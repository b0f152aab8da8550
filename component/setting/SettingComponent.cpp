/*
 * Runs the object setting window. It follows the focused object as its target and builds one
 * EffectSetting block per effect of the target's chain, except output effects, which join the
 * block of the source effect just before them. The blocks are stacked under the header and
 * scrolled by a scroll bar. Event listeners and hooks reach the window only through a weak token,
 * so they stop once it is destroyed. The section state for the cursor frame is recomputed on
 * frame, focus, object and option changes and published for the anchor hooks. Every rebuild is
 * followed by layoutEffectSettings and procMove, so block positions and the scroll range match.
 */
#include "component/setting/SettingComponent.h"

#include <algorithm>

#include "component/setting/EffectSetting.h"
#include "component/setting/EffectSettingHeader.h"
#include "component/setting/SectionState.h"
#include "component/setting/SettingHeader.h"
#include "component/setting/SettingHeaderGaugeControl.h"
#include "component/setting/SettingScroll.h"
#include "component/setting/SettingStyle.h"
#include "component/setting/item/EffectItemBaseControl.h"
#include "component/setting/item/EffectItemControlTable.h"
#include "edit/EditHooks.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effects/anchor/AnchorEffectBase.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"
#include "window/WindowMouseService.h"
#include "window/menu/BaseMenu.h"

namespace Component {
namespace {

using Effect::EffectBase;

constexpr Window::WindowClientLayout kDefaultLayout{0.8f, 0.3f, 1.0f, 0.7f,
                                                    static_cast<int32_t>(Window::DockArea::Right), true};

// A listener that reaches the window only while it exists (the event service's lists outlive the windows).
template <class... Args>
auto listener(const std::weak_ptr<SettingComponent*>& alive, void (SettingComponent::*handler)(Args...)) {
  // The token is locked on each call; once the window has reset alive_, the call is dropped.
  return [alive, handler](auto&&... args) {
    if (const auto self = alive.lock()) ((*self)->*handler)(args...);
  };
}

}  // namespace

SettingComponent::SettingComponent()
    : WindowClientRenderTarget(L"オブジェクト設定", "Window.setting", kDefaultLayout),
      headerHeight(settingStyleValue("SettingHeaderHeight")),
      controlArea(depth, &pixelRect, &pixelRect),
      alive_(std::make_shared<SettingComponent*>(this)) {
  config.load();
  const int32_t bar = Window::StyleMetrics::scrollBarSize;
  header = std::make_unique<SettingHeader>(controlArea, *this, -bar, headerHeight);
  blockLayout = std::make_unique<Control::LayoutControl>(controlArea, 0, headerHeight, -bar, 0);
  mouseService.unregisterMouse(blockLayout.get());
  blockArea = std::make_unique<Window::ControlArea>(blockLayout->depth, &blockLayout->visibleRect,
                                                    &blockLayout->fullRect);
  scrollBar = std::make_unique<Control::ScrollBarControl>(controlArea, -bar, 0, bar);
  // One wheel step scrolls two item rows.
  scrollBar->wheelStep = 2 * rowPitch();
  scrollBar->onScroll = [this](Control::ScrollBarControl&, int start) { scrollTo(start); };
  rightButtonEnabled = true;
  wheelEnabled = true;

  const std::weak_ptr<SettingComponent*> alive = alive_;
  Event::EventService& events = eventService();
  events.currentFrameListeners.push_back(listener(alive, &SettingComponent::onFrameChanged));
  events.focusObjectListeners.push_back(listener(alive, &SettingComponent::onFocusChanged));
  events.objectUpdateListeners.push_back(listener(alive, &SettingComponent::onObjectChanged));
  events.currentSceneListeners.push_back(listener(alive, &SettingComponent::onSceneChanged));

  // Every setting window adds its part of the end of an update section after the parts installed before it.
  Edit::EditHooks& hooks = Edit::EditHooks::get();
  // The hook found here runs before this window's part, and the destructor installs it again.
  previousRefresh_ = hooks.refreshSettingWindows;
  hooks.refreshSettingWindows = [alive, previous = previousRefresh_](Edit::UpdateSection& section) {
    if (previous) previous(section);
    if (const auto self = alive.lock()) (*self)->refreshFromSection(section);
  };
  EffectItemControlTable::install();

  // The anchors of the shown object mark the point this window edits, and a point picked in the preview is shown
  // here (the frame stays where it is).
  Effect::AnchorEffectBase::Hooks& anchors = Effect::AnchorEffectBase::hooks();
  // Answers from the copies publishShownPoint stores rather than from target. It gives the shown
  // point for the window's own object and -1 for any other object.
  anchors.settingPoint = [this](const Edit::Object& object) {
    return publishedTarget_.load() == &object ? publishedPoint_.load() : -1;
  };
  // Acts only when the object is the window's current target. refresh then recomputes the state
  // for that frame, while the gauge keeps the scene's cursor.
  anchors.showSettingFrame = [alive](const std::shared_ptr<Edit::Object>& object, int32_t frame) {
    if (const auto self = alive.lock(); self && (*self)->target == object) (*self)->refresh(frame);
  };
}

SettingComponent::~SettingComponent() {
  // Reset first, so that no listener or hook reaches the window while it is being taken apart.
  alive_.reset();
  Effect::AnchorEffectBase::hooks().settingPoint = nullptr;
  Effect::AnchorEffectBase::hooks().showSettingFrame = nullptr;
  EffectItemControlTable::uninstall();
  Edit::EditHooks::get().refreshSettingWindows = previousRefresh_;
  clearBlocks();
}

int32_t SettingComponent::rowPitch() { return Window::StyleMetrics::settingItemRowHeight; }

Media::RenderTarget::DrawScope SettingComponent::windowDrawScope() {
  return DrawScope(*this, pixelRect.left, pixelRect.top, pixelRect.left + pixelRect.width,
                   pixelRect.top + pixelRect.height, true);
}

// Target and section state ------------------------------------------------------------------------------------

bool SettingComponent::setTargetObject(const std::shared_ptr<Edit::Object>& object) {
  // Returns false when the object is unchanged, so callers skip the relayout and repaint.
  if (object == target) return false;
  target.reset();
  // Publishes the empty target before the blocks go, so anchor queries made meanwhile get -1.
  publishShownPoint();
  totalHeight = 0;
  clearBlocks();
  // Scrolled to 0 once with zero height and again after layout, so the range fits the new blocks.
  setScrollPosition(0);
  if (!object) return true;
  target = object;
  const std::shared_ptr<Edit::Scene>& scene = editService().getCurrentScene();
  // Without a current scene the state is computed for frame 0.
  updateSectionState(scene ? scene->cursorFrame : 0);
  rebuildEffectSettings();
  layoutEffectSettings();
  setScrollPosition(0);
  return true;
}

void SettingComponent::updateSectionState(int32_t frame) {
  if (!target) return;
  const SectionState state = SectionState::at(target->frames(), frame, sectionViewMode);
  sectionCount = state.sectionCount;
  shownPoint = state.shownPoint;
  nearestPoint = state.nearestPoint;
  publishShownPoint();
}

void SettingComponent::publishShownPoint() {
  publishedPoint_ = shownPoint;
  publishedTarget_ = target.get();
}

// Blocks --------------------------------------------------------------------------------------------------------

void SettingComponent::clearBlocks() {
  // Taken out of the list first: whatever a block's going sets off finds the window already without blocks.
  std::vector<std::unique_ptr<EffectSetting>> doomed;
  // The blocks are destroyed here, while the list is already empty.
  doomed.swap(blocks);
  doomed.clear();
}

int32_t SettingComponent::indexOf(const EffectSetting* block) const {
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].get() == block) return static_cast<int32_t>(i);
  }
  return -1;
}

void SettingComponent::rebuildEffectSettings() {
  clearBlocks();
  if (!target) return;
  // Walks a copy of the chain. For example, [source A, output B, filter C] gives two blocks: A
  // carrying B, then C. An output effect that does not follow a source gets no block at all.
  const std::vector<std::shared_ptr<EffectBase>> chain = target->effects;
  for (size_t i = 0; i < chain.size(); ++i) {
    const std::shared_ptr<EffectBase>& effect = chain[i];
    if (effect->kind == EffectBase::kOutput) continue;  // shown inside its input's block
    std::shared_ptr<EffectBase> output;
    if (effect->kind == EffectBase::kSource && i + 1 < chain.size() && chain[i + 1]->kind == EffectBase::kOutput) {
      output = chain[i + 1];
    }
    blocks.push_back(std::make_unique<EffectSetting>(*blockArea, *this, effect, std::move(output)));
  }
}

// Stacks the blocks from y 0. Each block is its header row plus the height of each visible control
// that does not share its row with the next. For example, a 24 header and three controls of 20,
// where the second ends at 0.5 and the third starts at 0.5, give 24 + 20 + 20 = 64. A folded block
// is its header row alone.
void SettingComponent::layoutEffectSettings() {
  int32_t y = 0;
  for (const auto& block : blocks) {
    int32_t h = block->headerRowHeight();
    if (!block->effect->hide) {
      const auto& controls = block->itemControls;
      for (size_t i = 0; i < controls.size(); ++i) {
        EffectItemBaseControl& control = *controls[i];
        control.specX = 0;
        control.specY = h;
        control.specW = 0;
        // A control that ends where the next one begins shares its row with it; a hidden control is placed but
        // takes no room.
        const bool sharesRow = i + 1 < controls.size() && control.spanEnd < 1.0f &&
                               controls[i + 1]->spanStart >= control.spanEnd;
        if (control.visible && !sharesRow) h += control.specH;
      }
    }
    block->specX = 0;
    block->specY = y;
    block->specW = 0;
    block->specH = h;
    // The block's rectangle is taken from the new specs before procMove lays out its own controls
    // inside it.
    block->updateRect();
    block->procMove();
    y += h;
  }
  // Scrolling and the empty-area fill in procPaint both read this total.
  totalHeight = y;
}

void SettingComponent::relayout() {
  layoutEffectSettings();
  procMove();
  procPaint();
}

// Scrolling ---------------------------------------------------------------------------------------------------

void SettingComponent::setScrollPosition(int32_t pos) {
  // The bar's bounds, its view and the block area's offset all come from one computed result, so
  // they stay in step.
  const SettingScroll scroll = SettingScroll::compute(pos, totalHeight, pixelRect.height, headerHeight, rowPitch());
  scrollBar->minimum = scroll.minimum;
  scrollBar->maximum = scroll.maximum;
  scrollBar->setViewRange(scrollBar->viewStart, scrollBar->viewEnd);
  scrollBar->setViewRange(scroll.viewStart, scroll.viewEnd);
  blockArea->scrollY = scroll.position;
  blockArea->updateLayout();
}

void SettingComponent::scrollTo(int32_t pos) {
  setScrollPosition(pos);
  procPaint();
}

void SettingComponent::procWheel(int x, int y, int delta) {
  // Converted from window coordinates to the scroll bar's, so the wheel scrolls the blocks
  // wherever the mouse is.
  scrollBar->procWheel(x + pixelRect.left - scrollBar->visibleRect.left, y + pixelRect.top - scrollBar->visibleRect.top,
                       delta);
}

// A right-button drag scrolls. It starts from the current view, and dragging down 30 pixels moves
// the view start up 30, so the content follows the mouse.
void SettingComponent::procRightDown(int x, int y) {
  dragScrollStart = scrollBar->viewStart;
  mouseService.startCapture(x, y, Window::WindowMouseService::Cursor::SizeAll);
}

void SettingComponent::procMouseDrag(int, int dy) {
  if (!captured) return;
  scrollTo(dragScrollStart - dy);
}

// Notifications -----------------------------------------------------------------------------------------------

void SettingComponent::onFocusChanged(const std::shared_ptr<Edit::Object>& object) {
  if (!setTargetObject(object)) return;
  procMove();
  // The header gauge and the whole window are drawn under one scope.
  DrawScope scope = windowDrawScope();
  header->updateGauge();
  procPaint();
}

void SettingComponent::onObjectChanged(const std::shared_ptr<Edit::Object>& object) {
  // A null object stands for any object, and the window then acts for its own target. A change to
  // another object is ignored.
  if (!target || (object && object != target)) return;
  // An object on layer -1 is dropped just as if focus had been lost.
  if (target->layer == -1) {
    onFocusChanged(nullptr);
    return;
  }
  const std::shared_ptr<Edit::Scene>& scene = editService().getCurrentScene();
  const int32_t frame = scene ? scene->cursorFrame : 0;
  // The blocks are empty after refreshFromSection cleared them for a rebuild, and they are made
  // again here.
  if (blocks.empty()) {
    updateSectionState(frame);
    rebuildEffectSettings();
    layoutEffectSettings();
    procMove();
  }
  DrawScope scope = windowDrawScope();
  // A section count of 0 follows resetSettingSection, so the state is recomputed for the cursor
  // frame.
  if (sectionCount == 0) {
    updateSectionState(frame);
    refreshItemSection();
  }
  header->updateGauge();
  procPaint();
}

void SettingComponent::onFrameChanged(int32_t frame) {
  if (!target) return;
  DrawScope scope = windowDrawScope();
  updateSectionState(frame);
  refreshItemSection();
  // Only the gauge is repainted for a frame change; the controls redraw themselves through
  // changePoint.
  header->gauge->cursorFrame = frame;
  header->gauge->procPaint();
}

void SettingComponent::onSceneChanged(int32_t) {
  const std::shared_ptr<Edit::Scene>& scene = editService().getCurrentScene();
  if (!scene) return;
  // The focus is set first, so the blocks match the scene's object before the frame updates them.
  onFocusChanged(scene->focusObject);
  onFrameChanged(scene->cursorFrame);
}

void SettingComponent::refreshItemSection() {
  DrawScope scope = windowDrawScope();
  for (const auto& block : blocks) {
    for (const auto& control : block->itemControls) control->changePoint();
  }
}

void SettingComponent::refresh(int32_t frame) {
  if (!target) return;
  // After the draw scope closes, the section listeners are told only when the nearest point
  // actually changed.
  const int32_t previous = nearestPoint;
  {
    DrawScope scope = windowDrawScope();
    updateSectionState(frame);
    refreshItemSection();
    const std::shared_ptr<Edit::Scene>& scene = editService().getCurrentScene();
    header->gauge->cursorFrame = scene ? scene->cursorFrame : 0;
    header->gauge->procPaint();
  }
  if (nearestPoint != previous) Event::EventService::fire(eventService().settingSectionListeners, nearestPoint);
}

void SettingComponent::refreshFromSection(const Edit::UpdateSection& section) {
  // This only clears the blocks; onObjectChanged finds them empty and builds them again.
  if (section.rebuildSetting) clearBlocks();
  if (section.resetSettingSection) sectionCount = 0;
  // Values are updated in place only when no rebuild is pending and there is a target.
  if (section.refreshSetting && !section.rebuildSetting && target) {
    for (const auto& block : blocks) {
      block->header->updateButtons();
      for (const auto& control : block->itemControls) control->updateValue();
    }
  }
}

// Painting and placing ----------------------------------------------------------------------------------------

void SettingComponent::procPaint() {
  if (isHidden()) return;
  DrawScope scope = windowDrawScope();
  // For example, a header of 30, blocks of 200 and a scroll of 50 give 180. The rows from there to
  // the window's bottom are filled, never above the header, and left of the scroll bar.
  const int32_t emptyTop = headerHeight + totalHeight - blockArea->scrollY;
  const int32_t right = pixelRect.width - Window::StyleMetrics::scrollBarSize;
  if (emptyTop < pixelRect.height && right > 0) {
    fillRectangle(0, std::max(emptyTop, headerHeight), right, pixelRect.height, brushes.background.get());
  }
  header->procPaint();
  scrollBar->procPaint();
  for (const auto& block : blocks) block->procPaint();
}

void SettingComponent::procMove() {
  controlArea.updateLayout();
  // Applies the current view start again so the scroll range fits the new window size.
  setScrollPosition(scrollBar->viewStart);
}

// Options -------------------------------------------------------------------------------------------------------

void SettingComponent::appendWindowMenu(Window::BaseMenu& menu) { showOptionMenu(menu); }

void SettingComponent::showOptionMenu(Window::BaseMenu& menu) {
  Window::BaseMenu options(menu, L"オプション");
  Window::BaseMenu modes(options, L"区間表示");
  struct Mode {
    const wchar_t* caption;
    int value;
  };
  for (const Mode& mode : {Mode{L"区間表示しない", SectionState::kOneValue}, Mode{L"区間表示する", SectionState::kSectionEnds},
                           Mode{L"2点間のみ表示", SectionState::kTwoPointsOnly}}) {
    // Picking a mode rebuilds the window and then fires an object update with no object. This
    // window's onObjectChanged treats that as a change to its own target.
    const Window::MenuItem item = modes.setRadioItem(modes.insertItem(mode.caption, [this, value = mode.value] {
      sectionViewMode = value;
      applyOption();
      // The other windows draw the section state too.
      std::shared_ptr<Edit::Object> any;
      Event::EventService::fire(eventService().objectUpdateListeners, any);
    }));
    if (sectionViewMode == mode.value) modes.checkItem(item, true);
  }
  struct Flag {
    const wchar_t* caption;
    int* value;
    bool checked;
  };
  for (const Flag& flag : {Flag{L"スライダーの増減ボタンを表示", &sliderButtonHidden, sliderButtonHidden == 0},
                           Flag{L"スライダーの値の位置を表示", &sliderCursorHidden, sliderCursorHidden == 0},
                           Flag{L"スライド時にマウスを移動しない", &slideMouseHidden, slideMouseHidden != 0}}) {
    // Each click flips the value between 0 and 1 and rebuilds the window. The first two items are
    // checked while their value is 0, the third while its value is nonzero.
    const Window::MenuItem item = options.insertItem(flag.caption, [this, value = flag.value] {
      *value = *value == 0 ? 1 : 0;
      applyOption();
    });
    options.checkItem(item, flag.checked);
  }
  WindowClientRenderTarget::appendWindowMenu(menu);
}

void SettingComponent::applyOption() {
  const std::shared_ptr<Edit::Scene>& scene = editService().getCurrentScene();
  // The state is recomputed for the scene's cursor, or frame 0 without a scene; the blocks are
  // rebuilt and laid out, then placed and painted.
  updateSectionState(scene ? scene->cursorFrame : 0);
  rebuildEffectSettings();
  layoutEffectSettings();
  procMove();
  procPaint();
}

}  // namespace Component
