#include <gtest/gtest.h>

#include <string>

#include "component/setting/text/TextTag.h"

namespace TextTag = Component::TextTag;

TEST(TextTag, TheTagAroundTheCaret) {
  struct Case {
    const wchar_t* text;
    int caret;
    int start, end;  // -1: none
  } cases[] = {
      {L"ab<#ff0000>cd", 5, 2, 10},   // inside the parameter
      {L"ab<#ff0000>cd", 3, 2, 10},   // on the letter
      {L"ab<#ff0000>cd", 10, 2, 10},  // on the closing ">"
      {L"ab<#ff0000>cd", 2, -1, -1},  // on "<": before the tag
      {L"ab<#ff0000>cd", 11, -1, -1}, // after the tag
      {L"ab<#ff0000>cd", 1, -1, -1},
      {L"<s40,Font>", 6, 0, 9},
      {L"<s40\nFont>", 6, -1, -1},    // a line break ends the search
      {L"<a<b>", 3, 2, 4},            // the nearest "<" starts the tag
      {L"<a>b>", 4, -1, -1},          // a ">" before the caret
      {L"<#ff", 2, -1, -1},           // never closed
      {L"x<#ff>", 6, -1, -1},         // the caret at the end, after the tag
      {L"", 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.caret << " in " << std::wstring(c.text).size() << " characters");
    const auto found = TextTag::findAt(c.text, c.caret);
    if (c.start < 0) {
      EXPECT_FALSE(found.has_value());
      continue;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->start, c.start);
    EXPECT_EQ(found->end, c.end);
    EXPECT_EQ(found->letter, c.text[c.start + 1]);
  }
}

TEST(TextTag, ThePartUnderTheCaretFollowsTheCommas) {
  struct Case {
    const wchar_t* text;
    int caret;
    int index, from, to;
  } cases[] = {
      {L"<#ff0000,00ff00>", 4, 0, 2, 8},
      {L"<#ff0000,00ff00>", 8, 1, 9, 15},  // a comma at the caret starts the next part
      {L"<#ff0000,00ff00>", 12, 1, 9, 15},
      {L"<s40,Font>", 3, 0, 2, 4},
      {L"<s40,Font>", 7, 1, 5, 9},
      {L"<p+0,+0>", 2, 0, 2, 4},
      {L"<#,,ff>", 2, 2, 4, 6},  // commas that end empty parts move on
      {L"<#>", 2, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.caret);
    const auto tag = TextTag::findAt(c.text, c.caret);
    ASSERT_TRUE(tag.has_value());
    const TextTag::Part part = TextTag::findPart(c.text, *tag, c.caret);
    EXPECT_EQ(part.index, c.index);
    EXPECT_EQ(part.from, c.from);
    EXPECT_EQ(part.to, c.to);
  }
}

TEST(TextTag, TagsWithAParameterLetter) {
  for (const wchar_t* tag : {L"<#ffffff>", L"<@メイリオ>", L"<s40>", L"<r8>", L"<w2>", L"<c2>", L"<p+0,+0>", L"<?x?>",
                             L"<#>"})
    EXPECT_TRUE(TextTag::hasParameter(tag)) << std::wstring(tag).size();
  for (const wchar_t* tag : {L"<x1>", L"ff0000", L"<#", L"#ff>", L"", L"<>"})
    EXPECT_FALSE(TextTag::hasParameter(tag)) << std::wstring(tag).size();
}
