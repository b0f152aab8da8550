#include <gtest/gtest.h>

#include <cmath>

#include "effect/anchor/AnchorEvent.h"
#include "effect/anchor/AnchorList.h"
#include "effects/RenderTestSupport.h"
#include "effects/basic/BasicMove.h"
#include "effects/output/VideoOutput.h"
#include "render/CameraControlState.h"

namespace {

using Anchor::AnchorItem;
using System::Matrix4;

class CameraStandIn : public Effect::EffectBase, public Render::CameraControlState {
 public:
  CameraStandIn() : EffectBase(L"camera", kControl, kCamera, kCameraControl, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<CameraStandIn>(); }
};

// Renders objects of the 64 x 36 scene with anchors and drags them as the preview does, in a view as large as the
// scene.
class EffectAnchors : public kvtest::ObjectRenderTest {
 protected:
  std::shared_ptr<Edit::Object> focused(std::initializer_list<const wchar_t*> effects) {
    auto o = object(effects);
    source(o).set(64, 36, {1, 1, 1, 1});
    scene->focusObject = o;
    return o;
  }
  Anchor::AnchorList& publish(const std::shared_ptr<Edit::Object>& o, int32_t frame = 0,
                              const std::shared_ptr<Edit::Object>& camera = nullptr) {
    anchors.clear();
    target = kvtest::frameOf(64, 36, {0, 0, 0, 1});
    auto context = contextOf(o, *target, frame);
    context.anchorList = &anchors;
    context.cameraControl = camera;
    context.renderObject();
    for (AnchorItem& item : anchors.items) item.setScreenTransform(32, 18, 32, -18);
    return anchors;
  }
  std::vector<const AnchorItem*> find(const Effect::EffectBase& publisher, int32_t kind) {
    std::vector<const AnchorItem*> found;
    for (const AnchorItem& item : anchors.items) {
      if (item.effect.get() == &publisher && item.kind == kind) found.push_back(&item);
    }
    return found;
  }
  static Anchor::AnchorEvent dragOf(const AnchorItem& item) {
    Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(item, Anchor::AnchorEvent::kDrag);
    event.view = {0, 0, 64, 36};
    return event;
  }

  Anchor::AnchorList anchors;
  std::unique_ptr<Media::RenderBuffer> target;
};

// A drag of the coordinate effect's position anchor moves "X" and "Y" by the mouse movement, step by step, also
// for an object far behind the frame's plane.
TEST_F(EffectAnchors, DraggingThePositionAnchorMovesXAndY) {
  auto o = focused({L"標準描画", L"座標"});
  auto& move = effect<Effect::BasicMove>(o, 2);
  effect<Effect::VideoOutput>(o, 1).z.setValueAt(1024, 0);
  move.x.setValueAt(3, 0);
  publish(o);
  const auto points = find(move, AnchorItem::kObjectPoint);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0]->pointIndex, AnchorItem::kAllPoints);
  EXPECT_EQ(points[0]->flags & AnchorItem::kNotDrawn, 0u);

  Anchor::AnchorEvent drag = dragOf(*points[0]);
  drag.dx = 10;
  drag.dy = -4;
  EXPECT_TRUE(move.anchorEvent(drag));
  EXPECT_NEAR(move.x.valueAt(0), 13, 0.011);
  EXPECT_NEAR(move.y.valueAt(0), -4, 0.011);
  drag.dx = 15;  // the movement since the drag began
  move.anchorEvent(drag);
  EXPECT_NEAR(move.x.valueAt(0), 18, 0.011);
  EXPECT_NEAR(move.y.valueAt(0), -4, 0.011);
  EXPECT_NEAR(move.z.valueAt(0), 0, 0.011);

  // The output's outline moves the object's own coordinates.
  auto& output = effect<Effect::VideoOutput>(o, 1);
  const auto outline = find(output, AnchorItem::kPolygon);
  ASSERT_EQ(outline.size(), 1u);
  Anchor::AnchorEvent whole = dragOf(*outline[0]);
  whole.dx = -7;
  output.anchorEvent(whole);
  EXPECT_NEAR(output.x.valueAt(0), -7, 0.011);
  EXPECT_NEAR(output.z.valueAt(0), 1024, 0.011);
}

TEST_F(EffectAnchors, FiltersPublishOnlyForTheFocusedObjectAndLockedEffectsNot) {
  auto o = focused({L"標準描画", L"座標"});
  scene->focusObject.reset();
  publish(o);
  EXPECT_TRUE(find(effect<Effect::BasicMove>(o, 2), AnchorItem::kObjectPoint).empty());
  const auto outline = find(effect<Effect::VideoOutput>(o, 1), AnchorItem::kPolygon);
  ASSERT_EQ(outline.size(), 1u);  // every drawn object has its outline, not drawn unless focused
  EXPECT_NE(outline[0]->flags & AnchorItem::kNotDrawn, 0u);
  effect<Effect::VideoOutput>(o, 1).lock = true;
  publish(o);
  EXPECT_TRUE(anchors.items.empty());
}

// Position items with a movement over three section points: a section anchor per stored point, the movement path
// with the exact section starts and a dot every fourth sample, a hidden whole-object anchor, and scale squares.
TEST_F(EffectAnchors, MovingObjectsShowTheirPointsAndPath) {
  auto o = focused({L"標準描画"});
  o->sectionOffsets = {20, 50, 70};
  auto& output = effect<Effect::VideoOutput>(o, 1);
  output.x.fromString("0,10,20,30,40,直線移動,0");
  publish(o);
  std::vector<int32_t> sectionPoints;
  size_t hiddenWhole = 0;
  for (const AnchorItem& item : anchors.items) {
    if (item.effect.get() != &output) continue;
    if ((item.flags & AnchorItem::kSectionPoint) != 0) sectionPoints.push_back(item.pointIndex);
    if (item.pointIndex == AnchorItem::kAllPoints && (item.flags & AnchorItem::kNotDrawn) != 0) ++hiddenWhole;
  }
  EXPECT_EQ(sectionPoints, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(hiddenWhole, 1u);
  EXPECT_EQ(find(output, AnchorItem::kCornerSquare).size(), 4u);
  size_t paths = 0, pathPoints = 0, dots = 0;
  for (const AnchorItem& item : anchors.items) {
    if (item.kind == AnchorItem::kPath) {
      ++paths;
      pathPoints += item.points.size();
    }
    if (item.kind == AnchorItem::kDot) ++dots;
  }
  EXPECT_EQ(paths, 1u);
  EXPECT_EQ(pathPoints, 129u + 2u);  // 32 x 4 steps, and the starts at 20 and 70 (50 is a sample itself)
  EXPECT_EQ(dots, 33u);
}

// Dragging a scale square across the opposite corner stops at the 16-pixel minimum instead of mirroring.
TEST_F(EffectAnchors, ScaleSquaresStopAtTheMinimumLength) {
  auto o = focused({L"標準描画"});
  auto& output = effect<Effect::VideoOutput>(o, 1);
  publish(o);
  const AnchorItem* corner = nullptr;
  for (const AnchorItem* square : find(output, AnchorItem::kCornerSquare)) {
    if ((square->flags & 0x120) == 0x120) corner = square;  // bottom right
  }
  ASSERT_NE(corner, nullptr);
  Anchor::AnchorEvent drag = dragOf(*corner);
  drag.dx = 20;
  drag.dy = 0;
  output.anchorEvent(drag);  // along the diagonal's x: longer
  const double grown = output.zoom.valueAt(0);
  EXPECT_GT(grown, 100);
  drag.dx = -100;
  drag.dy = -60;
  output.anchorEvent(drag);
  const double ratio = 16 / std::hypot(64.0, 36.0);
  EXPECT_NEAR(output.zoom.valueAt(0), 100 * ratio, 0.01);
  // The opposite corner stays where it was.
  EXPECT_NEAR(output.x.valueAt(0), -32 + 32 * ratio, 0.02);
  EXPECT_NEAR(output.y.valueAt(0), -18 + 18 * ratio, 0.02);
}

// Under a camera the current point has axis handles; the x handle moves only "X".
TEST_F(EffectAnchors, TheXHandleUnderACameraMovesOnlyX) {
  auto camera = std::make_shared<CameraStandIn>();
  camera->viewMatrix = Matrix4::translation(0, 0, 1024) *
                       Matrix4{{{2048.0f / 64, 0, 0, 0}, {0, -2048.0f / 36, 0, 0}, {0, 0, 0, 1}, {0, 0, 51.2f, 0}}};
  auto cameraObject = std::make_shared<Edit::Object>(0, 100, 5);
  cameraObject->effects.push_back(camera);
  auto o = focused({L"標準描画"});
  auto& output = effect<Effect::VideoOutput>(o, 1);
  publish(o, 0, cameraObject);
  const AnchorItem* handle = nullptr;
  for (const AnchorItem* h : find(output, AnchorItem::kAxisHandle)) {
    if (h->flags == (AnchorItem::kAxisDrag | AnchorItem::kHandleX)) handle = h;
  }
  ASSERT_NE(handle, nullptr);
  Anchor::AnchorEvent drag = dragOf(*handle);
  drag.dx = 8;
  drag.dy = 5;
  output.anchorEvent(drag);
  // 8 pixels are 8 units at z = 0, times the handle's units per pixel of its shown length.
  const auto& s = handle->screenPoints;
  const double factor = 40 / std::hypot(s[1].x - s[0].x, s[1].y - s[0].y);
  EXPECT_GT(output.x.valueAt(0), 0);
  EXPECT_NEAR(output.x.valueAt(0), 8 * factor, 0.011);
  EXPECT_EQ(output.y.valueAt(0), 0);
  EXPECT_EQ(output.z.valueAt(0), 0);
}

}  // namespace
