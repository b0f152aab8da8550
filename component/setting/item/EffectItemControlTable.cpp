/*
 * Builds the ordered table that maps an effect item to the setting-window control that edits it,
 * and connects that table to the effect framework. Each row pairs a test on the item with a maker.
 * find walks the rows in order and stops at the first match, and createControl turns that row into
 * a control. install points the framework's createControl and setControlHover hooks at this table,
 * and uninstall clears both. Rows with a null maker catch items that get no control, so each sits
 * before the broader row that would otherwise take the same class.
 */
#include "component/setting/item/EffectItemControlTable.h"

#include "component/setting/EffectSetting.h"
#include "component/setting/item/EffectItemButtonControl.h"
#include "component/setting/item/EffectItemCheckButtonControl.h"
#include "component/setting/item/EffectItemCheckControl.h"
#include "component/setting/item/EffectItemColorControl.h"
#include "component/setting/item/EffectItemComboFileControl.h"
#include "component/setting/item/EffectItemFileControl.h"
#include "component/setting/item/EffectItemIntegerControl.h"
#include "component/setting/item/EffectItemLayerRangeControl.h"
#include "component/setting/item/EffectItemMaskSelectControl.h"
#include "component/setting/item/EffectItemNumberControl.h"
#include "component/setting/item/EffectItemSceneControl.h"
#include "component/setting/item/EffectItemSelectButtonControl.h"
#include "component/setting/item/EffectItemSelectControl.h"
#include "component/setting/item/EffectItemStringControl.h"
#include "component/setting/item/EffectItemTextControl.h"
#include "effect/EffectHooks.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheckButton.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemFigureSelect.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemFontSelect.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemScene.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSelectButton.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"

namespace Component {
namespace {

using Effect::EffectItem;

// True when the item is Item or derives from it, so a derived class also passes its base's test;
// this is why row order decides.
template <class Item>
bool isA(const EffectItem& item) {
  return dynamic_cast<const Item*>(&item) != nullptr;
}

// The maker for a row: builds Control with the (area, effect, item) constructor that every control
// here shares, and returns it as the base control type.
template <class Control>
std::shared_ptr<EffectItemBaseControl> make(Window::ControlArea& area, const std::shared_ptr<Effect::EffectBase>& effect,
                                            EffectItem& item) {
  return std::make_shared<Control>(area, effect, item);
}

// A check item whose hasControl is cleared; this row comes before the general check row, so such
// items get no control.
bool isHiddenCheck(const EffectItem& item) {
  const auto* check = dynamic_cast<const Effect::EffectItemCheck*>(&item);
  return check != nullptr && !check->hasControl;
}

// The same for number items without a control; it comes before the general number row.
bool isHiddenNumber(const EffectItem& item) {
  const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(&item);
  return number != nullptr && !number->hasControl;
}

// An integer item with the given kind code; the layer range row and the hidden integer row use it
// ahead of the plain integer row.
bool isInteger(const EffectItem& item, uint8_t kind) {
  return isA<Effect::EffectItemInteger>(item) && item.kind == kind;
}

// Most derived classes first.
const EffectItemControlTable::Row kRows[] = {
    {"EffectItemButtonControl", &isA<Effect::EffectItemButton>, &make<EffectItemButtonControl>},
    {"EffectItemCheckButtonControl", &isA<Effect::EffectItemCheckButton>, &make<EffectItemCheckButtonControl>},
    {nullptr, &isHiddenCheck, nullptr},
    {"EffectItemCheckControl", &isA<Effect::EffectItemCheck>, &make<EffectItemCheckControl>},
    {"EffectItemComboFileControl", &isA<Effect::EffectItemComboFile>, &make<EffectItemComboFileControl>},  // figure choices too
    {"EffectItemFontSelectControl", &isA<Effect::EffectItemFontSelect>, &make<EffectItemFontSelectControl>},
    {"EffectItemMaskSelectControl", &isA<Effect::EffectItemMaskSelect>, &make<EffectItemMaskSelectControl>},
    {"EffectItemSceneControl", &isA<Effect::EffectItemScene>, &make<EffectItemSceneControl>},
    {"EffectItemSelectButtonControl", &isA<Effect::EffectItemSelectButton>,
     &make<EffectItemSelectButtonControl>},
    {"EffectItemSelectControl", &isA<Effect::EffectItemSelect>, &make<EffectItemSelectControl>},
    {nullptr, &isHiddenNumber, nullptr},
    {"EffectItemNumberControl", &isA<Effect::EffectItemNumber>, &make<EffectItemNumberControl>},  // layer objects too
    {"EffectItemColorControl", &isA<Effect::EffectItemColor>, &make<EffectItemColorControl>},
    {"EffectItemTextControl", &isA<Effect::EffectItemText>, &make<EffectItemTextControl>},
    {"EffectItemStringControl", &isA<Effect::EffectItemString>, &make<EffectItemStringControl>},
    {"EffectItemFileControl", &isA<Effect::EffectItemFile>, &make<EffectItemFileControl>},
    {"EffectItemLayerRangeControl", [](const EffectItem& item) { return isInteger(item, EffectItem::kLayerRange); },
     &make<EffectItemLayerRangeControl>},
    {nullptr, [](const EffectItem& item) { return isInteger(item, EffectItem::kHiddenInteger); }, nullptr},
    {"EffectItemIntegerControl", &isA<Effect::EffectItemInteger>, &make<EffectItemIntegerControl>},
};

}  // namespace

// The table in its order, for callers that list or inspect every row.
std::span<const EffectItemControlTable::Row> EffectItemControlTable::rows() { return kRows; }

// A linear scan in which the first matching row wins. For example, a number item with hasControl
// false matches the hidden number row before the number row, so find returns the row without a
// maker.
const EffectItemControlTable::Row* EffectItemControlTable::find(const EffectItem& item) {
  for (const Row& row : kRows) {
    if (row.matches(item)) return &row;
  }
  // No row matched, so the item's class is not in the table.
  return nullptr;
}

std::shared_ptr<EffectItemBaseControl> EffectItemControlTable::createControl(
    Window::ControlArea& area, const std::shared_ptr<Effect::EffectBase>& effect, EffectItem& item) {
  const Row* row = find(item);
  // An unknown item and a row without a maker both give an empty pointer, so no control is made
  // for either.
  if (row == nullptr || row->make == nullptr) return {};
  return row->make(area, effect, item);
}

void EffectItemControlTable::install() {
  // The hook is given the block and the effect by reference; the block supplies the effect's
  // shared pointer, which the control keeps.
  Effect::EffectHooks::get().createControl = [](EffectSetting& block, Effect::EffectBase& effect, EffectItem& item) {
    return createControl(block.controlArea, block.sharedEffect(effect), item);
  };
  Effect::EffectHooks::get().setControlHover = [](EffectSetting& block, const EffectItem& item,
                                                  std::function<void()> action) {
    // The hover action goes to the block's control for this item; if the block has none, the
    // action is dropped.
    if (EffectItemBaseControl* control = block.findItemControl(&item)) control->onHover = std::move(action);
  };
}

// Once both hooks are empty, the framework can no longer reach this table.
void EffectItemControlTable::uninstall() {
  Effect::EffectHooks::get().createControl = nullptr;
  Effect::EffectHooks::get().setControlHover = nullptr;
}

}  // namespace Component
