/*
 * Exercises the drawing surface end to end: outlines, fills, dashed and capped strokes, path
 * geometries built through a sink, nested clips, gradients and bitmaps, with pixels read back as
 * 32-bit A, R, G, B. Drawing takes effect only between beginDraw and endDraw. endDraw reports a
 * wrong state when no draw is open or a clip is still pushed, and hands the changed area to an
 * attached presenter. A geometry is opened for one sink, whose close fails if a segment came
 * outside a figure or a figure was left open.
 */
#include "platform/qt/DrawSurface.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/qt/DrawBitmap.h"
#include "platform/qt/DrawBrush.h"
#include "platform/qt/DrawFactory.h"
#include "platform/qt/PathGeometry.h"
#include "platform/qt/StrokeStyle.h"

namespace {

using namespace Platform;

// Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value.
std::shared_ptr<DrawSurface> makeSurface(int width, int height) {
  std::shared_ptr<DrawSurface> surface;
  EXPECT_EQ(DrawSurface::create(width, height, &surface), kDrawOk);
  return surface;
}

// A pixel counts as covered when its alpha, the top byte, exceeds 0x80, so faint antialiased edge
// pixels read as uncovered.
bool covered(const DrawSurface& s, int x, int y) { return (s.pixel(x, y) >> 24) > 0x80; }

// The covered pixels of one row, as a string of '#' and '.'.
std::string row(const DrawSurface& s, int y, int from, int to) {
  std::string text;
  for (int x = from; x < to; ++x) text += covered(s, x, y) ? '#' : '.';
  return text;
}

// Keeps each presented rectangle as x, y, width and height, so a test can see what endDraw
// reported as changed.
struct RecordingPresenter : SurfacePresenter {
  std::vector<std::array<int, 4>> shown;
  void present(int x, int y, int width, int height) override { shown.push_back({x, y, width, height}); }
};

const System::ColorRGBA kRed{1, 0, 0, 1};

}  // namespace

TEST(DrawSurface, OutlineAtHalfPixelsCoversExactlyTheOuterPixelsAndPresentsTheChange) {
  auto surface = makeSurface(20, 20);
  RecordingPresenter presenter;
  surface->setPresenter(&presenter);
  SolidColorBrush brush(kRed);
  surface->beginDraw();
  // A 1-wide stroke centred on x 2.5 spans exactly 2 to 3, one whole pixel column. The outline
  // from 2.5 to 11.5 therefore fully covers columns and rows 2 through 11, with no partial pixels.
  surface->drawRectangle({2.5f, 2.5f, 11.5f, 11.5f}, brush, 1.0f, nullptr);
  EXPECT_EQ(surface->endDraw(), kDrawOk);
  EXPECT_EQ(row(*surface, 2, 0, 14), "..##########..");
  EXPECT_EQ(row(*surface, 5, 0, 14), "..#........#..");
  EXPECT_EQ(surface->pixel(2, 2), 0xFFFF0000u);
  ASSERT_EQ(presenter.shown.size(), 1u);
  const auto& r = presenter.shown[0];
  // The presented area must at least contain columns 2 to 11; it may be larger.
  EXPECT_LE(r[0], 2);
  EXPECT_GE(r[0] + r[2], 12);
  // A draw that changes nothing presents nothing.
  surface->beginDraw();
  EXPECT_EQ(surface->endDraw(), kDrawOk);
  EXPECT_EQ(presenter.shown.size(), 1u);
}

TEST(DrawSurface, ClipsNestAndMisuseIsReported) {
  auto surface = makeSurface(20, 20);
  SolidColorBrush brush(kRed);
  // Outside a beginDraw/endDraw pair the fill does nothing, and an endDraw with no draw open is
  // refused.
  surface->fillRectangle({0, 0, 20, 20}, brush);  // outside a draw: nothing happens
  EXPECT_EQ(surface->pixel(5, 5), 0u);
  EXPECT_EQ(surface->endDraw(), kDrawWrongState);
  surface->beginDraw();
  // Pushed clips intersect: x 2..12 with x 8..20 leaves x 8..12 and y 2..12. Row 5 is therefore
  // covered in columns 8 to 11, and row 12 lies outside.
  surface->pushAxisAlignedClip({2, 2, 12, 12}, AntialiasMode::Aliased);
  surface->pushAxisAlignedClip({8, 0, 20, 20}, AntialiasMode::Aliased);
  surface->fillRectangle({0, 0, 20, 20}, brush);
  surface->popAxisAlignedClip();
  surface->popAxisAlignedClip();
  EXPECT_EQ(surface->endDraw(), kDrawOk);
  EXPECT_EQ(row(*surface, 5, 0, 14), "........####..");
  EXPECT_EQ(row(*surface, 12, 0, 14), "..............");
  surface->beginDraw();
  surface->pushAxisAlignedClip({0, 0, 1, 1}, AntialiasMode::Aliased);
  // endDraw fails while a clip is still pushed, yet the surface still leaves the drawing state, as
  // isDrawing shows.
  EXPECT_EQ(surface->endDraw(), kDrawWrongState);  // the clip left pushed
  EXPECT_FALSE(surface->isDrawing());
}

TEST(DrawSurface, StrokeStylesDashJoinAndCap) {
  DrawFactory factory;
  const float dashes[] = {3.0f, 3.0f};
  StrokeStyleProperties custom;
  custom.dashStyle = DashStyle::Custom;
  std::shared_ptr<StrokeStyle> dashed;
  ASSERT_EQ(factory.createStrokeStyle(custom, dashes, 2, &dashed), kDrawOk);
  auto surface = makeSurface(40, 20);
  SolidColorBrush brush(kRed);
  // Aliased drawing gives whole-pixel edges, so rows can be compared as exact strings.
  surface->setAntialiasMode(AntialiasMode::Aliased);
  surface->beginDraw();
  // Three on, three off, in stroke widths: width 1 gives runs of 3, width 2 runs of 6.
  surface->drawLine({0.0f, 2.5f}, {24.0f, 2.5f}, brush, 1.0f, dashed.get());
  surface->drawLine({0.0f, 10.0f}, {24.0f, 10.0f}, brush, 2.0f, dashed.get());
  EXPECT_EQ(surface->endDraw(), kDrawOk);
  EXPECT_EQ(row(*surface, 2, 0, 24), "###...###...###...###...");
  EXPECT_EQ(row(*surface, 9, 0, 24), "######......######......");

  // Round caps reach half the width past the ends; flat caps stop there.
  StrokeStyleProperties round;
  round.startCap = round.endCap = round.dashCap = CapStyle::Round;
  round.lineJoin = LineJoin::Round;
  std::shared_ptr<StrokeStyle> rounded;
  ASSERT_EQ(factory.createStrokeStyle(round, nullptr, 0, &rounded), kDrawOk);
  auto caps = makeSurface(40, 20);
  caps->setAntialiasMode(AntialiasMode::Aliased);
  caps->beginDraw();
  // At width 6 a round cap reaches 3 past each end, from x 7 to 23. The flat-capped line stays
  // within x 10 to 20, so pixel x 8 is covered only on the round one.
  caps->drawLine({10.0f, 5.0f}, {20.0f, 5.0f}, brush, 6.0f, rounded.get());
  caps->drawLine({10.0f, 15.0f}, {20.0f, 15.0f}, brush, 6.0f, nullptr);
  caps->endDraw();
  EXPECT_TRUE(covered(*caps, 8, 5));
  EXPECT_FALSE(covered(*caps, 8, 15));
  EXPECT_TRUE(covered(*caps, 10, 15));

  // Bad dash lists are refused.
  const float zero[] = {0.0f, 0.0f};
  const float negative[] = {1.0f, -1.0f};
  std::shared_ptr<StrokeStyle> refused;
  // An empty list, an all-zero list and a negative length are each refused, and the output pointer
  // is left empty.
  EXPECT_EQ(factory.createStrokeStyle(custom, nullptr, 0, &refused), kDrawInvalidArgument);
  EXPECT_EQ(factory.createStrokeStyle(custom, zero, 2, &refused), kDrawInvalidArgument);
  EXPECT_EQ(factory.createStrokeStyle(custom, negative, 2, &refused), kDrawInvalidArgument);
  EXPECT_EQ(refused, nullptr);
}

TEST(DrawSurface, GeometryArcsCurvesAndSinkStates) {
  DrawFactory factory;
  std::shared_ptr<PathGeometry> circle;
  ASSERT_EQ(factory.createPathGeometry(&circle), kDrawOk);
  std::shared_ptr<GeometrySink> sink;
  ASSERT_EQ(circle->open(&sink), kDrawOk);
  std::shared_ptr<GeometrySink> second;
  // A geometry already open with a sink refuses a second open.
  EXPECT_EQ(circle->open(&second), kDrawWrongState);
  // Two half arcs clockwise from the right point make a circle of radius 8 around (10, 10).
  sink->beginFigure({18, 10}, true);
  // The arguments are the end point, x and y radii, rotation, clockwise and large arc. Each half
  // arc spans 180 degrees between (18, 10) and (2, 10).
  sink->addArc({2, 10}, 8, 8, 0, true, true);
  sink->addArc({18, 10}, 8, 8, 0, true, true);
  sink->endFigure(true);
  EXPECT_EQ(sink->close(), kDrawOk);
  // A sink closes only once.
  EXPECT_EQ(sink->close(), kDrawWrongState);
  const DrawRect b = circle->bounds();
  EXPECT_NEAR(b.left, 2, 0.01);
  EXPECT_NEAR(b.top, 2, 0.01);
  EXPECT_NEAR(b.right, 18, 0.01);
  EXPECT_NEAR(b.bottom, 18, 0.01);
  EXPECT_TRUE(circle->fillContains({10, 10}));
  // (10, 17.5) is 7.5 from the centre, inside radius 8. (3, 3) is about 9.9 away, so it lies
  // inside the bounds but outside the circle.
  EXPECT_TRUE(circle->fillContains({10, 17.5f}));
  EXPECT_FALSE(circle->fillContains({3, 3}));

  // A clockwise small arc from left to right bulges upwards (y grows downwards); counter-clockwise downwards.
  for (bool clockwise : {true, false}) {
    std::shared_ptr<PathGeometry> arc = PathGeometry::create();
    std::shared_ptr<GeometrySink> s;
    arc->open(&s);
    s->beginFigure({0, 10}, true);
    s->addArc({20, 10}, 10, 10, 0, clockwise, false);
    s->endFigure(true);
    ASSERT_EQ(s->close(), kDrawOk);
    // With radius 10 and endpoints 20 apart, the small arc is a half circle through (10, 0) or
    // (10, 20). So (10, 5) is filled only when the arc bulges upwards.
    EXPECT_EQ(arc->fillContains({10, 5}), clockwise);
    EXPECT_EQ(arc->fillContains({10, 15}), !clockwise);
  }

  // Radii too small to reach the end are scaled up: a half circle through (5, 5) - (5, -5) ... ; a zero radius
  // draws a straight line.
  std::shared_ptr<PathGeometry> scaled = PathGeometry::create();
  scaled->open(&sink);
  sink->beginFigure({0, 0}, true);
  // Radius 1 cannot span the distance of 10, so both radii grow to 5. That makes a half circle
  // centred at (5, 0) whose top reaches y -5.
  sink->addArc({10, 0}, 1, 1, 0, true, false);
  sink->endFigure(true);
  ASSERT_EQ(sink->close(), kDrawOk);
  EXPECT_NEAR(scaled->bounds().top, -5, 0.01);

  // Segments outside a figure put the sink in error.
  std::shared_ptr<PathGeometry> broken = PathGeometry::create();
  broken->open(&sink);
  // A line with no beginFigure before it puts the sink in error, which close then reports.
  sink->addLine({1, 1});
  EXPECT_EQ(sink->close(), kDrawWrongState);
  EXPECT_FALSE(broken->isClosed());
  std::shared_ptr<PathGeometry> unfinished = PathGeometry::create();
  unfinished->open(&sink);
  sink->beginFigure({0, 0}, true);
  // The figure was never ended, so close fails.
  EXPECT_EQ(sink->close(), kDrawWrongState);

  // A hollow figure outlines but never fills; the transformed copy moves with its matrix.
  std::shared_ptr<PathGeometry> hollow = PathGeometry::create();
  hollow->open(&sink);
  // false makes the figure hollow: it can be outlined, but it never fills.
  sink->beginFigure({0, 0}, false);
  sink->addLine({10, 0});
  sink->addLine({10, 10});
  sink->endFigure(true);
  ASSERT_EQ(sink->close(), kDrawOk);
  EXPECT_FALSE(hollow->fillContains({8, 2}));
  std::shared_ptr<TransformedGeometry> moved;
  // Translating by (100, 50) moves the circle's centre from (10, 10) to (110, 60).
  ASSERT_EQ(factory.createTransformedGeometry(*circle, DrawMatrix{1, 0, 0, 1, 100, 50}, &moved), kDrawOk);
  EXPECT_TRUE(moved->fillContains({110, 60}));
  EXPECT_FALSE(moved->fillContains({10, 10}));
  // A geometry whose sink failed cannot be transformed.
  EXPECT_EQ(factory.createTransformedGeometry(*broken, DrawMatrix{}, &moved), kDrawWrongState);
}

TEST(DrawSurface, GradientBitmapAndClearOnCallerPixels) {
  std::vector<uint32_t> pixels(32 * 8, 0);
  std::shared_ptr<DrawSurface> surface;
  // Wraps the vector with a pitch of 32 * 4 bytes, so the draws below write straight into it.
  ASSERT_EQ(DrawSurface::wrap(pixels.data(), 32, 8, 32 * 4, &surface), kDrawOk);
  LinearGradientBrush gradient({{0.0f, {0, 0, 0, 1}}, {1.0f, {1, 1, 1, 1}}});
  gradient.setStartPoint({0, 0});
  gradient.setEndPoint({32, 0});
  surface->beginDraw();
  // The opaque blue clear covers every row. The gradient then paints only rows 0 to 3, leaving
  // rows 4 to 7 reading 0xFF0000FF.
  surface->clear({0, 0, 1, 1});
  surface->fillRectangle({0, 0, 32, 4}, gradient);
  surface->endDraw();
  // Red is bits 16 to 23 of an A, R, G, B pixel.
  auto red = [&](int x, int y) { return static_cast<int>((pixels[y * 32 + x] >> 16) & 0xFF); };
  EXPECT_LT(red(1, 1), 20);
  // Black at x 0 to white at x 32 puts x 16, halfway, at a red of about 128.
  EXPECT_NEAR(red(16, 1), 128, 10);
  EXPECT_GT(red(31, 1), 235);
  EXPECT_EQ(pixels[6 * 32 + 3], 0xFF0000FFu);  // cleared blue below the gradient

  // A copy of part of the surface drawn back elsewhere, nearest neighbour, at full opacity.
  std::shared_ptr<DrawBitmap> strip;
  ASSERT_EQ(DrawBitmap::create(4, 4, &strip), kDrawOk);
  // Copies the surface's x 28..32, y 0..4 into the bitmap at (0, 0). Drawn back 1:1 at x 0..4, y
  // 4..8, pixel (1, 5) takes bitmap (1, 1), which is surface pixel (29, 1).
  ASSERT_EQ(strip->copyFromSurface(0, 0, *surface, 28, 0, 32, 4), kDrawOk);
  surface->beginDraw();
  surface->drawBitmap(*strip, {0, 4, 4, 8}, 1.0f, InterpolationMode::NearestNeighbor);
  surface->endDraw();
  EXPECT_EQ(red(1, 5), red(29, 1));
  EXPECT_EQ(red(3, 7), red(31, 3));
  // A zero width is refused.
  EXPECT_EQ(DrawBitmap::create(0, 4, &strip), kDrawInvalidArgument);
}

TEST(DrawSurface, EllipseOutlineRingsTheCentre) {
  auto surface = makeSurface(30, 30);
  SolidColorBrush brush(kRed);
  surface->beginDraw();
  // The 2-wide stroke straddles the outline by 1 each way. Horizontally it covers x 4..6 and
  // 24..26; vertically it covers y 8..10 and 20..22, which leaves the centre, x 2 and y 6
  // uncovered.
  surface->drawEllipse({15.0f, 15.0f}, 10.0f, 6.0f, brush, 2.0f);
  EXPECT_EQ(surface->endDraw(), kDrawOk);
  EXPECT_FALSE(covered(*surface, 15, 15));  // an outline, not a fill
  EXPECT_TRUE(covered(*surface, 5, 15));    // the radii reach x 5 and 25, y 9 and 21
  EXPECT_TRUE(covered(*surface, 24, 15));
  EXPECT_TRUE(covered(*surface, 15, 9));
  EXPECT_TRUE(covered(*surface, 15, 20));
  EXPECT_FALSE(covered(*surface, 15, 6));
  EXPECT_FALSE(covered(*surface, 2, 15));
}

TEST(DrawSurface, RgbaPixelsBecomeABitmapWithTheirChannelsInPlace) {
  // Red opaque, green at half coverage (premultiplied), transparent; one row, pitch with padding.
  const uint8_t rgba[16] = {255, 0, 0, 255, 0, 128, 0, 128, 0, 0, 0, 0, 9, 9, 9, 9};
  std::shared_ptr<DrawBitmap> bitmap;
  ASSERT_EQ(DrawBitmap::createFromRgbaPixels(3, 1, rgba, 16, &bitmap), kDrawOk);
  uint32_t argb[3] = {};
  bitmap->readPixels(argb, 12);
  EXPECT_EQ(argb[0], 0xFFFF0000u);
  // Green 128 at alpha 128 comes back as 0x80008000: the channels are moved into A, R, G, B order
  // unchanged, without unpremultiplying.
  EXPECT_EQ(argb[1], 0x80008000u);
  EXPECT_EQ(argb[2], 0u);
  // A pitch of 8 is shorter than the 12 bytes three pixels need, so it is refused.
  EXPECT_EQ(DrawBitmap::createFromRgbaPixels(3, 1, rgba, 8, &bitmap), kDrawInvalidArgument);
}
