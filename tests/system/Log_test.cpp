/*
 * Checks that each log call becomes one record with its level, place and UTF-8 text, and that
 * record texts and formatted lines are cut by characters rather than by bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/LogCapture.h"
#include "system/Log.h"

TEST(Log, CallsFormatIntoOneRecordEach) {
  kvtest::LogCapture log;
  System::Log::info("Ns::Class::method", "n=%d %s", 5, "narrow");
  // In a wide format %S takes a narrow string, so "x" is a char string here while %s takes the
  // wide one.
  System::Log::warn("Ns::Class::method", L"%s %S", L"日本", "x");
  System::Log::script(L"スクリプト", "%d", 7);
  ASSERT_EQ(log.records().size(), 3u);
  EXPECT_TRUE(log.contains("INFO", "Ns::Class::method", "n=5 narrow"));
  EXPECT_TRUE(log.contains("WARN", "Ns::Class::method", "日本 x"));  // wide texts go to UTF-8
  EXPECT_EQ(log.records()[2].level, "SCRIPT");
  EXPECT_EQ(log.records()[2].place, "スクリプト");
}

TEST(Log, TextsAndLinesAreCutAt1023Characters) {
  kvtest::LogCapture log;
  std::string longText(2000, 'x');
  System::Log::error("p", "%s", longText.c_str());
  System::Log::error("p", L"%S", longText.c_str());
  ASSERT_EQ(log.records().size(), 2u);
  EXPECT_EQ(log.records()[0].text.size(), 1023u);
  EXPECT_EQ(log.records()[1].text.size(), 1023u);
  // Characters are counted, not bytes: texts of three-byte characters, narrow and wide, keep 1023 of them.
  std::string japanese;
  for (int i = 0; i < 1100; ++i) japanese += "日";
  System::Log::error("p", "a%s", japanese.c_str());
  System::Log::error("p", L"a%S", japanese.c_str());
  std::string expected = "a";
  // One "a" plus 1022 three-byte characters makes the 1023 characters that are kept.
  for (int i = 0; i < 1022; ++i) expected += "日";
  ASSERT_EQ(log.records().size(), 4u);
  EXPECT_EQ(log.records()[2].text, expected);
  EXPECT_EQ(log.records()[3].text, expected);

  char line[System::Log::kLineSize];
  System::Log::formatLine(line, "INFO", "place", "text");
  // The first 17 characters are a bracketed prefix, and only its opening '[' is checked here.
  EXPECT_STREQ(line + 17, "[INFO] [place] text\n");
  EXPECT_EQ(line[0], '[');
  System::Log::formatLine(line, "INFO", "place", longText.c_str());
  EXPECT_EQ(std::strlen(line), 1023u);
  EXPECT_EQ(line[1022], 'x');  // the line feed is lost
  System::Log::formatLine(line, "INFO", "place", japanese.c_str());
  // The 17-character prefix plus "[INFO] [place] " (15 more) is 32, so 1023 - 32 = 991 text
  // characters remain, each three bytes long.
  EXPECT_EQ(std::strlen(line), 32 + 991 * 3u);  // the 32 characters before the text, then 991 of it
}
