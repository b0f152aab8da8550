#include "component/setting/time/EffectTimeSettingComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "component/setting/SettingWindowHooks.h"
#include "component/setting/time/EffectTimeSettingControl.h"
#include "component/setting/time/EffectTimeSettingHeader.h"
#include "edit/EditCommand.h"
#include "effect/EffectTestSupport.h"
#include "media/draw/StyleColor.h"
#include "platform/qt/DialogInput.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/DrawSurface.h"
#include "component/setting/SettingTestSupport.h"
#include "support/TestEnv.h"
#include "system/FileName.h"
#include "window/StyleBrushSet.h"
#include "window/ToolTips.h"
#include "window/dialog/DialogTemplate.h"

namespace {

using Component::EffectTimeSettingComponent;
using Effect::EffectItemNumber;
using Lines = std::vector<std::string>;
namespace names = kvtest::names;

constexpr wchar_t kTimed[] = L"直線移動(時間制御)";

// The window services, the setting tests' effects, the edit service and the time-control window shown over the
// whole layout extent.
class TimeSettingTest : public kvtest::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    waitUntilActive();
    Edit::EditHooks::get() = {};
    Effect::EffectService::setCatalogue({&kvtest::registerSettingEffects, {}, {}});
    System::Service<Effect::EffectService>::acquire();
    System::Service<Edit::EditService>::acquire();
    System::Service<EffectTimeSettingComponent>::acquire();
    setLayoutExtent(800, 600);
    EffectTimeSettingComponent& w = window();
    w.left = w.top = 0.0f;
    w.right = w.bottom = 1.0f;
    w.setVisible(true);
    windows().relayout();
  }
  void TearDown() override {
    System::Service<EffectTimeSettingComponent>::release();
    System::Service<Edit::EditService>::release();
    System::Service<Effect::EffectService>::release();
    Edit::EditHooks::get() = {};
    WindowFixture::TearDown();
  }

  static EffectTimeSettingComponent& window() { return *EffectTimeSettingComponent::instance(); }
  static Component::EffectTimeSettingControl& curve() { return *window().curveControl; }
  static Edit::EditService& edit() { return *System::Service<Edit::EditService>::get(); }
  static Edit::Scene& scene() { return *edit().getCurrentScene(); }
  static int32_t undoSteps() { return scene().undoHistory.getStepCount() - scene().undoHistory.undoneCount; }
  static EffectItemNumber* targetItem() { return curve().itemTarget.item; }
  static const std::wstring& title() { return window().header->title->text; }

  // A picture 0..100 on layer 0 whose output's X (linked with Y and Z) moves under time control from 0 to 100.
  std::shared_ptr<Edit::Object> timedPicture() {
    std::shared_ptr<Edit::Object> object;
    {
      Edit::UpdateSection section = edit().beginUpdateSection();
      section.relayout = true;
      object = scene().createObjectByName(names::kPicture, 0, 0, 100);
    }
    Edit::EditCommand::setMovement(object, output(object).x, kTimed);
    output(object).x.setValueAt(0.0, 0);
    output(object).x.setValueAt(100.0, 1);
    return object;
  }
  static Effect::BasicOutput& output(const std::shared_ptr<Edit::Object>& object) {
    return dynamic_cast<Effect::BasicOutput&>(*object->effects[1]);
  }
  static kvtest::Picture& picture(const std::shared_ptr<Edit::Object>& object) {
    return dynamic_cast<kvtest::Picture&>(*object->effects[0]);
  }
  // The value the renderer takes from an item at a frame of the object.
  static double valueAt(const std::shared_ptr<Edit::Object>& object, EffectItemNumber& item, int32_t frame) {
    kvtest::ObjectAt at(object->start, object->end, object->sectionOffsets);
    return item.getValue(at.at(frame));
  }
  // A point of the curve in client pixels.
  static std::pair<int, int> pixelOf(double x, double y) {
    const auto p = curve().curve.toPixel(x, y);
    return {curve().fullRect.left + static_cast<int>(p.x), curve().fullRect.top + static_cast<int>(p.y)};
  }
  void dragFrom(std::pair<int, int> from, int dx, int dy) {
    input->move(from.first, from.second);
    input->press(from.first, from.second);
    for (int step = 1; step <= 4; ++step) input->move(from.first + dx * step / 4, from.second + dy * step / 4);
    input->release(from.first + dx, from.second + dy);
  }
  // Right-clicks a point of the curve and chooses an entry of the menu (none: closes it); the menu's lines.
  Lines contextMenu(std::pair<int, int> at, const std::wstring& choice) {
    input->move(at.first, at.second);
    prompt.chooseMenuItem = [choice](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, choice); };
    input->click(at.first, at.second, Platform::WindowInput::Right);
    prompt.chooseMenuItem = nullptr;
    return prompt.menus.empty() ? Lines{} : prompt.menus.back();
  }
  static uint32_t styleColor(const char* key) {
    const System::ColorRGBA c = Resource::StyleColor::colorOf(Resource::StyleColor::value(key));
    auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
    return 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
  }
};

TEST_F(TimeSettingTest, TheTargetFollowsTheFocusTheMenuTheNumberControlAndTheMovementCommand) {
  window().showWindowTargetMovement = 0;
  const auto object = timedPicture();
  EXPECT_EQ(targetItem(), nullptr);  // the movement command alone, with the setting off
  EXPECT_EQ(title(), L"時間制御");
  EXPECT_EQ(window().header->title->textBrush, window().brushes.textDisable.get());

  // Focus: the first time-controlled item of the second effect, as the input's first is a source.
  edit().setFocusObject(object);
  EXPECT_EQ(targetItem(), &output(object).x);
  EXPECT_EQ(title(), L"テスト画像 [X,Y,Z] 直線移動(時間制御)");  // an output goes by its source's name
  EXPECT_EQ(window().header->title->textBrush, window().brushes.text.get());

  // The target menu offers one entry per link group, by the member it lists first.
  Edit::EditCommand::setMovement(object, picture(object).y, kTimed);
  const auto& header = *window().header;
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"テスト画像 [Y]"); };
  input->click(header.fullRect.left + header.fullRect.height + 10, header.fullRect.top + header.fullRect.height / 2);
  ASSERT_EQ(prompt.menus.size(), 1u);
  EXPECT_EQ(prompt.menus[0], (Lines{"テスト画像 [Y] [radio]", "テスト画像 [X,Y,Z] [checked] [radio]"}));
  EXPECT_EQ(targetItem(), &picture(object).y);

  // Hidden, the window drops its target on a focus change; the number control's request shows it again.
  window().close();
  EXPECT_TRUE(window().isHidden());
  edit().setFocusObject(nullptr);
  EXPECT_EQ(targetItem(), nullptr);
  Component::SettingWindowHooks::get().showTimeControl({object, object->effects[1], &output(object).z});
  EXPECT_FALSE(window().isHidden());
  EXPECT_EQ(targetItem(), &output(object).z);
  EXPECT_EQ(title(), L"テスト画像 [Z,X,Y] 直線移動(時間制御)");

  // With the setting on, giving an item a time-controlled movement shows the window on it.
  window().close();
  window().showWindowTargetMovement = 1;
  Edit::EditCommand::setMovement(object, picture(object).x, kTimed);
  EXPECT_FALSE(window().isHidden());
  EXPECT_EQ(targetItem(), &picture(object).x);

  // An undo that takes the time control away leaves the window without a target.
  edit().getUndoService().undo();
  EXPECT_EQ(targetItem(), nullptr);
  EXPECT_EQ(title(), L"時間制御");
}

TEST_F(TimeSettingTest, ADragIsOneUndoStepThatChangesTheRenderedValueOfEveryLinkedItem) {
  const auto object = timedPicture();
  edit().setFocusObject(object);
  Effect::BasicOutput& out = output(object);
  ASSERT_EQ(targetItem(), &out.x);
  EXPECT_NEAR(valueAt(object, out.x, 50), 50.0, 1e-9);
  const int32_t steps = undoSteps();

  // The first anchor's handle pulled flat to the right: a slow start.
  const auto handle = pixelOf(0.25, 0.25);
  dragFrom(handle, 30, 30);
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_FALSE(edit().getUndoService().recording);
  ASSERT_EQ(out.x.timeCurve.size(), 4u);
  EXPECT_EQ(out.y.timeCurve, out.x.timeCurve);
  EXPECT_EQ(out.z.timeCurve, out.x.timeCurve);
  EXPECT_LT(valueAt(object, out.x, 50), 48.0);
  EXPECT_EQ(curve().curve.makeValues(), out.x.timeCurve);

  edit().getUndoService().undo();
  EXPECT_TRUE(out.x.timeCurve.empty());
  EXPECT_NEAR(valueAt(object, out.x, 50), 50.0, 1e-9);
  EXPECT_NEAR(curve().curve.anchors[0].dx, 0.25, 1e-12);  // the editor follows the undo
}

TEST_F(TimeSettingTest, TheContextMenuAddsDeletesCopiesAndPastesAsOneStepEach) {
  const auto object = timedPicture();
  edit().setFocusObject(object);
  EffectItemNumber& x = output(object).x;

  // Over an end anchor nothing can be deleted.
  const Lines menu = contextMenu(pixelOf(0, 0), L"");
  ASSERT_GE(menu.size(), 6u);
  EXPECT_EQ(Lines(menu.begin(), menu.begin() + 6),
            (Lines{"制御点を追加", "制御点を削除 [grey]", "-", "コピー", "貼り付け", "-"}));
  EXPECT_EQ(menu[6], "オプション >");

  int32_t steps = undoSteps();
  contextMenu(pixelOf(0.5, 0.8), L"制御点を追加");
  EXPECT_EQ(undoSteps(), ++steps);
  ASSERT_EQ(curve().curve.anchors.size(), 3u);
  EXPECT_NEAR(curve().curve.anchors[1].x, 0.5, 0.02);
  EXPECT_NEAR(curve().curve.anchors[1].y, 0.8, 0.02);
  EXPECT_EQ(x.timeCurve.size(), 12u);

  contextMenu(pixelOf(0.5, 0.5), L"コピー");  // away from the new anchor: nothing hovered
  EXPECT_EQ(undoSteps(), steps);
  const auto inner = pixelOf(curve().curve.anchors[1].x, curve().curve.anchors[1].y);
  contextMenu(inner, L"制御点を削除");
  EXPECT_EQ(undoSteps(), ++steps);
  EXPECT_EQ(curve().curve.anchors.size(), 2u);
  EXPECT_TRUE(x.timeCurve.empty());

  contextMenu(pixelOf(0.5, 0.5), L"貼り付け");
  EXPECT_EQ(undoSteps(), ++steps);
  EXPECT_EQ(x.timeCurve.size(), 12u);
  EXPECT_EQ(curve().curve.anchors.size(), 3u);

  // Pasting an empty copy takes the curve away and shows the straight default.
  curve().copyBuffer.clear();
  contextMenu(pixelOf(0.5, 0.5), L"貼り付け");
  EXPECT_EQ(undoSteps(), ++steps);
  EXPECT_TRUE(x.timeCurve.empty());
  EXPECT_EQ(curve().curve.anchors.size(), 2u);
}

// Whatever rebuilds the anchors (a paste, an undo, another target) forgets the one that was under the pointer: a
// press that follows without a move seeks rather than dragging an anchor that is gone.
TEST_F(TimeSettingTest, ARebuiltCurveForgetsTheAnchorUnderThePointer) {
  const auto object = timedPicture();
  {
    Edit::UpdateSection section = edit().beginUpdateSection();
    scene().length = 1000;
  }
  edit().setFocusObject(object);
  const std::vector<double> dipping{0, 0, 0.1, 0, 0.5, 0.5, 0.1, 0, 1, 0, 0.1, 0};  // the last anchor at (1, 0)
  const auto last = pixelOf(1.0, 0.0);
  const struct {
    const char* way;
    std::function<void()> rebuild;
  } ways[] = {
      {"paste", [&] { contextMenu(last, L"貼り付け"); }},
      {"undo", [&] { edit().getUndoService().undo(); }},
      {"another target", [&] { Edit::EditCommand::setMovement(object, picture(object).y, kTimed); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    curve().copyBuffer.clear();
    window().setTarget(object, &output(object).x);
    curve().applyValues(dipping);
    edit().setCurrentFrame(0);
    input->move(last.first - 30, last.second - 30);
    input->move(last.first, last.second);
    ASSERT_EQ(curve().hover, (Component::TimeControlCurve::Hover{1, 2}));
    w.rebuild();
    ASSERT_EQ(curve().curve.anchors.size(), 2u);
    EXPECT_EQ(curve().hover, Component::TimeControlCurve::Hover{});
    const int32_t steps = undoSteps();
    input->press(last.first, last.second);
    EXPECT_EQ(curve().drag.kind, 0);
    EXPECT_EQ(scene().cursorFrame, 100);
    input->release(last.first, last.second);
    EXPECT_EQ(undoSteps(), steps);
  }
}

// A stored curve may hold a handle far outside the plot; the anchors stay within reach.
TEST_F(TimeSettingTest, AFarHandleLeavesTheEndAnchorToThePointer) {
  const auto object = timedPicture();
  edit().setFocusObject(object);
  curve().applyValues({0, 0, 1e10, 0, 1, 1, 0.25, 0.25});
  const auto last = pixelOf(1.0, 1.0);
  input->move(last.first, last.second);
  EXPECT_EQ(curve().hover, (Component::TimeControlCurve::Hover{1, 1}));
  dragFrom(last, 0, 20);
  EXPECT_LT(curve().curve.anchors[1].y, 1.0);
  EXPECT_EQ(curve().curve.anchors[0].dx, 1e10);
}

TEST_F(TimeSettingTest, APressOnThePlotSeeksAndTheCurveIsDrawn) {
  const auto object = timedPicture();
  {
    Edit::UpdateSection section = edit().beginUpdateSection();
    scene().length = 1000;
  }
  edit().setFocusObject(object);
  const auto at = pixelOf(0.3, 0.9);
  input->move(at.first, at.second);
  input->click(at.first, at.second);
  EXPECT_EQ(scene().cursorFrame, 30);
  EXPECT_FLOAT_EQ(curve().cursorFraction, 0.3f);

  // The plot, the curve's anchors and the cursor line in their style colours.
  const auto pixel = [](std::pair<int, int> p) { return windows().target->pixel(p.first, p.second); };
  EXPECT_EQ(pixel(pixelOf(0.0, 0.0)), styleColor("Anchor"));
  EXPECT_EQ(pixel(pixelOf(0.8, 0.3)), styleColor("Grouping"));
  const std::pair<int, int> cursorLine{
      curve().fullRect.left + 10 + static_cast<int>(std::lroundf(curve().curve.plotWidth * 0.3f)),
      curve().fullRect.top + 3};
  EXPECT_EQ(pixel(cursorLine), styleColor("FrameCursor"));

  // A frame outside the object: no cursor line.
  edit().setCurrentFrame(500);
  EXPECT_FLOAT_EQ(curve().cursorFraction, -1.0f);
  EXPECT_EQ(pixel(cursorLine), styleColor("Background"));
}

TEST_F(TimeSettingTest, PresetsApplyAndTheCurrentCurveIsSavedAsOne) {
  const auto& button = *window().header->presetButton;
  const int bx = button.fullRect.left + button.fullRect.width / 2, by = button.fullRect.top + button.fullRect.height / 2;
  input->move(bx, by);
  input->click(bx, by);
  EXPECT_EQ(Window::ToolTips::text(), L"時間制御の設定対象を選択すると表示されます");

  const auto object = timedPicture();
  edit().setFocusObject(object);
  auto& presets = Effect::EffectService::instance()->movementParamsManager;
  kvtest::TempDir dir;
  kvtest::writeFile(dir.file("curves.params"), "ease=0.6,0,0.1,0.5\r\nbad=1,2,3\r\n");
  presets.params.clear();
  presets.registerMovementParams(System::utf8ToWide(dir.file("curves.params")), false);
  const int32_t steps = undoSteps();
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"ease@curves"); };
  input->click(bx, by);
  ASSERT_FALSE(prompt.menus.empty());
  EXPECT_EQ(prompt.menus.back(), (Lines{"ease@curves", "bad@curves", "-", "現在の設定でプリセットを作成"}));
  EXPECT_EQ(output(object).x.timeCurve, (std::vector<double>{0.6, 0, 0.1, 0.5}));
  EXPECT_EQ(undoSteps(), steps + 1);

  // A preset of three values is written as it is and shows the straight default, as the item then has no curve.
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"bad@curves"); };
  input->click(bx, by);
  EXPECT_EQ(output(object).x.timeCurve.size(), 3u);
  EXPECT_EQ(curve().curve.anchors.size(), 2u);
  EXPECT_NEAR(valueAt(object, output(object).x, 50), 50.0, 1e-9);

  // The current curve as a new preset, with its label.
  curve().applyValues({0.6, 0, 0.1, 0.5});
  Platform::DialogInput::whenShown([](Platform::DialogWindow& dialog) {
    for (const auto& control : dialog.controls()) {
      if (control->kind() == Platform::DialogControl::Kind::Edit) control->setText(L"ゆっくり");
      if (control->kind() == Platform::DialogControl::Kind::ComboBox) control->setText(L"自作");
    }
    for (const auto& control : dialog.controls()) {
      if (control->kind() == Platform::DialogControl::Kind::Button && control->id() == Dialog::DialogTemplate::kOkId)
        Platform::DialogInput::click(*control);
    }
  });
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) {
    return kvtest::menuItemId(menu, L"現在の設定でプリセットを作成");
  };
  input->click(bx, by);
  const std::wstring path = System::FileName::getExpandedPath(L"%Default%/ゆっくり.params");
  EXPECT_EQ(kvtest::readFile(System::wideToUtf8(path)), "params=0.6,0,0.1,0.5\r\n");
  Effect::MovementParamsDefine* saved = presets.findMovementParams(L"ゆっくり");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->label, L"自作");
  System::File::removeFile(path);
}

}  // namespace
