/*
 * Tests the edit service's object clipboard: setObjects stores clones of the chosen objects,
 * calcRange works out their layer and frame extents and per-layer spans, canPasteAt searches for a
 * layer offset with no overlap, and pasteAt or pasteObjects places new clones as one undo step.
 * The fixture reads the scene back as (layer, start, end) tuples, so every expectation also checks
 * the order of objects.
 */
#include <gtest/gtest.h>

#include <climits>

#include "EditTestSupport.h"
#include "ModelSnapshot.h"
#include "edit/Group.h"
#include "edit/ObjectClipboard.h"

namespace {

using kvtest::EditTest;
namespace names = kvtest::names;

using Spans = std::vector<std::tuple<int32_t, int32_t, int32_t>>;  // layer, start, end

class ClipboardTest : public EditTest {
 public:
  // Reaches the clipboard through the edit service, so every test works on the one the commands
  // use.
  Edit::ObjectClipboard& clipboard() { return edit().clipboard; }
  // Every object of the scene by row.
  Spans objects() {
    // Rows are walked from 0 up, and each row in its stored order, so an expected Spans list has
    // to follow that same order.
    Spans out;
    for (int32_t r = 0; r < scene().getLayerCount(); ++r) {
      for (const auto& object : scene().getSceneLayer(r).objects) out.emplace_back(r, object->start, object->end);
    }
    return out;
  }
};

TEST_F(ClipboardTest, PastesMoveRightPastOverlapsOnTheirLayers) {
  auto copied = add(names::kImage, 3, 100, 149);
  add(names::kImage, 5, 110, 200);
  clipboard().setObjects({copied});
  // The copy is 50 frames long (100..149). At frame 120 on row 5 it would meet 110..200, so it
  // starts at 201 and ends at 250.
  clipboard().pasteAt(5, 120);
  EXPECT_EQ(objects(), (Spans{{3, 100, 149}, {5, 110, 200}, {5, 201, 250}}));
  auto pasted = scene().getSceneLayer(5).objects.back();
  // The pasted object holds effect objects of its own, not the copied object's effects, but it has
  // as many of them.
  EXPECT_NE(pasted->effects[0], copied->effects[0]);
  EXPECT_EQ(pasted->effects.size(), copied->effects.size());
  // A paste leaves layerSpans empty.
  EXPECT_TRUE(clipboard().layerSpans.empty());
  // A paste is one undo step.
  undo().undo();
  EXPECT_EQ(objects(), (Spans{{3, 100, 149}, {5, 110, 200}}));
}

TEST_F(ClipboardTest, SeveralLayersMoveTogether) {
  auto a = add(names::kImage, 2, 0, 10);
  auto b = add(names::kImage, 4, 5, 20);
  clipboard().setObjects({a, b});
  // The block's smallest layer, 2, lands on row 0 and its first frame, 0, lands on 100. That puts
  // a at 0:100..110 and b at 2:105..120.
  clipboard().pasteAt(0, 100);
  EXPECT_EQ(objects(), (Spans{{0, 100, 110}, {2, 0, 10}, {2, 105, 120}, {4, 5, 20}}));
  add(names::kImage, 2, 300, 305);  // blocks the lower one
  // b would land on row 2 at 295..310 and meet 300..305, so the whole block shifts right by 11. b
  // goes to 306..321 and a goes to 301..311, keeping their spacing.
  clipboard().pasteAt(0, 290);
  EXPECT_EQ(objects(),
            (Spans{{0, 100, 110}, {0, 301, 311}, {2, 0, 10}, {2, 105, 120}, {2, 300, 305}, {2, 306, 321}, {4, 5, 20}}));
}

TEST_F(ClipboardTest, ExtentsAndTheLayerSearch) {
  auto only = add(names::kImage, 7, 10, 20);
  clipboard().calcRange({only});
  EXPECT_EQ(std::make_tuple(clipboard().smallestLayer, clipboard().largestLayer, clipboard().firstFrame,
                            clipboard().lastFrame),
            std::make_tuple(7, 7, 10, 20));
  EXPECT_EQ(clipboard().layerSpans.size(), 1u);
  auto x = add(names::kImage, 1, 0, 5);
  auto y = add(names::kImage, 3, 30, 40);
  auto z = add(names::kImage, 3, 50, 60);
  clipboard().calcRange({x, y, z});
  EXPECT_EQ(std::make_tuple(clipboard().smallestLayer, clipboard().largestLayer, clipboard().firstFrame,
                            clipboard().lastFrame),
            std::make_tuple(1, 3, 0, 60));
  // A layer's span runs from its first object's start to its last object's end, here 30 to 60.
  EXPECT_EQ(clipboard().layerSpans.at(3), std::make_pair(30, 60));
  // Each refusal moves one layer down until nothing overlaps: row 1 holds x, row 4 something in 30..60.
  add(names::kImage, 4, 45, 50);
  int32_t layerOffset = 0;
  EXPECT_FALSE(clipboard().canPasteAt(0, layerOffset));
  EXPECT_EQ(layerOffset, 1);
  // The loop body is empty because canPasteAt raises layerOffset itself on each refusal. At offset
  // 1, the 30..60 span lands on row 4 and meets 45..50, which moves the offset to 2, where it
  // succeeds.
  while (!clipboard().canPasteAt(0, layerOffset)) {
  }
  EXPECT_EQ(layerOffset, 2);
  // An empty list resets every extent to zero and clears the spans.
  clipboard().calcRange({});
  EXPECT_EQ(std::make_tuple(clipboard().smallestLayer, clipboard().largestLayer, clipboard().firstFrame,
                            clipboard().lastFrame),
            std::make_tuple(0, 0, 0, 0));
  EXPECT_TRUE(clipboard().layerSpans.empty());
}

TEST_F(ClipboardTest, APasteThatLeavesTheFramesOrRowsMakesNothing) {
  auto object = add(names::kImage, 2, 0, 100);
  clipboard().setObjects({object});
  const std::string before = kvtest::snapshot(scene());
  const int32_t steps = scene().undoHistory.getStepCount();
  // Each paste falls outside the allowed frames or rows: a 100-frame object starting at INT32_MAX
  // - 50 would end past the int range, and the other two use a negative frame and a negative
  // layer. The snapshot and step-count checks show that a throw leaves no partial edit and records
  // no undo step.
  EXPECT_THROW(clipboard().pasteObjects(0, INT32_MAX - 50), std::runtime_error);
  EXPECT_THROW(clipboard().pasteObjects(0, -1), std::runtime_error);
  EXPECT_THROW(clipboard().pasteObjects(-3, 200), std::runtime_error);
  EXPECT_EQ(kvtest::snapshot(scene()), before);
  EXPECT_EQ(scene().undoHistory.getStepCount(), steps);
}

TEST_F(ClipboardTest, PastedGroupsAreNewGroups) {
  auto a = add(names::kImage, 0, 0, 10);
  auto b = add(names::kImage, 1, 0, 10);
  auto c = add(names::kImage, 2, 0, 10);
  auto group = Edit::Group::create();
  a->joinGroup(group);
  b->joinGroup(group);
  clipboard().setObjects({a, b, c});
  // Taking clones does not add them to the copied objects' group.
  EXPECT_EQ(group->members.size(), 2u);  // clones are no members
  clipboard().pasteAt(0, 100);
  clipboard().pasteAt(0, 200);
  // Index 1 on a row is the first paste (frame 100) and index 2 is the second (frame 200), both
  // after the original at 0.
  const auto at = [&](int32_t row, int32_t index) { return scene().getSceneLayer(row).objects[index]; };
  const auto first = at(0, 1)->group;
  const auto second = at(0, 2)->group;
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, group);
  EXPECT_NE(second, group);
  EXPECT_NE(first, second);
  EXPECT_EQ(at(1, 1)->group, first);
  EXPECT_EQ(at(1, 2)->group, second);
  EXPECT_EQ(first->members.size(), 2u);
  // c had no group, so its copy gets none.
  EXPECT_FALSE(at(2, 1)->group);
  EXPECT_EQ(group->members.size(), 2u);
  const std::string beforeUndo = kvtest::snapshot(scene());
  undo().undo();
  EXPECT_EQ(scene().getSceneLayer(0).objects.size(), 2u);
  // Undoing the second paste takes that paste's objects out of its new group.
  EXPECT_EQ(second->members.size(), 0u);
  undo().redo();
  EXPECT_EQ(kvtest::snapshot(scene()), beforeUndo);
}

}  // namespace
