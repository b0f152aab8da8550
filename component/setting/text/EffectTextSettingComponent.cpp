/*
 * Hosts the text setting window: a header, plus an edit control aimed at the focused text object.
 * Focus changes arrive through followFocusedObject, which holds only a weak reference to alive_,
 * and go to focusChanged. A shown window retargets through setTargetObject; a hidden one shows
 * itself when the option is on. setVisible retargets when shown and clears when hidden. refresh_
 * reloads the target when a section asks for a text refresh or the target's object has layer -1.
 * procMove places the edit area below the header, inside the inset.
 */
#include "component/setting/text/EffectTextSettingComponent.h"

#include <algorithm>

#include "component/setting/FocusFollower.h"
#include "component/setting/SettingStyle.h"
#include "component/setting/SettingWindowHeader.h"
#include "component/setting/text/EffectTextSettingControl.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "system/TranslateService.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"
#include "window/WindowService.h"
#include "window/control/EditScrollBarControl.h"
#include "window/menu/BaseMenu.h"

namespace Component {
namespace {

using Translate::TranslateService;

// The window's starting client layout, docked in the bottom area.
constexpr Window::WindowClientLayout kLayout{0.5f, 0.7f, 0.8f, 1.0f, static_cast<int32_t>(Window::DockArea::Bottom),
                                             false};
// Pixel gap kept around the edit box on every side and below the header.
constexpr int kInset = 8;

}  // namespace

EffectTextSettingComponent::EffectTextSettingComponent()
    : WindowClientRenderTarget(L"テキスト編集", "Window.setting.text", kLayout),
      itemHeight(settingStyleValue("SettingItemHeight")),
      headerArea(depth, &pixelRect, &pixelRect),
      editArea(depth, &editBounds, &editBounds),
      alive_(std::make_shared<EffectTextSettingComponent*>(this)),
      refresh_([this](Edit::UpdateSection& section) {
        // A text object that left the scene is no target, whichever edit took it out.
        if (section.refreshText || (edit->target && edit->target.object->layer == -1)) edit->refreshTarget();
      }) {
  config_.load();
  header = std::make_unique<SettingWindowHeader>(headerArea, *this, itemHeight, Window::IconBitmapSet::LetterT, 1);
  header->setTitle(TranslateService::translate(TranslateService::Kind::Menu, L"テキスト編集"), false);
  const int bar = Window::StyleMetrics::scrollBarSize;
  edit = std::make_unique<EffectTextSettingControl>(editArea, 0, -bar);
  scrollBar = std::make_unique<Control::EditScrollBarControl>(*edit, -bar, bar);

  // The follower gets only a weak reference to alive_. Once alive_ is reset, locking that
  // reference yields nothing, so the callback no longer reaches this window.
  followFocusedObject(eventService(), std::weak_ptr<EffectTextSettingComponent*>(alive_),
                      &EffectTextSettingComponent::focusChanged);
  procMove();
}

// Resetting alive_ first expires the follower's weak reference before any member is destroyed.
EffectTextSettingComponent::~EffectTextSettingComponent() { alive_.reset(); }

bool EffectTextSettingComponent::isTextObject(const Edit::Object& object) {
  // An object with no effects has no first effect to compare, so it is never a text object.
  if (object.effects.empty()) return false;
  Effect::EffectService* registry = Effect::EffectService::instance();
  // Without a registry or a registered text effect, no object counts as a text object.
  Effect::EffectDefine* text = registry ? registry->lookupEffect(L"テキスト") : nullptr;
  return text && text->isSameEffect(*object.effects.front());
}

void EffectTextSettingComponent::setTargetObject(const std::shared_ptr<Edit::Object>& object) {
  if (!isHidden() && object && isTextObject(*object)) {
    const std::shared_ptr<Effect::EffectBase>& first = object->effects.front();
    // Only the first text-kind item of the first effect becomes the target. The loop returns after
    // it whether or not setTarget reported a change, and repaints only when it did.
    for (Effect::EffectItem* item : first->items) {
      if (item->kind != Effect::EffectItem::kText) continue;
      if (edit->setTarget({object, first, &item->to<Effect::EffectItemText>()})) procPaint();
      return;
    }
  }
  // A hidden window, a null or non-text object, or a text effect without a text item clears the
  // target; the window repaints only if a target was cleared.
  if (edit->clearTarget()) procPaint();
}

void EffectTextSettingComponent::focusChanged(const std::shared_ptr<Edit::Object>& object) {
  if (!isHidden()) {
    setTargetObject(object);
    return;
  }
  // A hidden window shows itself only when the option is on and the object is a text object.
  // setVisible then targets the scene's focused object itself.
  if (showWindowFocusTextObject == 0 || !object || !isTextObject(*object)) return;
  windowService.makeRoomForClient(*this);
  setVisible(true);
  windowService.relayout();
}

void EffectTextSettingComponent::setVisible(bool visible) {
  WindowClientRenderTarget::setVisible(visible);
  if (visible) {
    const std::shared_ptr<Edit::Scene>& scene = editService().getCurrentScene();
    // When there is no current scene, the target is null, which clears the box.
    setTargetObject(scene ? scene->focusObject : nullptr);
  } else {
    edit->clearTarget();
  }
}

void EffectTextSettingComponent::appendWindowMenu(Window::BaseMenu& menu) {
  Window::BaseMenu options(menu, L"オプション");
  const Window::MenuItem item = options.insertItem(L"テキストオブジェクトのフォーカス時にウィンドウを表示", [this] {
    // The option toggles between 0 and 1. Any nonzero stored value counts as on, so toggling it
    // gives 0.
    showWindowFocusTextObject = showWindowFocusTextObject != 0 ? 0 : 1;
  });
  if (showWindowFocusTextObject != 0) options.checkItem(item, true);
  WindowClientRenderTarget::appendWindowMenu(menu);
}

void EffectTextSettingComponent::procMove() {
  // The box sits one header row plus the inset below the top and is inset on every side; both
  // sizes stop at 0. With a 300×200 window and a 24-pixel header, the box starts 8 pixels in and
  // 32 down, and is 284 wide and 160 high.
  editBounds = {pixelRect.left + kInset, pixelRect.top + itemHeight + kInset, std::max(pixelRect.width - 2 * kInset, 0),
                std::max(pixelRect.height - itemHeight - 2 * kInset, 0)};
  headerArea.updateLayout();
  editArea.updateLayout();
  // The scroll bar is synced only after both areas have been laid out, so it follows the box's new
  // bounds.
  scrollBar->sync();
}

void EffectTextSettingComponent::procPaint() {
  // A hidden window draws nothing.
  if (isHidden()) return;
  DrawScope scope(*this, pixelRect.left, pixelRect.top, pixelRect.left + pixelRect.width,
                  pixelRect.top + pixelRect.height, true);
  // The background is filled first; the header, box and bar are then drawn over it.
  fillRectangle(0, 0, pixelRect.width, pixelRect.height, brushes.background.get());
  header->procPaint();
  edit->procPaint();
  scrollBar->procPaint();
}

}  // namespace Component
