#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "SettingTestSupport.h"
#include "component/StylePixels.h"
#include "component/setting/EffectSettingHeader.h"
#include "component/setting/SettingHeader.h"
#include "component/setting/item/EffectItemNumberControl.h"
#include "effect/EffectDefine.h"
#include "platform/qt/DialogInput.h"
#include "platform/qt/DialogWindow.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Text.h"
#include "window/dialog/DialogTemplate.h"

namespace {

using kvtest::names::kPicture;
using kvtest::names::kShift;
using kvtest::names::kTone;

class EffectSettingTest : public kvtest::SettingFixture {
 protected:
  // A picture with the two filters, focused: blocks 0 (picture and output), 1 (shift), 2 (tone).
  std::shared_ptr<Edit::Object> showFiltered() {
    auto object = add(kPicture, 0, 0, 99);
    addFilter(object, kShift);
    addFilter(object, kTone);
    edit().setFocusObject(object);
    return object;
  }
  static Component::EffectSetting& block(size_t index) { return *window().blocks.at(index); }
  static std::vector<std::wstring> chain(const std::shared_ptr<Edit::Object>& object) {
    std::vector<std::wstring> names;
    for (const auto& effect : object->effects) names.push_back(effect->name);
    return names;
  }
  static Effect::EffectItemNumber& strength(const std::shared_ptr<Edit::Object>& object, size_t index) {
    return dynamic_cast<kvtest::Shift&>(*object->effects.at(index)).strength;
  }
  // An entry whose caption holds a slash, which a path cannot name.
  static constexpr const wchar_t* kFoldAll = L"全ての項目を折りたたみ/展開";

  // Right-clicks a block's header and chooses the entry at a path of captions; returns the menu's lines.
  std::vector<std::string> chooseInMenu(Component::EffectSetting& target, const std::wstring& path) {
    prompt.chooseMenuItem = [path](Platform::NativeMenu& menu) {
      for (int i = 0; i < menu.itemCount(); ++i) {
        Platform::NativeMenu::Item item;
        menu.item(i, item);
        if (item.text == path) return item.id;
      }
      return kvtest::menuItemId(menu, path);
    };
    const auto [x, y] = centre(*target.header->title);
    input->move(x, y);
    input->click(x, y, Platform::WindowInput::Right);
    prompt.chooseMenuItem = nullptr;
    return prompt.menus.empty() ? std::vector<std::string>{} : prompt.menus.back();
  }
  // Presses a block's title and drags it vertically in steps of 10 pixels.
  void dragBlock(Component::EffectSetting& target, int dy) {
    const auto [x, y] = centre(*target.header->title);
    input->move(x, y);
    input->press(x, y);
    const int step = dy < 0 ? -10 : 10;
    for (int d = step; std::abs(d) <= std::abs(dy); d += step) input->move(x, y + d);
    input->release(x, y + dy);
  }
};

}  // namespace

TEST_F(EffectSettingTest, FoldingABlockKeepsOnlyItsHeaderRowAndIsNoEdit) {
  const auto object = showFiltered();
  const int32_t steps = undoSteps();
  const int32_t shiftHeight = block(1).fullRect.height;
  const int32_t toneTop = block(2).fullRect.top;
  clickAt(*block(1).header->foldButton);
  EXPECT_TRUE(object->effects[2]->hide);
  EXPECT_TRUE(block(1).itemControls.empty());
  EXPECT_EQ(block(1).fullRect.height, block(1).headerRowHeight());
  EXPECT_EQ(block(2).fullRect.top, toneTop - (shiftHeight - block(1).headerRowHeight()));
  clickAt(*block(1).header->foldButton);
  EXPECT_FALSE(object->effects[2]->hide);
  EXPECT_EQ(block(1).itemControls.size(), 2u);

  // Fold all folds while anything is unfolded, then unfolds all.
  clickAt(*block(1).header->foldButton);
  chooseInMenu(block(0), kFoldAll);
  for (const auto& effect : object->effects) EXPECT_TRUE(effect->hide);
  chooseInMenu(block(0), kFoldAll);
  for (const auto& effect : object->effects) EXPECT_FALSE(effect->hide);
  EXPECT_EQ(undoSteps(), steps);
}

TEST_F(EffectSettingTest, AFilterDraggedPastItsNeighbourSwapsAsOneUndoStep) {
  const auto object = showFiltered();
  const std::vector<std::wstring> before = chain(object);
  const int32_t steps = undoSteps();

  // The first filter after the input's block cannot go up; a press without a swap records nothing.
  dragBlock(block(1), -60);
  EXPECT_EQ(chain(object), before);
  EXPECT_EQ(undoSteps(), steps);
  EXPECT_EQ(Component::EffectSetting::highlightedEffect, nullptr);

  // The tone filter dragged up over the shift filter, and on past it: one swap, one step.
  Component::EffectSetting* tone = &block(2);
  dragBlock(*tone, -block(1).fullRect.height - 40);
  EXPECT_EQ(chain(object), (std::vector<std::wstring>{kPicture, L"標準描画", kTone, kShift}));
  EXPECT_EQ(&block(1), tone);
  EXPECT_EQ(tone->header->title->text, kTone);
  EXPECT_EQ(block(2).fullRect.top, tone->fullRect.top + tone->fullRect.height);
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_FALSE(undo().recording);
  EXPECT_FALSE(tone->highlighted);

  undo().undo();
  EXPECT_EQ(chain(object), before);
  EXPECT_EQ(block(2).header->title->text, kTone);

  // A drag whose press is taken away (a keyboard command) still closes its step.
  const auto [x, y] = centre(*block(2).header->title);
  input->move(x, y);
  input->press(x, y);
  for (int d = 10; d <= block(1).fullRect.height + 40; d += 10) input->move(x, y - d);
  mouse().cancelCapture();
  EXPECT_FALSE(undo().recording);
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_EQ(Component::EffectSetting::highlightedEffect, nullptr);
  input->release(x, y - 100);
}

TEST_F(EffectSettingTest, TheBlockMenuResetsRemovesAndKeepsDefaults) {
  const auto object = showFiltered();
  // The first block cannot remove its effect; the others can.
  std::vector<std::string> top;
  for (const std::string& line : chooseInMenu(block(0), L"")) {
    if (line.front() != ' ') top.push_back(line);
  }
  EXPECT_EQ(top, (std::vector<std::string>{"フィルタ効果を追加 >", "フィルタ効果を削除 [grey]", "-",
                                           "オブジェクトの入力切替 >", "オブジェクトの出力切替 >", "-", "設定を初期化",
                                           "設定を保存 >", "-", "エイリアスを作成", "-", "全ての項目を折りたたみ/展開", "-",
                                           "オプション >",
                                           "ウィンドウ配置 >"}));
  EXPECT_EQ(Component::EffectSetting::highlightedEffect, nullptr);  // the highlight went with the menu

  // Reset: the values go back to the registered defaults in one step.
  strength(object, 2).values[0] = 80;
  const int32_t steps = undoSteps();
  chooseInMenu(block(1), L"設定を初期化");
  EXPECT_EQ(strength(object, 2).values[0], 50);
  EXPECT_EQ(undoSteps(), steps + 1);
  undo().undo();
  EXPECT_EQ(strength(object, 2).values[0], 80);

  // The current values become the defaults of new effects, until the defaults are restored.
  chooseInMenu(block(1), L"設定を保存/現在の設定を初期値にする");
  Effect::EffectDefine& define = Effect::EffectService::instance()->findEffect(kShift);
  EXPECT_TRUE(System::File::exists(define.getDefaultFilePath()));
  addFilter(object, kShift);
  EXPECT_EQ(strength(object, 4).values[0], 80);
  chooseInMenu(block(1), L"設定を保存/初期値を標準に戻す");
  EXPECT_FALSE(System::File::exists(define.getDefaultFilePath()));
  addFilter(object, kShift);
  EXPECT_EQ(strength(object, 5).values[0], 50);

  // Removing a filter is one step; the window rebuilds without it.
  chooseInMenu(block(1), L"フィルタ効果を削除");
  EXPECT_EQ(object->effects.size(), 5u);
  EXPECT_EQ(window().blocks.size(), 4u);
  undo().undo();
  EXPECT_EQ(object->effects.size(), 6u);
}

TEST_F(EffectSettingTest, HeaderButtonsFollowTheEffect) {
  const auto object = showFiltered();
  Component::EffectSettingHeader& input = *block(0).header;
  // Enable, lock, switch, clipping and camera from the right for a picture; a filter has enable, lock, switch.
  EXPECT_EQ(input.buttonCount, 5);
  EXPECT_EQ(block(1).header->buttonCount, 3);
  EXPECT_EQ(input.enableCheck->toolTip, L"オブジェクトの表示・非表示");
  EXPECT_EQ(block(1).header->enableCheck->toolTip, L"フィルタ効果の有効・無効");
  EXPECT_LT(input.lockButton->fullRect.left, input.enableCheck->fullRect.left);

  const int32_t steps = undoSteps();
  clickAt(*block(1).header->enableCheck);
  EXPECT_TRUE(object->effects[2]->disable);
  EXPECT_FALSE(block(1).header->enableCheck->checked);
  EXPECT_EQ(undoSteps(), steps + 1);
  undo().undo();
  EXPECT_FALSE(object->effects[2]->disable);
  EXPECT_TRUE(block(1).header->enableCheck->checked);
}

TEST_F(EffectSettingTest, AFileDroppedOnABlockLandsInItsFileItemAsOneStepAndABlockWithoutOneRefusesIt) {
  const auto object = showFiltered();
  const std::wstring path = System::FileName::getExpandedPath(L"%AppData%/dropped.png");
  System::File::replaceContents(path, "x", 1);
  const int32_t steps = undoSteps();
  const auto [x, y] = centre(block(0));
  EXPECT_TRUE(input->dragFiles({path}, x, y));
  EXPECT_TRUE(input->dropFiles({path}, x, y));
  EXPECT_EQ(static_cast<kvtest::Picture&>(*object->effects.front()).file.path, path);
  EXPECT_EQ(undoSteps(), steps + 1);

  const auto [fx, fy] = centre(block(1));
  EXPECT_FALSE(input->dragFiles({path}, fx, fy));
  EXPECT_FALSE(input->dropFiles({path}, fx, fy));
  EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(EffectSettingTest, FiltersAreAddedAndSwitchedFromTheMenus) {
  const auto object = showFiltered();
  // The block menu adds a filter after its own effect; the header's button after the last filter.
  chooseInMenu(block(1), std::wstring(L"フィルタ効果を追加/") + kTone);
  EXPECT_EQ(chain(object), (std::vector<std::wstring>{kPicture, L"標準描画", kShift, kTone, kTone}));
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, kShift); };
  clickAt(*window().header->addFilterButton);
  EXPECT_EQ(chain(object), (std::vector<std::wstring>{kPicture, L"標準描画", kShift, kTone, kTone, kShift}));

  // A filter's switch button offers the filters that can take its place, its own checked.
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, kTone); };
  clickAt(*block(1).header->switchButton);
  EXPECT_EQ(prompt.menus.back(), (std::vector<std::string>{"縁取り [radio]", "テストずらし [checked] [radio]", "テスト色調 [radio]"}));
  EXPECT_EQ(chain(object), (std::vector<std::wstring>{kPicture, L"標準描画", kTone, kTone, kTone, kShift}));

  // An input block switches the input and the output; the other blocks do not offer it.
  std::vector<std::string> lines = chooseInMenu(block(0), L"");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "オブジェクトの入力切替 >"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "オブジェクトの出力切替 >"), lines.end());
  lines = chooseInMenu(block(1), L"");
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "オブジェクトの入力切替 >"), lines.end());
}

TEST_F(EffectSettingTest, TheAliasEntrySavesTheObjectInTheFirstBlockAndTheEffectElsewhere) {
  showFiltered();
  const auto saveAs = [&](Component::EffectSetting& target, const std::wstring& name) {
    Platform::DialogInput::whenShown([name](Platform::DialogWindow& dialog) {
      for (const auto& control : dialog.controls()) {
        if (control->kind() == Platform::DialogControl::Kind::Edit) control->setText(name);
      }
      for (const auto& control : dialog.controls()) {
        if (control->kind() == Platform::DialogControl::Kind::Button &&
            control->id() == Dialog::DialogTemplate::kOkId) {
          Platform::DialogInput::click(*control);
        }
      }
    });
    chooseInMenu(target, L"エイリアスを作成");
    // The dialog took the activation; presses reach the window again once it has it back.
    windows().window()->activate();
    waitUntilActive();
  };
  saveAs(block(0), L"whole");
  saveAs(block(2), L"tone");
  EXPECT_TRUE(System::File::exists(System::FileName::getExpandedPath(L"%Alias%/whole.object")));
  EXPECT_TRUE(System::File::exists(System::FileName::getExpandedPath(L"%Alias%/tone.effect")));
  EXPECT_FALSE(System::File::exists(System::FileName::getExpandedPath(L"%Alias%/tone.object")));
}

// A block is lit while it is dragged and while its menu is open: "GroupingSelect" inside a "BorderFocus" frame, its
// header too; the other blocks are not.
TEST_F(EffectSettingTest, ABlockIsLitWhileDraggedOrWhileItsMenuIsOpen) {
  showFiltered();
  const uint32_t lit = kvtest::styleOver("GroupingSelect"), frame = kvtest::styleOver("BorderFocus");
  // The block's left edge halfway down, and a point of its header right of the title's text.
  const auto edge = [](Component::EffectSetting& b) {
    return colourAt(b.fullRect.left, b.fullRect.top + b.fullRect.height / 2);
  };
  const auto header = [](Component::EffectSetting& b) {
    const Window::Rect& title = b.header->title->fullRect;
    return colourAt(title.left + title.width - 2, title.top + title.height / 2);
  };
  const auto shows = [&](Component::EffectSetting& b, bool on) {
    EXPECT_EQ(kvtest::pixelIs(edge(b), frame), on);
    EXPECT_EQ(kvtest::pixelIs(header(b), lit), on);
  };
  shows(block(1), false);
  shows(block(2), false);
  EXPECT_TRUE(kvtest::pixelIs(header(block(2)), kvtest::styleOver("Grouping")));

  const auto [x, y] = centre(*block(2).header->title);
  input->move(x, y);
  input->press(x, y);
  input->move(x, y - 4);
  shows(block(2), true);
  shows(block(1), false);
  input->release(x, y - 4);
  shows(block(2), false);

  bool checked = false;
  prompt.chooseMenuItem = [&](Platform::NativeMenu&) {
    shows(block(1), true);
    shows(block(2), false);
    checked = true;
    return 0;
  };
  const auto [mx, my] = centre(*block(1).header->title);
  input->move(mx, my);
  input->click(mx, my, Platform::WindowInput::Right);
  prompt.chooseMenuItem = nullptr;
  EXPECT_TRUE(checked);
  shows(block(1), false);
}
