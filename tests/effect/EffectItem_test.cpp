/*
 * Checks how each effect item class turns its value into text and back. Every item adds itself to
 * the vector passed to its constructor. Tests then cover round trips, rejected input that throws,
 * the older formats read by fromLegacyString, the compact copies that text items make for undo and
 * redo, and the type checks in clone, copyValue and to<>.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"

namespace {

using Effect::EffectItem;
using SharedList = Effect::EffectItemSelect::SharedList;

// The text "加算" appears under both 1 and 5, and the values 3 and 4 are missing, so lookups by text
// and by an absent value can both be probed.
const SharedList kModes{{0, L"通常"}, {1, L"加算"}, {2, L"減算"}, {5, L"加算"}};

TEST(EffectItemTest, TextFormsReadAndWrite) {
  std::vector<EffectItem*> items;
  Effect::EffectItemCheck check(items, L"c");
  Effect::EffectItemInteger integer(items, L"i");
  Effect::EffectItemSelect select(items, L"s", 0, &kModes);
  Effect::EffectItemString string(items, L"t");
  Effect::EffectItemColor color(items, L"col", EffectItem::kColorOrNone);
  Effect::EffectItemFile file(items, L"f", L"All\0*.*\0\0");
  Effect::EffectItemButton button(items, L"b", {});
  // Each constructor appends its item, so the vector's order is the declaration order and select
  // sits at index 2.
  ASSERT_EQ(items.size(), 7u);  // declaration order
  EXPECT_EQ(items[2], &select);

  struct Case {
    EffectItem* item;
    const char* read;
    const char* written;
  };
  // Cases run in order on the same items: each feeds `read` to fromString and expects toString to
  // give `written`. So the rejected "無い" is checked against the 減算 left by the case before it,
  // check maps any nonzero such as "7" to "1", color trims and lowercases, and the button drops
  // its input.
  const Case cases[] = {
      {&check, "1", "1"},   {&check, "0", "0"},        {&check, "7", "1"},
      {&integer, "-42", "-42"},
      {&select, "減算", "減算"},
      {&select, "無い", "減算"},  // not an option: unchanged
      {&string, "a,b=c", "a,b=c"},
      {&color, "ff8000", "ff8000"}, {&color, "  0a0B0c ", "0a0b0c"}, {&color, "", ""},
      {&file, "/tmp/a.png", "/tmp/a.png"},
      {&button, "ignored", ""},
  };
  for (const Case& c : cases) {
    c.item->fromString(c.read);
    EXPECT_EQ(c.item->toString(), c.written) << c.read;
  }
  // The last color case read "", which is what sets noColor.
  EXPECT_TRUE(color.noColor);
  // Texts that an item rejects throw and leave it unchanged.
  color.fromString("102030");
  // Only six hex digits are accepted: four digits or non-hex letters throw, and the earlier 102030
  // survives.
  EXPECT_ANY_THROW(color.fromString("1234"));
  EXPECT_ANY_THROW(color.fromString("zz0000"));
  EXPECT_EQ(color.toString(), "102030");
  EXPECT_ANY_THROW(check.fromString("x"));
  // 3 is not among kModes' values 0, 1, 2 and 5, so writing fails instead of producing text.
  select.value = 3;
  EXPECT_THROW(select.toString(), std::out_of_range);
}

TEST(EffectItemTest, TextItemEscapesBackslashesAndLineBreaks) {
  std::vector<EffectItem*> items;
  Effect::EffectItemText text(items, L"テキスト", L"a\\b\r\nc\rd\ne");
  // Backslashes are doubled, and CRLF, a lone CR and a lone LF all become the two characters
  // backslash and n. Reading that back gives plain LF, so line breaks come out normalised.
  EXPECT_EQ(text.toString(), "a\\\\b\\nc\\nd\\ne");
  text.fromString(text.toString());
  EXPECT_EQ(text.text, L"a\\b\nc\nd\ne");
  // An unknown escape such as backslash-t and a trailing lone backslash are kept as they are.
  text.fromString("x\\ty\\");
  EXPECT_EQ(text.text, L"x\\ty\\");
}

TEST(EffectItemTest, CompactTextCopiesCarryOnlyTheChangedMiddle) {
  std::vector<EffectItem*> items;
  Effect::EffectItemText live(items, L"t", L"hello world");
  auto before = live.clone();
  live.text = L"hello, big world";
  auto after = live.clone();
  auto& b = before->to<Effect::EffectItemText>();
  auto& a = after->to<Effect::EffectItemText>();
  // makeDiff trims both clones to the changed middle: the shared prefix "hello" (5) and the shared
  // suffix " world" (6) are cut, leaving "" in before and ", big" in after. copyValue then splices
  // that middle back into live's current text.
  Effect::EffectItemText::makeDiff(b, a);
  EXPECT_EQ(b.prefixLength, 5);
  EXPECT_EQ(b.suffixLength, 6);
  EXPECT_EQ(b.text, L"");
  EXPECT_EQ(a.text, L", big");
  live.copyValue(b);  // undo
  EXPECT_EQ(live.text, L"hello world");
  live.copyValue(a);  // redo
  EXPECT_EQ(live.text, L"hello, big world");
  // Equal texts stay whole.
  Effect::EffectItemText same(items, L"s", L"abc");
  auto other = same.clone();
  // Identical texts have no changed middle, so nothing is trimmed and the prefix stays 0.
  Effect::EffectItemText::makeDiff(same, other->to<Effect::EffectItemText>());
  EXPECT_EQ(same.prefixLength, 0);
  EXPECT_EQ(same.text, L"abc");
}

TEST(EffectItemTest, LegacyForms) {
  std::vector<EffectItem*> items;
  Effect::EffectItemSelect select(items, L"s", 0, &kModes);
  // A number is read as an option value, "9" is not one and so falls back to the first option's
  // value 0, and an option's text is also accepted.
  select.fromLegacyString("2", "s", L"e", false);
  EXPECT_EQ(select.value, 2);
  select.fromLegacyString("9", "s", L"e", false);  // absent: the first option
  EXPECT_EQ(select.value, 0);
  select.fromLegacyString("減算", "s", L"e", false);
  EXPECT_EQ(select.value, 2);

  Effect::EffectItemColor color(items, L"c");
  color.setColor(1, 2, 3);
  // The key picks the field: "no_color" sets the flag, and "color_yc" reads a YCbCr hex form.
  color.fromLegacyString("0", "no_color", L"e", false);
  EXPECT_FALSE(color.noColor);
  color.fromLegacyString("1", "no_color", L"e", false);
  EXPECT_TRUE(color.noColor);
  // Y = 4096, Cb = Cr = 0 (low byte first): white.
  color.fromLegacyString("001000000000", "color_yc", L"e", false);
  EXPECT_EQ(color.toString(), "ffffff");
  // Y = 2048, Cb = 0, Cr = 0x0400 (1024): red 2048 + 1.402 x 1024 -> 217, green 2048 - 0.714 x 1024 -> 82.
  color.fromLegacyString("000800000004", "color_yc", L"e", false);
  EXPECT_EQ(color.red, 217);
  EXPECT_EQ(color.green, 82);
  EXPECT_EQ(color.blue, 128);

  Effect::EffectItemText text(items, L"text");
  // The expected text ends with an embedded L'\0', so the terminator read from the data is kept.
  text.fromLegacyString("41000a00e5650000", "text", L"e", false);
  EXPECT_EQ(text.text, std::wstring(L"A\n日") + L'\0');
}

TEST(EffectItemTest, CopiesClonesAndTypedCasts) {
  std::vector<EffectItem*> items;
  Effect::EffectItemInteger a(items, L"a", 5);
  a.minimum = -3;
  a.notifyOnChange = true;
  // The clone keeps value, minimum and notifyOnChange but is not added to `items`.
  auto copy = a.clone();
  EXPECT_EQ(items.size(), 1u);  // clones belong to no effect
  EXPECT_TRUE(copy->equals(a));
  EXPECT_TRUE(copy->notifyOnChange);
  EXPECT_EQ(copy->to<Effect::EffectItemInteger>().minimum, -3);
  // to<> throws runtime_error for the wrong type, while copyValue between classes throws bad_cast.
  // Items without a file reject setFilePath and return null from getFilePath.
  EXPECT_THROW(copy->to<Effect::EffectItemString>(), std::runtime_error);
  Effect::EffectItemString s(items, L"s");
  EXPECT_THROW(s.copyValue(a), std::bad_cast);
  EXPECT_THROW(s.setFilePath(L"/x"), std::runtime_error);
  EXPECT_EQ(s.getFilePath(), nullptr);

  // Starting at index 1: an empty path leaves the index alone, a real path sets index -1 and is
  // what toString writes, and an option text selects index 1 and clears the path. The absent
  // legacy value "7" falls back to index 0.
  Effect::EffectItemComboFile combo(items, EffectItem::kFigureSelect, L"m", &kModes, L"", 1);
  combo.setFilePath(L"");
  EXPECT_EQ(combo.index, 1);
  combo.setFilePath(L"/a/b.svg");
  EXPECT_EQ(combo.index, -1);
  EXPECT_EQ(combo.toString(), "/a/b.svg");
  combo.fromString("加算");
  EXPECT_EQ(combo.index, 1);
  EXPECT_TRUE(combo.path.empty());
  combo.fromLegacyString("7", "m", L"e", false);
  EXPECT_EQ(combo.index, 0);

  // Of two options with the same text the lower value is found.
  EXPECT_EQ(kModes.findValue(L"加算"), 1);
  // An unknown text throws instead of returning a value.
  EXPECT_THROW(kModes.findValue(L"x"), std::out_of_range);
}

}  // namespace
