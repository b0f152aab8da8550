/*
 * Runs the docked time-control window: it owns a header and a curve control in one control area,
 * and chooses which time-controlled number item the curve control edits. Targets arrive from
 * focus, frame and scene events, from two global hooks and from the target menu. Each of these
 * ends in takeTarget or dropTarget, which keeps the header title in step with
 * curveControl->itemTarget. Every callback handed to a global service holds only a weak pointer to
 * a shared cell containing `this`. The destructor resets that cell first, so surviving callbacks
 * do nothing, and it restores the refresh hook that this window wrapped.
 */
#include "component/setting/time/EffectTimeSettingComponent.h"

#include <algorithm>
#include <vector>

#include "component/editor/menu/ListPopupMenu.h"
#include "component/setting/SettingWindowHooks.h"
#include "component/setting/time/EffectTimeSettingControl.h"
#include "component/setting/time/EffectTimeSettingHeader.h"
#include "edit/EditHooks.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/EffectTranslate.h"
#include "effect/MovementBase.h"
#include "platform/qt/NativeWindow.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/TranslateService.h"
#include "window/MessageBoxes.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"
#include "window/dialog/InputNameLabelDialog.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

using Effect::EffectBase;
using Effect::EffectItemNumber;

constexpr Window::WindowClientLayout kDefaultLayout{0.5f, 0.7f, 0.8f, 1.0f,
                                                    static_cast<int32_t>(Window::DockArea::Bottom), false};
constexpr int kToolTipTime = 3000;

// A number item whose movement follows the time-control curve, or null.
EffectItemNumber* timeControlled(Effect::EffectItem* item) {
  // The kind check guards the cast to a number item.
  if (item->kind != Effect::EffectItem::kNumber) return nullptr;
  auto& number = item->to<EffectItemNumber>();
  // A number needs both a movement and that movement's timeControl flag; if either is missing, the
  // result is null.
  return number.movement && number.movement->timeControl ? &number : nullptr;
}

// The tooltip of the window's refusals, just below the pointer for three seconds.
void tellAtCursor(const wchar_t* text) {
  int x = 0, y = 0;
  Platform::NativeWindow::cursorPos(x, y);
  // The tip is moved down by the cursor's height so that it does not sit under the pointer.
  Window::ToolTips::show(x, y + Platform::NativeWindow::cursorHeight(), text, kToolTipTime);
}

template <class... Args>
auto listener(const std::weak_ptr<EffectTimeSettingComponent*>& alive,
              void (EffectTimeSettingComponent::*handler)(Args...)) {
  // The lambda keeps only the weak pointer. It neither keeps the window alive nor calls into it
  // once alive_ has been reset.
  return [alive, handler](auto&&... args) {
    if (const auto self = alive.lock()) ((*self)->*handler)(args...);
  };
}

}  // namespace

EffectTimeSettingComponent::EffectTimeSettingComponent()
    : WindowClientRenderTarget(L"時間制御編集", "Window.setting.time", kDefaultLayout),
      headerHeight(Window::StyleMetrics::settingItemHeight),
      controlArea(depth, &pixelRect, &pixelRect),
      alive_(std::make_shared<EffectTimeSettingComponent*>(this)) {
  config.load();
  header = std::make_unique<EffectTimeSettingHeader>(controlArea, *this, headerHeight);
  // Both controls share controlArea. The curve control starts at y = headerHeight, just below the
  // header, with zero size until it is laid out.
  curveControl = std::make_unique<EffectTimeSettingControl>(controlArea, *this, 0, headerHeight, 0, 0);

  const std::weak_ptr<EffectTimeSettingComponent*> alive = alive_;
  Event::EventService& events = eventService();
  events.focusObjectListeners.push_back(listener(alive, &EffectTimeSettingComponent::retargetFocusObject));
  events.currentFrameListeners.push_back(listener(alive, &EffectTimeSettingComponent::onFrameChanged));
  events.currentSceneListeners.push_back(listener(alive, &EffectTimeSettingComponent::onSceneChanged));

  // Every setting window adds its part of the end of an update section after the parts installed before it.
  Edit::EditHooks& hooks = Edit::EditHooks::get();
  previousRefresh_ = hooks.refreshSettingWindows;
  // The previous hook runs first, then this window's refresh. A window made later wraps this
  // lambda in the same way.
  hooks.refreshSettingWindows = [alive, previous = previousRefresh_](Edit::UpdateSection& section) {
    if (previous) previous(section);
    if (const auto self = alive.lock()) (*self)->refreshFromSection(section);
  };
  // The movement command retargets this window only while showWindowTargetMovement is non-zero. A
  // request through showTimeControl retargets it unconditionally.
  hooks.showTimeControlTarget = [alive](const std::shared_ptr<Edit::Object>& object, EffectItemNumber& item) {
    const auto self = alive.lock();
    if (self && (*self)->showWindowTargetMovement != 0) (*self)->setTarget(object, &item);
  };
  SettingWindowHooks::get().showTimeControl = [alive](const EffectItemTarget<EffectItemNumber>& target) {
    if (const auto self = alive.lock()) (*self)->setTarget(target);
  };
  updateTitle();
}

EffectTimeSettingComponent::~EffectTimeSettingComponent() {
  // The cell is reset first, so any callback still held by an event service finds nothing during
  // the rest of the teardown.
  alive_.reset();
  Edit::EditHooks& hooks = Edit::EditHooks::get();
  // Restoring the earlier refresh hook takes this window's part out of the chain.
  hooks.refreshSettingWindows = previousRefresh_;
  hooks.showTimeControlTarget = nullptr;
  SettingWindowHooks::get().showTimeControl = nullptr;
  // The controls are released explicitly, the curve control first, while the window and its
  // controlArea are still intact.
  curveControl.reset();
  header.reset();
}

// Targets -------------------------------------------------------------------------------------------------------

void EffectTimeSettingComponent::setTarget(const EffectItemTarget<EffectItemNumber>& target) {
  // The target is accepted only when the given effect is still in the object's chain and still
  // lists the item. Otherwise the overload below searches the object's effects for the item.
  const bool holds = target.object && target.effect && target.item &&
                     target.object->indexOf(target.effect.get()) >= 0 &&
                     std::find(target.effect->items.begin(), target.effect->items.end(), target.item) !=
                         target.effect->items.end();
  if (!holds) {
    setTarget(target.object, target.item);
    return;
  }
  takeTarget(target.object, target.effect, target.item);
  // Only these setTarget paths show a hidden window. retargetFocusObject and the target menu
  // change the target without showing anything.
  if (isHidden()) {
    windowService.makeRoomForClient(*this);
    setVisible(true);
    windowService.relayout();
  }
}

void EffectTimeSettingComponent::setTarget(const std::shared_ptr<Edit::Object>& object, EffectItemNumber* item) {
  if (!object || !item) return;
  // The first effect in chain order that lists the item is used; if none does, nothing changes.
  for (const std::shared_ptr<EffectBase>& effect : object->effects) {
    if (std::find(effect->items.begin(), effect->items.end(), item) != effect->items.end()) {
      setTarget(EffectItemTarget<EffectItemNumber>{object, effect, item});
      return;
    }
  }
}

void EffectTimeSettingComponent::retargetFocusObject(const std::shared_ptr<Edit::Object>& object) {
  // While hidden, the window takes no automatic target, so it does not follow focus changes it
  // cannot show.
  if (isHidden() || !object || object->effects.empty()) {
    dropTarget();
    return;
  }
  const auto& chain = object->effects;
  // When a source effect is followed by another, the second one is searched: a chain [source, X]
  // searches X. A source that stands alone is searched itself.
  const std::shared_ptr<EffectBase>& effect =
      chain[0]->kind == EffectBase::kSource && chain.size() > 1 ? chain[1] : chain[0];
  // Only the first time-controlled item is taken. With none, the target is dropped rather than
  // kept from the previous object.
  for (Effect::EffectItem* item : effect->items) {
    if (EffectItemNumber* number = timeControlled(item)) {
      takeTarget(object, effect, number);
      return;
    }
  }
  dropTarget();
}

void EffectTimeSettingComponent::takeTarget(const std::shared_ptr<Edit::Object>& object,
                                            const std::shared_ptr<EffectBase>& effect, EffectItemNumber* item) {
  curveControl->setTarget(object, effect, item);
  updateTitle();
}

void EffectTimeSettingComponent::dropTarget() {
  // clearTarget returns false when there was nothing to clear, so the title is redrawn only on a
  // real change.
  if (curveControl->clearTarget()) updateTitle();
}

void EffectTimeSettingComponent::refreshFromSection(const Edit::UpdateSection& section) {
  // Only sections that set refreshTime concern this window.
  if (!section.refreshTime) return;
  const EffectItemTarget<EffectItemNumber>& target = curveControl->itemTarget;
  if (!target.item) return;
  // The target is checked again: the object must still be in a layer, the effect still in its
  // chain, and the item still time-controlled. An edit or undo that breaks any of these drops the
  // target.
  const bool valid = target.object->layer != -1 && target.object->indexOf(target.effect.get()) >= 0 &&
                     target.item->movement && target.item->movement->timeControl;
  if (!valid) {
    dropTarget();
    return;
  }
  // The anchors are rebuilt from the item's stored curve, which an undo may have changed behind
  // the control.
  curveControl->buildAnchors(target.item->timeCurve);
  curveControl->procPaint();
  updateTitle();
}

void EffectTimeSettingComponent::onFrameChanged(int frame) { curveControl->setCursorFrame(frame); }

void EffectTimeSettingComponent::onSceneChanged(int) {
  const std::shared_ptr<Edit::Scene>& scene = editService().getCurrentScene();
  if (!scene) return;
  // A scene switch retargets to the new scene's focused object and moves the cursor line to that
  // scene's frame.
  retargetFocusObject(scene->focusObject);
  curveControl->setCursorFrame(scene->cursorFrame);
}

// Title and menus -----------------------------------------------------------------------------------------------

std::wstring EffectTimeSettingComponent::targetLabel(const Edit::Object& object, const EffectBase& effect,
                                                     const EffectItemNumber& item) {
  // An output effect takes its name from the chain's first effect.
  const EffectBase& named = effect.kind == EffectBase::kOutput && !object.effects.empty() ? *object.effects[0] : effect;
  std::wstring label = Effect::translateEffect(named.name) + std::wstring(L" [");
  if (item.linkGroup && !item.linkGroup->empty()) {
    const auto& group = *item.linkGroup;
    // The names start at the item's own place in its link group and wrap around. Group [X,Y,Z]
    // with the item at index 1 gives "Y,Z,X"; a negative linkIndex starts at 0.
    const size_t start = static_cast<size_t>(std::max(item.linkIndex(), 0));
    for (size_t k = 0; k < group.size(); ++k) {
      if (k != 0) label += L",";
      label += Effect::translateEffect(group[(start + k) % group.size()]->label);
    }
  } else {
    label += Effect::translateEffect(item.label);
  }
  return label + L"]";
}

void EffectTimeSettingComponent::updateTitle() {
  const EffectItemTarget<EffectItemNumber>& target = curveControl->itemTarget;
  // With a target, the title uses the normal text brush; without one, the translated fallback is
  // drawn with the disabled brush.
  if (target.item) {
    header->title->text = targetLabel(*target.object, *target.effect, *target.item) + L" " +
                          Effect::translateEffect(target.item->movement->name);
    header->title->textBrush = brushes.text.get();
  } else {
    header->title->text =
        Translate::TranslateService::translate(Translate::TranslateService::Kind::Menu, L"時間制御");
    header->title->textBrush = brushes.textDisable.get();
  }
  header->procPaint();
}

void EffectTimeSettingComponent::showTargetMenu() {
  const std::shared_ptr<Edit::Scene>& scene = editService().getCurrentScene();
  // The menu offers the focused object's items, which need not belong to the current target's
  // object.
  const std::shared_ptr<Edit::Object> object = scene ? scene->focusObject : nullptr;
  if (!object) {
    tellAtCursor(L"設定対象のオブジェクトをフォーカスすると表示されます");
    return;
  }
  struct Candidate {
    std::shared_ptr<EffectBase> effect;
    EffectItemNumber* item;
  };
  std::vector<Candidate> candidates;
  for (const std::shared_ptr<EffectBase>& effect : object->effects) {
    for (Effect::EffectItem* item : effect->items) {
      EffectItemNumber* number = timeControlled(item);
      // A link group moves as one: it is offered once, by the member it lists first.
      if (!number || (number->linkGroup && number->linkGroup->size() >= 2 && number->linkGroup->front() != number))
        continue;
      candidates.push_back({effect, number});
    }
  }
  if (candidates.empty()) {
    tellAtCursor(L"時間制御の設定対象の項目がありません");
    return;
  }
  Window::PopupMenu menu;
  for (const Candidate& candidate : candidates) {
    const std::wstring caption = targetLabel(*object, *candidate.effect, *candidate.item);
    const Window::MenuItem item = menu.setRadioItem(
        menu.insertItem(caption.c_str(), [this, object, candidate] { takeTarget(object, candidate.effect, candidate.item); }));
    // A link group is listed only by its first member. A target set on another member of the group
    // therefore shows no check.
    if (candidate.item == curveControl->itemTarget.item) menu.checkItem(item, true);
  }
  menu.show();
}

void EffectTimeSettingComponent::showPresetMenu() {
  if (!curveControl->itemTarget.item) {
    tellAtCursor(L"時間制御の設定対象を選択すると表示されます");
    return;
  }
  Window::PopupMenu menu;
  // A chosen preset goes through applyValues, which rejects non-finite values and records one undo
  // step.
  Menu::insertMovementParamsMenu(menu, [this](const std::vector<double>& values) { curveControl->applyValues(values); });
  menu.insertSeparator();
  menu.insertItem(L"現在の設定でプリセットを作成", [this] { showPresetDialog(); });
  menu.show();
}

void EffectTimeSettingComponent::showPresetDialog() {
  // Without the effect service there is no preset manager, so nothing happens.
  Effect::EffectService* registry = Effect::EffectService::instance();
  if (!registry) return;
  Effect::MovementParamsManager& presets = registry->movementParamsManager;
  Dialog::InputNameLabelDialog dialog(L"プリセットを作成 - 時間制御", L"プリセット名", presets.getLabelList());
  std::wstring name, label, path;
  const auto pathOf = [](const std::wstring& entered) {
    // An entered name becomes a file under %Default% with the .params extension: "slow" maps to
    // the expanded "%Default%/slow.params".
    return System::FileName::getExpandedPath(L"%Default%/" + entered + L".params");
  };
  if (!dialog.askFile(name, label, pathOf, L"同名のプリセットが存在しています\n上書きしますか？", path)) return;
  try {
    // A failed save is logged and shown, yet the presets are still reloaded below, so the list
    // matches what is on disk.
    Effect::MovementParamsDefine::saveMovementParamsFile(path, curveControl->makeValues());
  } catch (const std::exception& e) {
    System::Log::error("Component::EffectTimeSettingComponent::showPresetDialog", "%s", e.what());
    Dialog::showErrorText(L"プリセットの保存に失敗しました");
  }
  presets.loadMovementParams();
  // The label is set on the reloaded entry found by name; if there is no such entry, it is not
  // applied.
  if (Effect::MovementParamsDefine* preset = presets.findMovementParams(name)) preset->label = label;
}

void EffectTimeSettingComponent::close() {
  if (isHidden()) return;
  // Closing only hides the window. The target stays until the next focus change, which drops it
  // while hidden.
  setVisible(false);
  windowService.relayout();
}

void EffectTimeSettingComponent::appendWindowMenu(Window::BaseMenu& menu) {
  {
    Window::BaseMenu options(menu, L"オプション");
    options.checkItem(options.insertItem(L"中間点の位置を表示",
                                         [this] {
                                           // The int bound to the setting is flipped between 0 and
                                           // 1, and the curve repaints at once so the section
                                           // lines appear or vanish.
                                           displaySectionPosition = displaySectionPosition ? 0 : 1;
                                           curveControl->procPaint();
                                         }),
                      displaySectionPosition != 0);
    options.checkItem(options.insertItem(L"時間制御の設定対象へ変更した時にウィンドウを表示",
                                         [this] { showWindowTargetMovement = showWindowTargetMovement ? 0 : 1; }),
                      showWindowTargetMovement != 0);
  }
  // The base window's entries follow this window's options.
  WindowClientRenderTarget::appendWindowMenu(menu);
}

// Window slots --------------------------------------------------------------------------------------------------

void EffectTimeSettingComponent::procPaint() {
  if (isHidden()) return;
  // All painting happens in one draw scope over the window's rectangle: the header first, then the
  // curve below it.
  DrawScope scope(*this, pixelRect.left, pixelRect.top, pixelRect.left + pixelRect.width,
                  pixelRect.top + pixelRect.height, true);
  header->procPaint();
  curveControl->procPaint();
}

// Moving or resizing the window lays out the header and curve control again.
void EffectTimeSettingComponent::procMove() { controlArea.updateLayout(); }

}  // namespace Component
