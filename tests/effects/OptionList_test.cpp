#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "effects/OptionList.h"
#include "system/Text.h"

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
  const auto name = OptionList::splitNumberedImage(L"shot2024_0012.png");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->stem, L"shot2024_");  // the digits are those that end the name
  EXPECT_EQ(name->digits, L"0012");
  EXPECT_EQ(name->extension, L".png");
  const auto last = OptionList::splitNumberedImage(L"a_12.b_34.jpg");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->digits, L"34");
  EXPECT_EQ(last->extension, L".jpg");
  EXPECT_FALSE(OptionList::splitNumberedImage(L"plain.png"));

  // The same split as the regular expression it stands for, on every short name of the characters that matter.
  const std::wregex pattern(LR"(^(.+?)([0-9]+)(\.[^.]+)$)");
  const std::wstring alphabet = L"a1./\n";
  std::vector<std::wstring> names{L""};
  for (size_t begin = 0, length = 1; length <= 6; ++length) {
    const size_t end = names.size();
    for (size_t i = begin; i < end; ++i)
      for (wchar_t c : alphabet) names.push_back(names[i] + c);
    begin = end;
  }
  for (const std::wstring& text : names) {
    std::wsmatch m;
    const auto split = OptionList::splitNumberedImage(text);
    ASSERT_EQ(split.has_value(), std::regex_match(text, m, pattern)) << System::wideToUtf8(text);
    if (!split) continue;
    EXPECT_EQ(split->stem, m[1].str());
    EXPECT_EQ(split->digits, m[2].str());
    EXPECT_EQ(split->extension, m[3].str());
  }

  // A path of any length read from a project: the regular expression engine ran out of stack on it.
  const std::wstring longPath = L"/" + std::wstring(200000, L'x') + L"0001.png";
  const auto long1 = OptionList::splitNumberedImage(longPath);
  ASSERT_TRUE(long1);
  EXPECT_EQ(long1->digits, L"0001");
  EXPECT_EQ(long1->stem.size(), 200001u);
}

}  // namespace
