#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "component/setting/SettingTestSupport.h"
#include "component/setting/color/EffectColorSettingComponent.h"
#include "component/setting/item/EffectItemColorControl.h"
#include "component/setting/item/EffectItemComboFileControl.h"
#include "component/setting/item/EffectItemFileControl.h"
#include "component/setting/item/EffectItemMaskSelectControl.h"
#include "component/setting/item/EffectItemSceneControl.h"
#include "component/setting/item/EffectItemSelectButtonControl.h"
#include "component/setting/item/EffectItemSelectControl.h"
#include "component/setting/item/EffectItemStringControl.h"
#include "component/setting/item/EffectItemTextControl.h"
#include "platform/qt/DialogInput.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/PopupList.h"
#include "platform/qt/VirtualKey.h"
#include "support/TestEnv.h"
#include "system/FileName.h"
#include "window/ListBox.h"
#include "window/ToolTips.h"
#include "window/control/ControlTest.h"
#include "window/menu/Shortcut.h"

namespace {

using kvtest::Choices;
using kvtest::Picture;
using Input = Platform::WindowInput;
using Key = Platform::VirtualKey;

class ChoiceControlsTest : public kvtest::SettingFixture {
 protected:
  // A focused object of the choices effect, its block scrolled so that the item's row is in view.
  std::shared_ptr<Edit::Object> showChoices() {
    auto object = add(kvtest::names::kChoices, 0, 0, 99);
    edit().setFocusObject(object);
    return object;
  }
  static Choices& choices(const std::shared_ptr<Edit::Object>& object) {
    return dynamic_cast<Choices&>(*object->effects.front());
  }
  static Picture& picture(const std::shared_ptr<Edit::Object>& object) {
    return dynamic_cast<Picture&>(*object->effects.front());
  }
  // The item's control, its row scrolled into the window's view.
  template <class Control>
  Control& shown(const Effect::EffectItem& item) {
    Control* found = control<Control>(item);
    EXPECT_NE(found, nullptr);
    const int top = window().pixelRect.top + window().headerHeight + 4;
    const int delta = found->fullRect.top - top;
    if (delta != 0) window().setScrollPosition(window().scrollBar->viewStart + delta);
    return *control<Control>(item);
  }
  // Types into a hex input: a click opens it with its text selected, the characters replace it, Enter leaves.
  void typeHex(Control::ButtonInputControl& hex, const std::wstring& text) {
    clickAt(*hex.button);
    ASSERT_TRUE(hex.isEditing());
    input->keyDown(Key::Back, L"\b");
    for (wchar_t c : text) input->keyDown(0, std::wstring(1, c));
    input->keyDown(Key::Return, L"\r");
  }
  static System::ColorRGB24 bytes(const Effect::EffectItemColor& item) { return {item.red, item.green, item.blue}; }
};

}  // namespace

TEST_F(ChoiceControlsTest, ATypedColourReachesEverySelectedPictureAsOneStep) {
  System::Service<Component::EffectColorSettingComponent>::acquire();
  auto a = add(kvtest::names::kPicture, 0, 0, 99);
  auto b = add(kvtest::names::kPicture, 1, 0, 99);
  auto c = add(kvtest::names::kPicture, 2, 0, 99);
  auto other = add(kvtest::names::kFigure, 3, 0, 99);  // another effect at the same place: left alone
  select({a, b, c, other});
  edit().setFocusObject(a);
  Component::EffectColorSettingComponent& colors = *System::Service<Component::EffectColorSettingComponent>::get();
  // The colour window edits this item (its label's icon); shown, it takes room from the setting window.
  control<Component::EffectItemColorControl>(picture(a).color)->label->onIconClick(
      *control<Component::EffectItemColorControl>(picture(a).color)->label);
  ASSERT_EQ(colors.target.item, &picture(a).color);
  auto& control = shown<Component::EffectItemColorControl>(picture(a).color);

  const int32_t before = undoSteps();
  typeHex(*control.hex, L"ff8000");
  for (const auto& object : {a, b, c}) EXPECT_EQ(bytes(picture(object).color), (System::ColorRGB24{255, 128, 0}));
  EXPECT_EQ(bytes(dynamic_cast<kvtest::FigureObject&>(*other->effects.front()).color), (System::ColorRGB24{0, 0, 0}));
  EXPECT_EQ(undoSteps(), before + 1);
  EXPECT_EQ(System::toRGB24(colors.color.r, colors.color.g, colors.color.b), (System::ColorRGB24{255, 128, 0}));
  EXPECT_EQ(control.rgbText->text, L"255,128,0");
  undo().undo();  // the blocks are built again
  for (const auto& object : {a, b, c}) EXPECT_EQ(bytes(picture(object).color), (System::ColorRGB24{0, 0, 0}));

  // Only hexadecimal digits are taken: "1z2y3x" keeps "123", which is no colour; "zz0000" is "0000".
  auto& again = shown<Component::EffectItemColorControl>(picture(a).color);
  for (const wchar_t* text : {L"1z2y3x", L"zz0000", L""}) {
    typeHex(*again.hex, text);
    EXPECT_EQ(bytes(picture(a).color), (System::ColorRGB24{0, 0, 0})) << std::wstring(text).size();
  }
  EXPECT_EQ(undoSteps(), before);  // the undo above left the step to redo; none of these made one
  EXPECT_EQ(again.hex->valueText, L"000000");
  System::Service<Component::EffectColorSettingComponent>::release();
}

TEST_F(ChoiceControlsTest, AColourThatMayBeNoneIsClearedByAnEmptyTextAndACancelledPickKeepsIt) {
  auto object = showChoices();
  Effect::EffectItemColor& edge = choices(object).edge;
  auto& control = shown<Component::EffectItemColorControl>(edge);
  typeHex(*control.hex, L"102030");
  EXPECT_EQ(bytes(edge), (System::ColorRGB24{0x10, 0x20, 0x30}));
  typeHex(*control.hex, L"");
  EXPECT_TRUE(edge.noColor);
  EXPECT_EQ(control.hex->valueText, L"");
  EXPECT_EQ(control.hex->placeholderText, L"未指定");
  EXPECT_EQ(control.rgbText->text, L"");

  // A pick that ends without a colour leaves the item as it was, and no step.
  typeHex(*control.hex, L"405060");
  const int32_t before = undoSteps();
  clickAt(*control.pick);
  EXPECT_TRUE(control.pickMode);
  EXPECT_EQ(control.rgbText->text, L"マウスクリックで色を取得");
  input->keyDown(Key::Escape);
  EXPECT_FALSE(control.pickMode);
  EXPECT_FALSE(edge.noColor);
  EXPECT_EQ(bytes(edge), (System::ColorRGB24{0x40, 0x50, 0x60}));
  EXPECT_EQ(undoSteps(), before);
  EXPECT_EQ(control.rgbText->text, L"64,80,96");

  // A preset colour is one step of the target alone.
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"red"); };
  clickAt(*control.label);
  EXPECT_EQ(bytes(edge), (System::ColorRGB24{255, 0, 0}));
  EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(ChoiceControlsTest, AStringTakesNoLineBreakAndEachKeystrokeIsAStep) {
  kvtest::TestClipboard clipboard;
  auto object = showChoices();
  auto& field = shown<Component::EffectItemStringControl>(choices(object).name);
  EXPECT_EQ(field.edit->text, L"abc");
  clickAt(*field.edit);
  const int32_t before = undoSteps();
  input->keyDown(Key::End);
  for (wchar_t c : std::wstring(L"xyz")) input->keyDown(0, std::wstring(1, c));
  EXPECT_EQ(choices(object).name.text, L"abcxyz");
  EXPECT_EQ(undoSteps(), before + 3);
  clipboard.setText(L"a\r\nb");
  input->keyDown('V', L"\x16", Input::Control);
  EXPECT_EQ(choices(object).name.text, L"abcxyzab");
  EXPECT_EQ(choices(object).itemEvents, 0);  // a string edit is not told
  undo().undo();  // the blocks are built again from the item
  EXPECT_EQ(control<Component::EffectItemStringControl>(choices(object).name)->edit->text, L"abcxyz");
}

TEST_F(ChoiceControlsTest, ATextControlUndoesItsOwnKeystrokesAndShowsEditsOfTheSameLength) {
  System::Service<Window::Shortcut>::acquire();
  Window::Shortcut& shortcuts = *System::Service<Window::Shortcut>::get();
  shortcuts.registerCommand(L"編集:元に戻す", Window::Shortcut::kCtrl | 'Z', nullptr, 0);
  auto object = showChoices();
  Effect::EffectItemText& body = choices(object).body;
  auto& control = shown<Component::EffectItemTextControl>(body);
  EXPECT_EQ(control.fullRect.height, 4 * Window::StyleMetrics::settingItemRowHeight);
  clickAt(*control.edit);
  input->keyDown(0, L"p");
  input->keyDown(0, L"q");
  EXPECT_EQ(body.text, L"pq");
  EXPECT_EQ(choices(object).itemEvents, 2);
  input->keyDown('Z', L"\x1a", Input::Control);
  EXPECT_EQ(body.text, L"p");
  EXPECT_EQ(control.edit->text, L"p");

  // An edit elsewhere that keeps the length shows at the next paint.
  body.text = L"r";
  control.procPaint();
  EXPECT_EQ(control.edit->text, L"r");
  System::Service<Window::Shortcut>::release();
}

TEST_F(ChoiceControlsTest, ATextControlKeepsTheItemsOwnLineEnds) {
  auto object = showChoices();
  Effect::EffectItemText& body = choices(object).body;
  // The box shows line feeds; what is typed goes back with the line end the item uses.
  for (const std::wstring end : {L"\r\n", L"\r", L"\n"}) {
    SCOPED_TRACE(end.size() == 2 ? "CR LF" : end == L"\r" ? "CR" : "LF");
    body.text = L"a" + end + L"b";
    auto& control = shown<Component::EffectItemTextControl>(body);
    control.procPaint();
    EXPECT_EQ(control.edit->text, L"a\nb");
    clickAt(*control.edit);
    input->keyDown(Key::End, L"", Input::Control);
    input->keyDown(0, L"x");
    input->keyDown(Key::Return, L"\r");
    EXPECT_EQ(body.text, L"a" + end + L"bx" + end);
  }

  // Nothing new is found at a repaint of CR LF lines: the box stays where its scroll bar put it.
  auto& control = shown<Component::EffectItemTextControl>(body);
  body.text.clear();
  for (int i = 0; i < 30; ++i) body.text += L"line\r\n";
  control.procPaint();
  control.scrollBar->onScroll(*control.scrollBar, 40);
  ASSERT_EQ(control.edit->scrollY, 40);
  control.procPaint();
  EXPECT_EQ(control.edit->scrollY, 40);
}

TEST_F(ChoiceControlsTest, TheDropDownOpensOnTheCurrentOptionAndTheWheelCommitsPerNotch) {
  auto object = showChoices();
  Effect::EffectItemSelect& mode = choices(object).mode;  // options 0, 2, 5; value 2
  auto& control = shown<Component::EffectItemSelectControl>(mode);
  EXPECT_EQ(control.valueButton->caption, L"二");
  // The wheel over a closed list changes nothing.
  const auto [x, y] = centre(*control.valueButton);
  input->move(x, y);
  input->wheel(x, y, -120);
  EXPECT_EQ(mode.value, 2);

  clickAt(*control.valueButton);
  ASSERT_TRUE(Window::ListBox::isOpen());
  EXPECT_EQ(Window::ListBox::selectedIndex(), 1);
  // Over the open list itself the wheel only scrolls it.
  Platform::PopupList& list = *Window::ListBox::list();
  int listX = list.x() + 10, listY = list.y() + 5;
  windows().window()->screenToClient(listX, listY);
  input->systemWheel(listX, listY, -120);
  EXPECT_EQ(mode.value, 2);
  // Over the button, turns taking the window system's road (the open popup holds the pointer) commit one entry
  // per notch (after a pause: a turn just after one over another element would go on scrolling that one).
  mouse().doubleClickTime = 20;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const int32_t before = undoSteps();
  for (int notch = 0; notch < 3; ++notch) input->systemWheel(x, y, -120);
  EXPECT_EQ(mode.value, 5);  // stops at the last entry
  EXPECT_EQ(undoSteps(), before + 1);  // 5, then 5 again: no change, no step
  EXPECT_EQ(control.valueButton->caption, L"五");
  EXPECT_GE(choices(object).itemEvents, 1);
  input->systemWheel(x, y, 120);
  EXPECT_EQ(mode.value, 2);
  EXPECT_TRUE(Window::ListBox::isOpen());
  Window::ListBox::close();
  control.select(7);  // not an option: the smallest
  EXPECT_EQ(mode.value, 0);
}

TEST_F(ChoiceControlsTest, ACtrlChoiceKeepsTheListOpenUntilItRebuildsTheControlThatOwnsIt) {
  auto object = showChoices();
  Effect::EffectItemSelect& mode = choices(object).mode;  // options 0, 2, 5; value 2
  const auto rowY = [](int row) {
    const int h = Window::ListBox::list()->itemHeight();
    return 2 + row * h + h / 2;
  };
  clickAt(*shown<Component::EffectItemSelectControl>(mode).valueButton);
  Input::clickPopup(20, rowY(0), Input::Control);
  EXPECT_EQ(mode.value, 0);
  EXPECT_TRUE(Window::ListBox::isOpen());
  Window::ListBox::close();

  // The choice rebuilds the block: the control that owns the list goes, and the list with it.
  choices(object).rebuildOnEdit = true;
  clickAt(*shown<Component::EffectItemSelectControl>(mode).valueButton);
  Input::clickPopup(20, rowY(2), Input::Control);
  EXPECT_EQ(mode.value, 5);
  ASSERT_FALSE(Window::ListBox::isOpen());
  Input::clickPopup(20, rowY(1), Input::Control);  // nothing left to reach
  EXPECT_EQ(mode.value, 5);
  EXPECT_EQ(shown<Component::EffectItemSelectControl>(mode).valueButton->caption, L"五");

  // So does a wheel notch over the button whose choice rebuilds it.
  auto& again = shown<Component::EffectItemSelectControl>(mode);
  const auto [x, y] = centre(*again.valueButton);
  input->move(x, y + 1);  // the new button is under the pointer once it moves
  clickAt(*again.valueButton);
  ASSERT_TRUE(Window::ListBox::isOpen());
  mouse().doubleClickTime = 20;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  input->systemWheel(x, y, 120);
  EXPECT_EQ(mode.value, 2);
  EXPECT_FALSE(Window::ListBox::isOpen());
}

TEST_F(ChoiceControlsTest, AComboFileShowsTheFileNameAndAChoiceClearsIt) {
  auto object = showChoices();
  Effect::EffectItemComboFile& shape = choices(object).shape;
  auto& control = shown<Component::EffectItemComboFileControl>(shape);
  EXPECT_EQ(control.valueButton->caption, L"円");
  control.updateFile(L"%AppData%/pictures/star.svg");
  EXPECT_EQ(shape.index, -1);
  EXPECT_EQ(shape.path, System::FileName::getExpandedPath(L"%AppData%/pictures/star.svg"));
  EXPECT_EQ(control.valueButton->caption, L"star.svg");
  const int32_t steps = undoSteps();
  control.updateFile(L"");  // no file: nothing
  EXPECT_EQ(undoSteps(), steps);
  control.select(1);
  EXPECT_TRUE(shape.path.empty());
  EXPECT_EQ(control.valueButton->caption, L"四角形");
}

TEST_F(ChoiceControlsTest, AMaskSceneShowsItsLinkedRowAndTheMenuListsOtherScenesOnly) {
  auto object = showChoices();
  Choices& effect = choices(object);
  auto* mask = &shown<Component::EffectItemMaskSelectControl>(effect.mask);
  prompt.chooseMenuItem = nullptr;
  clickAt(*mask->labelButton);
  EXPECT_EQ(prompt.menus.back(), (std::vector<std::string>{"ファイルから選択"}));  // only root and shown scenes
  EXPECT_EQ(control<Component::EffectItemBaseControl>(effect.fit), nullptr);

  edit().project.getScene(3)->name = L"背景";
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"背景"); };
  clickAt(*mask->labelButton);
  EXPECT_EQ(effect.mask.sceneId, 3);
  EXPECT_TRUE(effect.fit.hasControl);
  EXPECT_NE(control<Component::EffectItemBaseControl>(effect.fit), nullptr);  // the blocks were rebuilt
  mask = control<Component::EffectItemMaskSelectControl>(effect.mask);
  EXPECT_EQ(mask->valueButton->caption, L"背景");
  prompt.chooseMenuItem = nullptr;
  clickAt(*shown<Component::EffectItemMaskSelectControl>(effect.mask).labelButton);
  EXPECT_EQ(prompt.menus.back(), (std::vector<std::string>{"ファイルから選択", "-", "背景 [checked]"}));

  shown<Component::EffectItemMaskSelectControl>(effect.mask).updateFile(L"/pictures/mask.png");
  EXPECT_FALSE(effect.fit.hasControl);
  EXPECT_EQ(control<Component::EffectItemBaseControl>(effect.fit), nullptr);
  EXPECT_EQ(control<Component::EffectItemMaskSelectControl>(effect.mask)->valueButton->caption, L"mask.png");
}

TEST_F(ChoiceControlsTest, TwoSelectButtonsShareARowAndChooseFromAMenu) {
  auto object = showChoices();
  Choices& effect = choices(object);
  auto& left = shown<Component::EffectItemSelectButtonControl>(effect.left);
  auto& right = *control<Component::EffectItemSelectButtonControl>(effect.right);
  EXPECT_EQ(left.fullRect.top, right.fullRect.top);
  EXPECT_LE(left.fullRect.left + left.fullRect.width, right.fullRect.left);
  EXPECT_EQ(right.button->caption, L"五");
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"二"); };
  clickAt(*left.button);
  EXPECT_EQ(prompt.menus.back(), (std::vector<std::string>{"零 [checked]", "二", "五"}));
  EXPECT_EQ(effect.left.value, 2);
  EXPECT_EQ(left.button->caption, L"二");
  EXPECT_EQ(effect.itemEvents, 0);  // a select button is not told
}

TEST_F(ChoiceControlsTest, ASceneItemOffersTheOtherScenesOrAHint) {
  auto object = showChoices();
  Choices& effect = choices(object);
  auto& control = shown<Component::EffectItemSceneControl>(effect.scene);
  EXPECT_EQ(control.valueLabel->text, L"未選択");
  clickAt(*control.labelButton);
  EXPECT_EQ(Window::ToolTips::text(), L"シーンを追加すると表示されます");
  EXPECT_TRUE(prompt.menus.empty());

  edit().project.getScene(2)->name.clear();  // a scene without a name
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) {
    Platform::NativeMenu::Item item;
    menu.item(0, item);
    return item.id;
  };
  clickAt(*control.labelButton);
  ASSERT_EQ(prompt.menus.size(), 1u);
  EXPECT_EQ(prompt.menus[0], (std::vector<std::string>{""}));
  EXPECT_EQ(effect.scene.value, 2);
  EXPECT_EQ(control.valueLabel->text, Edit::Scene::makeDefaultName(2));
  EXPECT_EQ(effect.itemEvents, 1);
}

TEST_F(ChoiceControlsTest, AFileItemTakesWhatItIsGivenAndACancelClearsOnlyWhenAsked) {
  auto object = showChoices();
  Choices& effect = choices(object);
  auto& file = shown<Component::EffectItemFileControl>(effect.file);
  EXPECT_EQ(file.valueLabel->text, L"未選択");
  // A folder or a missing file, as a drop may give, is stored as given and shown by its name.
  const std::wstring folder = System::FileName::getExpandedPath(L"%AppData%");
  file.updateFile(folder);
  EXPECT_EQ(effect.file.path, folder);
  file.updateFile(L"/nowhere/missing.avi");
  EXPECT_EQ(file.valueLabel->text, L"missing.avi");
  EXPECT_EQ(effect.itemEvents, 2);

  int dialogs = 0;
  Platform::DialogInput::whenFileDialogShown([&](Platform::FileDialog& dialog) {
    ++dialogs;
    dialog.reject();
  });
  clickAt(*file.labelButton);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(effect.file.path, L"/nowhere/missing.avi");

  // A press reaches the window only once it is the active window again after the dialog.
  windows().window()->activate();
  waitUntilActive();
  auto& optional = shown<Component::EffectItemFileControl>(effect.optional);
  EXPECT_EQ(optional.valueLabel->text, L"なし");
  optional.updateFile(L"/music/song.wav");
  Platform::DialogInput::whenFileDialogShown([&](Platform::FileDialog& dialog) {
    ++dialogs;
    dialog.reject();
  });
  clickAt(*shown<Component::EffectItemFileControl>(effect.optional).labelButton);
  EXPECT_EQ(dialogs, 2);
  EXPECT_TRUE(effect.optional.path.empty());
  EXPECT_EQ(optional.valueLabel->text, L"なし");
}
