/*
 * Tests the undo history of the edit service. The fixture opens an update section, starts
 * recording and runs a change in which the test pushes undo records before it mutates objects,
 * effects, layers or colour settings. When the section closes, the recorded step is added to the
 * current scene's history. Scene state is compared as text snapshots taken before the change,
 * after it, after undo and after redo. Other tests cover step counting, the undoMax limit,
 * discarding undone steps, per-scene histories, text-only undo, and record types used directly
 * through captureBefore and commit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "EditTestSupport.h"
#include "ModelSnapshot.h"
#include "edit/ColorSetting.h"
#include "edit/EffectUndoUpdate.h"
#include "edit/Group.h"
#include "edit/ObjectUndoUpdate.h"

namespace {

using kvtest::EditTest;
namespace names = kvtest::names;

// Fixture that adds a helper to run one recorded change and a helper that makes a one-frame move
// step.
class UndoTest : public EditTest {
 protected:
  // Runs a change inside an update section that records undo, as every editing operation does.
  void change(const std::function<void(Edit::UpdateSection&)>& body) {
    // The section is created before body runs and destroyed after it, even when body throws; the
    // throwing test shows the step is still committed and the lock freed then.
    auto section = edit().beginUpdateSection();
    section.relayout = true;
    // Recording is tied to the open section, so records pushed inside body belong to this one
    // step.
    undo().beginRecord(section);
    body(section);
  }
  // Each scene holds its own history, so this follows whichever scene is current.
  Undo::UndoHistory& history() { return scene().undoHistory; }
  // One step that moves an object by one frame.
  void step(const std::shared_ptr<Edit::Object>& object) {
    change([&](Edit::UpdateSection&) {
      // The record is pushed before the change so it captures start and end as they were.
      undo().pushObjectUndoUpdate(object);
      ++object->start;
      ++object->end;
    });
  }
};

TEST_F(UndoTest, EachKindOfChangeUndoesAndRedoesExactly) {
  struct Kind {
    const char* name;
    std::function<void(UndoTest&)> change;
  };
  // Returns the first object on the given row of the current scene.
  const auto first = [](UndoTest& t, int32_t row) { return t.scene().getSceneLayer(row).objects.front(); };
  const Kind kinds[] = {
      {"object frames and layer",
       [&](UndoTest& t) {
         auto object = first(t, 1);
         t.undo().pushObjectUndoUpdate(object);
         object->start = 200;
         object->end = 260;
         t.scene().setObjectLayer(object, 4);
       }},
      {"object offsets moved with the object",
       [&](UndoTest& t) {
         auto object = first(t, 2);
         t.undo().pushObjectUndoUpdate(object);
         object->start += 5;
         object->end += 5;
         // Offsets change together with the move, so the update record has to keep them for undo
         // to restore the old shape.
         object->sectionOffsets = {12, 55};
         t.scene().markObjectRow(*object, true, false);
       }},
      {"object created",
       [&](UndoTest& t) { t.undo().pushObjectUndoCreate(t.scene().createObjectByName(names::kBlur, 3, 0, 40)); }},
      {"object deleted",
       [&](UndoTest& t) {
         auto object = first(t, 0);
         t.undo().pushObjectUndoDelete(object);
         t.scene().markObjectRow(*object, false, true);
         // Layer -1 is how an object out of the scene looks; an undone creation also leaves it at
         // -1.
         object->layer = -1;
       }},
      {"section point added",
       [&](UndoTest& t) {
         auto object = first(t, 1);
         t.undo().pushObjectUndoSection(object);
         // Values at frame 120 are read before the point exists and passed as the new point's
         // values; the object on row 1 spans frames 100 to 150.
         auto values = Edit::EffectManager::getItemValuesAt(object, t.scenePtr(), 120, false);
         object->addSection(120, &values);
       }},
      {"section point deleted",
       [&](UndoTest& t) {
         auto object = first(t, 2);
         t.undo().pushObjectUndoSection(object);
         object->deleteSection(1);
       }},
      {"group changed",
       [&](UndoTest& t) {
         auto object = first(t, 1);
         t.undo().pushObjectUndoGroup(object);
         // Objects on rows 0 and 1 share a group; each gets its own group record, one joining a
         // new group and the other leaving.
         object->joinGroup(Edit::Group::create());
         auto other = first(t, 0);
         t.undo().pushObjectUndoGroup(other);
         other->leaveGroup();
       }},
      {"effect chain",
       [&](UndoTest& t) {
         auto object = first(t, 1);
         t.undo().pushObjectUndoEffect(object);
         object->addEffect(names::kBlur, nullptr);
         object->deleteEffect(object->effects[1].get());
       }},
      {"flags",
       [&](UndoTest& t) {
         auto object = first(t, 1);
         t.undo().pushObjectUndoFlag(object);
         object->camera = 0;
         object->clipping = 1;
       }},
      {"layer range",
       [&](UndoTest& t) {
         auto object = first(t, 5);
         t.undo().pushObjectUndoLayerRange(object);
         // Changes the layer range of the camera object on row 5.
         object->effects[0]->getLayerRange().value = 2;
         t.scene().markRow(5, false, false, true);
       }},
      {"effect values and flags",
       [&](UndoTest& t) {
         auto& effect = first(t, 1)->effects[0];
         t.undo().pushEffectUndoUpdate(effect);
         kvtest::number(*effect, L"X").fromString("1.5,2.5,直線移動,0");
         effect->disable = true;
         effect->lock = true;
       }},
      {"layer settings",
       [&](UndoTest& t) {
         auto layer = t.scene().getSceneLayer(1).layer;
         t.undo().pushLayerUndoUpdate(layer);
         layer->name = L"BG";
         layer->lock = 1;
         layer->hide = 1;
       }},
      {"layer moved",
       [&](UndoTest& t) {
         auto layer = t.scene().getSceneLayer(0).layer;
         t.undo().pushLayerUndoMove(layer);
         // Row 3 holds the named layer "three", so moving row 0 to row 2 must keep it in place.
         t.scene().moveLayer(0, 2);
       }},
      {"scene change replaced by a range control",
       [&](UndoTest& t) {
         auto object = first(t, 4);
         t.undo().pushObjectUndoEffect(object);
         object->addEffect(names::kGroup, nullptr);
         t.scene().markRow(4, false, false, true);
       }},
      {"layer inserted",
       [&](UndoTest& t) { t.undo().pushLayerUndoCreate(t.scene().insertLayer(1, nullptr)); }},
      {"layer deleted with its objects",
       [&](UndoTest& t) {
         // Every object on the row gets a delete record, and the layer gets one too, before
         // deleteLayer removes them.
         for (const auto& object : t.scene().getSceneLayer(1).objects) t.undo().pushObjectUndoDelete(object);
         t.undo().pushLayerUndoDelete(t.scene().getSceneLayer(1).layer);
         t.scene().deleteLayer(1);
       }},
      {"last used layer deleted with its objects",
       [&](UndoTest& t) {
         // Row 5 is the last used row; the layer named "six" on row 6 lies past it and must come
         // back unchanged.
         for (const auto& object : t.scene().getSceneLayer(5).objects) t.undo().pushObjectUndoDelete(object);
         t.undo().pushLayerUndoDelete(t.scene().getSceneLayer(5).layer);
         t.scene().deleteLayer(5);
       }},
  };
  for (const Kind& kind : kinds) {
    // Clearing the scenes and selecting scene 0 rebuilds a fresh scene, so each kind starts from
    // the same state.
    edit().project.scenes.clear();
    edit().setCurrentScene(0);
    // Rows 0, 1, 2, 4 and 5 get objects, while row 3 stays empty.
    auto grouped = add(names::kImage, 0, 0, 50);
    auto image = add(names::kImage, 1, 100, 150);
    auto sectioned = add(names::kMovie, 2, 0, 99);
    add(names::kSceneChange, 4, 0, 40);
    add(names::kCamera, 5, 0, 300);
    {
      auto section = edit().beginUpdateSection();
      section.relayout = true;
      sectioned->sectionOffsets = {10, 50};
      // The offsets 10 and 50 of a 0..99 object give three sections and so four X values.
      Edit::EffectManager::setSectionNum(*sectioned->effects[0], 3);
      kvtest::number(*sectioned->effects[0], L"X").fromString("1.0,2.0,3.0,4.0,直線移動,0");
      grouped->joinGroup(Edit::Group::create());
      image->joinGroup(grouped->group);
      // Layer settings inside the used rows and right after them: no insert or delete may lose them.
      scene().getSceneLayer(3).layer->name = L"three";
      // Creates row 6 past the used rows, so its layer settings exist to be lost.
      scene().extendLayer(6);
      scene().getSceneLayer(6).layer->name = L"six";
    }
    // Drops the setup's own steps, such as the creations made by add, so the change is the only
    // step and undo cannot go past it.
    history().groups.clear();
    history().undoneCount = 0;
    const std::string before = kvtest::snapshot(scene());
    change([&](Edit::UpdateSection&) { kind.change(*this); });
    const std::string after = kvtest::snapshot(scene());
    // The change has to show in the snapshot, or the undo checks below would pass with nothing
    // done.
    ASSERT_NE(before, after) << kind.name;
    ASSERT_EQ(history().getStepCount(), 1) << kind.name;
    undo().undo();
    EXPECT_EQ(kvtest::snapshot(scene()), before) << kind.name;
    undo().redo();
    EXPECT_EQ(kvtest::snapshot(scene()), after) << kind.name;
    // Undoing again after redo checks that redo left a step that still undoes to the same state.
    undo().undo();
    EXPECT_EQ(kvtest::snapshot(scene()), before) << kind.name;
  }
}

TEST_F(UndoTest, UnchangedTargetsAddNoStep) {
  auto object = add(names::kImage, 0, 0, 10);
  step(object);
  step(object);
  // The history holds the creation and two moves, one of them undone.
  undo().undo();
  undo().modified = false;
  // Three records whose targets are left unchanged.
  change([&](Edit::UpdateSection&) {
    undo().pushObjectUndoUpdate(object);
    undo().pushEffectUndoUpdate(object->effects[0]);
    undo().pushObjectUndoFlag(object);
  });
  // No step was added, so the undone move is not discarded and can still be redone.
  EXPECT_EQ(history().undoneCount, 1);
  EXPECT_EQ(history().getStepCount(), 3);  // the creation and the two moves
  EXPECT_FALSE(undo().modified);
  EXPECT_FALSE(undo().recording);
  undo().redo();
  // Redo reapplies the second move: start goes from 1 to 2.
  EXPECT_EQ(object->start, 2);
}

TEST_F(UndoTest, ANewStepDiscardsTheUndoneSteps) {
  auto object = add(names::kImage, 0, 0, 10);
  step(object);
  step(object);
  undo().undo();
  undo().undo();
  EXPECT_EQ(object->start, 0);
  EXPECT_TRUE(history().canRedo());
  // A new step after two undos discards both undone moves, leaving the creation and this step.
  step(object);
  EXPECT_FALSE(history().canRedo());
  EXPECT_EQ(history().getStepCount(), 2);
  // Nothing is left to redo, so start stays at the 1 set by the new step.
  undo().redo();
  EXPECT_EQ(object->start, 1);
}

TEST_F(UndoTest, TheHistoryKeepsAtMostUndoMaxSteps) {
  auto object = add(names::kImage, 0, 0, 10);
  undo().undoMax = 3;
  // The creation and five moves make six steps; only the latest three are kept.
  for (int i = 0; i < 5; ++i) step(object);
  EXPECT_EQ(history().getStepCount(), 3);
  // Four undos can undo only three steps, so start goes from 5 back to 2.
  for (int i = 0; i < 4; ++i) undo().undo();
  EXPECT_EQ(object->start, 2);
  // With undoMax 0 no step is kept, yet the change still marks the project modified.
  undo().undoMax = 0;
  undo().modified = false;
  step(object);
  EXPECT_EQ(history().getStepCount(), 0);
  EXPECT_TRUE(undo().modified);
}

TEST_F(UndoTest, UndoAndRedoLeaveTheModifiedFlagAlone) {
  auto object = add(names::kImage, 0, 0, 10);
  step(object);
  undo().undo();
  undo().modified = false;  // as a save does
  undo().redo();
  // Redo does not set the flag the save cleared.
  EXPECT_FALSE(undo().modified);
  EXPECT_EQ(object->start, 1);
}

TEST_F(UndoTest, EachSceneKeepsItsOwnHistory) {
  auto object = add(names::kImage, 0, 0, 10);
  step(object);
  undo().undo();
  {
    auto section = edit().beginUpdateSection();
    // Switching scenes happens inside a section, as editing operations do.
    edit().setCurrentScene(2);
  }
  auto other = add(names::kImage, 0, 0, 10);
  step(other);
  {
    auto section = edit().beginUpdateSection();
    edit().setCurrentScene(0);
  }
  // The step made in scene 2 did not discard scene 0's undone step.
  EXPECT_TRUE(history().canRedo());
  undo().redo();
  EXPECT_EQ(object->start, 1);
  EXPECT_EQ(other->start, 1);
}

TEST_F(UndoTest, UpdateRecordsKeepOffsetsOnlyWhenTheyChanged) {
  auto object = add(names::kMovie, 0, 0, 99);
  object->sectionOffsets = {10, 50};
  using Record = Undo::UndoItemTemplate<Edit::Object, Edit::ObjectUndoUpdate>;
  Record moved(object);
  // captureBefore stores the target's current state; commit returns whether anything changed since
  // then.
  moved.captureBefore();
  object->start += 3;
  EXPECT_TRUE(moved.commit());
  // Only start changed, so the offsets are not stored.
  EXPECT_FALSE(moved.before.sections);
  Record reshaped(object);
  reshaped.captureBefore();
  object->sectionOffsets = {10, 60};
  EXPECT_TRUE(reshaped.commit());
  EXPECT_TRUE(reshaped.before.sections);
  Record counted(object);  // a change of the count alone belongs to the section record
  counted.captureBefore();
  object->sectionOffsets = {10};
  // Only the count of offsets changed, so this record sees no change.
  EXPECT_FALSE(counted.commit());
}

TEST_F(UndoTest, EffectRecordsKeepOnlyTheChangedItems) {
  auto text = add(names::kText, 0, 0, 10);
  auto& effect = text->effects[0];
  auto& item = static_cast<kvtest::TextSource&>(*effect).text;
  item.text = L"The quick brown fox";
  using Record = Undo::UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>;
  Record record(effect);
  record.captureBefore();
  item.text = L"The quick red fox";
  ASSERT_TRUE(record.commit());
  int kept = 0;
  // Only the changed text item is cloned into the record; the others stay null.
  for (const auto& clone : record.before.items) kept += clone ? 1 : 0;
  EXPECT_EQ(kept, 1);
  auto& middle = record.before.items.back()->to<Effect::EffectItemText>();
  // The common prefix "The quick " and suffix " fox" are dropped, so before keeps "brown" and
  // after keeps "red".
  EXPECT_EQ(middle.text, L"brown");
  EXPECT_EQ(record.after.items.back()->to<Effect::EffectItemText>().text, L"red");
  // The record qualifies for text undo only against the item it actually changed.
  EXPECT_TRUE(record.before.hasOnlyEffectItem(*effect, item));
  EXPECT_FALSE(record.before.hasOnlyEffectItem(*effect, *effect->items[0]));
}

TEST_F(UndoTest, TextUndoAppliesOnlyStepsOfTheTextItem) {
  auto text = add(names::kText, 0, 0, 10);
  auto effect = text->effects[0];
  auto& item = static_cast<kvtest::TextSource&>(*effect).text;
  item.text = L"abc";
  change([&](Edit::UpdateSection&) {
    undo().pushEffectUndoUpdate(effect);
    item.text = L"abXc";
  });
  // The step changed only this text item, so undoText applies it.
  undo().undoText(item);
  EXPECT_EQ(item.text, L"abc");
  undo().redoText(item);
  EXPECT_EQ(item.text, L"abXc");
  // A step that also changed another item is not the text window's to undo.
  change([&](Edit::UpdateSection&) {
    undo().pushEffectUndoUpdate(effect);
    item.text = L"abXYc";
    kvtest::number(*effect, L"Y").fromString("7");
  });
  // This step also changed Y, so undoText leaves it alone and nothing is counted as undone.
  undo().undoText(item);
  EXPECT_EQ(item.text, L"abXYc");
  EXPECT_EQ(history().undoneCount, 0);
  undo().undo();
  EXPECT_EQ(item.text, L"abXc");
  undo().redoText(item);  // the step to redo does not qualify either
  // The count of 1 comes from the plain undo above, not from redoText.
  EXPECT_EQ(history().undoneCount, 1);
  EXPECT_EQ(item.text, L"abXc");
}

// Minimal colour setting holding the current and previous colours that a colour record reads and
// restores.
class Colours : public Component::ColorSetting {
 public:
  Color getColor() const override { return color; }
  Color getPreviousColor() const override { return previous; }
  void setColors(const Color& c, const Color& p) override {
    color = c;
    previous = p;
  }
  Color color{1, 0, 0, 1};
  Color previous{0, 0, 0, 1};
};

TEST_F(UndoTest, ColourRecordsRestoreBothColoursAndCountNaNAsAChange) {
  auto window = std::make_shared<Colours>();
  change([&](Edit::UpdateSection&) {
    undo().pushColorSettingUndoUpdate(window);
    window->previous = window->color;
    window->color = {0, 1, 0, 1};
  });
  undo().undo();
  EXPECT_EQ(window->color, (Colours::Color{1, 0, 0, 1}));
  EXPECT_EQ(window->previous, (Colours::Color{0, 0, 0, 1}));
  undo().redo();
  EXPECT_EQ(window->color, (Colours::Color{0, 1, 0, 1}));
  // NaN never compares equal, even to itself, so a record whose colours were left unchanged still
  // counts as a change and adds a step.
  window->color[0] = std::numeric_limits<float>::quiet_NaN();
  const int32_t steps = history().getStepCount();
  change([&](Edit::UpdateSection&) { undo().pushColorSettingUndoUpdate(window); });
  EXPECT_EQ(history().getStepCount(), steps + 1);
}

TEST_F(UndoTest, AChangeThatThrowsStillCommitsWhatItRecorded) {
  auto object = add(names::kImage, 0, 0, 10);
  const int32_t steps = history().getStepCount();
  EXPECT_THROW(change([&](Edit::UpdateSection&) {
                 undo().pushObjectUndoUpdate(object);
                 object->end = 20;
                 throw std::runtime_error("failed half way");
               }),
               std::runtime_error);
  // The record pushed before the throw is still committed as a step.
  EXPECT_EQ(history().getStepCount(), steps + 1);
  // The lock is free again: another section opens at once.
  { auto section = edit().beginUpdateSection(); }
  undo().undo();
  EXPECT_EQ(object->end, 10);
}

TEST_F(UndoTest, UndoingACreationTakesTheObjectOutAndRedoPutsItBack) {
  // add records a creation step, so the first undo removes the object.
  auto object = add(names::kImage, 3, 0, 10);
  undo().undo();
  EXPECT_EQ(object->layer, -1);
  EXPECT_TRUE(scene().getSceneLayer(3).objects.empty());
  undo().redo();
  EXPECT_EQ(object->layer, 3);
  EXPECT_EQ(scene().getSceneLayer(3).objects.front(), object);
}

}  // namespace
