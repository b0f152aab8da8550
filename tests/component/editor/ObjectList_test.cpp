/*
 * Tests for the object list component, which shows one row (ObjectButtonControl) per layer for the
 * object under the cursor frame, each with lock and enable buttons. The fixture acquires the
 * component and lays out the windows. moveTo changes the frame through edit(), whose listeners
 * rebuild the list; rowPoint, clickRow and clickButton turn rows and buttons into client-pixel
 * input. The tests cover filtering by DisplayOptions, reuse of rows, icons, focus and selection on
 * a click with and without Ctrl, the row buttons, the name width and the context menu.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/editor/ComponentTest.h"
#include "component/editor/ObjectButtonControl.h"
#include "component/editor/ObjectListComponent.h"
#include "edit/Layer.h"
#include "effect/EffectBase.h"
#include "platform/qt/VirtualKey.h"
#include "window/StyleMetrics.h"
#include "window/ToolTips.h"

namespace {

using Component::ObjectButtonControl;
using Component::ObjectListComponent;
using Options = ObjectListComponent::DisplayOptions;

class ObjectListTest : public kvtest::ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    window = &System::Service<ObjectListComponent>::acquire();
    windows().relayout();
  }
  void TearDown() override {
    System::Service<ObjectListComponent>::release();
    ComponentFixture::TearDown();
  }
  // The layers of the listed objects.
  static std::vector<int32_t> layersOf(const std::vector<std::shared_ptr<Edit::Object>>& objects) {
    std::vector<int32_t> layers;
    for (const auto& object : objects) layers.push_back(object->layer);
    return layers;
  }
  // Casts the list item to the row type. at() throws if the row does not exist, instead of reading
  // past the end.
  ObjectButtonControl& row(size_t i) { return static_cast<ObjectButtonControl&>(*window->list.items.at(i)); }
  // A point inside row i, left of its buttons, in client pixels.
  void rowPoint(size_t i, int& x, int& y) {
    const Window::Rect& r = row(i).fullRect;
    x = r.left + 8;
    y = r.top + Window::StyleMetrics::listItemHeight / 2;
  }
  void clickRow(size_t i, int modifiers = Platform::WindowInput::None) {
    int x, y;
    rowPoint(i, x, y);
    input->press(x, y, Platform::WindowInput::Left, modifiers);
    input->release(x, y, Platform::WindowInput::Left, modifiers);
  }
  void clickButton(Window::WindowControl& button, int modifiers = Platform::WindowInput::None) {
    // Aims at the horizontal centre of the button, two pixels below its top.
    const int x = button.fullRect.left + button.fullRect.width / 2, y = button.fullRect.top + 2;
    input->press(x, y, Platform::WindowInput::Left, modifiers);
    input->release(x, y, Platform::WindowInput::Left, modifiers);
  }
  // Sets the cursor frame as the timeline does: the listeners rebuild the list.
  void moveTo(int32_t frame) { edit().setCurrentFrame(frame); }
  // Counts the scene's selected objects, not the rows.
  size_t selected() { return scene().selection.objects.size(); }

  ObjectListComponent* window = nullptr;
};

TEST_F(ObjectListTest, TheObjectUnderTheCursorOfEachLayerPassesTheOptions) {
  // Ends are inclusive: the first object covers frames 0 to 9, and the text object on layer 7
  // covers frame 10 only.
  add(L"画像ファイル", 0, 0, 9);
  add(L"画像ファイル", 0, 20, 29);
  add(L"音声ファイル", 1, 5, 30);
  add(L"カメラ制御", 2, 0, 30);
  add(L"ぼかし", 3, 0, 30);
  add(L"音量調整", 4, 0, 30);
  add(L"グループ制御(音声)", 5, 0, 30);
  add(L"テキスト", 7, 10, 10);
  struct Case {
    int32_t frame;
    Options options;
    std::vector<int32_t> layers;
  };
  // Each zero in the five option fields hides a kind of object. At frame 10 with the fourth field
  // zero, layers 2, 3 and 7 drop, and the audio, volume and audio-group layers 1, 4 and 5 stay.
  // Frame 31 is empty because every object ends by frame 30.
  const Case cases[] = {
      {0, {}, {0, 2, 3, 4, 5}},
      {9, {}, {0, 1, 2, 3, 4, 5}},    // last frame of the first object
      {10, {}, {1, 2, 3, 4, 5, 7}},   // the gap on layer 0; a one-frame object on layer 7
      {20, {}, {0, 1, 2, 3, 4, 5}},   // first frame of the second object
      {31, {}, {}},                   // past every object
      {10, {0, 1, 1, 1, 1}, {2, 3, 4, 5}},
      {10, {1, 0, 1, 1, 1}, {1, 2, 5, 7}},
      {10, {1, 1, 0, 1, 1}, {1, 3, 4, 7}},
      {10, {1, 1, 1, 0, 1}, {1, 4, 5}},
      {10, {1, 1, 1, 1, 0}, {2, 3, 7}},
  };
  for (const Case& c : cases) {
    // The frame is set directly, without moveTo, because collectObjects is static and reads only
    // the scene and the options.
    scene().cursorFrame = c.frame;
    EXPECT_EQ(layersOf(ObjectListComponent::collectObjects(scene(), c.options)), c.layers) << "frame " << c.frame;
  }
}

TEST_F(ObjectListTest, RowsFollowTheCursorAndAreReboundWhileTheirNumberStays) {
  auto a = add(L"画像ファイル", 0, 0, 9);
  auto b = add(L"テキスト", 1, 5, 20);
  auto c = add(L"画像ファイル", 0, 12, 19);
  add(L"画像ファイル", 2, 30, 40);
  // At frame 25 no object is live: b ends at 20, c at 19, and the layer 2 object starts at 30.
  moveTo(25);
  EXPECT_TRUE(window->list.items.empty());
  moveTo(5);
  ASSERT_EQ(window->list.items.size(), 2u);
  EXPECT_EQ(row(1).object, b);
  Control::ListItemBase* first = window->list.items[0].get();
  // At frame 12 the list still has two objects (c on layer 0, b on layer 1), so the existing row
  // objects are kept and rebound. Their icons are recomputed for the new objects.
  moveTo(12);  // the same number of objects: the rows stay and take the new objects
  EXPECT_EQ(window->list.items[0].get(), first);
  EXPECT_EQ(row(0).object, c);
  EXPECT_EQ(row(0).icon, Window::IconBitmapSet::Landscape);
  EXPECT_EQ(row(1).icon, Window::IconBitmapSet::LetterT);
  moveTo(20);  // only layer 1 is left: the rows are made anew
  ASSERT_EQ(window->list.items.size(), 1u);
  EXPECT_EQ(row(0).object, b);
  // The rebuilt row is placed below the title header.
  EXPECT_GE(row(0).fullRect.top, window->pixelRect.top + Window::StyleMetrics::titleHeaderHeight);
}

TEST_F(ObjectListTest, IconsFollowTheFirstEffect) {
  struct Case {
    const wchar_t* effect;
    bool clipping;
    Window::IconBitmapSet::Index icon;
  };
  const Case cases[] = {
      {L"動画ファイル", true, Window::IconBitmapSet::ScissorsFramed},
      {L"動画ファイル", false, Window::IconBitmapSet::FilmStrip},
      {L"シーン", false, Window::IconBitmapSet::FilmStrip},
      {L"テキスト", false, Window::IconBitmapSet::LetterT},
      {L"音声ファイル", false, Window::IconBitmapSet::Loudspeaker},
      {L"図形", false, Window::IconBitmapSet::Landscape},
      {L"カメラ制御", false, Window::IconBitmapSet::CameraWhite},
      {L"グループ制御", false, Window::IconBitmapSet::ChainLink},
      {L"グループ制御(音声)", false, Window::IconBitmapSet::ChainLink},
      {L"シーンチェンジ", false, Window::IconBitmapSet::Gear},
      {L"ぼかし", false, Window::IconBitmapSet::Sparkles},
      {L"音量調整", false, Window::IconBitmapSet::Gear},
  };
  int32_t layer = 0;
  for (const Case& c : cases) {
    // Each case gets its own layer, so the objects never overlap. iconOf depends on the first
    // effect's name and the clipping flag: clipping changes only the video case here.
    auto object = add(c.effect, layer++, 0, 10);
    object->clipping = c.clipping;
    EXPECT_EQ(ObjectButtonControl::iconOf(*object), c.icon) << System::wideToUtf8(c.effect);
  }
}

TEST_F(ObjectListTest, AClickFocusesAndSelectsForTheGestureAndCtrlKeepsTheSelection) {
  auto a = add(L"画像ファイル", 0, 0, 30);
  auto b = add(L"画像ファイル", 1, 0, 30);
  auto focused = add(L"画像ファイル", 2, 0, 30);
  moveTo(3);
  ASSERT_EQ(window->list.items.size(), 3u);

  // A plain click focuses the row's object and selects it only while the button is held.
  clickRow(0);
  EXPECT_EQ(scene().focusObject, a);
  EXPECT_EQ(selected(), 0u);  // the selection lasted for the press only

  edit().setFocusObject(focused);
  // With Ctrl, the already focused object joins the selection, so two clicks give three selected.
  // Releasing the Control key ends the held selection.
  clickRow(0, Platform::WindowInput::Control);
  clickRow(1, Platform::WindowInput::Control);
  EXPECT_EQ(selected(), 3u);
  EXPECT_TRUE(a->selected && b->selected && focused->selected);
  input->keyUp(Platform::VirtualKey::Control);
  EXPECT_EQ(selected(), 0u);
}

TEST_F(ObjectListTest, ARowOnALockedLayerIsFocusedButNotSelected) {
  auto a = add(L"画像ファイル", 0, 0, 30);
  scene().getSceneLayer(0).layer->lock = true;
  moveTo(3);
  int x, y;
  rowPoint(0, x, y);
  // While pressed on a locked layer, the row is focused but not selected, and the mouse's key
  // target is Control.
  input->press(x, y);
  EXPECT_EQ(scene().focusObject, a);
  EXPECT_EQ(selected(), 0u);
  EXPECT_EQ(mouse().keyTargetKey(), Platform::VirtualKey::Control);
  input->release(x, y);
}

TEST_F(ObjectListTest, TheEnableButtonActsOnEverySelectedObjectOnlyWithCtrl) {
  auto a = add(L"画像ファイル", 0, 0, 30);
  auto b = add(L"画像ファイル", 1, 0, 30);
  moveTo(3);
  for (const bool ctrl : {false, true}) {
    // Each round resets the disable flags and selects both objects, so the two rounds start from
    // the same state.
    edit().clearSelectObject(false);
    a->effects.front()->disable = b->effects.front()->disable = false;
    edit().updateScene(0);
    edit().addSelectObject(a, false);
    edit().addSelectObject(b, false);
    // Without Ctrl only the row's own object is disabled; with Ctrl every selected object is. The
    // button shows unchecked afterwards, and the Control key is released so it does not carry into
    // the next round.
    clickButton(row(0).enableButton, ctrl ? Platform::WindowInput::Control : Platform::WindowInput::None);
    EXPECT_TRUE(a->effects.front()->disable);
    EXPECT_EQ(b->effects.front()->disable, ctrl);
    EXPECT_FALSE(row(0).enableButton.checked);
    if (ctrl) input->keyUp(Platform::VirtualKey::Control);
  }
}

TEST_F(ObjectListTest, AudioRowsHaveNoLockButtonAndTheButtonsShowTheFlags) {
  auto sound = add(L"音声ファイル", 0, 0, 30);
  auto blur = add(L"ぼかし", 1, 0, 30);
  blur->effects.front()->lock = true;
  blur->effects.front()->disable = true;
  moveTo(3);
  // The audio row hides the lock button and shows the object tooltip. The filter row's buttons
  // mirror the lock flag and the negated disable flag, and it shows the filter tooltip.
  EXPECT_FALSE(row(0).lockButton.visible);
  EXPECT_EQ(row(0).enableButton.toolTip, L"オブジェクトの表示・非表示");
  EXPECT_TRUE(row(0).enableButton.checked);
  EXPECT_TRUE(row(1).lockButton.visible);
  EXPECT_TRUE(row(1).lockButton.checked);
  EXPECT_FALSE(row(1).enableButton.checked);
  EXPECT_EQ(row(1).enableButton.toolTip, L"フィルタ効果の有効・無効");

  clickButton(row(1).lockButton);
  EXPECT_FALSE(blur->effects.front()->lock);
  EXPECT_FALSE(row(1).lockButton.checked);
}

TEST_F(ObjectListTest, TheNameNeverGetsANegativeWidth) {
  const int h = 22;
  // The width is width - 3h + 6, floored at zero. With h = 22, 300 gives 240, 60 gives exactly 0,
  // and 59 would give -1 but yields 0.
  const std::pair<int, int> cases[] = {{300, 300 - 3 * h + 6}, {3 * h - 6, 0}, {3 * h - 7, 0}, {0, 0}};
  for (const auto& [width, expected] : cases) EXPECT_EQ(ObjectButtonControl::nameWidth(width, h), expected) << width;
}

TEST_F(ObjectListTest, TheContextMenuStartsWithTheSelectionsCommands) {
  auto camera = add(L"カメラ制御", 0, 0, 30);
  auto image = add(L"画像ファイル", 1, 0, 30);
  moveTo(3);
  const std::vector<std::string> options = {
      "オプション >",
      "  メディアオブジェクトを表示する [checked]",
      "  フィルタオブジェクトを表示する [checked]",
      "  制御オブジェクトを表示する [checked]",
      "  -",
      "  映像(画像)系のオブジェクトを表示する [checked]",
      "  音声系のオブジェクトを表示する [checked]",
      "ウィンドウ配置 >",
  };
  // Copies the last menu and strips trailing entries indented by two spaces, which belong to the
  // placement submenu.
  auto lines = [&] {
    std::vector<std::string> out = prompt.menus.back();
    // The placement sub-menu's own items are the window layer's.
    while (!out.empty() && out.back().rfind("  ", 0) == 0) out.pop_back();
    return out;
  };

  window->procContextMenu(10, 10);
  // With nothing selected, the menu starts with a greyed paste item and a separator, followed by
  // the options.
  std::vector<std::string> expected = {"貼り付け [grey]", "-"};
  expected.insert(expected.end(), options.begin(), options.end());
  EXPECT_EQ(lines(), expected);

  edit().addSelectObject(camera, false);
  // Once an object is selected, its commands come first, starting with cut. The layer-range item
  // is greyed while only the camera object is selected, and enabled once the image object joins.
  window->procContextMenu(10, 10);
  std::vector<std::string> got = lines();
  ASSERT_GE(got.size(), 8u);
  EXPECT_EQ(got[0], "切り取り");
  EXPECT_NE(std::find(got.begin(), got.end(), "対象レイヤー範囲を調整 [grey]"), got.end());

  edit().addSelectObject(image, false);
  window->procContextMenu(10, 10);
  got = lines();
  EXPECT_NE(std::find(got.begin(), got.end(), "対象レイヤー範囲を調整"), got.end());
}

TEST_F(ObjectListTest, AnOptionItemFlipsTheOptionAndRebuilds) {
  add(L"音声ファイル", 0, 0, 30);
  add(L"画像ファイル", 1, 0, 30);
  moveTo(3);
  ASSERT_EQ(window->list.items.size(), 2u);
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) {
    return kvtest::menuItemId(menu, L"オプション/音声系のオブジェクトを表示する");
  };
  // Choosing the audio item clears options.audio and rebuilds the list, leaving only the image
  // row. Reopening shows the same item, at index 8, without [checked].
  window->procContextMenu(10, 10);
  EXPECT_EQ(window->options.audio, 0);
  EXPECT_EQ(window->list.items.size(), 1u);
  prompt.chooseMenuItem = nullptr;
  window->procContextMenu(10, 10);
  EXPECT_EQ(prompt.menus.back()[8], "  音声系のオブジェクトを表示する");
}

TEST_F(ObjectListTest, ARightClickSelectsTheRowForTheMenuOnly) {
  auto a = add(L"画像ファイル", 0, 0, 30);
  moveTo(3);
  size_t selectedInMenu = 0;
  // Records the selection while the menu is open, then returns 0.
  prompt.chooseMenuItem = [&](Platform::NativeMenu&) {
    selectedInMenu = selected();
    return 0;
  };
  int x, y;
  rowPoint(0, x, y);
  // The right click selects the row's object only for the menu's lifetime: one object selected
  // inside the callback, none after it returns.
  input->click(x, y, Platform::WindowInput::Right);
  ASSERT_EQ(prompt.menus.size(), 1u);
  EXPECT_EQ(prompt.menus.back()[0], "切り取り");
  EXPECT_EQ(selectedInMenu, 1u);
  EXPECT_EQ(selected(), 0u);  // the closed popup resolved the wait
  EXPECT_FALSE(a->selected);
}

TEST_F(ObjectListTest, TheRowShowsTheSelectionAndTheHoverTextNamesTheLayer) {
  auto a = add(L"画像ファイル", 0, 0, 30);
  moveTo(3);
  const Window::Rect r = row(0).fullRect;
  // A pixel two across and one down inside the row, sampled before and after selection to show the
  // background changes.
  const uint32_t idle = rgb(r.left + 2, r.top + 1);
  edit().addSelectObject(a, true);
  const uint32_t chosen = rgb(r.left + 2, r.top + 1);
  EXPECT_NE(idle, chosen);
  // The lock button's background follows the row's selection colour.
  EXPECT_EQ(chosen, rgb(row(0).lockButton.fullRect.left + 1, row(0).lockButton.fullRect.top + 1));
  row(0).procMouseHover();
  // The hover text is the layer name, " : ", and the first effect's display name.
  EXPECT_EQ(Window::ToolTips::text(), edit().getLayerName(0) + L" : " + a->effects.front()->getDisplayName());
}

}  // namespace
