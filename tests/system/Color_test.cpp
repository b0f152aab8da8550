/*
 * Tests the colour helpers against hand-worked tables. They cover RGB and HSV conversions both
 * ways, rounding to 8-bit channels, hexadecimal text in and out, hue and saturation kept through
 * greys and black, and a contrast grey.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "system/Color.h"

namespace {

constexpr float kEps = 1e-5f;

// Returns the message of a std::exception thrown by f, or "(no exception)", so a test can compare
// error texts directly.
template <class F>
std::string errorText(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no exception)";
}

}  // namespace

// The rows follow the usual hexcone formulas. For 0.2, 0.4, 0.8, blue is the maximum and the
// spread is 0.6, so s = 0.6 / 0.8 = 0.75 and h = (4 + (0.2 - 0.4) / 0.6) / 6 = 11/18.
TEST(Color, RGBtoHSVTable) {
  struct Case {
    float r, g, b, h, s, v;
  } cases[] = {
      {1, 0, 0, 0, 1, 1},
      {0, 1, 0, 1.0f / 3, 1, 1},
      {0, 0, 1, 2.0f / 3, 1, 1},
      {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
      {0, 0, 0, 0, 0, 0},
      {1, 0, 0.5f, 11.0f / 12, 1, 1},  // raw hue -0.5 wraps
      {0.2f, 0.4f, 0.8f, 11.0f / 18, 0.75f, 0.8f},
      {1, 1, 0, 1.0f / 6, 1, 1},  // red wins a tie with green
      {0, 1, 1, 0.5f, 1, 1},      // green wins a tie with blue
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
    System::ColorHSV hsv = System::RGBtoHSV(c.r, c.g, c.b);
    EXPECT_NEAR(hsv.h, c.h, kEps);
    EXPECT_NEAR(hsv.s, c.s, kEps);
    EXPECT_NEAR(hsv.v, c.v, kEps);
  }
}

// Hue 0.9 lies in the last sixth: h * 6 = 5.4 with fraction 0.4. That gives r = v, g = 0 and b = v
// * (1 - s * 0.4) = 0.6.
TEST(Color, HSVtoRGBTable) {
  struct Case {
    float h, s, v, r, g, b;
  } cases[] = {
      {0.25f, 1, 1, 0.5f, 1, 0},  {1.25f, 1, 1, 0.5f, 1, 0},  // hue taken modulo 1
      {-0.25f, 1, 1, 0.5f, 0, 1},                             // same as 0.75
      {0.75f, 1, 1, 0.5f, 0, 1},  {0, 0, 0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.8f, 0.4f, 0.8f, 0.8f},
      {0.9f, 1, 1, 1, 0, 0.6f},  // last sector
      {1.0f / 6, 1, 1, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.v);
    System::ColorRGBA rgb = System::HSVtoRGB(c.h, c.s, c.v);
    EXPECT_NEAR(rgb.r, c.r, kEps);
    EXPECT_NEAR(rgb.g, c.g, kEps);
    EXPECT_NEAR(rgb.b, c.b, kEps);
    EXPECT_EQ(rgb.a, 1.0f);
  }
}

// All 1331 colours on a grid of tenths must come back within kEps, and ASSERT stops at the first
// one that does not.
TEST(Color, HSVRoundTripsThroughRGB) {
  for (int r = 0; r <= 10; ++r)
    for (int g = 0; g <= 10; ++g)
      for (int b = 0; b <= 10; ++b) {
        System::ColorHSV hsv = System::RGBtoHSV(r / 10.0f, g / 10.0f, b / 10.0f);
        ASSERT_GE(hsv.h, 0.0f);
        ASSERT_LE(hsv.h, 1.0f);
        System::ColorRGBA back = System::HSVtoRGB(hsv.h, hsv.s, hsv.v);
        ASSERT_NEAR(back.r, r / 10.0f, kEps) << r << "," << g << "," << b;
        ASSERT_NEAR(back.g, g / 10.0f, kEps) << r << "," << g << "," << b;
        ASSERT_NEAR(back.b, b / 10.0f, kEps) << r << "," << g << "," << b;
      }
}

TEST(Color, RGB24RoundsHalfUpAndClamps) {
  // 0.5 * 255 = 127.5 rounds up to 128, and 1.2 and -0.1 clamp to 255 and 0. Below, 0.498 * 255 =
  // 126.99 gives 127 and NAN gives 0.
  EXPECT_EQ(System::toRGB24(0.5f, 1.2f, -0.1f), (System::ColorRGB24{128, 255, 0}));
  EXPECT_EQ(System::toRGB24(0.0f, 1.0f, 0.2f), (System::ColorRGB24{0, 255, 51}));
  EXPECT_EQ(System::toRGB24(NAN, 0.498f, 0.0019f), (System::ColorRGB24{0, 127, 0}));
}

TEST(Color, HexString) {
  // Each channel gives two lowercase digits, so 10 becomes "0a".
  EXPECT_EQ(System::toHexString({255, 128, 0}), L"ff8000");
  EXPECT_EQ(System::toHexString({0, 10, 171}), L"000aab");
}

TEST(Color, ToRGBAParsesSixOrEightDigitsBetweenSpaces) {
  System::ColorRGBA c = System::toRGBA(std::string("  ff8000  "));
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 0.0f);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
  c = System::toRGBA(std::wstring(L"FF800080"));
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
  // A field stops at its first non-digit.
  EXPECT_FLOAT_EQ(System::toRGBA(std::string("8g0000")).r, 8 / 255.0f);
}

TEST(Color, ToRGBAErrors) {
  // Blank text, lengths of 3, 7 or 10, an inner space and a leading tab all give the length error.
  // A field with no leading hexadecimal digit instead throws std::invalid_argument from the
  // integer parse.
  for (const char* text : {"", "   ", "fff", "ff8000f", "ff 8000", "\tff8000", "ff8000ff00"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(errorText([&] { System::toRGBA(std::string(text)); }), "RGB argument is invalid.");
  }
  EXPECT_THROW(System::toRGBA(std::string("ff80zz")), std::invalid_argument);
  EXPECT_EQ(errorText([] { System::toRGBA(std::wstring(L"zz8000")); }), "invalid stoi argument");
}

TEST(Color, ToRGBWritesOnlySixDigitTexts) {
  System::ColorRGB24 out{1, 2, 3};
  // Only a six-digit text writes to out. Eight or three digits leave it unchanged, blank text
  // throws, and an unreadable field throws before anything is written.
  System::toRGB(std::string(" 0a10ff "), out);
  EXPECT_EQ(out, (System::ColorRGB24{10, 16, 255}));
  out = {1, 2, 3};
  System::toRGB(std::string("ff8000ff"), out);
  EXPECT_EQ(out, (System::ColorRGB24{1, 2, 3}));
  System::toRGB(std::wstring(L"abc"), out);
  EXPECT_EQ(out, (System::ColorRGB24{1, 2, 3}));
  EXPECT_EQ(errorText([&] { System::toRGB(std::string("   "), out); }), "RGB argument is invalid.");
  EXPECT_EQ(errorText([&] { System::toRGB(std::wstring(), out); }), "RGB argument is invalid.");
  EXPECT_EQ(errorText([&] { System::toRGB(std::string("ffxx00"), out); }), "invalid stoi argument");
  EXPECT_EQ(out, (System::ColorRGB24{1, 2, 3}));
}

// Unlike toRGBA, a field with trailing junk such as "1z" fails as a whole. Every failure returns
// false and leaves out untouched.
TEST(Color, ParseRGB24TakesSixHexadecimalDigitsOnly) {
  struct Case {
    const wchar_t* text;
    bool parsed;
    System::ColorRGB24 bytes;
  } cases[] = {
      {L"ff8000", true, {255, 128, 0}},   {L"  0A10fF ", true, {10, 16, 255}}, {L"1z2y3x", false, {1, 2, 3}},
      {L"zz0000", false, {1, 2, 3}},      {L"ff800", false, {1, 2, 3}},        {L"ff8000ff", false, {1, 2, 3}},
      {L"", false, {1, 2, 3}},            {L"   ", false, {1, 2, 3}},          {L"ff 800", false, {1, 2, 3}},
      {L"\uff10\uff10\uff10\uff10\uff10\uff10", false, {1, 2, 3}},  // full-width digits are no digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(std::wstring(c.text).size()));
    System::ColorRGB24 out{1, 2, 3};
    EXPECT_EQ(System::parseRGB24(c.text, out), c.parsed);
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(Color, KeptHueAndSaturationSurviveGreyAndBlack) {
  const System::ColorHSV kept{0.25f, 0.6f, 0.7f};
  struct Case {
    float r, g, b, h, s, v;
  } cases[] = {
      {1, 0, 0, 0, 1, 1},                   // a colour takes all three
      {0.5f, 0.5f, 0.5f, 0.25f, 0, 0.5f},   // grey: the hue stays
      {0, 0, 0, 0.25f, 0.6f, 0},            // black: hue and saturation stay
      {1, 1, 1, 0.25f, 0, 1},               // white is a grey
      {0, 0, 0.5f, 2.0f / 3, 1, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
    // keepHSV takes all three values from a real colour. For a grey it keeps the given hue, and
    // for black it keeps the given hue and saturation.
    const System::ColorHSV hsv = System::keepHSV(kept, c.r, c.g, c.b);
    EXPECT_NEAR(hsv.h, c.h, kEps);
    EXPECT_NEAR(hsv.s, c.s, kEps);
    EXPECT_NEAR(hsv.v, c.v, kEps);
  }
}

// The rows agree with luma plus or minus 0.66, clamped to the range 0.2 to 0.8. Dark 0.1 gives
// 0.76, white gives 0.34, and pure blue gives 0.774 = 0.114 + 0.66.
TEST(Color, ContrastGreyMovesAwayFromTheLumaAndIsClamped) {
  struct Case {
    float r, g, b, grey;
  } cases[] = {
      {0, 0, 0, 0.66f}, {1, 1, 1, 0.34f}, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 0.2f},  // 0.502 - 0.66
      {0.1f, 0.1f, 0.1f, 0.76f}, {0.2f, 0.2f, 0.2f, 0.8f},  // 0.86 clamped
      {0, 0, 1, 0.774f}, {0, 1, 0, 0.2f},  // blue is dark, green bright
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
    EXPECT_NEAR(System::contrastGrey(c.r, c.g, c.b), c.grey, 1e-4f);
  }
}
