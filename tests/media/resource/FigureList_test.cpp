#include "media/resource/FigureList.h"

#include <cmath>

#include "effect/EffectHooks.h"
#include "media/draw/PathData.h"
#include "media/resource/ResourceService.h"
#include "media/resource/ResourceTest.h"
#include "platform/qt/PathGeometry.h"

namespace {

using Resource::FigureList;

class Figures : public kvtest::ResourceTest {
 protected:
  std::unique_ptr<Media::ResourceBuffer> figure(int index, uint32_t w, uint32_t h, float line, bool round = false,
                                                FigureList::SceneSize scene = {1920, 1080}) {
    std::unique_ptr<Media::ResourceBuffer> out;
    resources->figures.createFigureImage(out, index, w, h, {1, 1, 1, 1}, line, round, scene);
    return out;
  }
};

// The area of a shape built into a rectangle, sampled from the geometry itself (16 samples a pixel).
double geometryArea(const Resource::PathData& shape, float o, float w, float h, uint32_t width, uint32_t height) {
  auto geometry = shape.createPathGeometry(o, o, w, h);
  double inside = 0;
  for (uint32_t y = 0; y < height * 4; ++y)
    for (uint32_t x = 0; x < width * 4; ++x) inside += geometry->fillContains({(x + 0.5f) / 4, (y + 0.5f) / 4});
  return inside / 16;
}

}  // namespace

TEST_F(Figures, BuiltInFiguresCoverTheirGeometry) {
  const FigureList& list = resources->figures;
  ASSERT_EQ(list.getCount(), 8);
  const wchar_t* names[] = {L"背景", L"円", L"四角形", L"三角形", L"五角形", L"六角形", L"星型", L"ハート"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(list.getFigure(i).name, names[i]);
  for (int i = 1; i < 8; ++i) {
    SCOPED_TRACE(i);
    auto image = figure(i, 100, 100, FigureList::kFilled);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, service->pixelFormat);
    const bool circle = list.getFigure(i).kind == FigureList::kCircle;
    const double expected = geometryArea(*list.getFigure(i).shape, circle ? 0.5f : 0.0f, circle ? 99.0f : 100.0f,
                                         circle ? 99.0f : 100.0f, 100, 100);
    EXPECT_NEAR(kvtest::Alpha(*image).sum(), expected, expected * 0.02);
  }
  // Against the shapes' own formulas: the circle of a 101 x 101 image is a disc of diameter 100 in its middle,
  // the triangle's vertices lie on the circle through its box's top centre.
  auto disc = figure(1, 101, 101, FigureList::kFilled);
  const kvtest::Alpha a(*disc);
  EXPECT_NEAR(a.sum(), M_PI * 50 * 50, M_PI * 50 * 50 * 0.01);
  EXPECT_NEAR(a.at(50, 0), a.at(50, 100), 0.02);
  EXPECT_NEAR(a.at(0, 50), a.at(100, 50), 0.02);
  EXPECT_NEAR(kvtest::Alpha(*figure(3, 100, 100, FigureList::kFilled)).sum(), 2500 * 3 * std::sqrt(3.0) / 4, 60);
}

// A line width below half the smaller side draws an outline inside the image; at half or more the figure is
// filled.
TEST_F(Figures, OutlinesStayInsideTheImage) {
  const kvtest::Alpha solid(*figure(2, 100, 50, 25));
  EXPECT_FLOAT_EQ(solid.min(), 1.0f);
  const kvtest::Alpha ring(*figure(2, 100, 50, 10));
  EXPECT_NEAR(ring.at(0, 0), 1.0f, 0.01);  // the outer edge touches the border, corners square
  EXPECT_NEAR(ring.at(9, 25), 1.0f, 0.01);
  EXPECT_NEAR(ring.at(10, 25), 0.0f, 0.01);
  EXPECT_NEAR(ring.at(50, 39), 0.0f, 0.01);
  EXPECT_NEAR(ring.at(50, 40), 1.0f, 0.01);
  EXPECT_NEAR(ring.sum(), 100 * 50 - 80 * 30, 5);

  const kvtest::Alpha triangle(*figure(3, 100, 100, 5));
  EXPECT_LT(triangle.at(50, 60), 0.01f);  // hollow
  EXPECT_GT(triangle.at(50, 4), 0.5f);    // the apex's mitre reaches the top edge
  // A round outline as wide as the shape allows leaves only the round stroke: the hexagon becomes a disc as wide
  // as that stroke (sin 60 of the side). A square whose line covers it stays a solid square.
  const kvtest::Alpha round(*figure(5, 60, 60, 100, true));
  const double radius = 30 * std::sin(M_PI / 3);
  EXPECT_LT(round.at(2, 30), 0.01f);
  EXPECT_NEAR(round.at(30, 30), 1.0f, 0.01);
  EXPECT_NEAR(round.sum(), M_PI * radius * radius, M_PI * radius * radius * 0.02);
  EXPECT_FLOAT_EQ(kvtest::Alpha(*figure(2, 60, 60, 100, true)).min(), 1.0f);
}

// A round outline at its widest leaves no shape inside it, whatever the figure and size: the round stroke
// alone is drawn, a disc of the stroke's width in the middle of the image.
TEST_F(Figures, TheWidestRoundOutlineIsADisc) {
  const FigureList& list = resources->figures;
  for (int index : {1, 3, 4, 5, 6, 7}) {
    for (uint32_t side : {40u, 60u, 101u}) {
      SCOPED_TRACE(testing::Message() << "figure " << index << ", " << side << " px");
      const bool circle = list.getFigure(index).kind == FigureList::kCircle;
      const float drawn = circle ? side - 1.0f : static_cast<float>(side);
      const double radius = list.getFigure(index).shape->outlineRatio * drawn / 2;
      const kvtest::Alpha disc(*figure(index, side, side, 1000, true));
      const uint32_t middle = side / 2;
      EXPECT_NEAR(disc.at(middle, middle), 1.0f, 0.01);
      EXPECT_LT(disc.at(0, 0), 0.01f);
      EXPECT_NEAR(disc.sum(), M_PI * radius * radius, M_PI * radius * radius * 0.03);
    }
  }
}

// The background takes the size of the scene being rendered, not the one asked for.
TEST_F(Figures, BackgroundTakesTheRenderedScenesSize) {
  std::unique_ptr<Media::ResourceBuffer> out;
  resources->figures.createFigureImage(out, 0, 100, 100, {0, 0, 1, 0.5f}, FigureList::kFilled, false, {160, 90});
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->width, 160u);
  EXPECT_EQ(out->height, 90u);
  const kvtest::Pixels pixels = kvtest::readPixels(*out);
  EXPECT_TRUE(kvtest::near(pixels.at(0, 0), {0, 0, 0.5f, 0.5f}));  // premultiplied
  EXPECT_TRUE(kvtest::near(pixels.at(159, 89), {0, 0, 0.5f, 0.5f}));
  resources->figures.createFigureImage(out, 0, 100, 100, {1, 1, 1, 1}, FigureList::kFilled, false, {0, 0});
  EXPECT_EQ(out, nullptr);
  // No image for a size of 0 or an index out of range (no SVG files here).
  EXPECT_EQ(figure(1, 0, 10, 1), nullptr);
  EXPECT_EQ(figure(8, 10, 10, 1), nullptr);
  EXPECT_EQ(figure(-1, 10, 10, 1), nullptr);
}

TEST_F(Figures, MasksAreFilledInTheMaskFormat) {
  std::unique_ptr<Media::ResourceBuffer> mask;
  resources->figures.createFigureMask(mask, 7, 64, 64, {});
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->format, service->maskFormat);
  const kvtest::Alpha heart(*mask);
  EXPECT_NEAR(heart.at(32, 40), 1.0f, 0.01);
  EXPECT_NEAR(heart.at(2, 2), 0.0f, 0.01);
  EXPECT_NEAR(heart.at(60, 60), 0.0f, 0.01);
}

namespace {

class SvgFigures : public kvtest::ResourceTest {
 protected:
  void prepare() override {
    const std::string square = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
      <rect width="10" height="10" fill="#ff0000"/></svg>)svg";
    dataFile("Figure/b.svg", square);
    dataFile("Figure/a.svg", square);
    dataFile("Figure/notes.txt", "not a figure");
  }
};

}  // namespace

TEST_F(SvgFigures, SvgFilesFollowTheBuiltInFiguresInNameOrder) {
  const FigureList& list = resources->figures;
  ASSERT_EQ(list.getCount(), 10);
  EXPECT_EQ(list.getFigure(8).name, L"a");
  EXPECT_EQ(list.getFigure(9).name, L"b");
  EXPECT_EQ(list.getFigure(8).shape, nullptr);
  EXPECT_EQ(list.names.getText(9), std::wstring(L"b"));
  const std::vector<std::wstring> names = Effect::EffectHooks::get().figureNames();
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[8], L"a");
  std::unique_ptr<Media::ResourceBuffer> out;
  list.createFigureImage(out, 8, 20, 10, {0, 1, 0, 1}, 1, false, {});
  ASSERT_NE(out, nullptr);
  const kvtest::Pixels pixels = kvtest::readPixels(*out);
  EXPECT_TRUE(kvtest::near(pixels.at(10, 5), {0, 1, 0, 1}));  // monochrome: drawn in the chosen colour
  EXPECT_LT(pixels.at(2, 5)[3], 0.01f);                       // the square keeps its aspect
}
