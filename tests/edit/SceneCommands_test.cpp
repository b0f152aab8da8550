/*
 * Tests the edit service's scene commands: creating a scene like the current one, deleting,
 * renaming, changing settings, the scene popup menu and the list of scenes an item may pick. The
 * SceneTest fixture replaces the OK/Cancel, scene-settings and input-string hooks with lambdas
 * that record each title or question and copy the prefilled values into `shown`. Depending on
 * `answer` and `confirm`, those lambdas then decline or write `entered` back. A current-scene
 * listener collects every announced id. Each test checks the dialog traffic, the scene list, the
 * log, the undo state and the announcements together, flipping `answer` or `confirm` between calls
 * to reach the declined paths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "edit/EditHooks.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemScene.h"

namespace {

using kvtest::CommandTest;
namespace names = kvtest::names;

// Effect names with static storage, so they can serve as template arguments of StandIn and as the
// names passed to createObjectByName.
constexpr wchar_t kSceneSource[] = L"シーン";
constexpr wchar_t kMasked[] = L"マスク";

// A source that shows a scene, and a filter whose mask may be a scene.
class SceneSource : public kvtest::StandIn<kSceneSource, 1, 1, 1> {
 public:
  // Each created object gets its own instance, so setting one object's scene item touches no other
  // object.
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<SceneSource>(); }
  // The scene this source shows; a test sets it to 2 so that scene 2 counts as still in use.
  Effect::EffectItemScene scene{items, L"シーン"};
};
class Masked : public kvtest::StandIn<kMasked, 3, 1, 1> {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Masked>(); }
  // With figureIndex -1 this item masks with the scene in sceneId; with figureIndex 0 it is a
  // figure and names no scene.
  Effect::EffectItemMaskSelect mask{items, L"マスク"};
};

class SceneTest : public CommandTest {
 public:
  SceneTest() {
    events().currentSceneListeners.push_back([this](int id) { announced.push_back(id); });
    Edit::EditHooks& hooks = Edit::EditHooks::get();
    // Records the question and returns `answer`, so a test decides per call whether a delete goes
    // ahead.
    hooks.askOkCancel = [this](const std::wstring& text) {
      questions.push_back(text);
      return answer;
    };
    // Captures the prefilled values in `shown`. On confirm it replaces them with `entered`;
    // otherwise it leaves them and reports a cancel.
    hooks.showSceneDialog = [this](const std::wstring& title, Edit::SceneSettings& values, bool named) {
      titles.push_back(title);
      EXPECT_TRUE(named);
      shown = values;
      if (!confirm) return false;
      values = entered;
      return true;
    };
    // Renaming only round-trips the name, so only `shown.name` and `entered.name` take part.
    hooks.showInputStringDialog = [this](const std::wstring& title, std::wstring& text) {
      titles.push_back(title);
      shown.name = text;
      if (!confirm) return false;
      text = entered.name;
      return true;
    };
  }
  // Ids in list order rather than sorted, so a test can see where a new scene was placed.
  std::vector<int32_t> sceneIds() {
    std::vector<int32_t> ids;
    for (const auto& scene : edit().project.getSceneList()) ids.push_back(scene->id);
    return ids;
  }

  std::vector<int> announced;
  std::vector<std::wstring> questions;
  std::vector<std::wstring> titles;
  bool answer = true;
  bool confirm = true;
  Edit::SceneSettings shown;
  // Fields in order: name, width, height, video rate, video scale, audio rate; the tests below
  // read 480 as videoHeight, 1001 as videoScale and 44100 as audioRate.
  Edit::SceneSettings entered{L"Intro", 640, 480, 24000, 1001, 44100};
};

TEST_F(SceneTest, ANewSceneTakesTheFreeIdAndTheDialogsValues) {
  Edit::Project& project = edit().project;
  // With scenes 0, 1 and 3 present, the lowest free id is 2.
  project.getScene(1);
  project.getScene(3);
  // Changed on the current scene so the test can see that the dialog is prefilled from it rather
  // than from defaults.
  scene().videoWidth = 1280;
  scene().videoRate = 25;
  EXPECT_TRUE(edit().createSceneLikeCurrent());
  EXPECT_EQ(titles, std::vector<std::wstring>{L"シーンを作成"});
  EXPECT_EQ(shown.name, L"Scene2");  // prefilled: the next id's default name and the current format
  EXPECT_EQ(shown.width, 1280);
  EXPECT_EQ(shown.rate, 25);
  EXPECT_TRUE(log.contains("INFO", "Edit::EditService::createScene", "set current scnene (create) [Scene2](2)"));
  EXPECT_EQ(scene().id, 2);
  EXPECT_EQ(scene().name, L"Intro");
  EXPECT_EQ(scene().videoWidth, 640);
  EXPECT_EQ(scene().videoScale, 1001);
  EXPECT_EQ(announced, std::vector<int>{2});
  // Scene 2 is appended after 3, not inserted by id.
  EXPECT_EQ(sceneIds(), (std::vector<int32_t>{0, 1, 3, 2}));  // listed last
  EXPECT_TRUE(undo().modified);
  // After the switch, the undo history is the new scene's own.
  EXPECT_EQ(undo().history, &scene().undoHistory);

  // Cancelled: nothing made, nothing announced.
  confirm = false;
  // Cleared so the cancelled create can be shown not to set it again.
  undo().modified = false;
  EXPECT_FALSE(edit().createSceneLikeCurrent());
  EXPECT_EQ(sceneIds().size(), 4u);
  EXPECT_EQ(announced.size(), 1u);
  EXPECT_FALSE(undo().modified);

  // Switching also sets the display scene and announces the new current id.
  edit().updateScene(1);
  EXPECT_EQ(scene().id, 1);
  EXPECT_EQ(edit().project.displayScene, 1);
  EXPECT_EQ(announced.back(), 1);
  EXPECT_TRUE(log.contains("INFO", "Edit::EditService::updateScene", "set current scnene [Scene1](1)"));
}

TEST_F(SceneTest, DeletingAsksWheneverTheDeletedSceneHoldsObjects) {
  struct Case {
    bool current;          // the scene to delete is the current one
    bool deletedHasObjects;
    bool currentHasObjects;
    const wchar_t* question;  // null: nothing asked
  } cases[] = {
      {true, true, true, L"現在のシーンを削除しますか？"},
      {true, false, false, nullptr},
      {false, true, false, L"シーンを削除しますか？"},  // the current scene is empty: still asked
      {false, false, true, nullptr},                   // the current scene has objects: nothing to ask
  };
  for (const Case& c : cases) {
    // Tags failures with the three flags, because every case runs in the same test.
    SCOPED_TRACE(testing::Message() << c.current << c.deletedHasObjects << c.currentHasObjects);
    Edit::Project& project = edit().project;
    // getScene makes scene 5 again after the previous case deleted it; clear() keeps objects from
    // one case out of the next.
    auto doomed = project.getScene(5);
    auto other = project.getScene(6);
    doomed->clear();
    other->clear();
    if (c.deletedHasObjects) doomed->createObjectByName(names::kImage, 0, 0, 0);  // one frame: length 0
    // When the deleted scene is current, both objects land on it, at different rows.
    if (c.currentHasObjects) (c.current ? doomed : other)->createObjectByName(names::kImage, 1, 0, 10);
    edit().updateScene(c.current ? 5 : 6);
    questions.clear();
    announced.clear();

    // When no question is asked, this first call already deletes scene 5, so the second call finds
    // nothing and the checks after it still hold.
    answer = false;
    edit().deleteScene(5);
    EXPECT_EQ(questions.empty(), c.question == nullptr);
    if (c.question != nullptr) {
      EXPECT_EQ(questions.back(), c.question);
      EXPECT_NE(project.findScene(5), nullptr);  // declined: kept
      EXPECT_TRUE(announced.empty());
    }
    answer = true;
    edit().deleteScene(5);
    EXPECT_EQ(project.findScene(5), nullptr);
    EXPECT_TRUE(log.contains("INFO", "Edit::EditService::deleteScene", "delete scnene (5)"));
    // Deleting the current scene makes scene 0 current; otherwise scene 6 stays current and is
    // announced again.
    EXPECT_EQ(announced.back(), c.current ? 0 : 6);
    EXPECT_EQ(scene().id, c.current ? 0 : 6);
    EXPECT_EQ(undo().history, &scene().undoHistory);
  }
  // Scene 0 and scenes that do not exist are left alone.
  questions.clear();
  announced.clear();
  // Scene 0 is the root and 42 was never made: neither call asks or announces anything.
  edit().deleteScene(0);
  edit().deleteScene(42);
  EXPECT_NE(edit().project.findScene(0), nullptr);
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(announced.empty());
}

TEST_F(SceneTest, AnIdThatObjectsStillShowIsNotGivenToANewScene) {
  registry->registerEffect<SceneSource>();
  registry->registerEffect<Masked>();
  Edit::Project& project = edit().project;
  project.getScene(1);
  project.getScene(2);
  project.getScene(4);
  // This object shows scene 2, so that id stays taken after scene 2 itself is deleted.
  auto source = scene().createObjectByName(kSceneSource, 0, 0, 10);
  static_cast<SceneSource&>(*source->effects[0]).scene.value = 2;
  auto masked = scene().createObjectByName(kMasked, 1, 0, 10);
  Effect::EffectItemMaskSelect& mask = static_cast<Masked&>(*masked->effects[0]).mask;
  mask.figureIndex = -1;
  mask.sceneId = 3;
  scene().relayout();
  edit().deleteScene(2);
  // 1 and 4 exist, 2 is shown by the source and 3 is the mask's scene, so 5 is the lowest id left.
  EXPECT_EQ(project.getFreeSceneId(), 5);  // 2 is still shown, 3 still masks
  EXPECT_TRUE(edit().createSceneLikeCurrent());
  EXPECT_EQ(scene().id, 5);
  // A mask that is a figure names no scene; an object that left its row shows nothing.
  mask.figureIndex = 0;
  // The objects live on scene 0, and the create above made scene 5 current, so the test switches
  // back before removing one.
  edit().updateScene(0);
  scene().removeObject(source);
  // With the source gone and the mask a figure, 2 and 3 are free again, and 2 is the lowest.
  EXPECT_EQ(project.getFreeSceneId(), 2);
}

TEST_F(SceneTest, RenamingAndSettingChangeOnlyAConfirmedExistingScene) {
  auto three = edit().project.getScene(3);
  entered.name = L"Titles";
  // Renaming uses the input-string dialog, prefilled with the scene's default name.
  edit().renameScene(3);
  EXPECT_EQ(titles, std::vector<std::wstring>{L"シーン名を変更"});
  EXPECT_EQ(shown.name, L"Scene3");
  EXPECT_EQ(three->name, L"Titles");
  EXPECT_EQ(announced, std::vector<int>{0});  // the scene shown stays the display scene
  EXPECT_TRUE(log.contains("INFO", "Edit::EditService::renameScene", "update scnene name [Titles](3)"));

  titles.clear();
  // The settings dialog is prefilled from scene 3's own values, so its width is still 1920 and not
  // 640 from `entered`.
  edit().settingScene(3);
  EXPECT_EQ(titles, std::vector<std::wstring>{L"シーンの設定"});
  EXPECT_EQ(shown.name, L"Titles");
  EXPECT_EQ(shown.width, 1920);
  EXPECT_EQ(three->name, L"Titles");
  EXPECT_EQ(three->videoHeight, 480);
  EXPECT_EQ(three->videoRate, 24000);
  EXPECT_EQ(three->audioRate, 44100);
  EXPECT_TRUE(log.contains("INFO", "Edit::EditService::settingScene", "update scnene setting [Titles](3)"));

  confirm = false;
  titles.clear();
  announced.clear();
  undo().modified = false;
  entered.name = L"Other";
  // Declined: both dialogs still open, hence two titles, but scene 3 keeps its name.
  edit().renameScene(3);
  edit().settingScene(3);
  EXPECT_EQ(titles.size(), 2u);
  EXPECT_EQ(three->name, L"Titles");
  confirm = true;
  // For a missing scene, neither dialog opens and nothing is marked modified or announced.
  edit().renameScene(9);
  edit().settingScene(9);
  EXPECT_EQ(titles.size(), 2u);  // no dialog for a scene that does not exist
  EXPECT_TRUE(announced.empty());
  EXPECT_FALSE(undo().modified);
}

TEST_F(SceneTest, ThePopupOffersTheSceneCommands) {
  edit().project.getScene(4);
  struct Item {
    std::wstring text;
    std::function<void()> command;
    bool enabled;
  };
  const auto build = [&](int32_t id) {
    std::vector<Item> items;
    // The callback gets each item's text, command and enabled flag in menu order; `build` collects
    // them for one scene.
    edit().addSceneMenuItem(*edit().project.findScene(id), [&](const std::wstring& text, std::function<void()> command,
                                                              bool enabled) {
      items.push_back({text, std::move(command), enabled});
    });
    return items;
  };
  const std::vector<Item> root = build(0);
  ASSERT_EQ(root.size(), 5u);
  const wchar_t* texts[] = {L"シーンを新規作成", L"シーンを削除", L"", L"シーン名を変更", L"シーンの設定"};
  for (size_t i = 0; i < root.size(); ++i) EXPECT_EQ(root[i].text, texts[i]);
  // Deleting is offered but disabled for root scene 0, and the separator has an empty text and no
  // command.
  EXPECT_FALSE(root[1].enabled);
  EXPECT_FALSE(root[2].command);  // the separator
  const std::vector<Item> four = build(4);
  EXPECT_TRUE(four[1].enabled);
  entered.name = L"Four";
  // The commands run the same hooks as the direct calls, so `entered.name` becomes scene 4's name.
  four[3].command();
  EXPECT_EQ(edit().project.findScene(4)->name, L"Four");
  // Scene 4 holds no objects, so it is deleted without a question.
  four[1].command();
  EXPECT_EQ(edit().project.findScene(4), nullptr);
  four[0].command();
  EXPECT_EQ(scene().name, L"Four");  // the dialog's name for the new scene, which took the freed id
  // With only scene 0 left, the lowest free id is 1.
  EXPECT_EQ(scene().id, 1);
}

TEST_F(SceneTest, SceneItemsOfferEveryOtherSceneButTheRoot) {
  Edit::Project& project = edit().project;
  for (int32_t id : {3, 1, 7, 2}) project.getScene(id);
  // Display order -1 puts scene 7 ahead of the others, as both lists below show.
  project.setDisplayOrder(*project.findScene(7), -1);
  edit().updateScene(3);
  std::vector<int32_t> offered;
  for (const auto& scene : project.getSceneItemList()) offered.push_back(scene->id);
  // Neither the root scene 0 nor the current scene 3 is offered.
  EXPECT_EQ(offered, (std::vector<int32_t>{7, 1, 2}));
  // The predicate keeps ids 3, 1 and 7 and keeps their list order, so 7 comes first.
  const auto odd = Edit::Project::filterSceneList(project.getSceneList(), [](const Edit::Scene& s) { return s.id % 2; });
  EXPECT_EQ(odd.size(), 3u);
  EXPECT_EQ(odd.front()->id, 7);
}

}  // namespace
