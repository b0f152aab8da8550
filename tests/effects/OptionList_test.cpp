#include <gtest/gtest.h>

#include <string>

#include "effects/OptionList.h"

namespace {

using Effect::OptionList;

TEST(OptionListTest, BlendModesRunFromZeroToTwelveAndMatchTextsExactly) {
  const auto& list = OptionList::blendMode;
  ASSERT_EQ(list.items.size(), 13u);
  EXPECT_EQ(list.items.rbegin()->first, 12);
  EXPECT_EQ(list.findValue(L"比較(明)"), 6);
  EXPECT_EQ(list.findValue(L"差分"), 12);
  EXPECT_FALSE(list.contains(L"比較（明）"));  // full-width parentheses are another text
  EXPECT_EQ(std::wstring(list.getText(5)), L"オーバーレイ");
}

TEST(OptionListTest, ListsAreLookedUpOneByOne) {
  // "通常" is index 0 of both the blend modes and the glow shapes.
  EXPECT_EQ(OptionList::blendMode.findValue(L"通常"), 0);
  EXPECT_EQ(OptionList::glowShape.findValue(L"通常"), 0);
  EXPECT_EQ(OptionList::glowShape.findValue(L"クロス(4本)"), 1);
  EXPECT_FALSE(OptionList::blendMode.contains(L"ライン"));
  EXPECT_EQ(OptionList::luminanceKeyMode.findValue(L"基準部分を透過(補間無し)"), 5);

  // Facing has 0 and 3 only; 3 is what the output stage turns to the camera for.
  const auto& facing = OptionList::objectFacing;
  EXPECT_TRUE(facing.hasValue(0));
  EXPECT_FALSE(facing.hasValue(1));
  EXPECT_FALSE(facing.hasValue(2));
  EXPECT_EQ(facing.findValue(L"カメラの方を向く"), OptionList::kFacingCamera);
  EXPECT_EQ(OptionList::kFacingCamera, 3);
}

TEST(OptionListTest, FixedTablesHoldTheirEntriesInOrder) {
  ASSERT_EQ(OptionList::transitions.size(), 13u);
  EXPECT_EQ(std::wstring(OptionList::transitions[3].name), L"スライス");
  EXPECT_EQ(OptionList::transitions[3].flags, 0x25u);
  EXPECT_EQ(std::wstring(OptionList::transitions[12].name), L"ぼかし");

  ASSERT_EQ(OptionList::waveformPresets.size(), 5u);
  const auto& type4 = OptionList::waveformPresets[3];
  EXPECT_EQ(std::wstring(type4.name), L"Type4");
  EXPECT_EQ(type4.horizontalResolution + type4.verticalResolution + type4.horizontalSpacing + type4.verticalSpacing,
            0);
  EXPECT_TRUE(type4.spectrum);
  EXPECT_FALSE(type4.mirror);
}

TEST(OptionListTest, NumberedImagesSplitIntoStemDigitsAndExtension) {
  std::wsmatch m;
  const std::wstring name = L"shot2024_0012.png";
  ASSERT_TRUE(std::regex_match(name, m, OptionList::numberedImage));
  EXPECT_EQ(m[1].str(), L"shot2024_");  // the digits are those that end the name
  EXPECT_EQ(m[2].str(), L"0012");
  EXPECT_EQ(m[3].str(), L".png");
  const std::wstring last = L"a_12.b_34.jpg";
  ASSERT_TRUE(std::regex_match(last, m, OptionList::numberedImage));
  EXPECT_EQ(m[2].str(), L"34");
  EXPECT_EQ(m[3].str(), L".jpg");
  EXPECT_FALSE(std::regex_match(std::wstring(L"plain.png"), OptionList::numberedImage));
}

}  // namespace
