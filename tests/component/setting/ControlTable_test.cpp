/*
 * Checks that EffectItemControlTable::find picks the right control row for each effect item class.
 * One item of every class is built into a shared list, each is looked up, and its row is encoded
 * as a string: the control name, "-" when the row has no control, and a trailing "*" when the row
 * has no make function. The expected vector lists these strings in the same order as the loop's
 * items, so a new item must be added at the same position in both.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "component/setting/item/EffectItemControlTable.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheckButton.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemLayerRange.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemScene.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSelectButton.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"

namespace {

// An item class the table does not name: it takes the row of the class it derives from.
class CountItem : public Effect::EffectItemInteger {
 public:
  using EffectItemInteger::EffectItemInteger;
  // Overridden so that a clone keeps the CountItem type instead of slicing down to
  // EffectItemInteger.
  std::unique_ptr<Effect::EffectItem> clone() const override { return std::make_unique<CountItem>(*this); }
};

class ControlTableTest : public ::testing::Test {
 protected:
  // The tests here run against an empty effect catalogue.
  ControlTableTest() { Effect::EffectService::setCatalogue({}); }
  System::ServiceRef<Setting::SettingService> settings;
  System::ServiceRef<Effect::EffectService> registry;  // numeric items start under its no-move movement
};

}  // namespace

TEST_F(ControlTableTest, EachItemClassFindsItsControl) {
  using Effect::EffectItem;
  // Each item below takes this list in its constructor.
  std::vector<EffectItem*> items;
  // One option list serves all three select-style items through its pointer.
  const Effect::EffectItemSelect::SharedList options{{0, L"a"}, {1, L"b"}};
  Effect::EffectItemButton button{items, L"button", {}};
  Effect::EffectItemCheckButton checkButton{items, L"check button", false, 0.0f, 0.5f};
  Effect::EffectItemCheck check{items, L"check"};
  Effect::EffectItemCheck hiddenCheck{items, L"hidden check"};
  // With hasControl off, the check row has no control, which is encoded as "-".
  hiddenCheck.hasControl = false;
  Effect::EffectItemComboFile comboFile{items, EffectItem::kFigureSelect, L"combo", &options, L"*.*\0*.*\0\0", 0};
  Effect::EffectItemMaskSelect mask{items, L"mask"};
  Effect::EffectItemScene scene{items, L"scene"};
  Effect::EffectItemSelectButton selectButton{items, L"select button", 0, &options, 0.0f, 1.0f};
  Effect::EffectItemSelect select{items, L"select", 0, &options};
  Effect::EffectItemNumber number{items, L"number", 0, -10, 10, 0.1};
  Effect::EffectItemNumber hiddenNumber{items, L"hidden number", 0, -10, 10, 1};
  hiddenNumber.hasControl = false;
  Effect::EffectItemColor color{items, L"color"};
  Effect::EffectItemColor colorOrNone{items, L"color or none", EffectItem::kColorOrNone};
  Effect::EffectItemText text{items, L"text"};
  Effect::EffectItemString string{items, L"string"};
  Effect::EffectItemFile file{items, L"file", L"*.*\0*.*\0\0"};
  Effect::EffectItemLayerRange range{items, L"range"};
  // The hidden-integer flag gives an integer row with no control.
  Effect::EffectItemInteger hiddenInteger{items, L"hidden integer", 0, EffectItem::kHiddenInteger};
  Effect::EffectItemInteger integer{items, L"integer"};
  // CountItem is not named in the table, so it is expected to resolve to the integer control of
  // its base class.
  CountItem count{items, L"count"};

  // "-" for an item without a control; "*" marks a control not built here yet (the row says so in the window).
  const std::vector<std::string> expected = {
      "EffectItemButtonControl", "EffectItemCheckButtonControl", "EffectItemCheckControl", "-",
      "EffectItemComboFileControl*", "EffectItemMaskSelectControl*", "EffectItemSceneControl*",
      "EffectItemSelectButtonControl*", "EffectItemSelectControl*", "EffectItemNumberControl", "-",
      "EffectItemColorControl*", "EffectItemColorControl*", "EffectItemTextControl*", "EffectItemStringControl*",
      "EffectItemFileControl*", "EffectItemLayerRangeControl", "-", "EffectItemIntegerControl",
      "EffectItemIntegerControl"};
  std::vector<std::string> got;
  for (EffectItem* item : {static_cast<EffectItem*>(&button), static_cast<EffectItem*>(&checkButton),
                           static_cast<EffectItem*>(&check), static_cast<EffectItem*>(&hiddenCheck),
                           static_cast<EffectItem*>(&comboFile), static_cast<EffectItem*>(&mask),
                           static_cast<EffectItem*>(&scene), static_cast<EffectItem*>(&selectButton),
                           static_cast<EffectItem*>(&select), static_cast<EffectItem*>(&number),
                           static_cast<EffectItem*>(&hiddenNumber), static_cast<EffectItem*>(&color),
                           static_cast<EffectItem*>(&colorOrNone), static_cast<EffectItem*>(&text),
                           static_cast<EffectItem*>(&string), static_cast<EffectItem*>(&file),
                           static_cast<EffectItem*>(&range), static_cast<EffectItem*>(&hiddenInteger),
                           static_cast<EffectItem*>(&integer), static_cast<EffectItem*>(&count)}) {
    // find must return a row for every class; a null row fails the assertion.
    const auto* row = Component::EffectItemControlTable::find(*item);
    // On failure the message names the item by its label, converted to UTF-8.
    ASSERT_NE(row, nullptr) << System::wideToUtf8(item->label);
    // A row whose make is null is marked "*", matching the expected list.
    got.push_back(row->control == nullptr ? "-" : std::string(row->control) + (row->make ? "" : "*"));
  }
  EXPECT_EQ(got, expected);
}
