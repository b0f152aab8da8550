/*
 * Tests the text setting window that edits the text of the focused text object. The fixture
 * acquires the Shortcut service before it builds the window and releases it after the window is
 * destroyed. Most tests open a text object through openText, which shows the window, focuses the
 * object and clicks into the box. They then send keys or choose context-menu entries and check the
 * item's text, the box's text and selection, and the undo history.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "component/setting/SettingWindowHeader.h"
#include "component/setting/SettingWindowTest.h"
#include "component/setting/text/EffectTextSettingComponent.h"
#include "component/setting/text/EffectTextSettingControl.h"
#include "platform/qt/VirtualKey.h"
#include "window/menu/Shortcut.h"

using Component::EffectTextSettingComponent;
using Input = Platform::WindowInput;
using Key = Platform::VirtualKey;

namespace {

// The undo command's default key: Shortcut's Ctrl flag combined with the character code of 'Z';
// the redo key also adds the Shift flag.
constexpr int kCtrlZ = Window::Shortcut::kCtrl | 'Z';
constexpr int kCtrlShiftZ = Window::Shortcut::kCtrl | Window::Shortcut::kShift | 'Z';

class TextSettingWindowTest : public kvtest::SettingWindowFixture {
 protected:
  void SetUp() override {
    SettingWindowFixture::SetUp();
    // Acquired before the window is built and released only after window.reset() in TearDown, so
    // the service exists for the window's whole life in each test.
    System::Service<Window::Shortcut>::acquire();
    window = std::make_unique<EffectTextSettingComponent>();
  }
  void TearDown() override {
    window.reset();
    System::Service<Window::Shortcut>::release();
    SettingWindowFixture::TearDown();
  }

  // Dereferences the window's edit control, so it is usable only between SetUp and TearDown, while
  // window is set.
  Component::EffectTextSettingControl& box() { return *window->edit; }
  Window::Shortcut& shortcuts() { return *System::Service<Window::Shortcut>::get(); }
  // The edit menu's undo and redo commands with their default keys (or the keys the user stored).
  void registerUndoCommands() {
    // When storedCodes already holds a key for this command name, that key takes the place of
    // kCtrlZ, as TheUndoKeyIsTheOneTheUserBoundToTheUndoCommand relies on.
    shortcuts().registerCommand(L"編集:元に戻す", kCtrlZ, nullptr, 0);
    shortcuts().registerCommand(L"編集:やり直す", kCtrlShiftZ, nullptr, 0);
  }
  // A shown window on a new text object whose text is given; the box has the keyboard focus.
  std::shared_ptr<Edit::Object> openText(const std::wstring& text) {
    show(*window);
    auto object = add(kvtest::names::kText, 0);
    first<kvtest::TextObject>(object).text.text = text;
    edit().setFocusObject(object);
    const Window::Rect& r = box().visibleRect;
    // The click lands 10 pixels in from the box's top-left corner rather than at its centre; it is
    // this click that gives the box the keyboard focus.
    clickAt(r, 10, 10);
    return object;
  }
  void type(const std::wstring& characters) {
    // Each character is its own keyDown with virtual key 0 and the character as its text, so "abc"
    // makes three separate changes (three undo steps).
    for (wchar_t c : characters) input->keyDown(0, std::wstring(1, c));
  }
  void ctrlSpace() { input->keyDown(Key::Space, L" ", Input::Control); }
  // Sends 'Z' with the Ctrl+Z control character as its text; it undoes only while Ctrl+Z is bound
  // to the undo command.
  void undoKey() { input->keyDown('Z', L"\x1a", Input::Control); }
  void redoKey() { input->keyDown('Z', L"\x1a", Input::Control | Input::Shift); }
  std::wstring& itemText(const std::shared_ptr<Edit::Object>& object) {
    return first<kvtest::TextObject>(object).text.text;
  }
  std::wstring selected() {
    // The selection as a substring: for "say word now" with start 4 and end 8 it yields "word"; it
    // requires selectionStart <= selectionEnd.
    return box().text.substr(static_cast<size_t>(box().selectionStart),
                             static_cast<size_t>(box().selectionEnd - box().selectionStart));
  }

  std::unique_ptr<EffectTextSettingComponent> window;
};

}  // namespace

TEST_F(TextSettingWindowTest, TheBoxFollowsTheFocusedTextObjectAndOtherwiseTakesNoInput) {
  EXPECT_EQ(window->header->title(), L"テキスト編集");
  auto text = openText(L"hello");
  EXPECT_EQ(box().text, L"hello");
  EXPECT_TRUE(box().enabled);
  EXPECT_EQ(box().target.item, &first<kvtest::TextObject>(text).text);

  auto figure = add(kvtest::names::kFigure, 1);
  edit().setFocusObject(figure);
  EXPECT_TRUE(box().text.empty());
  EXPECT_FALSE(box().enabled);
  EXPECT_FALSE(box().target);
  const Window::Rect& r = box().visibleRect;
  // A point inside the disabled box hits nothing.
  EXPECT_EQ(mouse().hitTest(r.left + 10, r.top + 10), nullptr);  // the hit test stops at the box

  // Hiding drops the target; showing takes the focused object again.
  edit().setFocusObject(text);
  // The first toggle hides the window, the second shows it again and takes the focused object
  // back.
  window->toggleVisible();
  EXPECT_FALSE(box().target);
  window->toggleVisible();
  EXPECT_EQ(box().text, L"hello");
}

TEST_F(TextSettingWindowTest, TheOptionShowsTheHiddenWindowWhenATextObjectGetsTheFocus) {
  auto text = add(kvtest::names::kText, 0);
  edit().setFocusObject(text);
  EXPECT_TRUE(window->isHidden());
  edit().setFocusObject(nullptr);
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) {
    return kvtest::menuItemId(menu, L"オプション/テキストオブジェクトのフォーカス時にウィンドウを表示");
  };
  window->procContextMenu(1, 1);
  EXPECT_EQ(window->showWindowFocusTextObject, 1);
  auto figure = add(kvtest::names::kFigure, 1);
  edit().setFocusObject(figure);
  EXPECT_TRUE(window->isHidden());  // only a text object shows it
  edit().setFocusObject(text);
  EXPECT_FALSE(window->isHidden());
  EXPECT_GT(window->pixelRect.width, 0);
  EXPECT_EQ(box().target.object, text);
  prompt.chooseMenuItem = nullptr;
  window->procContextMenu(1, 1);
  EXPECT_EQ(prompt.menus.back().front(), "オプション >");
  EXPECT_EQ(prompt.menus.back()[1], "  テキストオブジェクトのフォーカス時にウィンドウを表示 [checked]");
}

TEST_F(TextSettingWindowTest, EveryChangeIsAStepAndTheUndoKeysStepThroughThisItemOnly) {
  registerUndoCommands();
  auto text = openText(L"");
  // Counted after openText, so the expected +3 covers only the typed characters.
  const int32_t before = undoSteps();
  type(L"abc");
  EXPECT_EQ(itemText(text), L"abc");
  EXPECT_EQ(undoSteps(), before + 3);
  undoKey();
  EXPECT_EQ(itemText(text), L"ab");
  EXPECT_EQ(box().text, L"ab");
  undoKey();
  undoKey();
  EXPECT_EQ(box().text, L"");
  redoKey();
  redoKey();
  EXPECT_EQ(itemText(text), L"ab");
  EXPECT_EQ(box().text, L"ab");

  // A newest step of another kind stops the text undo; the edit menu's undo still takes it.
  auto figure = add(kvtest::names::kFigure, 1);
  {
    // The figure's update is recorded inside this block, so it becomes the newest undo step, one
    // that is not a text step.
    Edit::UpdateSection section = edit().beginUpdateSection();
    undo().beginRecord(section);
    undo().pushObjectUndoUpdate(figure);
    figure->start = 10;
    figure->end = 20;
  }
  // The newest step belongs to another object, so the text undo does nothing: the text stays "ab"
  // and the figure keeps start 10.
  undoKey();
  EXPECT_EQ(itemText(text), L"ab");
  EXPECT_EQ(figure->start, 10);
  undo().undo();
  EXPECT_EQ(figure->start, 0);
}

TEST_F(TextSettingWindowTest, TypingKeepsTheItemsOwnLineEnds) {
  auto text = openText(L"a\r\nb");
  // The box shows "\r\n" as "\n"; the Return typed below is written back to the item as "\r\n".
  EXPECT_EQ(box().text, L"a\nb");
  input->keyDown(Key::End, L"", Input::Control);
  type(L"x");
  input->keyDown(Key::Return, L"\r");
  EXPECT_EQ(itemText(text), L"a\r\nbx\r\n");
}

TEST_F(TextSettingWindowTest, TheUndoKeyIsTheOneTheUserBoundToTheUndoCommand) {
  // Stored before registerUndoCommands, so Ctrl+U becomes the undo key and Ctrl+Z reaches the box.
  shortcuts().storedCodes[L"編集:元に戻す"] = Window::Shortcut::kCtrl | 'U';
  registerUndoCommands();
  auto text = openText(L"xy");
  type(L"z");
  undoKey();  // Ctrl+Z is no command now: the box takes it (and types nothing)
  EXPECT_EQ(itemText(text).size(), 3u);
  input->keyDown('U', L"\x15", Input::Control);
  EXPECT_EQ(itemText(text).size(), 2u);
}

TEST_F(TextSettingWindowTest, TheTagMenuInsertsATagAndSelectsItsParameter) {
  auto text = openText(L"word");
  box().caret = 0;
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) {
    Platform::NativeMenu::Item item;
    // Index 6 is the seventh and last of the seven entries checked below.
    menu.item(6, item);  // "座標指定(&P)"
    return item.id;
  };
  ctrlSpace();
  ASSERT_EQ(prompt.menus.size(), 1u);
  EXPECT_EQ(prompt.menus[0][0], "色変更(&C) | <#ffffff>");
  EXPECT_EQ(prompt.menus[0].size(), 7u);
  // With the caret at 0, the tag "<p+0,+0>" goes in front of "word" and its parameter is selected.
  EXPECT_EQ(selected(), L"+0,+0");
  EXPECT_EQ(itemText(text), L"<p+0,+0>word");
  EXPECT_EQ(box().text, itemText(text));

  // With a word selected, a colour tag goes before it, its closing tag after it, and the digits are selected.
  box().text = L"say word now";
  // The text was assigned directly, so the layout is rebuilt before the selection and the caret
  // are set on it.
  box().updateTextLayout();
  box().selectionStart = 4;
  box().selectionEnd = 8;
  box().caret = 8;
  box().insertTag(L"<#ffffff>", L"<#>");
  EXPECT_EQ(itemText(text), L"say <#ffffff>word<#> now");
  EXPECT_EQ(selected(), L"ffffff");
  // Without a closing tag the selected text stays after the tag.
  box().selectionStart = 0;
  box().selectionEnd = 3;
  box().insertTag(L"<w2>", L"");
  EXPECT_EQ(itemText(text).rfind(L"<w2>say ", 0), 0u);
  EXPECT_EQ(selected(), L"2");
  // No space was typed by Ctrl+Space.
  EXPECT_EQ(itemText(text).find(L"  "), std::wstring::npos);
}

TEST_F(TextSettingWindowTest, InsideAColourTagThePresetColoursReplaceThePartUnderTheCaret) {
  auto text = openText(L"<#ffffff,000000>x");
  // In "<#ffffff,000000>x" the second colour covers 9..15, so caret 12 falls inside it.
  box().caret = 12;  // in the second colour
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"red"); };
  ctrlSpace();
  ASSERT_EQ(prompt.menus.size(), 1u);
  EXPECT_EQ(prompt.menus[0].front(), "white");  // the preset colours, not the tag menu
  EXPECT_EQ(itemText(text), L"<#ffffff,ff0000>x");
  EXPECT_EQ(selected(), L"ff0000");

  // A third part, or the caret before "<", gets the tag menu.
  box().text = L"<#ffffff,000000,00ff00>";
  box().updateTextLayout();
  // The third part begins at 16, so caret 20 lies in it and the tag menu opens instead of the
  // colours.
  box().caret = 20;
  prompt.chooseMenuItem = nullptr;
  ctrlSpace();
  EXPECT_EQ(prompt.menus.back().front(), "色変更(&C) | <#ffffff>");
  box().caret = 0;
  ctrlSpace();
  EXPECT_EQ(prompt.menus.back().front(), "色変更(&C) | <#ffffff>");
}

TEST_F(TextSettingWindowTest, InsideASizeTagTheFontNameOffersTheFontsAndTheSizeTheTags) {
  openText(L"<s40,Font>");
  // "Font" covers 5..9 in "<s40,Font>"; "40" covers 2..4, where caret 3 falls.
  box().caret = 7;  // in "Font"
  ctrlSpace();
  ASSERT_EQ(prompt.menus.size(), 1u);
  EXPECT_NE(prompt.menus[0].front(), "色変更(&C) | <#ffffff>");
  EXPECT_EQ(selected(), L"Font");
  box().caret = 3;  // in "40"
  ctrlSpace();
  EXPECT_EQ(prompt.menus.back().front(), "色変更(&C) | <#ffffff>");
}

TEST_F(TextSettingWindowTest, AnObjectThatLeavesTheSceneEmptiesTheBox) {
  auto text = openText(L"gone");
  {
    Edit::UpdateSection section = edit().beginUpdateSection();
    // The object leaves the scene inside an update section with relayout set.
    section.relayout = true;
    scene().removeObject(text);
  }
  EXPECT_FALSE(box().target);
  EXPECT_TRUE(box().text.empty());
}

TEST_F(TextSettingWindowTest, AMegabyteOfTextWithUnpairedSurrogatesIsEditedWhole) {
  std::wstring big(1 << 20, L'a');
  // Every 4096th character becomes a value in 0xD800..0xDBFF (i = 4096 gives 0xD801) with no
  // matching low surrogate after it, and index 100 holds a line break.
  for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<wchar_t>(0xD800 + (i / 4096) % 0x400);
  big[100] = L'\n';
  auto text = openText(big);
  EXPECT_EQ(box().text.size(), big.size());
  // The caret goes to the very end, so "Z" is appended after the last 'a'.
  box().caret = static_cast<int>(big.size());
  type(L"Z");
  ASSERT_EQ(itemText(text).size(), big.size() + 1);
  EXPECT_EQ(itemText(text).back(), L'Z');
  EXPECT_EQ(itemText(text)[4096], big[4096]);
  // One undo brings back the whole megabyte, so typing "Z" was a single step.
  undo().undo();
  EXPECT_EQ(itemText(text), big);
}
