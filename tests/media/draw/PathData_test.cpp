#include "media/draw/PathData.h"

#include <cmath>

#include "media/draw/Draw2DTest.h"
#include "platform/qt/DrawBrush.h"
#include "platform/qt/PathGeometry.h"

namespace {

using Resource::PathData;
using PathShapes = kvtest::Draw2DTest;

void expectBounds(const Platform::PathGeometry& g, float left, float top, float right, float bottom) {
  const Platform::DrawRect b = g.bounds();
  EXPECT_NEAR(b.left, left, 0.01);
  EXPECT_NEAR(b.top, top, 0.01);
  EXPECT_NEAR(b.right, right, 0.01);
  EXPECT_NEAR(b.bottom, bottom, 0.01);
}

}  // namespace

TEST_F(PathShapes, BuiltInShapesMapTheirViewBoxOntoTheRectangle) {
  // The circle in (10, 20, 100, 50): an ellipse centred at (60, 45) with radii 50 and 25.
  auto circle = PathData::createShape(PathData::kCircle)->createPathGeometry(10, 20, 100, 50);
  expectBounds(*circle, 10, 20, 110, 70);
  EXPECT_TRUE(circle->fillContains({60, 45}));
  EXPECT_TRUE(circle->fillContains({60 + 50 * 0.69f, 45 + 25 * 0.69f}));
  EXPECT_FALSE(circle->fillContains({60 + 50 * 0.72f, 45 + 25 * 0.72f}));

  // The triangle in (0, 0, 2, 2): top vertex at (1, 0), base at y = 1.5.
  auto triangle = PathData::createShape(PathData::kTriangle)->createPathGeometry(0, 0, 2, 2);
  expectBounds(*triangle, 1 - std::sin(M_PI / 3), 0, 1 + std::sin(M_PI / 3), 1.5);

  // The heart in (0, 0, 82, 82) starts at (1, 26), the view box starting at 0.09.
  auto heart = PathData::createShape(PathData::kHeart);
  auto* move = dynamic_cast<Resource::PathCommandMoveTo*>(heart->commands.front().get());
  ASSERT_NE(move, nullptr);
  auto heartGeometry = heart->createPathGeometry(0, 0, 82, 82);
  EXPECT_TRUE(heartGeometry->fillContains({1.5f, 26.0f}));
  EXPECT_FALSE(heartGeometry->fillContains({0.5f, 26.0f}));
  EXPECT_NEAR(heartGeometry->bounds().bottom, (0.9 - 0.09) / 0.82 * 82, 0.01);  // the point (0.5, 0.9)

  // The star alternates outer points (radius 1) and inner points (radius cos 72 / cos 36) at 36 degrees apart.
  auto star = PathData::createShape(PathData::kStar);
  ASSERT_EQ(star->commands.size(), 11u);
  auto* inner = dynamic_cast<Resource::PathCommandLineTo*>(star->commands[1].get());
  ASSERT_NE(inner, nullptr);
  const double r = std::cos(72 * M_PI / 180) / std::cos(36 * M_PI / 180);
  EXPECT_NEAR(inner->x, r * std::sin(36 * M_PI / 180), 1e-6);
  EXPECT_NEAR(inner->y, -r * std::cos(36 * M_PI / 180), 1e-6);
  auto starGeometry = star->createPathGeometry(-1, -1, 2, 2);
  EXPECT_TRUE(starGeometry->fillContains({0, 0}));
  EXPECT_FALSE(starGeometry->fillContains({0, 0.7f}));  // between the two lower points

  const float ratios[] = {1.0f, 1.0f, 0.5f, static_cast<float>(std::sin(54 * M_PI / 180)),
                          static_cast<float>(std::sin(60 * M_PI / 180)), static_cast<float>(std::sin(18 * M_PI / 180)),
                          0.6666f, 1.0f};
  for (int shape = 0; shape < PathData::kShapeCount; ++shape) {
    auto data = PathData::createShape(static_cast<PathData::Shape>(shape));
    EXPECT_FLOAT_EQ(data->outlineRatio, ratios[shape]) << shape;
    EXPECT_TRUE(data->createPathGeometry(0, 0, 10, 10)->isClosed()) << shape;
  }
}

TEST_F(PathShapes, FilledShapesCoverTheExpectedPixels) {
  std::shared_ptr<Platform::DrawSurface> surface;
  ASSERT_EQ(Platform::DrawSurface::create(60, 40, &surface), Platform::kDrawOk);
  Platform::SolidColorBrush brush({1, 1, 1, 1});
  surface->beginDraw();
  surface->fillGeometry(*PathData::createShape(PathData::kSquare)->createPathGeometry(0, 0, 20, 20), brush);
  surface->fillGeometry(*PathData::createShape(PathData::kDiamond)->createPathGeometry(30, 0, 20, 20), brush);
  surface->endDraw();
  // Row 10's centre lies half a pixel below the diamond's widest line: its two end pixels are half covered.
  EXPECT_EQ(kvtest::row(*surface, 10, 0, 52), "####################...........##################...");
  EXPECT_EQ(kvtest::row(*surface, 2, 28, 52), "..........####..........");
  // A square of 20 x 20 and a diamond of half its area, less the diamond's half-covered edge pixels.
  EXPECT_NEAR(kvtest::coveredCount(*surface), 400 + 200, 25);
}
