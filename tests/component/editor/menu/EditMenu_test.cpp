#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "component/editor/ClipboardRecorder.h"
#include "component/editor/menu/EditMenu.h"
#include "component/editor/menu/MainMenuTest.h"
#include "edit/EditCommand.h"
#include "edit/Group.h"
#include "edit/ModelSnapshot.h"
#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/script/ScriptEffect.h"
#include "effect/script/ScriptLoader.h"
#include "effects/EffectCatalogue.h"
#include "support/LogCapture.h"
#include "plugin/ScriptService.h"
#include "plugin/input/InputService.h"
#include "render/cache/CacheService.h"
#include "render/cache/ImageCache.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"
#include "system/Clipboard.h"
#include "system/File.h"
#include "system/FileName.h"

namespace {

using Input = Platform::WindowInput;
using ObjectPtr = std::shared_ptr<Edit::Object>;
constexpr wchar_t kImage[] = L"画像ファイル";
constexpr int kEdit = 1;

class EditMenuTest : public kvtest::MainMenuFixture {
 public:  // the cases' set-ups reach them
  // Objects made as one undo step each, as the timeline makes them; the windows are told.
  ObjectPtr place(int32_t layer, int32_t start, int32_t end) {
    ObjectPtr object;
    {
      auto section = edit().beginUpdateSection();
      section.relayout = true;
      section.setObject(nullptr);
      edit().getUndoService().beginRecord(section);
      object = scene().createObjectByName(kImage, layer, start, end);
      edit().getUndoService().pushObjectUndoCreate(object);
    }
    return object;
  }
  void select(std::initializer_list<ObjectPtr> objects) {
    edit().clearSelectObject(false);
    for (const auto& object : objects) edit().addSelectObject(object, false);
  }
  // The items of the edit menu that are greyed now.
  static Lines greyed() {
    Lines out;
    for (const std::string& line : open(kEdit))
      if (line.find(" [grey]") != std::string::npos) out.push_back(line.substr(0, line.find(" |")).substr(0, line.find(" [")));
    return out;
  }
  int32_t steps() { return scene().undoHistory.getStepCount(); }
};

// Every object command of the menu changes the model as one undo step; the menu's own undo and redo bring back
// the states before and after it.
TEST_F(EditMenuTest, EachObjectCommandIsOneStepThatTheMenusUndoAndRedoRestore) {
  struct Case {
    const wchar_t* item;
    std::function<void(EditMenuTest&)> setUp;  // cursor at 50, a focused object 0..99 on layer 0 exists
    std::function<void(EditMenuTest&)> check;
  };
  const auto objectCount = [](EditMenuTest& t) {
    size_t n = 0;
    for (int32_t r = 0; r < t.scene().getLayerCount(); ++r) n += t.scene().getSceneLayer(r).objects.size();
    return n;
  };
  const Case cases[] = {
      {L"オブジェクトを切り取り", {}, [&](EditMenuTest& t) {
         EXPECT_EQ(objectCount(t), 0u);
         EXPECT_EQ(t.edit().clipboard.objects.size(), 1u);
       }},
      {L"オブジェクトを貼り付け", [](EditMenuTest&) { Edit::EditCommand::copyObject(); },
       [&](EditMenuTest& t) { EXPECT_EQ(t.scene().getSceneLayer(1).objects.size(), 1u); }},
      {L"オブジェクトを削除", {}, [&](EditMenuTest& t) { EXPECT_EQ(objectCount(t), 0u); }},
      {L"オブジェクトを分割", {}, [&](EditMenuTest& t) { EXPECT_EQ(t.scene().getSceneLayer(0).objects.size(), 2u); }},
      {L"オブジェクトを複製", {}, [&](EditMenuTest& t) {
         ASSERT_EQ(t.scene().getSceneLayer(1).objects.size(), 1u);
         EXPECT_EQ(t.scene().getSceneLayer(1).objects[0]->end, 99);
         EXPECT_TRUE(t.edit().clipboard.objects.empty());
       }},
      {L"オブジェクトの中間点を追加", {},
       [](EditMenuTest& t) { EXPECT_EQ(t.scene().focusObject->sectionOffsets, std::vector<int32_t>{50}); }},
      {L"オブジェクトの中間点を削除",
       [](EditMenuTest& t) {
         Edit::EditCommand::createSection(50);
         t.scene().undoHistory.groups.clear();
       },
       [](EditMenuTest& t) { EXPECT_TRUE(t.scene().focusObject->sectionOffsets.empty()); }},
      {L"オブジェクトのグループ化", [](EditMenuTest& t) { t.select({t.scene().focusObject, t.place(1, 0, 9)}); },
       [](EditMenuTest& t) { EXPECT_TRUE(t.scene().focusObject->group); }},
      {L"オブジェクトのグループ解除",
       [](EditMenuTest& t) {
         t.scene().focusObject->joinGroup(Edit::Group::create());
         t.place(1, 0, 9)->joinGroup(t.scene().focusObject->group);
       },
       [](EditMenuTest& t) { EXPECT_FALSE(t.scene().focusObject->group); }},
      {L"オブジェクトの表示・非表示", {},
       [](EditMenuTest& t) { EXPECT_TRUE(t.scene().focusObject->effects.front()->disable); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(System::wideToUtf8(c.item));
    edit().clearProject();
    edit().setFocusObject(place(0, 0, 99));
    edit().setCurrentFrame(50);
    if (c.setUp) c.setUp(*this);
    const std::string before = kvtest::snapshot(scene());
    const int32_t stepsBefore = steps();
    choose(kEdit, c.item);
    c.check(*this);
    const std::string after = kvtest::snapshot(scene());
    EXPECT_EQ(steps(), stepsBefore + 1);
    choose(kEdit, L"元に戻す");
    EXPECT_EQ(kvtest::snapshot(scene()), before);
    choose(kEdit, L"やり直し");
    EXPECT_EQ(kvtest::snapshot(scene()), after);
  }
}

// What the items grey follows the model at each opening: no project, a focused object, a grouped selection after
// an edit with something on the clipboard.
TEST_F(EditMenuTest, ItemsAreGreyedByTheModelStateAtEachOpening) {
  EXPECT_EQ(greyed(), (Lines{"オブジェクトを切り取り", "オブジェクトをコピー", "オブジェクトを貼り付け", "オブジェクトを削除",
                             "オブジェクトを分割", "オブジェクトを複製", "オブジェクトの長さを変更",
                             "オブジェクトの中間点を追加", "オブジェクトの中間点を削除", "オブジェクトのグループ化",
                             "オブジェクトのグループ解除", "オブジェクトの表示・非表示", "元に戻す", "やり直し"}));

  const ObjectPtr a = place(0, 0, 99);
  edit().setFocusObject(a);
  edit().setCurrentFrame(0);  // the first frame: no new section point, and the start is none to delete
  EXPECT_EQ(greyed(), (Lines{"オブジェクトを貼り付け", "オブジェクトの中間点を追加", "オブジェクトの中間点を削除",
                             "オブジェクトのグループ化", "オブジェクトのグループ解除", "やり直し"}));
  edit().setCurrentFrame(50);
  EXPECT_EQ(greyed(), (Lines{"オブジェクトを貼り付け", "オブジェクトの中間点を削除", "オブジェクトのグループ化",
                             "オブジェクトのグループ解除", "やり直し"}));

  const ObjectPtr b = place(1, 0, 99);
  select({a, b});
  choose(kEdit, L"オブジェクトをコピー");
  choose(kEdit, L"オブジェクトのグループ化");
  choose(kEdit, L"オブジェクトの中間点を追加");
  EXPECT_EQ(greyed(), (Lines{"オブジェクトの中間点を追加", "やり直し"}));
  choose(kEdit, L"元に戻す");
  EXPECT_EQ(greyed(), (Lines{"オブジェクトの中間点を削除"}));
}

// The cursor keys move by a frame, to the start or to the end, and stop at the ends yet still tell the windows.
TEST_F(EditMenuTest, CursorKeysMoveWithinTheSceneAndAlwaysTellTheWindows) {
  place(0, 0, 99);
  std::vector<int> told;
  edit().getEventService().currentFrameListeners.push_back([&](int frame) { told.push_back(frame); });
  const int32_t last = scene().length;
  struct Case {
    int32_t from;
    int key;
    int32_t to;
  } cases[] = {{10, 0x27, 11}, {10, 0x25, 9}, {last, 0x27, last}, {0, 0x25, 0}, {50, 0x24, 0}, {50, 0x23, last}};
  for (const Case& c : cases) {
    scene().cursorFrame = c.from;
    told.clear();
    input->keyDown(c.key);
    input->keyUp(c.key);
    EXPECT_EQ(scene().cursorFrame, c.to) << c.from << " key " << c.key;
    EXPECT_EQ(told, std::vector<int>{c.to}) << c.from << " key " << c.key;
  }
  edit().getEventService().currentFrameListeners.pop_back();
}

// At the largest frame nothing wraps: the cursor stays at the end, and the period key finds nothing after an
// object that ends there.
TEST_F(EditMenuTest, TheLargestFrameWrapsNeitherTheCursorNorTheFocus) {
  const ObjectPtr first = place(0, 0, 9), last = place(0, INT32_MAX - 9, INT32_MAX);
  {
    auto section = edit().beginUpdateSection();
    scene().length = INT32_MAX;
  }
  std::vector<int> told;
  edit().getEventService().currentFrameListeners.push_back([&](int frame) { told.push_back(frame); });
  scene().cursorFrame = INT32_MAX;
  input->keyDown(0x27);
  input->keyUp(0x27);
  EXPECT_EQ(scene().cursorFrame, INT32_MAX);
  EXPECT_EQ(told, std::vector<int>{INT32_MAX});
  edit().setFocusObject(last);
  choose(kEdit, L"次のオブジェクトを選択");
  EXPECT_EQ(scene().focusObject, last);
  EXPECT_EQ(scene().cursorFrame, INT32_MAX);
  edit().getEventService().currentFrameListeners.pop_back();
  (void)first;
}

// Tab walks the objects under the cursor from the layer below the focused one, around to the top; the period and
// comma keys step along the focused object's layer and take the cursor to the start of the object they focus.
TEST_F(EditMenuTest, FocusMovesFollowTheCursorAndTheRows) {
  const ObjectPtr a = place(0, 0, 99), b = place(0, 150, 199), c = place(2, 50, 120), d = place(3, 200, 300);
  struct Step {
    ObjectPtr focus;
    int32_t cursor;
    int key;
    ObjectPtr expected;  // the focus afterwards
    int32_t cursorAfter;
  };
  const Step steps[] = {
      {nullptr, 60, 0x09, a, 60},  // nothing focused: from the top
      {a, 60, 0x09, c, 60},        // the empty layer 1 is passed
      {c, 60, 0x09, a, 60},        // d does not cover frame 60: around to the top
      {d, 60, 0x09, a, 60},        // a focus off the cursor starts from the top
      {nullptr, 130, 0x09, nullptr, 130},  // nothing under the cursor
      {a, 10, 0xBE, b, 150},
      {b, 10, 0xBE, b, 10},  // the last of its row
      {b, 10, 0xBC, a, 0},
      {a, 10, 0xBC, a, 10},  // the first of its row
      {nullptr, 10, 0xBE, nullptr, 10},
  };
  for (const Step& step : steps) {
    edit().setFocusObject(step.focus);
    scene().cursorFrame = step.cursor;
    input->keyDown(step.key);
    input->keyUp(step.key);
    EXPECT_EQ(scene().focusObject, step.expected) << step.key << " at " << step.cursor;
    EXPECT_EQ(scene().cursorFrame, step.cursorAfter) << step.key << " at " << step.cursor;
  }
  EXPECT_TRUE(scene().selection.empty());
}

// The first target decides: with the hidden one first both are shown, then both hidden; undo and redo name the
// same number of records.
TEST_F(EditMenuTest, ShowOrHideFollowsTheFirstTarget) {
  const ObjectPtr hidden = place(0, 0, 9), shown = place(1, 0, 9);
  hidden->effects.front()->disable = true;
  select({hidden, shown});
  choose(kEdit, L"オブジェクトの表示・非表示");
  EXPECT_FALSE(hidden->effects.front()->disable);
  EXPECT_FALSE(shown->effects.front()->disable);
  choose(kEdit, L"オブジェクトの表示・非表示");
  EXPECT_TRUE(hidden->effects.front()->disable);
  EXPECT_TRUE(shown->effects.front()->disable);
  kvtest::LogCapture log;
  choose(kEdit, L"元に戻す");
  choose(kEdit, L"やり直し");
  EXPECT_TRUE(log.contains("INFO", "Undo::UndoService::undo", "Undo: 2"));
  EXPECT_TRUE(log.contains("INFO", "Undo::UndoService::redo", "Redo: 2"));
}

// The copy is rendered on the worker and put on the clipboard by the user-interface thread, also while that
// thread waits for the worker: opaque as 24 bits, with its alpha as 32 bits, at the scene's size.
TEST_F(EditMenuTest, TheFrameReachesTheClipboardWhileTheUserInterfaceWaitsForTheRenderer) {
  kvtest::ClipboardRecorder clipboard;
  scene().videoWidth = 64;
  scene().videoHeight = 36;
  struct Case {
    const wchar_t* item;
    uint16_t bits;
    uint32_t rowBytes;
  } cases[] = {{L"クリップボードにイメージをコピー", 24, 192}, {L"クリップボードにイメージをコピー(背景透過)", 32, 256}};
  for (const Case& c : cases) {
    clipboard.bitmap.clear();
    choose(kEdit, c.item);
    Render::RenderService::Get().videoWorker.flush();  // the worker posts; nothing waits on this thread
    for (int i = 0; i < 500 && clipboard.bitmap.empty(); ++i) Input::processEvents();
    System::Clipboard::BitmapInfo info{};
    ASSERT_TRUE(System::Clipboard::readBitmapInfo(clipboard.bitmap.data(), clipboard.bitmap.size(), info));
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 36);
    EXPECT_EQ(info.bitCount, c.bits);
    EXPECT_EQ(info.rowSize, c.rowBytes);
  }
}

// With the media and script services, which go after everything else.
class CacheDiscardTest : public EditMenuTest {
 protected:
  void SetUp() override {
    // First, as the program entry makes it: the languages are registered by the first acquisition.
    Plugin::ScriptService::acquire();
    EditMenuTest::SetUp();
    System::Service<Plugin::InputService>::acquire();
    System::Service<Cache::CacheService>::acquire();
  }
  void TearDown() override {
    System::Service<Cache::CacheService>::release();
    System::Service<Plugin::InputService>::release();
    EditMenuTest::TearDown();
    Plugin::ScriptService::release();
  }
};

// The images cached from files are read again, the open files closed, the scripts read again, and the windows
// refreshed once.
TEST_F(CacheDiscardTest, DiscardingTheCachesReadsMediaAndScriptsAgain) {
  const std::string picture = kvtest::dataRoot() + "/picture.png";
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=red:size=8x8", "-frames:v", "1", picture}));
  Cache::ImageCache& images = *Cache::CacheService::instance()->imageCache;
  const std::wstring path = System::utf8ToWide(picture);
  ASSERT_TRUE(images.getImage(path));
  std::remove(picture.c_str());
  EXPECT_TRUE(images.getImage(path));  // still cached
  // A script registered with the registry, whose file then changes.
  System::File::createDirectory(System::FileName::getExpandedPath(L"%Script%"));
  const std::string script = System::wideToUtf8(System::FileName::getExpandedPath(L"%Script%/Later.anm2"));
  kvtest::writeFile(script, "--track0:X,0,10,0\nold()\n");
  System::Service<Effect::EffectService>::release();
  Effect::EffectCatalogue::install(&Effect::ScriptLoader::loadScripts);
  System::Service<Effect::EffectService>::acquire();
  kvtest::writeFile(script, "--track0:X,0,10,0\nnew()\n");
  int refreshed = 0;
  edit().getEventService().objectUpdateListeners.push_back([&](std::shared_ptr<Edit::Object>&) { ++refreshed; });
  input->keyDown(0x74);
  input->keyUp(0x74);
  edit().getEventService().objectUpdateListeners.pop_back();
  EXPECT_EQ(refreshed, 1);
  EXPECT_FALSE(images.getImage(path));
  const auto* prototype = dynamic_cast<Effect::ScriptEffect*>(
      Effect::EffectService::instance()->findEffect(L"Later").peekPrototype().get());
  ASSERT_TRUE(prototype);
  EXPECT_NE(prototype->getResource()->script.find("new()"), std::string::npos);
}

}  // namespace
