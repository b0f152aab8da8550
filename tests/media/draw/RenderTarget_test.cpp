#include "media/draw/RenderTarget.h"

#include <vector>

#include "media/draw/Draw2DTest.h"
#include "media/draw/ComResource.h"
#include "media/draw/RenderTargetWindow.h"
#include "media/draw/WindowTemporaryImage.h"
#include "platform/qt/DrawBitmap.h"
#include "platform/qt/DrawBrush.h"
#include "platform/qt/TextFormat.h"

namespace {

using kvtest::covered;
using kvtest::row;
using Media::RenderTarget;

struct Window : Platform::SurfacePresenter {
  std::vector<std::array<int, 4>> shown;
  void present(int x, int y, int w, int h) override { shown.push_back({x, y, w, h}); }
};

class RenderTargetTest : public kvtest::Draw2DTest {
 protected:
  Window window;
  Media::RenderTargetWindow root{120, 80, &window};
  RenderTarget control{root.target, &root};
  Platform::SolidColorBrush red{{1, 0, 0, 1}};
};

}  // namespace

TEST_F(RenderTargetTest, NestedScopesNarrowClipAndOriginAndOnlyTheOutermostEndsTheDraw) {
  EXPECT_EQ(root.clip, (RenderTarget::Rect{0, 0, 120, 80}));
  {
    RenderTarget::DrawScope outer(root, 10, 10, 110, 60);
    EXPECT_EQ(root.clip, (RenderTarget::Rect{10, 10, 100, 50}));
    {
      RenderTarget::DrawScope inner(root, 5, 5, 25, 15);
      EXPECT_EQ(root.clip, (RenderTarget::Rect{15, 15, 20, 10}));
      EXPECT_EQ(root.origin.x, 15);
      EXPECT_EQ(root.origin.y, 15);
      EXPECT_EQ(root.drawLevel, 2);
      root.fillRectangle(-100, -100, 100, 100, &red);  // clipped to the inner scope
    }
    EXPECT_EQ(root.drawLevel, 1);
    EXPECT_TRUE(window.shown.empty());
  }
  EXPECT_EQ(root.clip, (RenderTarget::Rect{0, 0, 120, 80}));
  EXPECT_EQ(root.origin.x, 0);
  EXPECT_EQ(root.drawLevel, 0);
  ASSERT_EQ(window.shown.size(), 1u);
  EXPECT_EQ(window.shown[0], (std::array<int, 4>{15, 15, 20, 10}));
  EXPECT_EQ(row(*root.target, 20, 10, 40), ".....####################.....");
  EXPECT_FALSE(covered(*root.target, 20, 25));
}

TEST_F(RenderTargetTest, ControlsCountTheirLevelsOnTheWindowAndAnEqualAbsoluteScopePushesNoClip) {
  {
    RenderTarget::DrawScope scope(control, 0, 0, 120, 80, true);
    EXPECT_EQ(root.drawLevel, 1);
    EXPECT_EQ(control.drawLevel, 0);
    // The control's clip started empty, so this absolute scope is a real clip.
    control.fillRectangle(0, 0, 200, 200, &red);
  }
  EXPECT_TRUE(covered(*root.target, 119, 79));
  {
    // Equal to the window's clip: nothing is pushed, so nothing is popped at the end either.
    RenderTarget::DrawScope same(root, 0, 0, 120, 80, true);
    RenderTarget::DrawScope inner(root, 100, 0, 120, 10, true);
  }
  EXPECT_EQ(root.drawLevel, 0);
  EXPECT_NO_THROW(root.throwDrawError());
  // A clip left pushed makes the end of the draw fail inside the scope's destructor: the level count is already
  // down, and the error is raised by the next scope on the window.
  {
    RenderTarget::DrawScope scope(control, 0, 0, 10, 10);
    root.target->pushAxisAlignedClip({0, 0, 1, 1}, Platform::AntialiasMode::Aliased);
  }
  EXPECT_EQ(root.drawLevel, 0);
  EXPECT_THROW(RenderTarget::DrawScope next(root, 0, 0, 10, 10), std::runtime_error);
  EXPECT_EQ(root.drawLevel, 0);
  RenderTarget::DrawScope after(root, 0, 0, 10, 10);
  EXPECT_EQ(root.drawLevel, 1);
}

TEST_F(RenderTargetTest, OutlinesLinesAndFillsFollowThePixelRules) {
  {
    RenderTarget::DrawScope scope(root, 20, 10, 120, 80);
    // Origin (20, 10): the outline of (0, 0, 10, 10) runs along 0.5 ... 9.5, covering columns 0 and 9 exactly.
    root.drawRectangle(0, 0, 10, 10, &red, 1, nullptr);
    root.drawLine(0, 20, 9, 20, &red, 1, nullptr);
    root.fillRectangle(0, 30, 3, 33, &red);
  }
  EXPECT_EQ(row(*root.target, 10, 18, 32), "..##########..");
  EXPECT_EQ(row(*root.target, 14, 18, 32), "..#........#..");
  // The line runs from pixel 0's centre to pixel 9's: those two are half covered.
  EXPECT_EQ(row(*root.target, 30, 18, 32), "...########...");
  EXPECT_NEAR(int(root.target->pixel(20, 30) >> 24), 128, 2);
  EXPECT_EQ(root.target->pixel(21, 30), 0xFFFF0000u);
  EXPECT_EQ(root.target->pixel(20, 10), 0xFFFF0000u);
  EXPECT_EQ(row(*root.target, 41, 18, 26), "..###...");
  EXPECT_FALSE(covered(*root.target, 20, 43));
}

TEST_F(RenderTargetTest, GradientRectanglesRunAcrossTheirWidth) {
  Platform::LinearGradientBrush gradient({{0.0f, {0, 0, 0, 1}}, {1.0f, {1, 1, 1, 1}}});
  {
    RenderTarget::DrawScope scope(root, 20, 0, 120, 80);
    root.fillGradientRectangle(0, 0, 100, 10, &gradient);
  }
  EXPECT_FLOAT_EQ(gradient.startPoint().x, 20.0f);
  EXPECT_FLOAT_EQ(gradient.endPoint().x, 120.0f);
  EXPECT_FLOAT_EQ(gradient.startPoint().y, 5.0f);
  auto red = [&](int x) { return int((root.target->pixel(x, 5) >> 16) & 0xFF); };
  EXPECT_LT(red(20), 10);
  EXPECT_NEAR(red(70), 128, 8);
  EXPECT_GT(red(119), 245);
}

TEST_F(RenderTargetTest, TextWithoutASizeReachesTheClipsEdges) {
  std::shared_ptr<Platform::TextFormat> format;
  ASSERT_EQ(direct2D->writeFactory->createTextFormat(L"DejaVu Sans", 400, Platform::FontStyle::Normal, 5, 30, L"",
                                                     &format),
            Platform::kDrawOk);
  format->setWordWrapping(Platform::WordWrapping::NoWrap);
  Platform::SolidColorBrush black({0, 0, 0, 1});
  {
    RenderTarget::DrawScope scope(root, 10, 10, 60, 50);
    root.drawText(L"WWWWWWWWWW", format.get(), &black, 0, 0, 0, 0);
  }
  int inside = 0, outside = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) (x >= 10 && x < 60 && y >= 10 && y < 50 ? inside : outside) += covered(*root.target, x, y);
  EXPECT_GT(inside, 150);
  EXPECT_EQ(outside, 0);
  // The text reached the clip's right edge.
  int rightmost = 0;
  for (int x = 10; x < 60; ++x)
    for (int y = 10; y < 50; ++y)
      if (covered(*root.target, x, y)) rightmost = x;
  EXPECT_GE(rightmost, 55);
}

TEST_F(RenderTargetTest, PathsAreClosedOutlinesAndTrianglesFromTheOrigin) {
  {
    RenderTarget::DrawScope scope(root, 10, 10, 120, 80);
    const Platform::DrawPoint one[] = {{5, 5}};
    root.drawPath(one, 1, &red, 1.0f, nullptr);
    root.drawPath(one, 0, &red, 1.0f, nullptr);
  }
  EXPECT_EQ(kvtest::coveredCount(*root.target), 0);
  {
    RenderTarget::DrawScope scope(root, 10, 10, 120, 80);
    const Platform::DrawPoint quad[] = {{0.5f, 0.5f}, {20.5f, 0.5f}, {20.5f, 20.5f}, {0.5f, 20.5f}};
    root.drawPath(quad, 4, &red, 1.0f, nullptr);
    const Platform::DrawPoint triangle[] = {{40, 0}, {60, 0}, {40, 20}};
    root.fillPath(triangle, &red);
    const Platform::DrawPoint line[] = {{70, 0}, {80, 10}, {90, 20}};
    root.fillPath(line, &red);
  }
  // The quadrilateral's outline is closed: its left edge (from the last point back to the first) is drawn.
  EXPECT_EQ(row(*root.target, 20, 8, 33), "..#...................#..");
  EXPECT_TRUE(covered(*root.target, 52, 12));
  EXPECT_FALSE(covered(*root.target, 65, 25));
  int collinear = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 80; x < 100; ++x) collinear += covered(*root.target, x, y);
  EXPECT_EQ(collinear, 0);
}

TEST_F(RenderTargetTest, TemporaryImagePutsTheSavedStripBack) {
  Media::WindowTemporaryImage strip;
  strip.popImage();  // nothing saved yet: nothing happens
  EXPECT_EQ(root.drawLevel, 0);
  Platform::SolidColorBrush blue({0, 0, 1, 1});
  {
    RenderTarget::DrawScope scope(root, 0, 0, 120, 80, true);
    root.fillRectangle(0, 0, 120, 80, &blue);
  }
  const RenderTarget::Point origin{10, 5};
  strip.pushImage(origin, root, 20, 4, 30);
  Platform::DrawBitmap* saved = strip.image.resource.get();
  {
    RenderTarget::DrawScope scope(root, 0, 0, 120, 80, true);
    root.fillRectangle(31, 5, 33, 35, &red);  // the marker inside the strip
  }
  strip.pushImage(origin, root, 20, 4, 30);
  EXPECT_EQ(strip.image.resource.get(), saved);  // same size: the bitmap is reused
  // Another size: the strip is saved in a bitmap of that size (which may take the freed one's address).
  strip.pushImage(origin, root, 20, 6, 30);
  ASSERT_EQ(strip.image.resource->width(), 6);
  ASSERT_EQ(strip.image.resource->height(), 30);
  uint32_t widePixels[6 * 30];
  strip.image.resource->readPixels(widePixels, 24);
  EXPECT_EQ(widePixels[5 * 6 + 1], 0xFFFF0000u);
  EXPECT_EQ(widePixels[5 * 6 + 5], 0xFF0000FFu);
  strip.pushImage(origin, root, 20, 4, 30);
  uint32_t savedPixels[4 * 30];
  strip.image.resource->readPixels(savedPixels, 16);
  EXPECT_EQ(savedPixels[5 * 4 + 1], 0xFFFF0000u);
  window.shown.clear();
  {
    RenderTarget::DrawScope scope(root, 0, 0, 120, 80, true);
    root.fillRectangle(30, 5, 34, 35, &blue);
    strip.popImage();  // inside an open level: it does not end the draw
    EXPECT_EQ(root.drawLevel, 1);
    EXPECT_TRUE(window.shown.empty());
  }
  EXPECT_EQ(root.target->pixel(31, 10), 0xFFFF0000u);
  EXPECT_EQ(root.target->pixel(32, 34), 0xFFFF0000u);
  EXPECT_EQ(root.target->pixel(33, 34), 0xFF0000FFu);
  EXPECT_EQ(root.target->pixel(30, 10), 0xFF0000FFu);
  window.shown.clear();
  strip.popImage();  // outside any level it begins and ends a draw of its own
  EXPECT_EQ(window.shown.size(), 1u);
}

TEST(ComResource, MakesOnFirstUseAgainAfterARelease) {
  int calls = 0;
  Media::ComResource<Platform::SolidColorBrush> brush([&](std::shared_ptr<Platform::SolidColorBrush>* out) {
    ++calls;
    *out = std::make_shared<Platform::SolidColorBrush>(System::ColorRGBA{});
  });
  Platform::SolidColorBrush* first = brush.createResource();
  EXPECT_EQ(brush.get(), first);
  EXPECT_EQ(calls, 1);
  brush.release();
  EXPECT_NE(brush.get(), nullptr);
  EXPECT_EQ(calls, 2);
  Media::ComResource<Platform::SolidColorBrush> empty;
  try {
    empty.get();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("resource generator not set."), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("Media::ComResource<struct ID2D1SolidColorBrush>::createResource"),
              std::string::npos);
  }
  EXPECT_EQ(empty.resource, nullptr);
}
