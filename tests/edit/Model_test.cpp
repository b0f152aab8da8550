/*
 * Checks model defaults and queries. Project::getScene creates scenes on demand with preset values
 * and display orders. Scenes can be looked up by `*N` source keys. An object's type comes from its
 * first effect. Scene::getLayerObject looks objects up by row, frame and media. Rows answer
 * bisecting searches and sections answer index queries. Layer names have a fallback, and
 * selections, groups and target objects are checked last. Most tests build their objects through
 * the EditTest fixture's `add` on the current scene.
 */
#include <gtest/gtest.h>

#include "EditTestSupport.h"
#include "edit/Group.h"
#include "edit/Project.h"

namespace {

using kvtest::EditTest;
namespace names = kvtest::names;

TEST_F(EditTest, NewScenesHaveTheirDefaults) {
  Edit::Project project;
  auto root = project.getScene(0);
  // getScene creates scene 5 with default settings; findScene only looks, so scene 8 is still
  // missing below.
  auto five = project.getScene(5);
  EXPECT_EQ(root->name, L"Root");
  EXPECT_EQ(five->name, L"Scene5");
  EXPECT_EQ(five->id, 5);
  EXPECT_EQ(five->videoRate, 30);
  EXPECT_EQ(five->videoScale, 1);
  EXPECT_EQ(five->videoWidth, 1920);
  EXPECT_EQ(five->videoHeight, 1080);
  EXPECT_EQ(five->audioRate, 48000);
  EXPECT_EQ(five->getLayerCount(), 1);
  EXPECT_EQ(five->lastLayer, 0);
  EXPECT_EQ(five->length, 0);
  EXPECT_EQ(five->zoom.value, 10000);
  EXPECT_EQ(five->cameraView.eyeZ, -1024.0f);
  EXPECT_EQ(five->cameraView.toString(), "");
  // Display orders: 0 for the first scene, then one past the largest.
  EXPECT_EQ(root->displayOrder, 0);
  EXPECT_EQ(five->displayOrder, 1);
  project.setDisplayOrder(*five, 4);
  // After scene 5 is set to 4, the new scene 7 gets one past the largest order, which is 5.
  EXPECT_EQ(project.getScene(7)->displayOrder, 5);
  EXPECT_EQ(project.findScene(8), nullptr);
  EXPECT_EQ(project.getSceneName(8), L"");
  // The edit service's project always has scene 0, current.
  EXPECT_EQ(scene().id, 0);
  EXPECT_EQ(edit().project.displayScene, 0);
}

TEST_F(EditTest, SceneSourceKeysNameScenesOtherThanTheRoot) {
  edit().project.getScene(3);
  EXPECT_EQ(Edit::Project::findSceneBySourceKey(L"*3"), edit().project.findScene(3).get());
  // The root scene exists but cannot be named with `*0`; `*4` names no scene, and `*x` and the
  // empty key are not scene keys.
  EXPECT_EQ(Edit::Project::findSceneBySourceKey(L"*0"), nullptr);
  EXPECT_EQ(Edit::Project::findSceneBySourceKey(L"*4"), nullptr);
  EXPECT_EQ(Edit::Project::findSceneBySourceKey(L"*x"), nullptr);
  EXPECT_EQ(Edit::Project::findSceneBySourceKey(L""), nullptr);
}

TEST_F(EditTest, ObjectTypesFollowTheFirstEffect) {
  struct Case {
    const wchar_t* effect;
    int32_t type;
  } cases[] = {{names::kImage, 1}, {names::kSound, 2}, {names::kMovie, 3}, {names::kBlur, 4},
               {names::kVolume, 5}, {names::kEcho, 6}, {names::kCamera, 7}};
  int32_t layer = 0;
  for (const Case& c : cases) {
    // Each object goes on its own row; types 1..7 follow the first effect.
    auto object = add(c.effect, layer++, 0, 10);
    EXPECT_EQ(object->getObjectType(), c.type) << c.effect;
  }
  Edit::Object empty(0, 1, 0);
  // An object with no effects has no type and throws.
  EXPECT_THROW(empty.getObjectType(), std::runtime_error);
}

TEST_F(EditTest, LayerObjectsAnswerByVisibilityEnableAndMedia) {
  auto video = add(names::kImage, 0, 0, 9);
  auto both = add(names::kMovie, 1, 0, 9);
  auto filter = add(names::kBlur, 2, 0, 9);
  {
    auto section = edit().beginUpdateSection();
    filter->addEffect(names::kMosaic, nullptr);
  }
  // Media asked: video 1 answers 1, 3 and 0; both-media 3 answers anything but the camera.
  EXPECT_EQ(scene().getLayerObject(0, 5, 1), video);
  EXPECT_EQ(scene().getLayerObject(0, 5, 3), video);
  EXPECT_EQ(scene().getLayerObject(0, 5, 2), nullptr);
  EXPECT_EQ(scene().getLayerObject(1, 5, 2), both);
  EXPECT_EQ(scene().getLayerObject(1, 5, 4), nullptr);
  // Frame 10 is past the inclusive end 0..9.
  EXPECT_EQ(scene().getLayerObject(0, 10, 1), nullptr);  // one past the end
  EXPECT_EQ(scene().getLayerObject(7, 5, 1), nullptr);   // no such row
  // A filter object counts while any of its effects is enabled; other objects by their first effect.
  filter->effects[0]->disable = true;
  EXPECT_EQ(scene().getLayerObject(2, 5, 1), filter);
  filter->effects[1]->disable = true;
  EXPECT_EQ(scene().getLayerObject(2, 5, 1), nullptr);
  video->effects[0]->disable = true;
  EXPECT_EQ(scene().getLayerObject(0, 5, 1), nullptr);
  // A hidden layer shows nothing.
  scene().getSceneLayer(1).layer->hide = 1;
  EXPECT_EQ(scene().getLayerObject(1, 5, 1), nullptr);
}

TEST_F(EditTest, RowSearchesBisectLaidOutRows) {
  add(names::kImage, 0, 0, 9);
  add(names::kImage, 0, 11, 20);
  add(names::kImage, 1, 0, 10);
  auto second = add(names::kImage, 1, 11, 20);
  const Edit::SceneLayer& row0 = scene().getSceneLayer(0);
  const Edit::SceneLayer& row1 = scene().getSceneLayer(1);
  // Row 0 has a gap at frame 10, so there is nothing near it there; row 1's first object ends at
  // 10.
  EXPECT_EQ(row0.findNearestObject(10, 10), nullptr);
  EXPECT_EQ(row1.findNearestObject(10, 10), row1.objects[0]);
  EXPECT_EQ(row1.findNearestObject(12, 12), second);
  // These searches return counts: one object ends before 10 and two end before 21. One object
  // starts at or before 0, and two start at or before 11.
  EXPECT_EQ(row0.findObjectByEndFrame(10), 1u);
  EXPECT_EQ(row0.findObjectByEndFrame(21), 2u);
  EXPECT_EQ(row0.findObjectByStartFrame(0), 1u);
  EXPECT_EQ(row0.findObjectByStartFrame(11), 2u);
  // Out-of-range rows read as the one empty row.
  EXPECT_TRUE(scene().getSceneLayer(-1).isEmptyRow());
  EXPECT_TRUE(scene().getSceneLayer(99).isEmptyRow());
  // The shared empty row's Layer has index -1.
  EXPECT_EQ(scene().getSceneLayer(99).layer->index, -1);
}

TEST_F(EditTest, SectionIndexCountsTheOffsetsBeforeAFrame) {
  Edit::Object object(100, 200, 0);
  object.sectionOffsets = {10, 20};
  EXPECT_EQ(object.getSectionIndex(109), 0);
  EXPECT_EQ(object.getSectionIndex(110), 1);
  // With points at 110 and 120, 110 already counts as section 1; frames before the start give 0.
  EXPECT_EQ(object.getSectionIndex(125), 2);
  EXPECT_EQ(object.getSectionIndex(50), 0);
}

TEST_F(EditTest, LayerNamesFallBackToTheirNumber) {
  scene().extendLayer(4);
  // The default name is "Layer" plus the row number counted from 1, even for rows that do not
  // exist yet.
  EXPECT_EQ(edit().getLayerName(4), L"Layer5");
  scene().getSceneLayer(4).layer->name = L"BG";
  EXPECT_EQ(edit().getLayerName(4), L"BG");
  EXPECT_EQ(edit().getLayerName(40), L"Layer41");
}

TEST_F(EditTest, SelectionKeepsFlagsInStepAndSkipsLockedLayers) {
  auto a = add(names::kImage, 0, 0, 9);
  auto b = add(names::kImage, 1, 0, 9);
  auto c = add(names::kImage, 2, 0, 9);
  auto camera = add(names::kCamera, 3, 0, 9);
  scene().getSceneLayer(1).layer->lock = 1;
  Edit::SceneSelection& selection = scene().selection;
  selection.addObject(a, scene());
  selection.addObject(b, scene());  // locked layer: nothing
  EXPECT_EQ(selection.objects.size(), 1u);
  EXPECT_FALSE(b->selected);
  selection.addObject(a, scene());  // already selected: only remembered
  // Re-adding a selected object changes nothing but `reselected`; the next new object clears it
  // again.
  EXPECT_EQ(selection.reselected, a.get());
  EXPECT_EQ(selection.objects.size(), 1u);
  selection.addObject(camera, scene());
  EXPECT_EQ(selection.reselected, nullptr);
  EXPECT_TRUE(selection.hasControlObject);
  // largestLayer is the highest selected row, here the camera's row 3.
  EXPECT_EQ(selection.largestLayer, 3);

  // A group whose other member left the scene selects only the members still in it.
  selection.clear();
  EXPECT_FALSE(a->selected);
  EXPECT_EQ(selection.largestLayer, 0);
  auto group = Edit::Group::create();
  a->joinGroup(group);
  c->joinGroup(group);
  camera->joinGroup(group);
  // Row -1 marks the camera as out of the scene, so selecting c's group picks a and c only.
  camera->layer = -1;
  EXPECT_TRUE(selection.addObjectOrGroup(c, scene()));
  EXPECT_EQ(selection.objects.size(), 2u);
  EXPECT_TRUE(a->selected);
  EXPECT_TRUE(c->selected);
  EXPECT_FALSE(camera->selected);
  // a is already selected, so adding its group reports false.
  EXPECT_FALSE(selection.addObjectOrGroup(a, scene()));
}

TEST_F(EditTest, AGroupForgetsMembersThatAreDestroyed) {
  auto group = Edit::Group::create();
  {
    Edit::Object member(0, 1, 0);
    member.joinGroup(group);
    EXPECT_EQ(group->members.size(), 1u);
  }
  // Destroying a member removes it from the group's members.
  EXPECT_TRUE(group->members.empty());
}

TEST_F(EditTest, TargetObjectsAreTheSelectionElseAFocusedObjectInTheScene) {
  auto a = add(names::kImage, 0, 0, 9);
  auto b = add(names::kImage, 1, 0, 9);
  EXPECT_TRUE(scene().getTargetObjects().empty());
  scene().focusObject = b;
  EXPECT_EQ(scene().getTargetObjects(), std::vector<std::shared_ptr<Edit::Object>>{b});
  EXPECT_TRUE(scene().anyOfSelectObject([&](const Edit::Object& o) { return &o == b.get(); }));
  scene().selection.addObject(a, scene());
  // A non-empty selection wins over the focused object.
  EXPECT_EQ(scene().getTargetObjects(), std::vector<std::shared_ptr<Edit::Object>>{a});
  EXPECT_FALSE(scene().anyOfSelectObject([&](const Edit::Object& o) { return &o == b.get(); }));
  scene().selection.clear();
  b->layer = -1;
  // A focused object outside the scene (row -1) no longer counts, so there are no targets.
  EXPECT_TRUE(scene().getTargetObjects().empty());
  EXPECT_FALSE(scene().anyOfSelectObject([](const Edit::Object&) { return true; }));
}

}  // namespace
