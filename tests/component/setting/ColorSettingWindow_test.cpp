/*
 * Exercises the colour setting window end to end: each test adds objects through the fixture, aims
 * the window at an effect's colour item by focus or by setTargetItem, then drives it with pointer
 * gestures, direct input calls, menus and undo. Results are read back as the window's target, its
 * new and old colours, slider values, title and the undo step count. Colours are compared as 8-bit
 * bytes, so float differences smaller than one step never fail a check. The window is built after
 * the fixture's own setup and destroyed before its teardown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "component/setting/color/EffectColorCircleControl.h"
#include "component/setting/color/EffectColorInputHSVControl.h"
#include "component/setting/color/EffectColorInputRGBControl.h"
#include "component/setting/color/EffectColorPaletteControl.h"
#include "component/setting/color/EffectColorPreviewControl.h"
#include "component/setting/color/EffectColorSettingComponent.h"
#include "component/setting/color/EffectColorSettingHeader.h"
#include "platform/qt/DialogInput.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/DialogControl.h"
#include "platform/qt/VirtualKey.h"
#include "component/setting/SettingWindowTest.h"
#include "window/ToolTips.h"
#include "window/control/SliderInputControl.h"
#include "window/control/TextControl.h"

using Component::EffectColorSettingComponent;
using Key = Platform::VirtualKey;


namespace {

class ColorSettingWindowTest : public kvtest::SettingWindowFixture {
 protected:
  void SetUp() override {
    SettingWindowFixture::SetUp();
    window = std::make_unique<EffectColorSettingComponent>();
  }
  void TearDown() override {
    // Reset first so the window goes before the services the fixture tears down.
    window.reset();
    SettingWindowFixture::TearDown();
  }

  // A shown window aimed at a new text object's first colour item.
  std::shared_ptr<Edit::Object> aimAtText() {
    // Shown before the focus change because a hidden window drops its target on a focus change
    // (see the first test).
    show(*window);
    auto object = add(kvtest::names::kText, 0);
    edit().setFocusObject(object);
    return object;
  }
  std::wstring title() const { return window->header->title(); }
  // Truncates the window's float colour to bytes the same way the items store it, so every colour
  // check works at 8-bit precision.
  System::ColorRGB24 bytes() const { return System::toRGB24(window->color.r, window->color.g, window->color.b); }
  static System::ColorRGB24 itemBytes(const Effect::EffectItemColor& item) { return {item.red, item.green, item.blue}; }
  // Returns the slider's integer value: hue is in tenths of a degree and saturation in tenths of a
  // percent, so 180 degrees reads 1800 and 100% reads 1000.
  int slider(Component::EffectColorInputBase& input, int row) const { return input.sliders[row]->value; }

  // Drags a slider's value area from its left end by dx pixels (one gesture).
  void dragSlider(Control::SliderInputControl& s, int dx) {
    const Window::Rect& r = s.valueButton->fullRect;
    const int x = r.left + 2, y = r.top + r.height / 2;
    input->move(x, y);
    input->press(x, y);
    for (int step = 1; step <= 4; ++step) input->move(x + dx * step / 4, y);
    input->release(x + dx, y);
  }

  std::unique_ptr<EffectColorSettingComponent> window;
};

}  // namespace

TEST_F(ColorSettingWindowTest, TheFocusAimsTheShownWindowAtTheFirstEffectsFirstColourItem) {
  auto text = aimAtText();
  ASSERT_TRUE(window->target);
  EXPECT_EQ(window->target.item, &first<kvtest::TextObject>(text).color);
  EXPECT_EQ(window->target.effect, text->effects.front());
  // The title joins the object's name with the item's label in brackets.
  EXPECT_EQ(title(), L"テキスト [文字色]");

  // An object whose first effect has no colour item drops the target; the title goes grey.
  auto sound = add(kvtest::names::kSound, 1);
  edit().setFocusObject(sound);
  EXPECT_FALSE(window->target);
  EXPECT_EQ(title(), L"色設定");
  // The brush is compared by pointer to the shared disabled brush, not by colour.
  EXPECT_EQ(window->header->titleText->textBrush, windows().brushes.textDisable.get());

  // Hidden, a focus change drops the target, and showing again brings none back until the focus changes.
  edit().setFocusObject(text);
  ASSERT_TRUE(window->target);
  window->toggleVisible();
  edit().setFocusObject(nullptr);
  EXPECT_FALSE(window->target);
  window->toggleVisible();
  // Showing the window again does not aim it; only the next focus change does.
  EXPECT_FALSE(window->target);
  edit().setFocusObject(text);
  EXPECT_TRUE(window->target);
}

TEST_F(ColorSettingWindowTest, SettingATargetItemTakesItsColourAsOldAndShowsTheWindow) {
  auto figure = add(kvtest::names::kFigure, 0);
  first<kvtest::FigureObject>(figure).color.setColor(255, 128, 0);
  auto& item = first<kvtest::FigureObject>(figure).color;
  ASSERT_TRUE(window->isHidden());
  window->setTargetItem({figure, nullptr, &item});  // the effect is found in the chain
  EXPECT_FALSE(window->isHidden());
  EXPECT_EQ(window->target.effect, figure->effects.front());
  // The window's colour comes from the item, and oldColor is set to the same value so the preview
  // starts with old equal to new.
  EXPECT_EQ(bytes(), (System::ColorRGB24{255, 128, 0}));
  EXPECT_EQ(System::toRGB24(window->oldColor.r, window->oldColor.g, window->oldColor.b), bytes());
  EXPECT_EQ(slider(*window->inputRGB, 1), 128);
  // 255, 128, 0 gives hue 60 × 128 / 255 ≈ 30.12 degrees, which reads 301 in tenths.
  EXPECT_EQ(slider(*window->inputHSV, 0), 301);  // 30.1 degrees, in tenths
  EXPECT_EQ(title(), L"図形 [色]");

  // An item that lies in no effect of the object changes nothing.
  auto text = add(kvtest::names::kText, 1);
  window->setTargetItem({text, nullptr, &first<kvtest::FigureObject>(figure).color});
  // The mismatched item is rejected, so the target still points at the figure.
  EXPECT_EQ(window->target.object, figure);
}

TEST_F(ColorSettingWindowTest, AChangeElsewhereReachesTheWindowWhicheverSettingWindowClosedFirst) {
  auto text = aimAtText();
  auto& item = first<kvtest::TextObject>(text).color;
  // Each write happens inside an update section with rebuild flags set; the window is refreshed
  // when that section ends.
  const auto change = [&](uint8_t red) {
    Edit::UpdateSection section = edit().beginUpdateSection();
    section.setRebuildFlags();
    item.setColor(red, 20, 30);
  };
  change(10);
  EXPECT_EQ(bytes(), (System::ColorRGB24{10, 20, 30}));
  // The object setting window was made first and closes first: the colour window keeps its part of the
  // section's end.
  System::Service<Component::SettingComponent>::release();
  change(40);
  EXPECT_EQ(bytes(), (System::ColorRGB24{40, 20, 30}));
  // With the service acquired again the update still reaches the window.
  System::Service<Component::SettingComponent>::acquire();
  change(50);
  EXPECT_EQ(bytes(), (System::ColorRGB24{50, 20, 30}));
}

TEST_F(ColorSettingWindowTest, ASliderDragWritesTheItemManyTimesAsOneUndoStep) {
  auto text = aimAtText();
  auto& item = first<kvtest::TextObject>(text).color;
  const int32_t before = undoSteps();
  // Row 1 of the RGB input is green.
  dragSlider(*window->inputRGB->sliders[1], 200);
  EXPECT_GT(item.green, 0);
  EXPECT_EQ(item.green, slider(*window->inputRGB, 1));
  // The drag writes the item at every move, yet the step count grows by exactly one.
  EXPECT_EQ(undoSteps(), before + 1);
  undo().undo();
  // The new text object's colour starts with green 0.
  EXPECT_EQ(item.green, 0);
  EXPECT_EQ(slider(*window->inputRGB, 1), 0);  // the section's end refreshed the window
  EXPECT_EQ(bytes(), (System::ColorRGB24{0, 0, 0}));
}

TEST_F(ColorSettingWindowTest, GreyKeepsTheHueAndBlackKeepsHueAndSaturation) {
  aimAtText();
  window->setHSV({0.5f, 1.0f, 1.0f});  // cyan
  EXPECT_EQ(bytes(), (System::ColorRGB24{0, 255, 255}));
  window->inputHSV->changed(1, 0.0);  // S 0: white
  EXPECT_EQ(bytes(), (System::ColorRGB24{255, 255, 255}));
  // White has no hue of its own, but the hue slider keeps the cyan 180 degrees.
  EXPECT_EQ(slider(*window->inputHSV, 0), 1800);
  window->inputHSV->changed(1, 100.0);  // the hue comes back
  EXPECT_EQ(bytes(), (System::ColorRGB24{0, 255, 255}));
  window->inputHSV->changed(2, 0.0);  // V 0: black, H and S stay
  EXPECT_EQ(bytes(), (System::ColorRGB24{0, 0, 0}));
  EXPECT_EQ(slider(*window->inputHSV, 0), 1800);
  // Black keeps both sliders: hue 1800 and saturation 1000.
  EXPECT_EQ(slider(*window->inputHSV, 1), 1000);
  window->inputHSV->changed(0, 360.0);  // 360 degrees is red as 0 is
  window->inputHSV->changed(2, 100.0);
  EXPECT_EQ(bytes(), (System::ColorRGB24{255, 0, 0}));

  // An RGB change to grey re-derives by the keep rules: the hue stays.
  window->setColor({50 / 255.0f, 50 / 255.0f, 100 / 255.0f, 1.0f});
  // 50, 50, 100 has blue as its largest channel, giving hue 240 degrees, which is 2/3 of a turn.
  EXPECT_FLOAT_EQ(window->hsv.h, 2.0f / 3);
  window->inputRGB->changed(2, 50.9);  // truncated to 50
  EXPECT_EQ(bytes(), (System::ColorRGB24{50, 50, 50}));
  EXPECT_FLOAT_EQ(window->hsv.h, 2.0f / 3);
  // A grey has no hue, so the previous hue is kept while saturation drops to 0.
  EXPECT_FLOAT_EQ(window->hsv.s, 0.0f);
}

TEST_F(ColorSettingWindowTest, AColourEqualInEightBitsChangesNothingAndLeavesNoStep) {
  auto text = aimAtText();
  auto& item = first<kvtest::TextObject>(text).color;
  window->setHSV({0.6f, 0.5f, 0.5f});
  const int32_t steps = undoSteps();
  const System::ColorHSV kept = window->hsv;
  // 0.001 is less than one 8-bit step (1/255 ≈ 0.0039), so the bytes do not change and the stored
  // HSV is not derived again.
  window->setColor({window->color.r + 0.001f, window->color.g, window->color.b, 1.0f});
  EXPECT_FLOAT_EQ(window->hsv.h, kept.h);
  window->applyColor();  // the item holds this colour already
  // Applying the same bytes the item already has records no undo step.
  EXPECT_EQ(undoSteps(), steps);
  EXPECT_EQ(itemBytes(item), bytes());
}

TEST_F(ColorSettingWindowTest, AColourThatMayBeNoneBecomesRealAtTheFirstWrite) {
  auto text = aimAtText();
  auto& edge = first<kvtest::TextObject>(text).edge;
  edge.noColor = true;
  window->setTargetItem({text, nullptr, &edge});
  EXPECT_EQ(title(), L"テキスト [影・縁色]");
  // Row 0 is red; the first write clears the item's no-colour state.
  window->inputRGB->changed(0, 200.0);
  EXPECT_FALSE(edge.noColor);
  EXPECT_EQ(itemBytes(edge), (System::ColorRGB24{200, 0, 0}));
  undo().undo();
  // Undo brings back the no-colour state, not just the bytes.
  EXPECT_TRUE(edge.noColor);
}

TEST_F(ColorSettingWindowTest, ACircleDragKeepsItsZoneAndIsOneStep) {
  auto text = aimAtText();
  auto& item = first<kvtest::TextObject>(text).color;
  window->setHSV({0.0f, 1.0f, 1.0f});
  const int32_t before = undoSteps();
  Component::EffectColorCircleControl& circle = *window->circle;
  const Component::ColorCircle& g = circle.geometry;
  ASSERT_GT(g.diameter, 0);
  const Window::Rect& r = circle.fullRect;
  // cx and cy are the circle's centre in window coordinates.
  const int cx = r.left + g.offsetX + g.diameter / 2, cy = r.top + g.offsetY + g.diameter / 2;
  // The middle of the ring's width at the top: for a diameter of 200 and ring width 20 it lies 90
  // pixels above the centre.
  const int ringY = cy - (g.diameter - g.ringWidth) / 2;
  // Press on the ring straight up (hue 60 with the default reference), then drag into the square and to the right.
  input->move(cx, ringY);
  EXPECT_EQ(circle.hoverZone, Component::ColorCircle::kRing);
  input->press(cx, ringY);
  EXPECT_NEAR(window->hsv.h, 60.0f / 360.0f, 0.01f);
  // Moving into the square during the drag keeps the ring as the drag zone, so only the hue
  // follows the pointer.
  input->move(cx, cy - 10);
  // A quarter turn clockwise from the top adds 90 degrees to the 60 at the top.
  input->move(cx + (g.diameter - g.ringWidth) / 2, cy);  // level with the centre, on the right: hue 150
  EXPECT_NEAR(window->hsv.h, 150.0f / 360.0f, 0.01f);
  EXPECT_FLOAT_EQ(window->hsv.s, 1.0f);  // the square was never taken
  input->release(cx + (g.diameter - g.ringWidth) / 2, cy);
  // Releasing clears the drag zone.
  EXPECT_EQ(circle.dragZone, Component::ColorCircle::kNone);
  EXPECT_EQ(undoSteps(), before + 1);
  EXPECT_EQ(itemBytes(item), bytes());

  // The square: its top-left corner is white, one step.
  const int sx = r.left + g.offsetX + g.squareOffset, sy = r.top + g.offsetY + g.squareOffset;
  // Hovering first sets the zone, and the press at the square's corner then picks full value with
  // zero saturation.
  input->move(sx + 1, sy + 1);
  input->press(sx, sy);
  input->release(sx, sy);
  EXPECT_EQ(bytes(), (System::ColorRGB24{255, 255, 255}));
  EXPECT_EQ(undoSteps(), before + 2);
  undo().undo();
  undo().undo();
  // The two undos take off the square click and the ring drag, leaving the red that setHSV wrote
  // before the count was taken.
  EXPECT_EQ(itemBytes(item), (System::ColorRGB24{255, 0, 0}));
}

TEST_F(ColorSettingWindowTest, WithoutATargetTheWindowIsAChooserThatWritesNothing) {
  show(*window);
  const int32_t before = undoSteps();
  dragSlider(*window->inputRGB->sliders[0], 150);
  // The drag changed the window's red channel although there is no item to write.
  EXPECT_GT(bytes()[0], 0);
  clickAt(window->palette->fullRect, 2, 2);  // the first cell
  EXPECT_EQ(bytes(), System::toRGB24(window->palette->palette->colors[0].color.r,
                                     window->palette->palette->colors[0].color.g,
                                     window->palette->palette->colors[0].color.b));
  EXPECT_EQ(undoSteps(), before);
  // With no target the window never starts recording undo.
  EXPECT_FALSE(undo().recording);
}

TEST_F(ColorSettingWindowTest, SwappingOldAndNewIsOneStepThatUndoRestoresInItemAndWindow) {
  auto text = aimAtText();
  auto& item = first<kvtest::TextObject>(text).color;
  window->inputRGB->changed(2, 255.0);  // new blue, old black
  const int32_t before = undoSteps();
  Component::EffectColorPreviewControl& preview = *window->preview;
  const Window::Rect& r = preview.fullRect;
  // The bottom-right corner of the preview lies on the old-colour patch.
  input->move(r.left + r.width - 2, r.top + r.height - 2);
  EXPECT_TRUE(preview.oldColorHovered);
  input->press(r.left + r.width - 2, r.top + r.height - 2);
  input->release(r.left + r.width - 2, r.top + r.height - 2);
  // The swap makes the new colour black and the old colour blue, and writes black into the item.
  EXPECT_EQ(bytes(), (System::ColorRGB24{0, 0, 0}));
  EXPECT_EQ(System::toRGB24(window->oldColor.r, window->oldColor.g, window->oldColor.b),
            (System::ColorRGB24{0, 0, 255}));
  EXPECT_EQ(itemBytes(item), (System::ColorRGB24{0, 0, 0}));
  EXPECT_EQ(undoSteps(), before + 1);
  undo().undo();
  // Undo restores the item and the window's new and old colours together.
  EXPECT_EQ(itemBytes(item), (System::ColorRGB24{0, 0, 255}));
  EXPECT_EQ(bytes(), (System::ColorRGB24{0, 0, 255}));
  EXPECT_EQ(System::toRGB24(window->oldColor.r, window->oldColor.g, window->oldColor.b),
            (System::ColorRGB24{0, 0, 0}));
  undo().redo();
  EXPECT_EQ(bytes(), (System::ColorRGB24{0, 0, 0}));
}

TEST_F(ColorSettingWindowTest, TheTargetMenuListsEveryColourItemOfTheFocusedObject) {
  show(*window);
  // With no focused object, clicking the title shows a tooltip instead of a menu.
  clickAt(window->header->titleText->fullRect);
  EXPECT_EQ(Window::ToolTips::text(), L"設定対象のオブジェクトをフォーカスすると表示されます");

  auto text = add(kvtest::names::kText, 0);
  // The border effect becomes the text's third effect, index 2.
  text->effects.push_back(registry().createEffect(kvtest::names::kBorder));
  edit().setFocusObject(text);
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"縁取り [縁色]"); };
  clickAt(window->header->titleText->fullRect);
  ASSERT_EQ(prompt.menus.size(), 1u);
  // The menu lists every colour item of every effect in chain order, and the current target is
  // tagged as checked.
  EXPECT_EQ(prompt.menus[0], (std::vector<std::string>{"テキスト [文字色] [checked]", "テキスト [影・縁色]",
                                                       "縁取り [縁色]"}));
  EXPECT_EQ(window->target.effect, text->effects[2]);
  EXPECT_EQ(title(), L"縁取り [縁色]");

  auto sound = add(kvtest::names::kSound, 1);
  edit().setFocusObject(sound);
  clickAt(window->header->titleText->fullRect);
  EXPECT_EQ(Window::ToolTips::text(), L"色の設定対象項目がありません");
  // An object with no colour items gets a tooltip and no new menu, so only the earlier menu is
  // recorded.
  EXPECT_EQ(prompt.menus.size(), 1u);
}

TEST_F(ColorSettingWindowTest, ANarrowWindowShowsOnlyTheRgbInput) {
  show(*window);
  EXPECT_GT(window->inputHSV->visibleRect.width, 0);
  // Laid out at 150 pixels: 3M + P + two columns of the sliders' minimum do not fit.
  window->pixelRect = {window->pixelRect.left, window->pixelRect.top, 150, window->pixelRect.height};
  // procMove lays the window out again at the new width.
  window->procMove();
  // A zero area means the HSV input is hidden, and its sliders with it.
  EXPECT_EQ(window->inputHSV->visibleRect.width * window->inputHSV->visibleRect.height, 0);
  EXPECT_EQ(window->inputHSV->sliders[0]->visibleRect.width * window->inputHSV->sliders[0]->visibleRect.height, 0);
  // The RGB input stretches to the window's right edge minus the margin.
  EXPECT_EQ(window->inputRGB->fullRect.left + window->inputRGB->fullRect.width,
            window->pixelRect.left + 150 - window->marginWidth);
  // The circle and the palette share the second row, each a square.
  EXPECT_EQ(window->circle->fullRect.width, window->circle->fullRect.height);
  EXPECT_EQ(window->palette->fullRect.top, window->circle->fullRect.top);
}

TEST_F(ColorSettingWindowTest, TheReferenceAngleDialogTurnsTheRing) {
  show(*window);
  // The dialog script writes "0" into each edit control and confirms with Return.
  Platform::DialogInput::whenShown([](Platform::DialogWindow& dialog) {
    for (const auto& control : dialog.controls())
      if (control->kind() == Platform::DialogControl::Kind::Edit) control->setText(L"0");
    Platform::DialogInput::key(dialog, Key::Return);
  });
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) {
    return kvtest::menuItemId(menu, L"オプション/カラーサークルの基準角度");
  };
  // The context menu opens the reference-angle dialog through the chosen menu item.
  window->procContextMenu(10, 10);
  EXPECT_EQ(window->circleAngle, 0);
  // With the reference 0, the top of the ring is red.
  window->circle->updatePicture();
  const Media::ImageBuffer& picture = window->circle->picture();
  const Component::ColorCircle& g = window->circle->geometry;
  // The pixel in the middle of the ring's width at the top centre; each row holds 4 bytes per
  // pixel.
  const uint8_t* top = picture.row(static_cast<uint32_t>(g.ringWidth / 2)) + static_cast<size_t>(g.diameter / 2) * 4;
  EXPECT_EQ(top[0], 255);
  // The first channel is full and the second nearly empty.
  EXPECT_LT(top[1], 8);
}
