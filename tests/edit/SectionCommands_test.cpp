/*
 * Tests the EditCommand operations on object timing: splitting selected objects, adding and
 * deleting section points, inserting empty frames, changing lengths and moving the cursor between
 * an object's points. Each command runs inside the CommandTest fixture's expectOneStep or
 * expectNoChange, which check whether an undo step was recorded. Where a command asks for a frame
 * count, EditHooks::showFrameLengthDialog is replaced by a lambda that records the prefilled value
 * and writes a chosen answer. `objects()` lists each object as row, start and end.
 */
#include <gtest/gtest.h>

#include "CommandTestSupport.h"
#include "edit/Group.h"

namespace {

using Edit::EditCommand;
using kvtest::CommandTest;
namespace names = kvtest::names;

TEST_F(CommandTest, SplittingReplacesObjectsByHalvesAndRegroupsThem) {
  auto a = add(names::kImage, 2, 0, 9);
  auto b = add(names::kImage, 3, 0, 9);
  auto c = add(names::kImage, 4, 0, 0);  // one frame cannot be cut
  auto group = Edit::Group::create();
  // All three share one group, so the test can see the halves regrouped apart from the original
  // group.
  for (const auto& object : {a, b, c}) object->joinGroup(group);
  select({a, b, c});
  edit().setFocusObject(a);
  std::vector<std::string> focusWhileLocked;
  // Records the focused object's span at each notification sent while the command runs.
  events().focusObjectListeners.push_back([&](std::shared_ptr<Edit::Object>& focused) {
    focusWhileLocked.push_back(focused ? std::to_string(focused->start) + ".." + std::to_string(focused->end) : "");
  });
  std::shared_ptr<Edit::Object> focused;
  expectOneStep([&] {
    EditCommand::splitObject(5);
    focused = scene().focusObject;
  });
  // Cutting at 5 gives 0..4 and 5..9 on rows 2 and 3; the one-frame object on row 4 stays whole.
  EXPECT_EQ(objects(), (Spans{{2, 0, 4}, {2, 5, 9}, {3, 0, 4}, {3, 5, 9}, {4, 0, 0}}));
  // The originals leave their rows, shown by layer -1, while the uncut object keeps its row.
  EXPECT_EQ(a->layer, -1);
  EXPECT_EQ(c->layer, 4);
  const auto at = [&](int32_t row, int32_t index) { return scene().getSceneLayer(row).objects[index]; };
  EXPECT_EQ(at(2, 0)->group, at(3, 0)->group);  // left halves together
  EXPECT_EQ(at(2, 1)->group, at(3, 1)->group);  // right halves together
  EXPECT_NE(at(2, 0)->group, at(2, 1)->group);
  EXPECT_NE(at(2, 0)->group, group);
  EXPECT_EQ(c->group, group);
  EXPECT_EQ(focused, at(2, 0));
  // The first focus notification already names the left half, 0..4.
  EXPECT_EQ(focusWhileLocked.front(), "0..4");
  // The split objects left the selection; the one that stayed whole is still selected.
  EXPECT_EQ(scene().selection.objects, std::vector<std::shared_ptr<Edit::Object>>{c});
  // The right half's effect receives a split event whose data is the original object.
  auto& source = dynamic_cast<kvtest::EventRecorder&>(*at(2, 1)->effects[0]);
  EXPECT_EQ(source.events, std::vector<int32_t>{Effect::EffectEvent::kSplit});
  EXPECT_EQ(source.data, std::vector<const void*>{a.get()});
  // Undo restores the original three-member group and puts a back on row 2.
  undo().undo();
  EXPECT_EQ(group->members.size(), 3u);
  EXPECT_EQ(a->layer, 2);
  // num=3 counts all three selected objects, including the one that was not cut.
  EXPECT_TRUE(logged("splitObject", L"split object num=3 frame=5"));
}

TEST_F(CommandTest, SectionPointsAreAddedAndDeletedOnTheTargets) {
  auto a = add(names::kImage, 0, 100, 199);
  auto b = add(names::kImage, 1, 150, 249);
  // Sets the X track of a, spanning 100 frames, to run from 0.0 to 99.0.
  kvtest::number(*a->effects[0], L"X").fromString("0.0,99.0,直線移動,0");
  select({a, b});
  // 150 is b's first frame: only a gets a point, with the value it has there.
  expectOneStep([] { EditCommand::createSection(150); });
  EXPECT_EQ(a->sectionOffsets, std::vector<int32_t>{50});
  EXPECT_TRUE(b->sectionOffsets.empty());
  // The new point holds 50.0, the value at offset 50 of a's 100 frames between 0.0 and 99.0.
  EXPECT_EQ(kvtest::number(*a->effects[0], L"X").toString(), "0.0,50.0,99.0,直線移動,0");
  // This overload targets one object rather than the selection: 200 is offset 50 of b.
  expectOneStep([&] { EditCommand::createSection(b, 200); });
  EXPECT_EQ(b->sectionOffsets, std::vector<int32_t>{50});
  // 200 is a point of b and lies inside a's second section: only b loses one.
  expectOneStep([] { EditCommand::deleteSection(200); });
  EXPECT_TRUE(b->sectionOffsets.empty());
  EXPECT_EQ(a->sectionOffsets, std::vector<int32_t>{50});
  // Deletes a's first point by index, which joins the track back to its two ends.
  expectOneStep([&] { EditCommand::deleteSection(a, 1); });
  EXPECT_EQ(kvtest::number(*a->effects[0], L"X").toString(), "0.0,99.0,直線移動,0");
  expectNoChange([] { EditCommand::deleteSection(100); });  // a start is no inner point
  EXPECT_TRUE(logged("createSection", L"create section frame=150 num=2"));
  EXPECT_TRUE(logged("deleteSection", L"delete section layer=0 frame=100 section=1"));
  // The menus' delete-point test.
  Edit::Object plain(0, 9, 0);
  plain.sectionOffsets = {5};
  EXPECT_FALSE(EditCommand::canDeleteSection(plain, 0));  // the start
  EXPECT_TRUE(EditCommand::canDeleteSection(plain, 5));
  EXPECT_FALSE(EditCommand::canDeleteSection(plain, 6));
  plain.sectionOffsets = {9};  // a one-frame last section and nothing longer after it
  EXPECT_FALSE(EditCommand::canDeleteSection(plain, 9));
}

// Rows 0 and 2 each have one object starting before frame 100 and one starting at or after it.
TEST_F(CommandTest, NullFramesMoveEverythingThatStartsAtOrAfterTheFrame) {
  add(names::kImage, 0, 50, 150);
  add(names::kImage, 0, 200, 210);
  add(names::kImage, 2, 100, 120);
  add(names::kImage, 2, 10, 20);
  int32_t asked = -1;
  std::wstring title;
  int32_t answer = 30;
  Edit::EditHooks::get().showFrameLengthDialog = [&](const std::wstring& text, int32_t& frames) {
    title = text;
    asked = frames;
    frames = answer;
    return true;
  };
  expectOneStep([] { EditCommand::insertNullFrame(100); });
  EXPECT_EQ(title, L"空のフレームを挿入");
  // The dialog opens prefilled with 0.
  EXPECT_EQ(asked, 0);
  // Only objects starting at or after 100 move by 30: 200..210 becomes 230..240 and 100..120
  // becomes 130..150, while 50..150 keeps its place though it spans frame 100.
  EXPECT_EQ(objects(), (Spans{{0, 50, 150}, {0, 230, 240}, {2, 10, 20}, {2, 130, 150}}));
  answer = 0;
  // An answer of 0 inserts nothing and records no step.
  expectNoChange([] { EditCommand::insertNullFrame(100); });
  EXPECT_TRUE(logged("insertNullFrame", L"insert null frame length=30"));
}

TEST_F(CommandTest, LengthsChangeWithTheirSections) {
  auto a = add(names::kImage, 0, 0, 99);
  add(names::kImage, 0, 150, 160);
  a->sectionOffsets = {10, 50};
  Edit::EditCommand::ObjectList none;
  int32_t shown = 0;
  int32_t answer = 51;
  Edit::EditHooks::get().showFrameLengthDialog = [&](const std::wstring&, int32_t& frames) {
    shown = frames;
    frames = answer;
    return true;
  };
  edit().setFocusObject(a);
  expectOneStep([] { EditCommand::changeObjectLength(); });
  // The dialog is prefilled with the focused object's length: 0..99 is 100 frames.
  EXPECT_EQ(shown, 100);
  EXPECT_EQ(a->end, 50);
  // The points scale with the length from 100 to 51 frames: 10 becomes 5 and 50 becomes 25.
  EXPECT_EQ(a->sectionOffsets, (std::vector<int32_t>{5, 25}));
  answer = 500;  // bounded by the next object
  expectOneStep([] { EditCommand::changeObjectLength(); });
  // The next object on row 0 starts at 150, so the end stops at 149.
  EXPECT_EQ(a->end, 149);
  answer = 0;
  EditCommand::changeObjectLength();
  EXPECT_TRUE(logged("changeObjectLength", L"change object length num=1 length=1"));
  // Cancelled: nothing.
  Edit::EditHooks::get().showFrameLengthDialog = {};
  expectNoChange([] { EditCommand::changeObjectLength(); });
}

TEST_F(CommandTest, TheCursorWalksTheFocusedObjectsPoints) {
  auto object = add(names::kImage, 0, 100, 200);
  object->sectionOffsets = {50};
  // The object on row 1 makes the scene 401 frames long, which bounds the jump below.
  add(names::kImage, 1, 0, 400);
  edit().setFocusObject(object);
  const auto walk = [&](void (*command)(), int32_t from) {
    scene().cursorFrame = from;
    command();
    return scene().cursorFrame;
  };
  // Pairs of start frame and expected frame: points are 100, 150 and 200, and from 200 or later
  // the cursor stays on or returns to the end.
  const std::pair<int32_t, int32_t> next[] = {{90, 100}, {100, 150}, {150, 200}, {200, 200}, {250, 200}};
  for (auto [from, to] : next) EXPECT_EQ(walk(&EditCommand::moveCursorNextSection, from), to) << from;
  // Moving back stops at the start, 100, and from 250 goes to the end, 200.
  const std::pair<int32_t, int32_t> previous[] = {{160, 150}, {150, 100}, {100, 100}, {250, 200}, {120, 100}};
  for (auto [from, to] : previous) EXPECT_EQ(walk(&EditCommand::moveCursorPrevSection, from), to) << from;
  int32_t answer = 5000;
  Edit::EditHooks::get().showFrameLengthDialog = [&](const std::wstring& title, int32_t& frames) {
    EXPECT_EQ(title, L"指定時間に移動");
    frames = answer;
    return true;
  };
  EditCommand::moveCursorToTime();
  // 5000 is past the scene's last frame, 400, so the cursor stops there.
  EXPECT_EQ(scene().cursorFrame, 400);  // clamped to the scene
}

}  // namespace
