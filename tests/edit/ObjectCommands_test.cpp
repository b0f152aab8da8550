#include <gtest/gtest.h>

#include "CommandTestSupport.h"
#include "edit/Group.h"
#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "support/TestEnv.h"
#include "system/FileName.h"
#include "system/Text.h"

namespace {

using Edit::EditCommand;
using kvtest::CommandTest;
namespace names = kvtest::names;

TEST_F(CommandTest, CreatedObjectsTakeTheFirstFreeSpanOfTheirLayer) {
  add(names::kImage, 1, 40, 59);
  add(names::kImage, 1, 60, 99);
  add(names::kImage, 1, 130, 200);
  struct Case {
    int32_t layer, frame, zoom;
    std::tuple<int32_t, int32_t, int32_t> expected;
  } cases[] = {
      {0, 0, 10000, {0, 0, 80}},
      {0, 0, 20, {0, 0, 40000}},
      {1, 50, 10000, {1, 100, 129}},
      {6, 5, 10000, {6, 5, 85}},  // rows are added up to the layer
  };
  for (const Case& c : cases) {
    scene().zoom.set(c.zoom);
    std::shared_ptr<Edit::Object> object;
    expectOneStep([&] {
      object = EditCommand::createObject(names::kImage, c.layer, c.frame);
      EXPECT_EQ(scene().focusObject, object);
    });
    EXPECT_EQ(std::make_tuple(object->layer, object->start, object->end), c.expected);
    undo().undo();
  }
  EXPECT_TRUE(logged("createObject", L"create object [画像ファイル] layer=1 frame=50"));
  // An effect that is not registered: the error reaches the caller and nothing remains.
  expectNoChange([&] { EXPECT_THROW(EditCommand::createObject(L"無い効果", 0, 0), std::runtime_error); });
  // The registry's menu entries reach the commands, and the effects' scene lookups the project.
  expectOneStep([&] { registry->findEffect(names::kBlur).createObject(9, 0); });
  EXPECT_EQ(scene().getSceneLayer(9).objects.size(), 1u);
  EXPECT_EQ(Effect::EffectHooks::get().findSceneName(0), std::optional<std::wstring>(L"Root"));
  EXPECT_EQ(Effect::EffectHooks::get().findSceneId(L"Root"), std::optional<int32_t>(0));
  EXPECT_EQ(Effect::EffectHooks::get().findSceneName(7), std::nullopt);
}

TEST_F(CommandTest, ObjectsLoadFromAliasFiles) {
  kvtest::TempDir dir;
  kvtest::writeFile(dir.file("clip.object"), "[Object]\r\nframe=0,30\r\n[Object.0]\r\neffect.name=" +
                                                 System::wideToUtf8(names::kBlur) + "\r\nY=5\r\n");
  kvtest::writeFile(dir.file("look.effect"), "[Effect.0]\r\neffect.name=" + System::wideToUtf8(names::kMosaic) + "\r\n");
  kvtest::writeFile(dir.file("broken.object"), "[Object]\r\nframe=0,30\r\n");
  std::shared_ptr<Edit::Object> object;
  expectOneStep([&] { object = EditCommand::loadObject(System::utf8ToWide(dir.file("clip.object")), 2, 100); });
  EXPECT_EQ(std::make_tuple(object->layer, object->start, object->end), std::make_tuple(2, 100, 130));
  EXPECT_EQ(kvtest::number(*object->effects[0], L"Y").toString(), "5");
  expectOneStep([&] { object = EditCommand::loadObject(System::utf8ToWide(dir.file("look.effect")), 3, 10); });
  EXPECT_EQ(std::make_tuple(object->start, object->end), std::make_tuple(10, 90));
  expectNoChange([&] { EditCommand::loadObject(System::utf8ToWide(dir.file("broken.object")), 4, 0); });
  expectNoChange([&] { EditCommand::loadObject(System::utf8ToWide(dir.file("missing.object")), 4, 0); });
  EXPECT_EQ(loop.drain(), (std::vector<std::wstring>{L"エイリアスの読み込みに失敗しました",
                                                     L"エイリアスの読み込みに失敗しました"}));
}

// The drop's own rules (successive layers, one step, what ends it) are the timeline's tests; here: the media is
// opened before the edit section, each source is handed its file, and an object whose source fails is taken out.
TEST_F(CommandTest, DroppedMediaIsOpenedOutsideTheEditAndAFailedSourceLeavesNoObject) {
  kvtest::TempDir dir;
  for (const char* name : {"a.mp4", "b.wav"}) kvtest::writeFile(dir.file(name), "media");
  const std::vector<std::wstring> files = {System::utf8ToWide(dir.file("a.mp4")), System::utf8ToWide(dir.file("b.wav"))};
  std::vector<bool> openedInSection;
  Effect::EffectHooks::get().openMedia = [&](const std::wstring& path) -> std::optional<Effect::EffectHooks::MediaInfo> {
    openedInSection.push_back(undo().recording);
    if (System::FileName::getExtension(path) == L"mp4") return Effect::EffectHooks::MediaInfo{true, true, 100};
    return Effect::EffectHooks::MediaInfo{false, true, 0};
  };
  expectOneStep([&] { EXPECT_EQ(EditCommand::createObjectsFromFiles(files, 2, 40), 2); });
  Effect::EffectHooks::get().openMedia = {};
  EXPECT_EQ(openedInSection, (std::vector<bool>{false, false}));
  const std::vector<std::wstring> made = {names::kMovie, names::kSound};
  for (int32_t i = 0; i < 2; ++i) {
    const auto& object = scene().getSceneLayer(2 + i).objects.at(0);
    EXPECT_EQ(object->effects.front()->name, made[i]);
    auto& source = dynamic_cast<kvtest::EventRecorder&>(*object->effects.front());
    EXPECT_EQ(source.events, std::vector<int32_t>{Effect::EffectEvent::kFileGiven});
  }
  EXPECT_EQ(dynamic_cast<kvtest::Movie&>(*scene().getSceneLayer(2).objects[0]->effects[0]).file.path, files[0]);
  EXPECT_EQ(dynamic_cast<kvtest::Sound&>(*scene().getSceneLayer(3).objects[0]->effects[0]).file.path, files[1]);
  // An initializer that fails leaves no object of its own behind.
  expectNoChange([&] {
    EXPECT_THROW(EditCommand::createObject(names::kImage, 0, 0,
                                           [](const auto&, auto&) { throw std::runtime_error("no file"); }),
                 std::runtime_error);
  });
}

TEST_F(CommandTest, DeletingTakesTheSelectionOrTheFocusedObject) {
  auto a = add(names::kImage, 0, 0, 9);
  auto b = add(names::kImage, 1, 0, 9);
  auto c = add(names::kCamera, 2, 0, 9);
  expectNoChange([] { EditCommand::deleteObject(); });  // no targets
  edit().setFocusObject(a);
  expectOneStep([] { EditCommand::deleteObject(); });
  EXPECT_EQ(a->layer, -1);
  EXPECT_EQ(scene().focusObject, nullptr);
  EXPECT_TRUE(logged("deleteObject", L"delete object num=1"));
  int notified = 0;
  events().selectObjectListeners.push_back([&] { ++notified; });
  select({b, c});
  expectOneStep([] { EditCommand::deleteObject(); });
  EXPECT_TRUE(scene().selection.empty());
  EXPECT_FALSE(b->selected);
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(objects(), (Spans{}));
  EXPECT_TRUE(scene().getSceneLayer(2).rangeCache.empty());
}

TEST_F(CommandTest, ObjectsThatLeaveTheSceneLeaveTheSelection) {
  auto image = add(names::kImage, 1, 0, 50);
  auto camera = EditCommand::createObject(names::kCamera, 3, 0);
  select({image, camera});
  undo().undo();  // the camera's creation
  EXPECT_EQ(camera->layer, -1);
  EXPECT_FALSE(camera->selected);
  const Edit::SceneSelection& selection = scene().selection;
  EXPECT_EQ(selection.objects, (std::vector<std::shared_ptr<Edit::Object>>{image}));
  EXPECT_EQ(selection.hasControlObject, 0);
  EXPECT_EQ(selection.largestLayer, 1);
  // The commands no longer see the object that left: nothing is made on a row that cannot exist.
  EXPECT_NO_THROW(EditCommand::splitObject(10));
  EXPECT_TRUE(selection.empty());  // the image was split
}

TEST_F(CommandTest, PastingFollowsThePointerOrTheCopiedFrames) {
  auto a = add(names::kImage, 1, 100, 149);
  auto b = add(names::kImage, 2, 120, 130);
  select({a, b});
  EditCommand::copyObject();
  EXPECT_TRUE(logged("copyObject", L"copy object num=2"));
  // From a menu, the cursor inside the copied span: the copies keep their frames, a layer span lower, then
  // one layer at a time until they fit.
  scene().cursorFrame = 125;
  add(names::kImage, 3, 0, 1000);
  expectOneStep([] { EditCommand::pasteObject(); });
  EXPECT_EQ(objects(), (Spans{{1, 100, 149}, {2, 120, 130}, {3, 0, 1000}, {4, 100, 149}, {5, 120, 130}}));
  undo().undo();
  // The cursor outside: the block starts at the cursor.
  scene().cursorFrame = 500;
  EditCommand::pasteObject();
  EXPECT_EQ(objects(), (Spans{{1, 100, 149}, {2, 120, 130}, {3, 0, 1000}, {4, 500, 549}, {5, 520, 530}}));
  undo().undo();
  // Over the timeline: the layer and frame under the pointer (zoom 5000: two pixels a frame).
  scene().zoom.set(5000);
  scene().displayLayer = 2;
  scene().displayFrame = 1000;
  Edit::EditHooks::get().getTimelinePointer = [] {
    return Edit::TimelinePointer{70, 45, 50, 25, 400, 300, 10};
  };
  expectOneStep([] { EditCommand::pasteObject(); });
  EXPECT_EQ(objects(),
            (Spans{{1, 100, 149}, {2, 120, 130}, {3, 0, 1000}, {4, 1040, 1089}, {5, 1060, 1070}}));
  EXPECT_TRUE(logged("pasteObject", L"paste object num=2"));
  edit().clipboard.objects.clear();
  expectNoChange([] { EditCommand::pasteObject(); });
}

// Copies land at the same frames a layer span lower, then one layer further at a time until nothing overlaps;
// what the user copied stays on the clipboard, and grouped copies form a new group.
TEST_F(CommandTest, DuplicatesGoBelowWhereTheyFitAndLeaveTheClipboardAlone) {
  auto a = add(names::kImage, 2, 0, 9);
  auto b = add(names::kImage, 3, 5, 14);
  auto c = add(names::kImage, 4, 0, 9);
  add(names::kImage, 6, 10, 20);
  auto kept = add(names::kImage, 9, 100, 109);
  select({kept});
  EditCommand::copyObject();
  const auto group = Edit::Group::create();
  for (const auto& object : {a, b, c}) object->joinGroup(group);
  select({a, b, c});
  // Offset 2: a's copy would meet c on layer 4; offset 3: b's copy would meet 10..20 on layer 6; offset 4 fits
  // (a's copy beside 10..20).
  expectOneStep([] { EditCommand::duplicateObject(); });
  EXPECT_EQ(objects(), (Spans{{2, 0, 9}, {3, 5, 14}, {4, 0, 9}, {6, 0, 9}, {6, 10, 20}, {7, 5, 14}, {8, 0, 9},
                              {9, 100, 109}}));
  const auto copy = scene().getSceneLayer(7).objects.front();
  ASSERT_TRUE(copy->group);
  EXPECT_NE(copy->group, group);
  EXPECT_EQ(copy->group->members.size(), 3u);
  EXPECT_TRUE(logged("duplicateObject", L"duplicate object num=3"));
  ASSERT_EQ(edit().clipboard.objects.size(), 1u);
  EXPECT_EQ(edit().clipboard.objects.front()->start, 100);
  // A single object goes to the nearest layer below whose span is free.
  select({kept});
  expectOneStep([] { EditCommand::duplicateObject(); });
  EXPECT_EQ(scene().getSceneLayer(10).objects.size(), 1u);
  edit().clearSelectObject(false);
  scene().focusObject.reset();
  expectNoChange([] { EditCommand::duplicateObject(); });
}

TEST_F(CommandTest, GroupingAndUngrouping) {
  auto a = add(names::kImage, 0, 0, 9);
  auto b = add(names::kImage, 1, 0, 9);
  auto c = add(names::kImage, 2, 0, 9);
  auto d = add(names::kImage, 3, 0, 9);
  auto old = Edit::Group::create();
  for (const auto& object : {b, c, d}) object->joinGroup(old);
  select({a});
  expectNoChange([] { EditCommand::setGroup(); });  // one object is no group
  select({a, b, c});
  expectOneStep([] { EditCommand::setGroup(); });
  EXPECT_EQ(a->group, b->group);
  EXPECT_EQ(a->group, c->group);
  EXPECT_EQ(a->group->members.size(), 3u);
  EXPECT_EQ(old->members.size(), 1u);  // d stays in the old group
  std::vector<std::pair<std::wstring, bool>> items;
  const auto menu = [&](const std::wstring& text, std::function<void()>, bool enabled) {
    items.emplace_back(text, enabled);
  };
  edit().addGroupMenuItem(menu);
  EXPECT_EQ(items, (std::vector<std::pair<std::wstring, bool>>{{L"グループ化", true}, {L"グループ解除", true}}));
  select({a});
  expectOneStep([] { EditCommand::clearGroup(); });
  EXPECT_FALSE(a->group);
  EXPECT_EQ(b->group->members.size(), 2u);
  select({a, b});
  items.clear();
  edit().addGroupMenuItem(menu);  // one of the selected objects has no group
  EXPECT_EQ(items, (std::vector<std::pair<std::wstring, bool>>{{L"グループ化", true}, {L"グループ解除", false}}));
  items.clear();
  edit().clearSelectObject(false);
  edit().addEditMenuItem(menu);
  EXPECT_EQ(items, (std::vector<std::pair<std::wstring, bool>>{
                       {L"切り取り", false}, {L"コピー", false}, {L"貼り付け", false}, {L"削除", false}}));
}

TEST_F(CommandTest, ScenesAreMadeAfterMediaFiles) {
  struct Case {
    std::wstring path;
    std::optional<Edit::MediaFormat> media;
    bool made;
    std::wstring name;
    int32_t width, height, rate, scale, audioRate;
  } cases[] = {
      {L"/data/logo.svg", std::nullopt, true, L"logo", 256, 256, 1, 1, 48000},
      {L"/data/voice.wav", Edit::MediaFormat{false, 0, 0, 0, 1, true, 44100}, true, L"voice", 32, 32, 1, 1, 44100},
      {L"/data/clip.mp4", Edit::MediaFormat{true, 1280, 720, 30000, 1001, true, 48000}, true, L"clip", 1280, 720,
       30000, 1001, 48000},
      {L"/data/notes.txt", std::nullopt, false, L"", 0, 0, 0, 0, 0},
  };
  Effect::EffectHooks& effects = Effect::EffectHooks::get();
  effects.canLoadSvg = [](const std::wstring&) { return true; };
  for (const Case& c : cases) {
    effects.openMedia = [&](const std::wstring&) -> std::optional<Effect::EffectHooks::MediaInfo> {
      if (!c.media) return std::nullopt;
      return Effect::EffectHooks::MediaInfo{c.media->video, c.media->audio, c.media->video ? 100 : 0};
    };
    Edit::EditHooks::get().openMediaFormat = [&](const std::wstring&) { return c.media; };
    Edit::SceneSettings shown;
    Edit::EditHooks::get().showSceneDialog = [&](const std::wstring& title, Edit::SceneSettings& values, bool named) {
      EXPECT_EQ(title, L"シーンを作成");
      EXPECT_TRUE(named);
      shown = values;
      return true;
    };
    const int32_t before = edit().currentScene->id;
    EXPECT_EQ(EditCommand::createSceneFromFile(c.path), c.made) << System::wideToUtf8(c.path);
    if (!c.made) {
      EXPECT_EQ(edit().currentScene->id, before);
      EXPECT_EQ(loop.drain(), std::vector<std::wstring>{L"このファイルには対応していません"});
      continue;
    }
    const Edit::Scene& made = scene();
    EXPECT_EQ(made.name, c.name);
    EXPECT_EQ(std::make_tuple(made.videoWidth, made.videoHeight, made.videoRate, made.videoScale, made.audioRate),
              std::make_tuple(c.width, c.height, c.rate, c.scale, c.audioRate));
    ASSERT_EQ(made.getSceneLayer(0).objects.size(), 1u);
    auto& source = dynamic_cast<kvtest::EventRecorder&>(*made.getSceneLayer(0).objects.front()->effects[0]);
    EXPECT_EQ(source.events, std::vector<int32_t>{Effect::EffectEvent::kFileGiven});
    EXPECT_EQ(shown.name, c.name);
  }
  effects.canLoadSvg = {};
  effects.openMedia = {};
}

}  // namespace
