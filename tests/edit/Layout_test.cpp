/*
 * Checks how a scene lays out its rows: moving objects between rows, changing and scaling their
 * lengths along with their section offsets, deleting and inserting rows, row limits, the range
 * cache of control objects, section points, splits and creation by name. Most changes run inside
 * an update section with `relayout` set, and the checks read the scene after that section has
 * closed. In these tests, closing the section leaves rows sorted by start, each object's `layer`
 * equal to its row, and the scene's lastLayer and length up to date.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "EditTestSupport.h"

namespace {

using kvtest::EditTest;
namespace names = kvtest::names;

// Each row's objects as (start, end) in row order.
std::vector<std::vector<std::pair<int32_t, int32_t>>> rows(const Edit::Scene& scene) {
  // One inner vector per row of scene.layers, including empty rows, so row positions can be
  // compared directly.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> out;
  for (const auto& row : scene.layers) {
    out.emplace_back();
    for (const auto& object : row->objects) out.back().emplace_back(object->start, object->end);
  }
  return out;
}

TEST_F(EditTest, RelayoutSortsPurgesAndMeasuresTheScene) {
  add(names::kImage, 5, 40, 90);
  auto late = add(names::kImage, 0, 50, 60);
  // Although added after `late`, `early` comes first in row 0 because the row is ordered by start
  // frame; length 90 is the largest end.
  auto early = add(names::kImage, 0, 0, 10);
  EXPECT_EQ(scene().lastLayer, 5);
  EXPECT_EQ(scene().length, 90);
  EXPECT_EQ(scene().getSceneLayer(0).objects.front(), early);
  {
    auto section = edit().beginUpdateSection();
    section.relayout = true;
    scene().setObjectLayer(late, 2);
  }
  EXPECT_EQ(scene().getSceneLayer(0).objects.size(), 1u);
  EXPECT_EQ(scene().getSceneLayer(2).objects.front(), late);
  EXPECT_EQ(late->layer, 2);
  {
    auto section = edit().beginUpdateSection();
    section.relayout = true;
    // Deleting row 5 drops the object there, so lastLayer falls to 2 and length falls to `late`'s
    // end of 60.
    scene().deleteLayer(5);
  }
  EXPECT_EQ(scene().lastLayer, 2);
  EXPECT_EQ(scene().length, 60);
}

// Moves of objects between rows and their lengths, each starting from the same scene: row 0 holds 0..9 and
// 30..39, row 1 holds 0..99.
TEST_F(EditTest, MovesAndLengthChangesFollowThePlacementRules) {
  // `value` is the target row for kLayer and a length in frames for the others; kLengthKeepEnd
  // keeps the end and moves the start.
  enum Kind { kLayer, kLength, kLengthKeepEnd, kScale };
  struct Move {
    Kind kind;
    int32_t row;
    int32_t index;  // of the object in its row
    int32_t value;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> expected;
  } moves[] = {
      {kLayer, 0, 0, 3, {{{30, 39}}, {{0, 99}}, {}, {{0, 9}}}},
      {kLayer, 0, 1, 1, {{{0, 9}}, {{0, 99}, {30, 39}}}},  // no overlap test: the caller's rule
      {kLength, 0, 0, 50, {{{0, 29}, {30, 39}}, {{0, 99}}}},
      {kLength, 0, 0, 5, {{{0, 4}, {30, 39}}, {{0, 99}}}},
      {kLength, 0, 0, 0, {{{0, 0}, {30, 39}}, {{0, 99}}}},
      {kLengthKeepEnd, 0, 1, 40, {{{0, 9}, {10, 39}}, {{0, 99}}}},
      {kLengthKeepEnd, 0, 1, 3, {{{0, 9}, {37, 39}}, {{0, 99}}}},
      {kLength, 0, 1, 100, {{{0, 9}, {30, 129}}, {{0, 99}}}},
      {kScale, 0, 0, 50, {{{0, 29}, {30, 39}}, {{0, 99}}}},
      {kScale, 1, 0, 1, {{{0, 9}, {30, 39}}, {{0, 1}}}},
  };
  for (const Move& move : moves) {
    // Each move starts from a fresh scene 0, so the moves do not build on one another.
    edit().project.scenes.clear();
    edit().setCurrentScene(0);
    add(names::kImage, 0, 0, 9);
    add(names::kImage, 0, 30, 39);
    add(names::kImage, 1, 0, 99);
    auto object = scene().getSceneLayer(move.row).objects[move.index];
    {
      auto section = edit().beginUpdateSection();
      section.relayout = true;
      switch (move.kind) {
        case kLayer:
          scene().setObjectLayer(object, move.value);
          break;
        case kLength:
          scene().setObjectLength(*object, move.value, false);
          break;
        case kLengthKeepEnd:
          scene().setObjectLength(*object, move.value, true);
          break;
        case kScale:
          scene().scaleObjectLength(*object, move.value);
          break;
      }
    }
    EXPECT_EQ(rows(scene()), move.expected) << "move " << (&move - moves);
    // Every object's `layer` field must match the row that holds it after relayout.
    for (int32_t r = 0; r < scene().getLayerCount(); ++r) {
      for (const auto& placed : scene().getSceneLayer(r).objects) EXPECT_EQ(placed->layer, r);
    }
  }
}

TEST_F(EditTest, ScalingALengthScalesTheSectionOffsets) {
  struct Case {
    int32_t length;
    std::vector<int32_t> offsets;
    int32_t end;
  } cases[] = {{51, {5, 25}, 50}, {2, {1, 2}, 3}, {200, {20, 100}, 199}};
  for (const Case& c : cases) {
    Edit::Object object(0, 99, -1);
    object.sectionOffsets = {10, 50};
    scene().scaleObjectLength(object, c.length);
    EXPECT_EQ(object.sectionOffsets, c.offsets) << c.length;
    EXPECT_EQ(object.end, c.end) << c.length;
  }
  // Sections keep their objects' point values: nothing is resized.
  Edit::Object plain(0, 99, -1);
  scene().scaleObjectLength(plain, 1);
  EXPECT_EQ(plain.end, 1);
}

// Lengths up to the dialog's 2,000,000,000 frames: the object stays within frame 0 .. INT32_MAX.
TEST_F(EditTest, LengthChangesStayWithinTheFrameNumbers) {
  enum Kind { kLength, kLengthKeepEnd, kScale };
  constexpr int32_t kLast = INT32_MAX;
  struct Case {
    Kind kind;
    int32_t start, end;
    std::vector<int32_t> offsets;
    int32_t length;
    int32_t expectedStart, expectedEnd;
  } cases[] = {
      {kLength, 1000000000, 1000000009, {}, 2000000000, 1000000000, kLast},
      {kScale, 1000000000, 1000000099, {50}, 2000000000, 1000000000, kLast},
      {kLengthKeepEnd, 10, 19, {}, 2000000000, 0, 19},
      {kLength, kLast - 9, kLast, {}, 100, kLast - 9, kLast},  // already at the last frame
      {kScale, kLast - 9, kLast, {}, 100, kLast - 9, kLast},
      {kScale, kLast - 9, kLast, {}, 5, kLast - 9, kLast - 5},
  };
  for (const Case& c : cases) {
    edit().project.scenes.clear();
    edit().setCurrentScene(0);
    auto object = add(names::kImage, 0, c.start, c.end);
    object->sectionOffsets = c.offsets;
    {
      auto section = edit().beginUpdateSection();
      section.relayout = true;
      if (c.kind == kScale) {
        scene().scaleObjectLength(*object, c.length);
      } else {
        scene().setObjectLength(*object, c.length, c.kind == kLengthKeepEnd);
      }
    }
    const auto row = &c - cases;
    EXPECT_EQ(object->start, c.expectedStart) << row;
    EXPECT_EQ(object->end, c.expectedEnd) << row;
    for (int32_t offset : object->sectionOffsets) {
      // After clamping, every section offset stays strictly inside the object, above 0 and below
      // its span.
      EXPECT_GT(offset, 0) << row;
      EXPECT_LT(offset, object->end - object->start) << row;
    }
  }
}

TEST_F(EditTest, LayerRowsMoveInsertAndDelete) {
  // Row r holds one object at r*10..r*10+5.
  for (int32_t r = 0; r < 6; ++r) add(names::kImage, r, r * 10, r * 10 + 5);
  std::vector<std::shared_ptr<Edit::Layer>> layers;
  for (int32_t r = 0; r < 6; ++r) layers.push_back(scene().getSceneLayer(r).layer);
  auto third = scene().getSceneLayer(2).objects.front();
  {
    auto section = edit().beginUpdateSection();
    section.relayout = true;
    // Moving a row onto itself, or to 6 (one past the last row), is refused.
    EXPECT_FALSE(scene().moveLayer(1, 1));
    EXPECT_FALSE(scene().moveLayer(1, 6));
    scene().deleteLayer(2);
  }
  // Rows 3..5 move up to 2..4; the emptied row becomes row 5 with a fresh layer.
  EXPECT_EQ(third->layer, -1);
  EXPECT_EQ(layers[2]->index, -1);
  EXPECT_EQ(rows(scene())[2], (std::vector<std::pair<int32_t, int32_t>>{{30, 35}}));
  EXPECT_EQ(rows(scene())[4], (std::vector<std::pair<int32_t, int32_t>>{{50, 55}}));
  EXPECT_TRUE(rows(scene())[5].empty());
  EXPECT_EQ(scene().getSceneLayer(2).layer, layers[3]);
  EXPECT_EQ(layers[3]->index, 2);
  EXPECT_EQ(scene().getSceneLayer(5).layer->index, 5);
  EXPECT_EQ(scene().lastLayer, 4);
  {
    // Inserting at 1 takes the first free row and moves it up: rows 1..4 move down by one.
    auto section = edit().beginUpdateSection();
    section.relayout = true;
    // insertLayer reuses the Layer object it is given and returns it.
    auto inserted = scene().insertLayer(1, layers[2]);
    EXPECT_EQ(inserted, layers[2]);
  }
  EXPECT_EQ(layers[2]->index, 1);
  EXPECT_EQ(scene().getSceneLayer(1).layer, layers[2]);
  EXPECT_TRUE(rows(scene())[1].empty());
  EXPECT_EQ(rows(scene())[2], (std::vector<std::pair<int32_t, int32_t>>{{10, 15}}));
  EXPECT_EQ(scene().getSceneLayer(2).objects.front()->layer, 2);
  // After the insert, every row's Layer index matches its row again.
  for (int32_t r = 0; r < scene().getLayerCount(); ++r) EXPECT_EQ(scene().getSceneLayer(r).layer->index, r);
}

TEST_F(EditTest, LayerNumbersAreBoundedToTheSupportedRows) {
  // extendLayer takes a row index, so kMaxLayerCount is one past the highest allowed row;
  // kMaxLayerCount-1 extends to exactly kMaxLayerCount rows.
  EXPECT_THROW(scene().extendLayer(Edit::LayerObjectManager::kMaxLayerCount), std::runtime_error);
  EXPECT_THROW(scene().createObject(-1, 0, 1), std::runtime_error);
  EXPECT_THROW(scene().createObjectByName(names::kImage, 2000000000, 0, 1), std::runtime_error);
  // None of the rejected calls added a row.
  EXPECT_EQ(scene().getLayerCount(), 1);
  scene().extendLayer(Edit::LayerObjectManager::kMaxLayerCount - 1);
  EXPECT_EQ(scene().getLayerCount(), Edit::LayerObjectManager::kMaxLayerCount);
}

TEST_F(EditTest, ControlRangesAreCachedAndWalked) {
  auto camera = add(names::kCamera, 2, 100, 200);
  struct Call {
    int32_t start, end;
    bool last;
    bool operator==(const Call&) const = default;
  };
  const auto walk = [&](int32_t layer, int32_t a, int32_t b) {
    std::vector<Call> calls;
    // walk lists the control ranges that reach row `layer` and overlap frames a..b, as (start,
    // end, last) calls.
    scene().forEachLayerRange(layer, a, b, [&](int32_t s, int32_t e, bool last) { calls.push_back({s, e, last}); });
    return calls;
  };
  ASSERT_EQ(scene().getSceneLayer(2).rangeCache.size(), 1u);
  // A new camera's range of 1000000 rows reaches row 9 from row 2.
  EXPECT_EQ(scene().getSceneLayer(2).rangeCache[0].range, 1000000);
  EXPECT_EQ(walk(9, 0, 1000), (std::vector<Call>{{100, 200, false}}));
  // Frame 201 is past the camera's inclusive end of 200.
  EXPECT_TRUE(walk(9, 201, 1000).empty());
  EXPECT_TRUE(walk(2, 0, 1000).empty());  // rows above only
  {
    auto section = edit().beginUpdateSection();
    section.relayout = true;
    // With a range of 3, the camera on row 2 reaches rows 3..5; row 5 is the last one it reaches,
    // so only it reports `last` as true.
    camera->effects[0]->getLayerRange().value = 3;
    scene().markRow(2, false, false, true);
  }
  EXPECT_EQ(walk(5, 150, 150), (std::vector<Call>{{100, 200, true}}));
  EXPECT_TRUE(walk(6, 150, 150).empty());
  EXPECT_EQ(walk(3, 150, 150), (std::vector<Call>{{100, 200, false}}));
}

TEST_F(EditTest, SectionPointsGoWhereASectionHasRoom) {
  Edit::Object object(100, 200, -1);
  const std::pair<int32_t, bool> creatable[] = {{100, false}, {101, true}, {199, true}, {200, false}};
  // Points can go only strictly inside the object, at frames 101..199.
  for (auto [frame, expected] : creatable) EXPECT_EQ(object.canCreateSection(frame), expected) << frame;
  object.addSection(150, nullptr);
  EXPECT_EQ(object.sectionOffsets, (std::vector<int32_t>{50}));
  // The section holding 150 starts there, so the next point goes one frame later.
  object.addSection(150, nullptr);
  // Offsets are relative to the start: 150 gives 50.
  EXPECT_EQ(object.sectionOffsets, (std::vector<int32_t>{50, 51}));
  object.addSection(90, nullptr);  // before the start: one frame after it
  EXPECT_EQ(object.sectionOffsets, (std::vector<int32_t>{1, 50, 51}));
  // Section indexes count the start as 0, so index 2 is the point at offset 50 in {1, 50, 51};
  // with {1, 51}, index 3 is the end.
  object.deleteSection(2);
  EXPECT_EQ(object.sectionOffsets, (std::vector<int32_t>{1, 51}));
  object.deleteSection(0);  // the start is no inner point
  object.deleteSection(3);  // nor the end
  EXPECT_EQ(object.sectionOffsets, (std::vector<int32_t>{1, 51}));
  // Sections of span 1 take no point; the next longer one does.
  Edit::Object tight(0, 4, -1);
  tight.sectionOffsets = {1, 2};
  // Spans in 0..4 with points at 1 and 2 are 1, 1 and 2, so only the last section can take a
  // point, at 3.
  EXPECT_TRUE(tight.hasLongSection(0));
  tight.addSection(0, nullptr);
  EXPECT_EQ(tight.sectionOffsets, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_FALSE(tight.hasLongSection(0));
}

TEST_F(EditTest, SplitsFollowTheSectionRules) {
  struct Case {
    int32_t start, end;
    std::vector<int32_t> offsets;
    int32_t frame;
    bool ok;
    int32_t leftEnd;
    std::vector<int32_t> leftOffsets;
    int32_t rightStart;
    std::vector<int32_t> rightOffsets;
  } cases[] = {
      {0, 9, {}, 0, true, 0, {}, 1, {}},
      {0, 9, {}, 9, true, 8, {}, 9, {}},
      {0, 9, {}, 5, true, 4, {}, 5, {}},
      {0, 30, {10, 20}, 10, true, 11, {10}, 12, {8}},
      {0, 30, {10, 20}, 25, true, 24, {10, 20}, 25, {}},
      {0, 30, {10, 20}, 5, true, 4, {}, 5, {5, 15}},
      {0, 1, {1}, 0, false, 0, {}, 0, {}},
      {0, 4, {1, 2}, 1, true, 3, {1, 2}, 4, {}},  // inner sections of span 1 are skipped to the last one
  };
  for (const Case& c : cases) {
    auto object = std::make_shared<Edit::Object>(c.start, c.end, 0);
    object->sectionOffsets = c.offsets;
    object->setInputEffect(registry->findEffect(names::kImage));
    auto left = std::make_shared<Edit::Object>(0, 0, 0);
    auto right = std::make_shared<Edit::Object>(0, 0, 0);
    const std::string label = std::to_string(c.start) + ".." + std::to_string(c.end) + " at " + std::to_string(c.frame);
    EXPECT_EQ(object->canSplit(c.frame), c.ok) << label;
    ASSERT_EQ(object->split(c.frame, left, right, scenePtr()), c.ok) << label;
    if (!c.ok) continue;
    EXPECT_EQ(left->start, c.start) << label;
    EXPECT_EQ(left->end, c.leftEnd) << label;
    EXPECT_EQ(left->sectionOffsets, c.leftOffsets) << label;
    EXPECT_EQ(right->start, c.rightStart) << label;
    EXPECT_EQ(right->end, c.end) << label;
    EXPECT_EQ(right->sectionOffsets, c.rightOffsets) << label;
    EXPECT_EQ(left->effects.size(), object->effects.size());
    // The halves get their own effect objects, not shared copies of the original's.
    EXPECT_NE(left->effects[0], object->effects[0]);
  }
}

TEST_F(EditTest, SplitHalvesTakeTheValuesAtTheCut) {
  auto object = std::make_shared<Edit::Object>(0, 100, 0);
  object->setInputEffect(registry->findEffect(names::kImage));
  Effect::EffectItemNumber& x = kvtest::number(*object->effects[0], L"X");
  x.fromString("0.0,100.0,直線移動,0");
  auto left = std::make_shared<Edit::Object>(0, 0, 0);
  auto right = std::make_shared<Edit::Object>(0, 0, 0);
  ASSERT_TRUE(object->split(50, left, right, scenePtr()));
  // Split at 50, the left half ends at 49 and the right half starts at 50. Each half's X item runs
  // over its own part of 0..100, and the original item is left as it was.
  EXPECT_EQ(kvtest::number(*left->effects[0], L"X").toString(), "0.0,49.0,直線移動,0");
  EXPECT_EQ(kvtest::number(*right->effects[0], L"X").toString(), "50.0,100.0,直線移動,0");
  EXPECT_EQ(x.toString(), "0.0,100.0,直線移動,0");
}

TEST_F(EditTest, CreatingByAnUnknownNameLeavesNoObject) {
  EXPECT_THROW(scene().createObjectByName(L"無い効果", 0, 0, 10), std::runtime_error);
  EXPECT_TRUE(scene().getSceneLayer(0).objects.empty());
  // A particle output brings its default source first.
  auto particle = scene().createObjectByName(names::kParticle, 0, 0, 10);
  // The particle output is the second effect, after an image effect placed in front of it.
  ASSERT_EQ(particle->effects.size(), 2u);
  EXPECT_EQ(particle->effects[0]->name, std::wstring(names::kImage));
  EXPECT_EQ(particle->effects[1]->name, std::wstring(names::kParticle));
  auto camera = scene().createObjectByName(names::kCamera, 1, 0, 10);
  EXPECT_TRUE(camera->controlObject);
  // A camera is a control object, and its row is flagged to rebuild its range cache.
  EXPECT_TRUE(scene().getSceneLayer(1).needsRangeCache);
}

}  // namespace
