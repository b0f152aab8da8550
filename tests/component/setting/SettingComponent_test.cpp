#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "SettingTestSupport.h"
#include "component/setting/EffectSettingHeader.h"
#include "component/setting/item/EffectItemControlTable.h"
#include "component/setting/item/EffectItemPlaceholderControl.h"
#include "system/Text.h"

namespace {

using kvtest::names::kPicture;
using kvtest::names::kShift;
using kvtest::names::kTone;

class SettingComponentTest : public kvtest::SettingFixture {
 protected:
  // Each block as its title and its controls' item labels, "(placeholder)" marking rows not editable yet.
  static std::vector<std::string> blockLines() {
    std::vector<std::string> lines;
    for (const auto& block : window().blocks) {
      std::string line = System::wideToUtf8(block->header->title->text) + ":";
      for (const auto& control : block->itemControls) {
        line += " " + System::wideToUtf8(control->getItem()->label);
        if (dynamic_cast<Component::EffectItemPlaceholderControl*>(control.get())) line += "(placeholder)";
      }
      lines.push_back(line);
    }
    return lines;
  }
};

}  // namespace

TEST_F(SettingComponentTest, FocusingAnObjectBuildsOneBlockPerEffectWithOneControlPerItem) {
  const auto object = add(kPicture, 0, 0, 99);
  addFilter(object, kShift);
  addFilter(object, kTone);
  edit().setFocusObject(object);

  ASSERT_EQ(window().target, object);
  // The input shares its block with its output, whose items come first; hidden items have no row; items whose
  // control is not built yet say so.
  const std::vector<std::string> expected = {
      "テスト画像 [標準描画]: X Y Z 中心X 中心Y 中心Z X軸回転 Y軸回転 Z軸回転 拡大率 縦横比 透明度 "
      "合成モード(placeholder) X Y 反転 左 右 押す 回数 色(placeholder)",
      "テストずらし: 強さ 有効",
      "テスト色調: 強さ 有効",
  };
  EXPECT_EQ(blockLines(), expected);

  // Blocks stack without gaps below the header; the window knows their total height.
  int32_t y = window().blocks.front()->fullRect.top;
  EXPECT_EQ(y, window().pixelRect.top + window().headerHeight);
  for (const auto& block : window().blocks) {
    EXPECT_EQ(block->fullRect.top, y);
    y += block->fullRect.height;
  }
  EXPECT_EQ(window().totalHeight, y - window().blocks.front()->fullRect.top);

  // Showing the shown object again keeps the blocks; no object empties the window.
  const auto* first = window().blocks.front().get();
  EXPECT_FALSE(window().setTargetObject(object));
  EXPECT_EQ(window().blocks.front().get(), first);
  edit().setFocusObject(nullptr);
  EXPECT_TRUE(window().blocks.empty());
  EXPECT_EQ(window().target, nullptr);
}
