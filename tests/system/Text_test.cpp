/*
 * Checks the text conversions between UTF-8, wide, UTF-16 and the ANSI code page, including empty
 * input, invalid bytes and surrogates, and the Array filter and find helpers on vectors of
 * pointers.
 */
#include <gtest/gtest.h>

#include "system/Text.h"

TEST(Text, EmptyInputsGiveEmptyOutputs) {
  std::wstring w = L"x";
  std::string s = "x";
  // Each output starts out non-empty, so the checks show that an empty input clears the output
  // rather than leaving it untouched.
  System::utf8ToWide("", w);
  EXPECT_TRUE(w.empty());
  System::wideToUtf8(L"", s);
  EXPECT_TRUE(s.empty());
  s = "x";
  System::wideToAnsi(L"", s);
  EXPECT_TRUE(s.empty());
}

TEST(Text, Utf8RoundTripAndInvalidBytes) {
  EXPECT_EQ(System::utf8ToWide(std::string("\xe6\x97\xa5\xe6\x9c\xac")), L"日本");
  EXPECT_EQ(System::utf8ToWide(std::string("\xff")), L"\xFFFD");
  EXPECT_EQ(System::utf8ToWide(std::string("a\xe6\x97z")), L"a\xFFFDz");       // truncated sequence
  EXPECT_EQ(System::utf8ToWide(std::string("\xc0\xaf")), L"\xFFFD\xFFFD");      // overlong
  // An encoded surrogate is invalid UTF-8, and each of its three bytes becomes its own replacement
  // character.
  EXPECT_EQ(System::utf8ToWide(std::string("\xed\xa0\x80")), L"\xFFFD\xFFFD\xFFFD");  // surrogate
  EXPECT_EQ(System::utf8ToWide(std::string("\xf0\x9f\x98\x80")), std::wstring(1, 0x1F600));
  EXPECT_EQ(System::wideToUtf8(std::wstring(L"日本") + wchar_t(0x1F600)), "\xe6\x97\xa5\xe6\x9c\xac\xf0\x9f\x98\x80");
}

TEST(Text, AnsiCodePageIsCp932WithDefaultCharacter) {
  EXPECT_EQ(System::wideToAnsi(std::wstring(L"日本a")), "\x93\xfa\x96\x7b" "a");
  EXPECT_EQ(System::wideToAnsi(std::wstring(L"a\u0100b")), "a?b");  // Ā is not in the code page
  EXPECT_EQ(System::ansiToWide(std::string("\x93\xfa\x96\x7b")), L"日本");
}

TEST(Text, Utf16SurrogatePairs) {
  std::wstring text = L"a" + std::wstring(1, 0x1F600);
  std::u16string u16 = System::wideToUtf16(text);
  // Three units: one for 'a' and a surrogate pair for the code point above U+FFFF.
  ASSERT_EQ(u16.size(), 3u);
  EXPECT_EQ(System::utf16ToWide(u16), text);
  // A high surrogate with no low surrogate after it decodes to one replacement character.
  EXPECT_EQ(System::utf16ToWide(std::u16string(1, 0xD800)), L"\xFFFD");
}

TEST(Text, ArrayFilterAndFind) {
  int a = 1, b = 2, c = 3;
  std::vector<int*> values{&a, &b, &c};
  int calls = 0;
  auto odd = [&](int* v) { ++calls; return *v % 2 == 1; };
  EXPECT_EQ(System::Array::filter(values, odd), (std::vector<int*>{&a, &c}));
  EXPECT_EQ(calls, 3);
  calls = 0;
  EXPECT_EQ(System::Array::find(values, [&](int* v) { ++calls; return *v == 2; }), &b);
  // find stops at the first match, so only the first two elements are tested.
  EXPECT_EQ(calls, 2);
  std::vector<int*> empty;
  EXPECT_EQ(System::Array::find(empty, std::function<bool(int*)>()), nullptr);
  EXPECT_TRUE(System::Array::filter(empty, std::function<bool(int*)>()).empty());
  // The empty predicate is only called when there is an element, so only the non-empty vector
  // throws.
  EXPECT_THROW(System::Array::filter(values, std::function<bool(int*)>()), std::bad_function_call);
}
