#include <gtest/gtest.h>

#include "system/CompareNatural.h"

TEST(CompareNatural, OrdersLikeAPerson) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int expected;
  } cases[] = {
      {L"file2", L"file10", -1},
      {L"file10", L"file2", 1},
      {L"file010", L"file10", 0},
      {L"ＡＢＣ", L"abc", 0},           // width and case
      {L"Clip", L"clip", 0},
      {L"カタカナ", L"かたかな", 0},      // kana type
      {L"ｶﾞｷﾞ", L"がぎ", 0},             // half-width kana with voiced marks
      {L"a-b_c", L"abc", 0},            // symbols
      {L"a", L"b", -1},
      {L"a1", L"ab", -1},               // digits before letters
      {L"abc", L"ab", 1},
      {L"", L"", 0},
      {L"x99999999999999999999", L"x100000000000000000000", -1},  // numbers beyond 64 bits
  };
  for (const auto& c : cases) EXPECT_EQ(System::compareNatural(c.a, c.b), c.expected) << c.a << " " << c.b;
}
