#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "component/setting/color/ColorCircle.h"
#include "media/gpu/ImageBuffer.h"
#include "system/Color.h"

using Component::ColorCircle;

namespace {

struct Rgba {
  int r, g, b, a;
};

Rgba pixelAt(const Media::ImageBuffer& picture, int x, int y) {
  const uint8_t* p = picture.row(static_cast<uint32_t>(y)) + static_cast<size_t>(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// A 200 x 200 control: diameter 198, ring 24 wide, square 102 at 48 inside the picture, picture at (1, 1).
ColorCircle circle200() {
  ColorCircle circle;
  circle.setSize(200, 200);
  return circle;
}

}  // namespace

TEST(ColorCircle, GeometryFollowsTheSmallerSideAndVanishesBelowTwelvePixels) {
  struct Case {
    int w, h, diameter, ring, square, squareOffset, x, y;
  } cases[] = {
      {200, 200, 198, 24, 102, 48, 1, 1},
      {200, 300, 198, 24, 102, 48, 1, 51},
      {300, 100, 98, 12, 48, 25, 101, 1},
      {12, 40, 10, 1, 1, 4, 1, 15},  // the smallest square: one pixel
      {11, 40, 0, 1, 0, 4, 5, 20},   // no square, no ring
      {0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    ColorCircle circle;
    circle.setSize(c.w, c.h);
    EXPECT_EQ(circle.diameter, c.diameter);
    EXPECT_EQ(circle.ringWidth, c.ring);
    EXPECT_EQ(circle.squareSide, c.square);
    EXPECT_EQ(circle.squareOffset, c.squareOffset);
    EXPECT_EQ(circle.offsetX, c.x);
    EXPECT_EQ(circle.offsetY, c.y);
  }
}

TEST(ColorCircle, HitZonesReachEightPixelsAndATieGoesToTheSquare) {
  const ColorCircle circle = circle200();
  struct Case {
    int x, y, zone;
  } cases[] = {
      {100, 13, ColorCircle::kRing},     // the ring's middle, straight up
      {100, 100, ColorCircle::kSquare},  // the centre lies in the square
      {100, 1, ColorCircle::kRing},      // the ring's outer pixel
      {100, -7, ColorCircle::kRing},     // 8 outside the ring
      {100, -8, ColorCircle::kNone},     // 9 outside
      {1, 1, ColorCircle::kNone},        // the picture's corner
      {49, 49, ColorCircle::kSquare},    // the square's corner, 3 inside the ring's reach
      {67, 41, ColorCircle::kSquare},    // 8 from both: the square wins the tie
      {63, 41, ColorCircle::kRing},      // nearer the ring
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(circle.hitTest(c.x, c.y), c.zone);
  }
  ColorCircle tiny;
  tiny.setSize(11, 11);
  for (int y = -2; y < 14; ++y)
    for (int x = -2; x < 14; ++x) ASSERT_EQ(tiny.hitTest(x, y), ColorCircle::kNone) << x << "," << y;
}

TEST(ColorCircle, TheRingShowsTheHueAtItsClockwiseAngleFromTheReferenceAngle) {
  const ColorCircle circle = circle200();
  for (const float angle : {60.0f, 0.0f, 200.0f}) {
    Media::ImageBuffer picture;
    circle.drawPicture(picture, 0.0f, angle);
    ASSERT_EQ(picture.width, 198u);
    for (int theta = -180; theta < 180; theta += 30) {
      SCOPED_TRACE(testing::Message() << "angle " << angle << " theta " << theta);
      const float rad = static_cast<float>(theta) * std::numbers::pi_v<float> / 180.0f;
      // A point on the ring's middle line, in the picture and in the control.
      const int px = static_cast<int>(std::lround(99.0f + 87.0f * std::sin(rad)));
      const int py = static_cast<int>(std::lround(99.0f - 87.0f * std::cos(rad)));
      const float hue = std::fmod(static_cast<float>(theta) + angle + 720.0f, 360.0f) / 360.0f;
      const System::ColorRGB24 expected = [&] {
        const System::ColorRGBA c = System::HSVtoRGB(hue, 1, 1);
        return System::toRGB24(c.r, c.g, c.b);
      }();
      const Rgba shown = pixelAt(picture, px, py);
      EXPECT_EQ(shown.a, 255);
      EXPECT_NEAR(shown.r, expected[0], 5);
      EXPECT_NEAR(shown.g, expected[1], 5);
      EXPECT_NEAR(shown.b, expected[2], 5);
      // Clicking there gives the hue shown.
      const std::optional<float> picked = circle.hueAt(px + 1, py + 1, angle);
      ASSERT_TRUE(picked.has_value());
      EXPECT_NEAR(std::remainder(*picked - hue, 1.0f), 0.0f, 0.005f);
    }
  }
  // With the default reference the top is yellow and red lies 60 degrees counter-clockwise from it.
  Media::ImageBuffer picture;
  circle.drawPicture(picture, 0.0f, 60.0f);
  const Rgba top = pixelAt(picture, 99, 12);
  EXPECT_EQ(top.r, 255);
  EXPECT_EQ(top.g, 255);
  EXPECT_EQ(top.b, 0);
  EXPECT_FALSE(circle.hueAt(100, 100, 60.0f).has_value());  // the exact centre picks nothing
}

TEST(ColorCircle, TheRingIsTransparentOutsideAndAntialiasedAtItsEdges) {
  const ColorCircle circle = circle200();
  Media::ImageBuffer picture;
  circle.drawPicture(picture, 0.3f, 60.0f);
  struct Case {
    int x, y, alpha;
  } cases[] = {
      {0, 0, 0},     // outside the circle
      {99, 0, 0},    // on the outer edge
      {99, 1, 255},  // one pixel in
      {99, 24, 0},   // on the inner edge (radius 75)
      {99, 23, 255},
      {99, 40, 0},   // between the ring and the square
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(pixelAt(picture, c.x, c.y).a, c.alpha);
  }
  // Both edges have partly covered pixels, and every pixel is premultiplied: no channel above its alpha.
  int partial = 0;
  for (int y = 0; y < 198; ++y)
    for (int x = 0; x < 198; ++x) {
      const Rgba p = pixelAt(picture, x, y);
      partial += p.a > 0 && p.a < 255;
      ASSERT_LE(std::max({p.r, p.g, p.b}), p.a) << x << "," << y;
    }
  EXPECT_GT(partial, 2 * 198);
}

TEST(ColorCircle, TheSquareRunsSaturationAcrossAndValueDown) {
  const ColorCircle circle = circle200();
  Media::ImageBuffer picture;
  circle.drawPicture(picture, 0.5f, 60.0f);  // cyan
  const int so = circle.squareOffset, last = so + circle.squareSide - 1, mid = so + 50;
  struct Case {
    int x, y;
    Rgba rgba;
  } cases[] = {
      {so, so, {255, 255, 255, 255}},                // s 0, v 1: white
      {last, so, {0, 255, 255, 255}},                // s 1, v 1: the hue
      {so, last, {0, 0, 0, 255}},                    // v 0: black
      {last, last, {0, 0, 0, 255}},
      {mid, so, {128, 255, 255, 255}},               // s = 50/101
      {last, mid, {0, 130, 130, 255}},               // v = 51/101
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const Rgba p = pixelAt(picture, c.x, c.y);
    EXPECT_NEAR(p.r, c.rgba.r, 1);
    EXPECT_NEAR(p.g, c.rgba.g, 1);
    EXPECT_NEAR(p.b, c.rgba.b, 1);
    EXPECT_EQ(p.a, c.rgba.a);
  }
  // Picking in the square inverts the picture's mapping and clamps beyond it.
  struct Pick {
    int x, y;
    float s, v;
  } picks[] = {
      {1 + so, 1 + so, 0, 1}, {1 + last, 1 + last, 1, 0}, {1 + mid, 1 + mid, 50.0f / 101, 51.0f / 101},
      {-40, 400, 0, 0},       {400, -40, 1, 1},
  };
  for (const Pick& p : picks) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    float s = -1, v = -1;
    circle.saturationValueAt(p.x, p.y, s, v);
    EXPECT_NEAR(s, p.s, 1e-5f);
    EXPECT_NEAR(v, p.v, 1e-5f);
  }
}

TEST(ColorCircle, TheSmallestSquareStaysDefinedAndNoSquareDrawsNothing) {
  ColorCircle circle;
  circle.setSize(12, 12);
  Media::ImageBuffer picture;
  circle.drawPicture(picture, 0.0f, 60.0f);
  ASSERT_EQ(picture.width, 10u);
  EXPECT_EQ(pixelAt(picture, 4, 4).a, 255);  // the one-pixel square
  for (const auto& [x, y] : {std::pair{0, 0}, {5, 5}, {30, -30}}) {
    float s = -1, v = -1;
    circle.saturationValueAt(x, y, s, v);
    EXPECT_TRUE(s >= 0.0f && s <= 1.0f) << s;
    EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
  }

  circle.setSize(11, 11);
  Media::ImageBuffer none;
  circle.drawPicture(none, 0.0f, 60.0f);
  EXPECT_EQ(none.width, 0u);
}

TEST(ColorCircle, MarkersSitOnTheRingAndInTheSquare) {
  const ColorCircle circle = circle200();
  const ColorCircle::Point c = circle.centre();
  EXPECT_FLOAT_EQ(c.x, 100.0f);
  EXPECT_FLOAT_EQ(c.y, 100.0f);
  // Hue 60 degrees with the reference 60: straight up, across the ring's middle line, 3 pixels wide.
  const auto corners = circle.hueMarker(60.0f / 360.0f, 60.0f);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const ColorCircle::Point& p : corners) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_NEAR(minX, 98.5f, 1e-4f);
  EXPECT_NEAR(maxX, 101.5f, 1e-4f);
  EXPECT_NEAR(minY, 100.0f - 87.0f - 11.0f, 1e-4f);
  EXPECT_NEAR(maxY, 100.0f - 87.0f + 11.0f, 1e-4f);
  // A quarter turn further it lies at the right.
  const auto right = circle.hueMarker(150.0f / 360.0f, 60.0f);
  EXPECT_NEAR((right[0].x + right[2].x) / 2, 187.0f, 1e-3f);
  EXPECT_NEAR((right[0].y + right[2].y) / 2, 100.0f, 1e-3f);

  const ColorCircle::Point white = circle.valueMarker(0.0f, 1.0f);
  EXPECT_FLOAT_EQ(white.x, 100.0f - 51.0f);
  EXPECT_FLOAT_EQ(white.y, 100.0f - 51.0f);
  const ColorCircle::Point black = circle.valueMarker(1.0f, 0.0f);
  EXPECT_FLOAT_EQ(black.x, 151.0f);
  EXPECT_FLOAT_EQ(black.y, 151.0f);
}
