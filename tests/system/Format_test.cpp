/*
 * Tests System::format and formatInto, printf-like formatters for narrow and wide text. In a wide
 * format %s takes a wide string and %S a narrow one, and a narrow format swaps these; %hs is
 * always narrow and %ls always wide, with UTF-8 as the narrow encoding. formatInto writes into a
 * fixed buffer, returns the count written and cuts at size minus one.
 */
#include <gtest/gtest.h>

#include "system/Format.h"

using System::format;

TEST(Format, WideFormatsTakeWideStringsForPercentS) {
  EXPECT_EQ(format(L"[%s] [%S] [%hs] [%ls]", L"wide", "narrow", "narrow2", L"wide2"),
            L"[wide] [narrow] [narrow2] [wide2]");
  EXPECT_EQ(format(L"%s", L"日本"), L"日本");
  EXPECT_EQ(format(L"%-5s|%5s|%.2s", L"ab", L"cd", L"efgh"), L"ab   |   cd|ef");
  EXPECT_EQ(format(L"%c%C", L'日', 'x'), L"日x");
}

TEST(Format, NarrowFormatsTakeNarrowStringsForPercentS) {
  EXPECT_EQ(format("[%s] [%S] [%ls] [%hs]", "narrow", L"wide", L"wide2", "n2"), "[narrow] [wide] [wide2] [n2]");
  // Narrow texts are UTF-8 both ways.
  EXPECT_EQ(format("%S", L"日"), "\xE6\x97\xA5");
  EXPECT_EQ(format(L"%S", "\xE6\x97\xA5"), L"日");
  // A cut narrow text keeps whole characters only.
  char cut[6];  // "a日" and two bytes of "本"
  // Six bytes hold five characters plus NUL: a and the three bytes of 日 make four, and the two
  // bytes of 本 that would fit are dropped.
  EXPECT_EQ(System::formatInto(cut, sizeof(cut), "a%S", L"日本"), 4u);
  EXPECT_STREQ(cut, "a日");
}

TEST(Format, NumbersFollowPrintf) {
  EXPECT_EQ(format("%d %5d %-4d| %05.1f %x %X %08X %u %lld %I64d %zu", -3, 42, 7, 3.14159, 255, 255,
                   0x80004005u, 4000000000u, -5000000000LL, 6000000000LL, static_cast<size_t>(9)),
            "-3    42 7   | 003.1 ff FF 80004005 4000000000 -5000000000 6000000000 9");
  EXPECT_EQ(format(L"%1.3lf ms %%", 2.5), L"2.500 ms %");
  EXPECT_EQ(format("%*d|%-*d|", 4, 1, 3, 2), "   1|2  |");
}

TEST(Format, PointersPrintAsPaddedUpperCaseHex) {
  void* p = reinterpret_cast<void*>(0xabcdef);
  std::string expected = sizeof(void*) == 8 ? "0x0000000000ABCDEF" : "0x00ABCDEF";
  // %p prints two uppercase hex digits per pointer byte, zero-padded, with no prefix of its own.
  EXPECT_EQ(format("0x%p", p), expected);
}

TEST(Format, NullStringsAndStrayPercents) {
  EXPECT_EQ(format("%s", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(format("100%"), "100%");
  int ignored = 0;
  // %n consumes its argument but stores nothing through it.
  EXPECT_EQ(format("a%nb", &ignored), "ab");
  EXPECT_EQ(ignored, 0);
}

TEST(Format, IntoBufferCutsAtSizeMinusOne) {
  char buffer[8];
  EXPECT_EQ(System::formatInto(buffer, sizeof(buffer), "%s", "0123456789"), 7u);
  EXPECT_STREQ(buffer, "0123456");
  wchar_t wbuffer[4];
  System::formatInto(wbuffer, 4, L"%d", 123456);
  EXPECT_STREQ(wbuffer, L"123");
}
