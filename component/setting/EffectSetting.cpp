/*
 * Implements one block of the object setting window. A block covers one effect and, for an input,
 * its output effect too, holding the header row and the item controls of both effects. It offers
 * the context and switch menus, folding, drag-reordering of filters as one undo step per drag,
 * file drops onto its file item, and painting. The window owns the blocks in window.blocks and
 * supplies the target object, the services and relayout. A static pointer records the highlighted
 * effect for painting elsewhere.
 */
#include "component/setting/EffectSetting.h"

#include <algorithm>

#include "component/setting/EffectAlias.h"
#include "component/setting/EffectSettingHeader.h"
#include "component/editor/menu/ListPopupMenu.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/item/EffectItemBaseControl.h"
#include "component/setting/item/EffectItemPlaceholderControl.h"
#include "edit/EditCommand.h"
#include "edit/EffectManager.h"
#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "system/Log.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/control/PaintScope.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

using Effect::EffectBase;
using Cursor = Window::WindowMouseService::Cursor;

bool isFilter(const EffectBase& effect) { return effect.kind == EffectBase::kFilter; }

}  // namespace

// Only one effect is highlighted at a time. It is cleared only while it still points at this
// block's effect, so another block's highlight survives.
const EffectBase* EffectSetting::highlightedEffect = nullptr;

EffectSetting::EffectSetting(Window::ControlArea& area, SettingComponent& window, std::shared_ptr<EffectBase> effect,
                             std::shared_ptr<EffectBase> outputEffect)
    : WindowControlRenderTarget(area, 0, 0, 0, Window::StyleMetrics::settingItemHeight + 4),
      window(window),
      effect(std::move(effect)),
      outputEffect(std::move(outputEffect)),
      controlArea(depth, &visibleRect, &fullRect) {
  contextMenuEnabled = true;
  dropEnabled = true;
  headerRow = std::make_unique<Control::LayoutControl>(controlArea, 0, 0, 0, headerRowHeight());
  separator = std::make_unique<Control::RectControl>(*headerRow, 0, 0, 0, 2);
  separator->backgroundBrush = brushes.background.get();
  header = std::make_unique<EffectSettingHeader>(*headerRow, *this);
  // The row and the separator are taken out of mouse handling, so they get no mouse events of
  // their own.
  mouseService.unregisterMouse(headerRow.get());
  mouseService.unregisterMouse(separator.get());

  // Visibility is updated first, then the header buttons and item controls are built; only then is
  // the block registered as the effect's item-control callback.
  this->effect->updateItemVisible();
  header->createHeaderButtons();
  createItemControls();
  this->effect->setItemControlCallback(*this);
}

EffectSetting::~EffectSetting() {
  // A block that goes while it is dragged leaves no open undo step and no highlight behind; it announces and
  // paints nothing, as the window that deletes it is changing.
  if (highlightedEffect == effect.get()) highlightedEffect = nullptr;
  // This balances the beginRecord made in swapWith; a throw is logged rather than let out of the
  // destructor.
  if (undoStarted) {
    try {
      undoService().commit();
    } catch (const std::exception& e) {
      System::Log::error("Component::EffectSetting::~EffectSetting", "%s", e.what());
    }
  }
  itemControls.clear();
}

int32_t EffectSetting::headerRowHeight() const { return Window::StyleMetrics::settingItemHeight + 4; }

// Returns the owning pointer for a raw effect: the output effect if it is that one, otherwise the
// main effect, even for an unrelated effect.
const std::shared_ptr<EffectBase>& EffectSetting::sharedEffect(const EffectBase& which) const {
  return outputEffect.get() == &which ? outputEffect : effect;
}

void EffectSetting::createItemControls() {
  // Clearing first makes a repeated call rebuild rather than append; a folded block ends with no
  // controls but an updated fold button.
  itemControls.clear();
  header->updateFoldButton();
  if (effect->hide) return;
  EffectItemBaseControl::clearFocusGroup();
  // An input block lists its output effect's items first.
  for (const std::shared_ptr<EffectBase>& owner : {outputEffect, effect}) {
    if (!owner) continue;
    for (Effect::EffectItem* item : owner->items) {
      // createControl may return null; such items get no control.
      if (std::shared_ptr<EffectItemBaseControl> control = item->createControl(*this, *owner)) {
        itemControls.push_back(std::move(control));
      }
    }
  }
  EffectItemBaseControl::clearFocusGroup();
}

EffectItemBaseControl* EffectSetting::findItemControl(const Effect::EffectItem* item) const {
  for (const auto& control : itemControls) {
    if (control->getItem() == item) return control.get();
  }
  return nullptr;
}

// Returns the first file or figure-select control; the output effect's items come first in
// itemControls.
EffectItemBaseControl* EffectSetting::findFileControl() const {
  for (const auto& control : itemControls) {
    const Effect::EffectItem* item = control->getItem();
    if (item != nullptr && (item->kind == Effect::EffectItem::kFile || item->kind == Effect::EffectItem::kFigureSelect)) {
      return control.get();
    }
  }
  return nullptr;
}

void EffectSetting::paintEffectControlBackground(Window::WindowControlRenderTarget& control, const EffectBase* effect) {
  const int32_t w = control.fullRect.width, h = control.fullRect.height;
  // A highlighted effect gets the select brush starting 2 pixels in; otherwise the whole area gets
  // the hover or plain grouping brush.
  if (effect != nullptr && effect == highlightedEffect) {
    control.fillRectangle(2, 2, w - 2, h - 2, control.brushes.groupingSelect.get());
  } else {
    control.fillRectangle(0, 0, w, h,
                          control.hovered ? control.brushes.groupingHover.get() : control.brushes.grouping.get());
  }
}

// Menus -------------------------------------------------------------------------------------------------------

void EffectSetting::procContextMenu(int, int) { showMenu(); }

void EffectSetting::showMenu() {
  // Most entries capture the object and effects by shared pointer, so they stay valid if the block
  // is rebuilt; the reset and fold entries capture this.
  const std::shared_ptr<Edit::Object> target = window.target;
  if (!target) return;
  Window::PopupMenu menu;
  // The first block cannot be removed, and its alias saves the whole object.
  const bool firstBlock = window.indexOf(this) == 0;
  const std::shared_ptr<EffectBase> own = effect;
  const std::shared_ptr<EffectBase> output = outputEffect;
  // The first effect of the chain supplies the type and media for the effect menus, so the chain
  // must not be empty.
  const EffectBase& first = *target->effects.front();
  {
    // The filters and effect aliases that suit the object, inserted after this block's effect.
    Window::BaseMenu add(menu, L"フィルタ効果を追加");
    Menu::insertEffectMenu(add, target, Menu::kFilterSelector, first.type, own);
  }
  menu.enableItem(menu.insertItem(L"フィルタ効果を削除", [target, own] { Edit::EditCommand::removeEffect(target, own); }),
                  !firstBlock);
  if (outputEffect) {
    menu.insertSeparator();
    Window::BaseMenu input(menu, L"オブジェクトの入力切替");
    Menu::insertEffectMenu(input, target, EffectBase::kSource, first.media, nullptr);
    Window::BaseMenu outputs(menu, L"オブジェクトの出力切替");
    Menu::insertEffectMenu(outputs, target, EffectBase::kOutput, first.media, nullptr);
  }
  menu.insertSeparator();
  menu.insertItem(L"設定を初期化", [this] { setDefaultSetting(); });
  {
    Window::BaseMenu save(menu, L"設定を保存");
    save.insertItem(L"現在の設定を初期値にする", [own, output] {
      // Each of the block's effects, skipping a null output, stores its current values as its
      // registered effect's default file.
      for (const auto& e : {own, output}) {
        if (e) Effect::EffectService::instance()->findEffect(e->name).saveDefaultFile(*e);
      }
    });
    save.insertItem(L"初期値を標準に戻す", [own, output] {
      for (const auto& e : {own, output}) {
        if (e) Effect::EffectService::instance()->findEffect(e->name).resetDefaultFile(*e);
      }
    });
  }
  menu.insertSeparator();
  // The first block saves the whole object (without its frames), the others their own effect.
  menu.insertItem(L"エイリアスを作成", [target, own, firstBlock] {
    if (firstBlock) EffectAlias::createObjectAlias(*target, false);
    else EffectAlias::createEffectAlias(*own);
  });
  menu.insertSeparator();
  menu.insertItem(L"全ての項目を折りたたみ/展開", [this] { toggleFoldAll(); });
  menu.insertSeparator();
  window.showOptionMenu(menu);
  // The highlight is set just before showing, so the block stays marked while the menu is open.
  setHighlight(true);
  // The highlight goes when the menu closes, before the chosen entry runs (it may rebuild this block).
  menu.show([this] { setHighlight(false); });
}

void EffectSetting::showSwitchMenu() {
  const std::shared_ptr<Edit::Object> target = window.target;
  if (!target) return;
  Window::PopupMenu menu;
  // A filter offers other filters, a block with an output effect offers other inputs, and any
  // other block offers other controls.
  if (isFilter(*effect)) Menu::insertFilterEffectMenu(menu, target, effect);
  else if (outputEffect) Menu::insertInputEffectMenu(menu, target, effect);
  else Menu::insertControlEffectMenu(menu, target, effect);
  menu.show();
}

void EffectSetting::setDefaultSetting() {
  const std::shared_ptr<Edit::Object> target = window.target;
  if (!target) return;
  System::Log::info("Component::EffectSetting::setDefaultSetting", L"initialize effect [%s]", effect->name);
  Edit::UpdateSection section = window.editService().beginUpdateSection();
  section.setRebuildFlags();
  section.setObject(target);
  undoService().beginRecord(section);
  for (const std::shared_ptr<EffectBase>& e : {effect, outputEffect}) {
    if (!e) continue;
    // Each effect is pushed to undo before its items are overwritten with its registered
    // prototype's values.
    undoService().pushEffectUndoUpdate(e);
    e->setItemData(*Effect::EffectService::instance()->findEffect(e->name).getPrototype());
    // The section count becomes the object's offset count plus one: 3 offsets give 4 sections.
    Edit::EffectManager::setSectionNum(*e, target->getOffsetCount() + 1);
  }
}

// Folding -----------------------------------------------------------------------------------------------------

void EffectSetting::toggleFold() {
  effect->hide = !effect->hide;
  createItemControls();
  window.relayout();
}

void EffectSetting::toggleFoldAll() {
  const std::shared_ptr<Edit::Object>& target = window.target;
  if (!target) return;
  // If any effect is unfolded, all are folded; only when all are folded does this unfold them all.
  // Every block is rebuilt, because each block's controls follow its own effect's hide flag.
  const bool anyUnfolded =
      std::any_of(target->effects.begin(), target->effects.end(), [](const auto& e) { return !e->hide; });
  for (const std::shared_ptr<EffectBase>& e : target->effects) e->hide = anyUnfolded;
  for (const auto& block : window.blocks) block->createItemControls();
  window.relayout();
}

// Reordering filters --------------------------------------------------------------------------------------------

bool EffectSetting::canMove() const {
  const std::shared_ptr<Edit::Object>& target = window.target;
  // A block can move only when its effect is a filter with a filter directly before or after it in
  // the chain: in [input, A, B], filters A and B can move but the input cannot.
  if (!target || !isFilter(*effect)) return false;
  const int32_t j = target->indexOf(effect.get());
  const auto& chain = target->effects;
  if (j < 0) return false;
  const bool before = j > 0 && isFilter(*chain[j - 1]);
  const bool after = j + 1 < static_cast<int32_t>(chain.size()) && isFilter(*chain[j + 1]);
  return before || after;
}

void EffectSetting::setHighlight(bool on) {
  // Repeating the current state neither changes anything nor repaints.
  if (highlighted == on) return;
  highlighted = on;
  if (on) highlightedEffect = effect.get();
  else if (highlightedEffect == effect.get()) highlightedEffect = nullptr;
  procPaint();
}

void EffectSetting::procLeftDown(int x, int y) {
  if (!window.target) return;
  // An immovable block still captures the mouse, with the not-allowed cursor and no highlight, so
  // procMouseDrag ignores the drag.
  if (!canMove()) {
    mouseService.startCapture(x, y, Cursor::No);
    return;
  }
  // The press is kept relative to visibleRect rather than the block, so the offset from the
  // block's current top can be recomputed after swaps move it.
  pressClientY_ = visibleRect.top + y;
  mouseService.startCapture(x, y, Cursor::SwapVertical);
  setHighlight(true);
}

void EffectSetting::procMouseDrag(int, int dy) {
  const std::shared_ptr<Edit::Object> target = window.target;
  if (!highlighted || !target) return;
  const int32_t i = window.indexOf(this);
  if (i < 0) return;
  const int32_t offset = pressClientY_ + dy - fullRect.top;
  const int32_t h = fullRect.height;
  // The 4-pixel margins keep a block from swapping back and forth at the threshold.
  if (offset >= 0 && i + 1 < static_cast<int32_t>(window.blocks.size())) {
    const int32_t next = window.blocks[i + 1]->fullRect.height;
    // With height 40 and a next block of 20: min(20, 30) + 4 = 24, so the pointer must pass 24
    // pixels below this block's top to swap down.
    if (offset > std::min(next, (h + next) / 2) + 4 && target->canMoveEffectDown(effect.get())) swapWith(1);
  } else if (offset < 0 && i > 0) {
    const int32_t previous = window.blocks[i - 1]->fullRect.height;
    const int32_t j = target->indexOf(effect.get());
    // Moving up needs this effect and the one directly above it to be filters. With height 40 and
    // a previous block of 20: min(0, 10) - 4 = -4, so the offset must fall below -4.
    if (offset < std::min(0, (h - previous) / 2) - 4 && j > 0 && isFilter(*effect) &&
        isFilter(*target->effects[j - 1])) {
      swapWith(-1);
    }
  }
}

void EffectSetting::swapWith(int32_t direction) {
  const std::shared_ptr<Edit::Object> target = window.target;
  {
    Edit::UpdateSection section = window.editService().beginUpdateSection();
    if (!undoStarted) {
      // The whole drag is one undo step: started at the first swap, committed when the press ends.
      undoStarted = true;
      undoService().beginRecord();
      // The object's effect list is pushed before the first move, so undo restores the order from
      // the start of the drag.
      undoService().pushObjectUndoEffect(target);
    }
    if (direction > 0) target->moveEffectDown(effect.get());
    else target->moveEffectUp(effect.get());
    const int32_t i = window.indexOf(this);
    // The window's block order is swapped to mirror the chain, so indexOf and the neighbour checks
    // see the new order.
    std::swap(window.blocks[i], window.blocks[i + direction]);
  }
  window.relayout();
}

void EffectSetting::endPress() {
  if (undoStarted) {
    undoStarted = false;
    // The object-update listeners are fired with an empty object pointer; a press that never
    // swapped neither commits nor fires.
    undoService().commit();
    std::shared_ptr<Edit::Object> any;
    Event::EventService::fire(window.eventService().objectUpdateListeners, any);
  }
  setHighlight(false);
}

void EffectSetting::procCaptureRelease() { endPress(); }

// A cancelled capture ends like a release, so a cancelled drag keeps its swaps as one undo step.
void EffectSetting::procCaptureCancel() { endPress(); }

// Files --------------------------------------------------------------------------------------------------------

EffectItemBaseControl* EffectSetting::acceptingFileControl(const Window::DropData& drop) const {
  // Only the first dropped file is considered.
  if (!window.target || drop.files.empty()) return nullptr;
  EffectItemBaseControl* control = findFileControl();
  // A file item whose control is not built yet cannot take a file.
  if (control == nullptr || dynamic_cast<EffectItemPlaceholderControl*>(control) != nullptr) return nullptr;
  // The file item belongs to one of the block's two effects.
  const std::shared_ptr<EffectBase>& owner =
      outputEffect && std::find(outputEffect->items.begin(), outputEffect->items.end(), control->getItem()) !=
                          outputEffect->items.end()
          ? outputEffect
          : effect;
  return owner->isSupportedFile(*control->getItem(), drop.files.front()) ? control : nullptr;
}

bool EffectSetting::procDragOver(int, int, Window::DropData& drop) {
  if (acceptingFileControl(drop) == nullptr) return false;
  Window::ToolTips::showAtCursor(L"ファイルを設定");
  return true;
}

bool EffectSetting::procDrop(int, int, Window::DropData& drop) {
  EffectItemBaseControl* control = acceptingFileControl(drop);
  if (control == nullptr) return false;
  // Acceptance is checked again at drop time rather than relying on the last drag-over.
  control->updateFile(drop.files.front());
  return true;
}

// Painting and placing ------------------------------------------------------------------------------------------

void EffectSetting::procPaint() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  const int32_t w = fullRect.width, h = fullRect.height;
  fillRectangle(0, 0, w, h, highlighted ? brushes.groupingSelect.get() : brushes.grouping.get());
  // Children are painted from a copy of the list, so a child that changes controlArea.children
  // does not disturb the loop.
  for (Window::WindowControl* child : std::vector<Window::WindowControl*>(controlArea.children)) child->procPaint();
  // The focus border is drawn after the children, so it stays on top.
  if (highlighted) drawRectangle(0, 0, w, h, brushes.borderFocus.get(), 2, nullptr);
}

void EffectSetting::procMove() { controlArea.updateLayout(); }

}  // namespace Component
