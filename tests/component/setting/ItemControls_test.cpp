#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "SettingTestSupport.h"
#include "component/setting/item/EffectItemButtonControl.h"
#include "component/setting/item/EffectItemCheckButtonControl.h"
#include "component/setting/item/EffectItemCheckControl.h"
#include "component/setting/item/EffectItemIntegerControl.h"
#include "component/setting/item/EffectItemLayerRangeControl.h"
#include "component/setting/item/EffectItemNumberControl.h"
#include "component/setting/SettingWindowHooks.h"
#include "edit/EditCommand.h"
#include "platform/qt/VirtualKey.h"
#include "system/TranslateService.h"
#include "window/ToolTips.h"

namespace {

using kvtest::Picture;
using kvtest::names::kPicture;
using kvtest::names::kRange;
using Key = Platform::VirtualKey;

class ItemControlsTest : public kvtest::SettingFixture {
 protected:
  // A picture object from frame 0 to 99 with a section point at 50, focused, the cursor at a frame.
  std::shared_ptr<Edit::Object> showPicture(int32_t frame, int32_t layer = 0) {
    auto object = add(kPicture, layer, 0, 99);
    {
      Edit::UpdateSection section = edit().beginUpdateSection();
      object->addSection(50, nullptr);
    }
    edit().setCurrentFrame(frame);
    edit().setFocusObject(object);
    return object;
  }
  static Picture& picture(const std::shared_ptr<Edit::Object>& object) {
    return dynamic_cast<Picture&>(*object->effects.front());
  }
  // Drags a slider's value part horizontally by dx pixels.
  void dragSlider(Control::SliderInputControl& slider, int dx) {
    const auto [x, y] = centre(*slider.valueButton);
    input->move(x, y);
    input->press(x, y);
    for (int step = 1; step <= 4; ++step) input->move(x + dx * step / 4, y);
    input->release(x + dx, y);
  }
  // Opens a slider's edit box with a click and types a text (as the input method commits it), then Enter.
  void typeInto(Control::SliderInputControl& slider, const std::wstring& text) {
    clickAt(*slider.valueButton);
    ASSERT_TRUE(slider.isEditing());
    input->keyDown(Key::Back, L"\b");  // the whole text was selected
    if (!text.empty()) input->commit(text);
    input->keyDown(Key::Return, L"\r");
  }
};

}  // namespace

TEST_F(ItemControlsTest, ASliderDragChangesTheShownPointAsOneUndoStepAndAnnouncesTheObject) {
  const auto object = showPicture(60);  // the second section: its ends are points 1 and 2
  Picture& effect = picture(object);
  auto* x = control<Component::EffectItemNumberControl>(effect.x);
  ASSERT_NE(x, nullptr);
  ASSERT_TRUE(x->isTwoSliderMode());
  EXPECT_EQ(x->pointIndex, 1);
  int notices = 0;
  edit().getEventService().objectUpdateListeners.push_back(
      [&](std::shared_ptr<Edit::Object>& changed) { notices += changed == object ? 1 : 0; });
  const int32_t steps = undoSteps();

  dragSlider(*x->firstSlider, 40);
  ASSERT_NE(effect.x.values[1], 0);
  EXPECT_EQ(effect.x.values[1], x->firstSlider->value);
  EXPECT_EQ(effect.x.values[0], 0);
  EXPECT_EQ(effect.x.values[2], 0);
  EXPECT_GE(notices, 1);
  EXPECT_EQ(undoSteps(), steps + 1);  // the whole drag
  EXPECT_FALSE(undo().recording);

  // The second slider writes the point after the first slider's.
  dragSlider(*x->secondSlider, -40);
  EXPECT_LT(effect.x.values[2], 0);
  EXPECT_EQ(undoSteps(), steps + 2);

  undo().undo();
  undo().undo();
  EXPECT_EQ(effect.x.values, (std::vector<int32_t>{0, 0, 0}));
  x = control<Component::EffectItemNumberControl>(effect.x);  // undo rebuilds the blocks
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->firstSlider->value, 0);

  // A drag that comes back to where it began leaves no step (the undone ones stay for redo).
  const int32_t beforeReturn = undoSteps();
  const auto [cx, cy] = centre(*x->firstSlider->valueButton);
  input->move(cx, cy);
  input->press(cx, cy);
  input->move(cx + 40, cy);
  input->move(cx, cy);
  input->release(cx, cy);
  EXPECT_EQ(effect.x.values[1], 0);
  EXPECT_EQ(undoSteps(), beforeReturn);
  EXPECT_EQ(scene().undoHistory.undoneCount, 2);  // nothing was committed, so the undone steps stay for redo
}

TEST_F(ItemControlsTest, TheCursorChoosesThePointsTheSlidersShow) {
  const auto object = showPicture(10);
  Picture& effect = picture(object);
  effect.x.values = {10, 20, 30};
  struct Case {
    int32_t mode, frame;
    bool two;
    int32_t pointIndex;
    std::vector<int32_t> shown;
  };
  for (const Case& c : {Case{2, 10, true, 0, {10, 20}}, Case{2, 60, true, 1, {20, 30}},
                        Case{2, 99, true, 1, {20, 30}},  // the last point: the sliders still show the last section
                        Case{1, 60, false, 1, {20}}, Case{1, 80, false, 2, {30}}, Case{0, 80, false, 2, {30}}}) {
    window().sectionViewMode = c.mode;
    window().rebuildEffectSettings();
    window().layoutEffectSettings();
    edit().setCurrentFrame(c.frame);
    auto* x = control<Component::EffectItemNumberControl>(effect.x);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->isTwoSliderMode(), c.two) << c.mode << "/" << c.frame;
    EXPECT_EQ(x->secondSlider->visible, c.two);
    EXPECT_EQ(x->pointIndex, c.pointIndex) << c.mode << "/" << c.frame;
    EXPECT_EQ(x->firstSlider->value, c.shown[0]) << c.mode << "/" << c.frame;
    if (c.two) {
      EXPECT_EQ(x->secondSlider->value, c.shown[1]) << c.mode << "/" << c.frame;
    }
  }
}

TEST_F(ItemControlsTest, ATypedNumberReachesTheMatchingItemOfEverySelectedObjectAndNoOther) {
  const auto target = showPicture(10, 0);
  const auto same = add(kPicture, 1, 0, 99);
  {
    Edit::UpdateSection section = edit().beginUpdateSection();
    same->addSection(50, nullptr);
  }
  const auto fewerPoints = add(kPicture, 2, 0, 99);  // the same item, but one value less
  const auto other = add(kRange, 3, 0, 99);          // another effect at the same chain position
  select({target, same, fewerPoints, other});
  edit().setFocusObject(target);
  const int32_t steps = undoSteps();

  auto* x = control<Component::EffectItemNumberControl>(picture(target).x);
  ASSERT_NE(x, nullptr);
  typeInto(*x->firstSlider, L"12.5");
  EXPECT_EQ(picture(target).x.values[0], 125);
  EXPECT_EQ(picture(same).x.values[0], 125);
  EXPECT_EQ(picture(fewerPoints).x.values[0], 0);
  EXPECT_EQ(undoSteps(), steps + 1);
  undo().undo();
  EXPECT_EQ(picture(target).x.values[0], 0);
  EXPECT_EQ(picture(same).x.values[0], 0);

  // Each object stores the value in its own steps: Y has a step of 1.
  auto* y = control<Component::EffectItemNumberControl>(picture(target).y);
  typeInto(*y->firstSlider, L"-7");
  EXPECT_EQ(picture(same).y.values[0], -7);
  // With one object selected nothing else changes.
  select({target});
  typeInto(*y->firstSlider, L"3");
  EXPECT_EQ(picture(target).y.values[0], 3);
  EXPECT_EQ(picture(same).y.values[0], -7);
}

TEST_F(ItemControlsTest, TypedTextsKeepTheItemWithinItsLimitsAndNeverStoreANonNumber) {
  const auto object = showPicture(10);
  Picture& effect = picture(object);
  auto* x = control<Component::EffectItemNumberControl>(effect.x);
  ASSERT_NE(x, nullptr);
  struct Case {
    std::wstring typed;
    int32_t stored;  // X in tenths, -1000 .. 1000 units
  };
  // The box takes digits, the signs, the point and the comma between them (its character range) and nothing
  // else; the number ends at the first character that is not one; an empty text is the default; numbers are
  // clamped.
  for (const Case& c : {Case{L"12.34", 123}, Case{L"", 0}, Case{L"inf", 0}, Case{L"nan", 0}, Case{L"1e308", 1000 * 10},
                        Case{L"-99999", -1000 * 10}, Case{L"1,5", 10}, Case{L"１２", 0}, Case{L"2.", 20}}) {
    typeInto(*x->firstSlider, c.typed);
    EXPECT_EQ(effect.x.values[0], c.stored) << System::wideToUtf8(c.typed);
  }
  EXPECT_FALSE(undo().recording);
  // A value that is no number never reaches the item.
  x->setValue(0, std::nan(""));
  x->setValue(0, INFINITY);
  EXPECT_EQ(effect.x.values[0], 20);
}

TEST_F(ItemControlsTest, ACheckSetsTheSameStateOnEverySelectedObjectInOneStep) {
  const auto target = showPicture(10, 0);
  const auto other = add(kPicture, 1, 0, 99);
  picture(other).flip.value = true;
  select({target, other});
  edit().setFocusObject(target);
  auto* flip = control<Component::EffectItemCheckControl>(picture(target).flip);
  ASSERT_NE(flip, nullptr);
  const int32_t steps = undoSteps();

  // A press on the label toggles as a press on the box does, once.
  clickAt(*flip->label);
  EXPECT_TRUE(picture(target).flip.value);
  EXPECT_TRUE(picture(other).flip.value);  // set to the same state, not flipped
  EXPECT_EQ(picture(target).itemEvents, 0);  // the item asks for no notification
  clickAt(*flip->box);
  EXPECT_FALSE(picture(target).flip.value);
  EXPECT_FALSE(picture(other).flip.value);
  EXPECT_EQ(undoSteps(), steps + 2);
  undo().undo();
  EXPECT_TRUE(picture(target).flip.value);
  EXPECT_TRUE(picture(other).flip.value);
  flip = control<Component::EffectItemCheckControl>(picture(target).flip);
  EXPECT_TRUE(flip->box->checked);  // the rebuilt panel shows the undone state

  // A check button changes its own object only; a button runs its action and records nothing.
  auto* left = control<Component::EffectItemCheckButtonControl>(picture(target).left);
  auto* right = control<Component::EffectItemCheckButtonControl>(picture(target).right);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->fullRect.top, right->fullRect.top);
  EXPECT_EQ(right->fullRect.left, left->fullRect.left + left->fullRect.width);  // two halves of one row
  auto* push = control<Component::EffectItemButtonControl>(picture(target).button);
  EXPECT_EQ(push->fullRect.top, right->fullRect.top + right->fullRect.height);  // a whole row of its own
  clickAt(*right->button);
  EXPECT_TRUE(picture(target).right.value);
  EXPECT_FALSE(picture(other).right.value);
  const int32_t afterCheck = undoSteps();
  clickAt(*push->button);
  EXPECT_EQ(picture(target).presses, 1);
  EXPECT_EQ(undoSteps(), afterCheck);
}

TEST_F(ItemControlsTest, IntegerAndLayerRangeDragsAreOneStepEach) {
  const auto object = showPicture(10);
  auto* count = control<Component::EffectItemIntegerControl>(picture(object).count);
  ASSERT_NE(count, nullptr);
  picture(object).count.maximum = 100;
  count->slider->setRange(0, 0, 100, 1);
  count->slider->setValue(3);
  const int32_t steps = undoSteps();
  dragSlider(*count->slider, 60);
  EXPECT_GT(picture(object).count.value, 3);
  EXPECT_EQ(undoSteps(), steps + 1);
  undo().undo();
  EXPECT_EQ(picture(object).count.value, 3);

  // The range control's step records the object's layer range, and its row's range cache follows each change.
  const auto control = add(kRange, 5, 0, 99);
  edit().setFocusObject(control);
  auto& range = dynamic_cast<kvtest::RangeControl&>(*control->effects.front()).range;
  auto* slider = this->control<Component::EffectItemLayerRangeControl>(range);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->slider->placeholderText, L"---");
  const int32_t before = undoSteps();
  dragSlider(*slider->slider, 30);
  ASSERT_GT(range.value, 1);
  EXPECT_EQ(undoSteps(), before + 1);
  ASSERT_EQ(scene().getSceneLayer(5).rangeCache.size(), 1u);
  EXPECT_EQ(scene().getSceneLayer(5).rangeCache[0].range, range.value);
  undo().undo();
  EXPECT_EQ(range.value, 1);
}

TEST_F(ItemControlsTest, TheLabelMenuSetsTheMovementAndItsFlags) {
  const auto object = showPicture(10);
  Picture& effect = picture(object);
  const auto openLabel = [&](const std::wstring& path) {
    prompt.chooseMenuItem = [path](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, path); };
    clickAt(*control<Component::EffectItemNumberControl>(effect.x)->label);
    prompt.chooseMenuItem = nullptr;
    return prompt.menus.back();
  };
  // Linear movement: the movement list with the current one checked, then its three flags; no setting.
  const std::vector<std::string> lines = openLabel(L"加速");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "直線移動 [checked] [radio]"), lines.end());
  const std::vector<std::string> tail(lines.end() - 4, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"-", "加速", "減速", "中間点無視"}));
  EXPECT_EQ(effect.x.flags, Effect::EffectItemNumber::kAccelerate);
  EXPECT_EQ(openLabel(L"").end()[-3], "加速 [checked]");

  // Another movement: the block is rebuilt for its value count; the label menu then offers only the movements.
  openLabel(L"移動無し");
  EXPECT_EQ(effect.x.movement, Effect::EffectService::instance()->findMovement(L"移動無し").movement.get());
  EXPECT_EQ(control<Component::EffectItemNumberControl>(effect.x)->valueCount, 1);
  const std::vector<std::string> still = openLabel(L"");
  EXPECT_NE(std::find(still.begin(), still.end(), "移動無し [checked] [radio]"), still.end());
  EXPECT_EQ(std::find(still.begin(), still.end(), "加速"), still.end());
  EXPECT_EQ(std::find(still.begin(), still.end(), "中間点無視"), still.end());
}

TEST_F(ItemControlsTest, TheLabelIconOpensTheTimeControlOrTheMovementsSetting) {
  const auto object = showPicture(10);
  Picture& effect = picture(object);
  const auto labelOf = [&] { return control<Component::EffectItemNumberControl>(effect.x)->label.get(); };
  const auto clickIcon = [&] {
    const Window::Rect& r = labelOf()->iconPart.area;
    input->move(r.left + r.width / 2, r.top + r.height / 2);
    input->click(r.left + r.width / 2, r.top + r.height / 2);
  };

  // A movement with time control: the clock opens the time-control window on the item.
  Edit::EditCommand::setMovement(object, effect.x, L"直線移動(時間制御)");
  EXPECT_EQ(labelOf()->iconToolTip, L"時間制御を編集");
  Component::EffectItemTarget<Effect::EffectItemNumber> shown;
  Component::SettingWindowHooks::get().showTimeControl = [&](const auto& target) { shown = target; };
  clickIcon();
  EXPECT_EQ(shown.object, object);
  EXPECT_EQ(shown.item, &effect.x);
  Component::SettingWindowHooks::get().showTimeControl = nullptr;

  // Without the time-control window the clock says so below the pointer, through the "Message" table.
  clickIcon();
  EXPECT_TRUE(Window::ToolTips::isActive());
  EXPECT_EQ(Window::ToolTips::text(), L"時間制御編集ウィンドウがありません");
  auto& translate = System::Service<Translate::TranslateService>::acquire();
  translate.table(Translate::TranslateService::Kind::Message).map[L"時間制御編集ウィンドウがありません"] = L"no window";
  Translate::TranslateService::active = true;
  clickIcon();
  Translate::TranslateService::active = false;
  System::Service<Translate::TranslateService>::release();
  EXPECT_EQ(Window::ToolTips::text(), L"no window");
  Window::ToolTips::hide();

  // A movement with a setting: the gear asks for it, and so does the menu's "設定" entry.
  Edit::EditCommand::setMovement(object, effect.x, L"ランダム移動");
  EXPECT_EQ(labelOf()->iconToolTip, L"設定値を変更");
  EXPECT_EQ(labelOf()->toolTip, L"ランダム移動 : 15");
  int asked = 0;
  Edit::EditHooks::get().showNumberDialog = [&](const std::wstring&, const std::wstring&, int32_t& value, int32_t,
                                                int32_t) {
    ++asked;
    value = 30;
    return true;
  };
  clickIcon();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(effect.x.params, (std::vector<double>{30.0}));
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"設定 : 30"); };
  clickAt(*labelOf());
  EXPECT_EQ(asked, 2);
}

// A label scrolled up under the window's header keeps its icon square only where the row is still seen: a press
// or a resting pointer on the hidden part reaches what is drawn there, not the icon.
TEST_F(ItemControlsTest, TheLabelIconIsLiveOnlyWhereItsRowIsSeen) {
  const auto object = showPicture(10);
  for (int i = 0; i < 12; ++i) addFilter(object, i % 2 ? kvtest::names::kShift : kvtest::names::kTone);
  Picture& effect = picture(object);
  Edit::EditCommand::setMovement(object, effect.x, L"直線移動(時間制御)");
  const auto labelOf = [&] { return control<Component::EffectItemNumberControl>(effect.x)->label.get(); };
  ASSERT_TRUE(labelOf()->iconPart.visible);
  int shown = 0;
  Component::SettingWindowHooks::get().showTimeControl = [&](const auto&) { ++shown; };
  const int32_t blockTop = window().pixelRect.top + window().headerHeight;
  const int32_t rowTop = labelOf()->fullRect.top, h = labelOf()->fullRect.height;
  struct Case {
    const char* what;
    int32_t scroll;
    int dy;  // the pointer below the label's top
    bool live;
  };
  const Case cases[] = {
      {"half under the header: the half seen", rowTop - blockTop + h / 2, 3 * h / 4, true},
      {"half under the header: the hidden half", rowTop - blockTop + h / 2, h / 4, false},
      {"just above the block area", rowTop - blockTop + h + 2, h / 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window().scrollTo(c.scroll);
    const Control::TextIconButtonControl& label = *labelOf();
    const Window::Rect& icon = label.iconPart.area;
    ASSERT_EQ(label.fullRect.top, rowTop - c.scroll);
    ASSERT_GT(label.fullRect.top, window().pixelRect.top);  // under the header, not out of the window
    const int x = icon.left + icon.width / 2, y = label.fullRect.top + c.dy;
    Window::ToolTips::hide();
    input->move(x, y);
    EXPECT_EQ(mouse().hoverElement() == &label.iconPart, c.live);
    const int before = shown;
    input->click(x, y);
    EXPECT_EQ(shown, before + (c.live ? 1 : 0));
    input->move(x, y + 1);
    // Resting there: only the seen icon has its tooltip.
    for (int i = 0; i < 120 && !Window::ToolTips::isActive(); ++i) {
      Platform::WindowInput::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Window::ToolTips::isActive() && Window::ToolTips::text() == L"時間制御を編集", c.live);
    input->move(x, window().pixelRect.top + window().pixelRect.height - 5);
  }
  Component::SettingWindowHooks::get().showTimeControl = nullptr;
  Window::ToolTips::hide();
}

TEST_F(ItemControlsTest, ADragWhoseControlGoesMidwayStillClosesItsStep) {
  const auto object = showPicture(10);
  Picture& effect = picture(object);
  auto* x = control<Component::EffectItemNumberControl>(effect.x);
  const int32_t steps = undoSteps();
  const auto [cx, cy] = centre(*x->firstSlider->valueButton);
  input->move(cx, cy);
  input->press(cx, cy);
  for (int d = 10; d <= 40; d += 10) input->move(cx + d, cy);
  ASSERT_TRUE(undo().recording);
  edit().setFocusObject(nullptr);  // the blocks go while the slider is held
  EXPECT_FALSE(undo().recording);
  EXPECT_EQ(undoSteps(), steps + 1);
  input->move(cx + 60, cy);
  input->release(cx + 60, cy);
  EXPECT_EQ(undoSteps(), steps + 1);
  undo().undo();
  EXPECT_EQ(effect.x.values[0], 0);
}
