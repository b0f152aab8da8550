#include "effect/anchor/AnchorList.h"
#include "render/FramePosition.h"
#include "render/ObjectTransform.h"
#include "render/OutputView.h"
#include "render/RenderTestSupport.h"

namespace {

using namespace kvtest::render;
using Render::FramePosition;
using Render::ObjectFrames;

// Where a frame lies inside an object: index, count, offset, length (at least 1), progress.
TEST(FramePositionTest, SectionsAreFoundAndMeasured) {
  struct Case {
    int32_t start, end;
    std::vector<int32_t> points;
    int32_t frame;
    FramePosition expected;
  };
  const Case cases[] = {
      {10, 20, {}, 15, {0, 1, 5.0, 10, 0.5}},             // no section points
      {10, 10, {}, 10, {0, 1, 0.0, 1, 0.0}},              // one frame: length 1, progress 0
      {0, 30, {10, 20}, 10, {1, 3, 0.0, 10, 10.0 / 30}},  // on a point: the section that starts there
      {0, 30, {10, 20}, 9, {0, 3, 9.0, 10, 9.0 / 30}},
      {0, 30, {10, 20}, 25, {2, 3, 5.0, 10, 25.0 / 30}},  // last section: end - (start + last point)
      {5, 30, {10, 11}, 15, {1, 3, 0.0, 1, 10.0 / 25}},   // points one frame apart
      {5, 30, {0, 0}, 5, {2, 3, 0.0, 25, 0.0}},           // sections of no length
  };
  for (const Case& c : cases) {
    const FramePosition p = FramePosition::calculate(ObjectFrames{c.start, c.end, c.points}, c.frame, c.frame);
    EXPECT_EQ(p.sectionIndex, c.expected.sectionIndex) << c.frame;
    EXPECT_EQ(p.sectionCount, c.expected.sectionCount) << c.frame;
    EXPECT_DOUBLE_EQ(p.sectionOffset, c.expected.sectionOffset) << c.frame;
    EXPECT_EQ(p.sectionLength, c.expected.sectionLength) << c.frame;
    EXPECT_DOUBLE_EQ(p.progress, c.expected.progress) << c.frame;
  }
}

// The placement matrices: centre first, then scale, rotations z, y, x, then the position.
TEST(ObjectTransformTest, MatricesTakeRotationAndScaleAboutTheCentre) {
  Render::ObjectTransform t;
  t.cx = 10;
  t.rz = 90;
  t.x = 100;
  t.sx = t.sy = 2;
  const System::Vector4 centre = t.getMatrix().transformPoint(10, 0, 0);
  EXPECT_NEAR(centre.x, 100, 1e-4);
  EXPECT_NEAR(centre.y, 0, 1e-4);
  const System::Vector4 right = t.getMatrix().transformPoint(20, 0, 0);  // 10 right of the centre
  EXPECT_NEAR(right.x, 100, 1e-3);
  EXPECT_NEAR(right.y, 20, 1e-3);
  const System::Vector4 turned = t.getRotationMatrix().transformPoint(1, 0, 0);
  EXPECT_NEAR(turned.x, 0, 1e-6);
  EXPECT_NEAR(turned.y, 2, 1e-6);

  // The screen matrix: at z = 0 a point lands on (2x / w, -2y / h) whatever the vanishing point.
  const System::Matrix4 screen = Render::OutputView::getScreenMatrix(10, 5, 64, 36);
  const System::Vector4 p = screen.transformPoint(16, 9, 0);
  EXPECT_NEAR(p.x / p.w, 0.5, 1e-5);
  EXPECT_NEAR(p.y / p.w, -0.5, 1e-5);
  // Further away it shrinks towards the vanishing point.
  const System::Vector4 far = screen.transformPoint(16, 9, 1024);
  EXPECT_NEAR(far.x / far.w, (10 + (16 - 10) * 0.5f) * 2 / 64, 1e-5);

  // Without camera or group objects no control state is found.
  Render::OutputView view;
  view.transform.z = 100;
  EXPECT_EQ(view.getCameraState(), nullptr);
  EXPECT_EQ(view.getGroupState(), nullptr);
}

class Contexts : public RenderFixture {
 protected:
  // A context of the current scene at a frame with the object current, as a walk makes it.
  Render::VideoRenderContext contextAt(const std::shared_ptr<Edit::Object>& object, int32_t frame) {
    Render::VideoRenderContext context;
    context.setSceneFrame(edit_->currentScene, frame);
    context.setObject(object);
    return context;
  }
  static std::vector<Edit::Object*> listed(const Render::RenderContext& context) {
    std::vector<Edit::Object*> objects;
    for (const auto& o : *context.objectList) objects.push_back(o.get());
    return objects;
  }
};

// The filters that apply: the object, then the filter objects that follow, empty layers skipped, up to the first
// other object; the group controls in force that carry filters, innermost first; an enclosing chain that does not
// lead upwards ends.
TEST_F(Contexts, TheObjectListGathersFiltersAndGroups) {
  auto [outerGroup, outer] = add<GroupControl>(names::kGroup, 0, 0, 10);
  outerGroup->effects.push_back(std::make_shared<MultiplyFilter>());
  auto [innerGroup, inner] = add<GroupControl>(names::kGroup, 1, 0, 10);
  innerGroup->effects.push_back(std::make_shared<MultiplyFilter>());
  auto [object, source] = add<ColorSource>(names::kColor, 2, 0, 10);
  auto [filter1, f1] = add<MultiplyFilter>(names::kMultiply, 3, 0, 10);
  auto [filter2, f2] = add<MultiplyFilter>(names::kMultiply, 5, 0, 10);
  auto [other, o] = add<ColorSource>(names::kColor, 6, 0, 10);
  auto [filter3, f3] = add<MultiplyFilter>(names::kMultiply, 7, 0, 10);

  Render::VideoRenderContext context = contextAt(object, 3);
  context.groupControl = innerGroup;
  inner->enclosingLayer = 0;
  outer->enclosingLayer = -1;
  context.collectFilterObjects(Effect::EffectBase::kVideo);
  context.addGroupControls();
  EXPECT_EQ(listed(context), (std::vector<Edit::Object*>{object.get(), filter1.get(), filter2.get(),
                                                         innerGroup.get(), outerGroup.get()}));

  // A stored enclosing layer at or below the control's own layer ends the chain (no loop).
  inner->enclosingLayer = 1;
  context.collectFilterObjects(Effect::EffectBase::kVideo);
  context.addGroupControls();
  EXPECT_EQ(listed(context), (std::vector<Edit::Object*>{object.get(), filter1.get(), filter2.get(),
                                                         innerGroup.get()}));
  // A filter object that is switched off as a whole is no object at all for the walk.
  f1->disable = true;
  context.groupControl = nullptr;
  context.collectFilterObjects(Effect::EffectBase::kVideo);
  EXPECT_EQ(listed(context), (std::vector<Edit::Object*>{object.get(), filter2.get()}));
}

// Filters after a given effect: only those run, with the anchor list hidden, and the drawn mark goes to the
// caller; the passes give the current object back; a filter object's view is its drawn object's.
TEST_F(Contexts, FilterPassesRestoreTheCurrentObject) {
  auto [object, source] = add<ColorSource>(names::kColor, 0, 0, 10);
  auto& own1 = addFilter<MultiplyFilter>(object, names::kMultiply);
  own1.tag = 1;
  auto& own2 = addFilter<MultiplyFilter>(object, names::kMultiply);
  own2.tag = 2;
  auto [filterObject, f3] = add<MultiplyFilter>(names::kMultiply, 1, 0, 10);
  f3->tag = 3;
  auto& f4 = addFilter<MultiplyFilter>(filterObject, names::kMultiply);
  f4.tag = 4;
  effectAt<DrawOutput>(object, 1).x = 12;

  Anchor::AnchorList anchors;
  Render::VideoRenderContext context = contextAt(object, 2);
  context.anchorList = &anchors;
  context.collectFilterObjects(Effect::EffectBase::kVideo);
  Render::VideoRenderContext::ImageHolder image = kvtest::gpuImage(4, 4, kvtest::Rgba{1, 1, 1, 1});
  Render::VideoRenderContext caller = context;
  context.drawn = 1;
  context.filterVideoAfter(image, f3, &caller);
  EXPECT_EQ(Journal::get().take(), (std::vector<std::string>{"filter 4"}));
  EXPECT_EQ(context.anchorList, &anchors);
  EXPECT_EQ(caller.drawn, 1);
  EXPECT_EQ(context.object, object);
  ASSERT_TRUE(image);

  context.filterVideo(image, &own1);
  EXPECT_EQ(Journal::get().take(), (std::vector<std::string>{"filter 2", "filter 3", "filter 4"}));

  // With the filter object current, the view is asked of the first listed object's output.
  context.setObject(filterObject);
  const Render::OutputView view = context.getOutputView();
  EXPECT_EQ(view.transform.x, 12);
  EXPECT_EQ(context.object, filterObject);
}

}  // namespace
