#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "edit/EditHooks.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/VirtualKey.h"
#include "window/EditHookBinding.h"
#include "support/TestEnv.h"
#include "system/Text.h"
#include "window/WindowTest.h"

using kvtest::Probe;
using Lines = std::vector<std::string>;
using Cursor = Window::WindowMouseService::Cursor;

namespace {

class WindowMouseServiceTest : public kvtest::WindowFixture {};

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TEST_F(WindowMouseServiceTest, TheElementUnderThePointerGetsMovesAndPressesInItsOwnCoordinates) {
  Probe a("a", {100, 100, 200, 100});
  input->move(150, 120);
  EXPECT_EQ(a.take(), (Lines{"MouseEnter", "MouseMove 50,20"}));
  input->move(150, 120);  // the same position again is not news
  EXPECT_TRUE(a.take().empty());
  input->click(160, 130);
  // Not captured: the release goes to nobody.
  EXPECT_EQ(a.take(), (Lines{"MouseMove 60,30", "LeftDown 60,30"}));
  input->move(500, 500);
  EXPECT_EQ(a.take(), (Lines{"MouseLeave"}));
  EXPECT_EQ(mouse().hoverElement(), &windows());  // the window service lies under everything
}

TEST_F(WindowMouseServiceTest, HitTestsPreferDepthThenTheNearerCentreAndStopAtADisabledElement) {
  struct Case {
    const char* what;
    Window::Rect first;
    int32_t firstDepth;
    bool firstEnabled;
    Window::Rect second;
    int32_t secondDepth;
    const char* expected;  // "a", "b" or "" for none
  };
  const Case cases[] = {
      {"equal depth, b's centre nearer", {100, 100, 200, 200}, 100, true, {150, 150, 60, 60}, 100, "b"},
      {"equal depth, a's centre nearer", {160, 160, 40, 40}, 100, true, {100, 100, 300, 300}, 100, "a"},
      {"higher depth wins over distance", {100, 100, 300, 300}, 101, true, {170, 170, 20, 20}, 100, "a"},
      {"a disabled element on top hides the one under it",
       {150, 150, 60, 60},
       101,
       false,
       {100, 100, 200, 200},
       100,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Probe a("a", c.first, c.firstDepth);
    a.enabled = c.firstEnabled;
    Probe b("b", c.second, c.secondDepth);
    Window::WindowMouse* hit = mouse().hitTest(180, 180);
    Window::WindowMouse* expected = std::string(c.expected) == "a" ? &a : std::string(c.expected) == "b" ? &b : nullptr;
    EXPECT_EQ(hit, expected);
  }
  Probe hidden("hidden", {0, 0, 50, 50}, 500);
  hidden.visible = false;
  EXPECT_EQ(mouse().hitTest(10, 10), &windows());  // invisible elements are no candidates
}

// An element seen through a clip rectangle (a control's part over a row scrolled under a header) is hit only
// where it is seen; elsewhere its hit rectangle belongs to what lies below.
TEST_F(WindowMouseServiceTest, AnElementIsHitOnlyInsideItsClipRectangle) {
  Probe below("below", {0, 0, 400, 400}, 100);
  Probe part("part", {100, 100, 40, 40}, 300);
  struct Case {
    const char* what;
    Window::Rect clip;
    int x, y;
    bool hit;
  };
  const Case cases[] = {
      {"clip around it", {50, 50, 200, 200}, 120, 120, true},
      {"the clip's first row", {100, 120, 40, 40}, 120, 120, true},
      {"the row above the clip", {100, 120, 40, 40}, 120, 119, false},
      {"the clip's last column", {100, 100, 20, 40}, 119, 120, true},
      {"right of the clip", {100, 100, 20, 40}, 120, 120, false},
      {"wholly outside: scrolled above it", {100, 150, 40, 100}, 120, 120, false},
      {"an empty clip", {100, 100, 40, 0}, 120, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    part.clipRect = &c.clip;
    EXPECT_EQ(mouse().hitTest(c.x, c.y), c.hit ? static_cast<Window::WindowMouse*>(&part) : &below);
  }
  part.clipRect = nullptr;  // none: the whole hit rectangle
  EXPECT_EQ(mouse().hitTest(139, 139), &part);

  // Moves and presses go to what is seen.
  Window::Rect clip{100, 150, 40, 100};
  part.clipRect = &clip;
  input->move(120, 120);
  input->click(120, 120);
  EXPECT_TRUE(part.take().empty());
  EXPECT_EQ(below.take(), (Lines{"MouseEnter", "MouseMove 120,120", "LeftDown 120,120"}));
  // A hovered element that scrolls out of sight under the resting pointer is not told that the pointer rests.
  clip = {100, 100, 40, 40};
  input->move(121, 121);
  EXPECT_EQ(part.take(), (Lines{"MouseEnter", "MouseMove 21,21"}));
  Platform::WindowMessage hover;
  hover.type = Platform::WindowMessage::Type::MouseHover;
  mouse().processMessage(hover);
  EXPECT_EQ(part.take(), (Lines{"MouseHover"}));
  clip = {100, 150, 40, 100};
  mouse().processMessage(hover);
  EXPECT_TRUE(part.take().empty());
}

TEST_F(WindowMouseServiceTest, WhileAHandlerRunsNestedMessagesReachNoElement) {
  Probe a("a", {100, 100, 100, 100});
  Probe b("b", {300, 100, 100, 100});
  // a's press handler runs a nested loop of its own (a popup menu would), in which the pointer moves over b.
  a.onLeftDown = [&] {
    input->move(350, 150);
    input->click(350, 150);
  };
  input->click(150, 150);
  EXPECT_TRUE(b.take().empty());
  input->move(351, 150);  // afterwards b is reachable again
  EXPECT_EQ(b.take(), (Lines{"MouseEnter", "MouseMove 51,50"}));
}

TEST_F(WindowMouseServiceTest, TheCapturingElementGetsDragsWhereverThePointerGoes) {
  mouse().dragWidth = mouse().dragHeight = 6;
  mouse().doubleClickTime = 150;
  Probe a("a", {100, 100, 100, 100});
  Probe b("b", {400, 100, 100, 100});
  a.captureOnPress = true;
  input->move(110, 110);
  input->press(110, 110);
  EXPECT_TRUE(a.captured);
  input->move(113, 110);  // within the drag distance and the double-click time: still a click
  input->move(113, 112);
  EXPECT_EQ(a.take(), (Lines{"MouseEnter", "MouseMove 10,10", "LeftDown 10,10"}));
  sleepMs(200);
  input->move(114, 112);  // after the double-click time any move starts the drag
  input->move(450, 150);  // over b: still a's drag, relative to the press
  input->release(450, 150);
  EXPECT_EQ(a.take(), (Lines{"MouseDrag 4,2", "MouseDrag 340,40", "LeftUp 350,50", "CaptureRelease"}));
  EXPECT_TRUE(b.take().empty());
  EXPECT_FALSE(a.captured);
  EXPECT_FALSE(mouse().dragging());
  input->move(451, 150);
  EXPECT_EQ(b.take(), (Lines{"MouseEnter", "MouseMove 51,50"}));

  // A press on another element than the pressed one ends the old capture first.
  a.captureOnPress = false;
  b.captureOnPress = true;
  input->press(451, 150);
  EXPECT_TRUE(b.captured);
  mouse().cancelCapture();
  EXPECT_EQ(b.take(), (Lines{"LeftDown 51,50", "CaptureCancel"}));
  input->release(451, 150);
  EXPECT_TRUE(b.take().empty());  // no longer captured: the release goes nowhere

  // A press the element only took as its own (a held button, no drag) is cancelled alike.
  b.captureOnPress = false;
  b.onLeftDown = [&b] { b.captured = true; };
  input->press(451, 150);
  mouse().cancelCapture();
  EXPECT_EQ(b.take(), (Lines{"LeftDown 51,50", "CaptureCancel"}));
  mouse().cancelCapture();  // once
  input->release(451, 150);
  EXPECT_TRUE(b.take().empty());
}

TEST_F(WindowMouseServiceTest, DoubleClicksNeedTheSamePointWithinTheDoubleClickTime) {
  mouse().doubleClickTime = 400;
  Probe a("a", {100, 100, 100, 100});
  input->click(120, 120);
  EXPECT_FALSE(mouse().doubleClick());
  input->click(120, 120);
  EXPECT_TRUE(mouse().doubleClick());
  input->click(120, 120);  // measured from the first press: a double click again
  EXPECT_TRUE(mouse().doubleClick());
  input->click(121, 120);
  EXPECT_FALSE(mouse().doubleClick());
  input->click(121, 120, Platform::WindowInput::Right);  // another button starts afresh
  EXPECT_FALSE(mouse().doubleClick());
  mouse().doubleClickTime = 50;
  input->click(140, 140);
  sleepMs(80);
  input->click(140, 140);
  EXPECT_FALSE(mouse().doubleClick());
}

TEST_F(WindowMouseServiceTest, TheFocusedElementTakesEveryKeyAndOnlyAltCombinationsReachTheShortcuts) {
  Probe a("a", {100, 100, 100, 100});
  std::vector<int> shortcuts;
  mouse().shortcutHandler = [&](int key) {
    shortcuts.push_back(key);
    return true;
  };
  input->keyDown('A', L"a");  // no focus: the shortcut list
  EXPECT_EQ(shortcuts, (std::vector<int>{'A'}));

  mouse().setFocus(&a);
  EXPECT_TRUE(a.focused);
  a.consumeKeys = false;
  input->keyDown('B', L"b");
  input->keyDown(Platform::VirtualKey::Return, L"\r");
  input->keyDown(Platform::VirtualKey::Delete, L"\x7f");  // Delete types nothing
  input->keyDown('C', L"c", Platform::WindowInput::Alt);
  EXPECT_EQ(a.take(), (Lines{"KeyDown 66", "Char 98", "KeyDown 13", "Char 13", "KeyDown 46"}));
  EXPECT_EQ(shortcuts, (std::vector<int>{'A', 'C'}));  // unconsumed keys of a focused element are dropped

  // A press elsewhere takes the focus away.
  input->click(10, 10);
  EXPECT_EQ(a.take(), (Lines{"KillFocus"}));
  EXPECT_EQ(mouse().focusElement(), nullptr);
}

TEST_F(WindowMouseServiceTest, RepeatsOfAHeldKeyThatPileUpReachTheElementOnce) {
  Probe a("a", {100, 100, 100, 100});
  mouse().setFocus(&a);
  for (int i = 0; i < 4; ++i) input->postKeyDown(Platform::VirtualKey::Right, L"", 0, true);
  for (int i = 0; i < 3; ++i) input->postKeyDown('X', L"x", 0, true);
  Platform::WindowInput::processEvents();
  Platform::WindowInput::processEvents();
  // The arrow moves once; the typed characters all arrive.
  EXPECT_EQ(a.take(), (Lines{"KeyDown 39", "KeyDown 88", "Char 120", "Char 120", "Char 120"}));
}

TEST_F(WindowMouseServiceTest, TheWheelStaysWithItsElementWithinTheDoubleClickTime) {
  mouse().doubleClickTime = 150;
  Probe a("a", {100, 100, 100, 100});
  Probe b("b", {300, 100, 100, 100});
  a.wheelEnabled = b.wheelEnabled = true;
  input->wheel(150, 150, 120);
  input->wheel(350, 150, -120);  // too soon: b does not take it and a is not under the pointer
  EXPECT_EQ(a.take(), (Lines{"Wheel 50,50,120"}));
  EXPECT_TRUE(b.take().empty());
  sleepMs(200);
  input->wheel(350, 150, -240);
  EXPECT_EQ(b.take(), (Lines{"Wheel 50,50,-240"}));
}

TEST_F(WindowMouseServiceTest, AnInputMethodCommitReachesTheFocusedElementOnceAndWhole) {
  Probe a("a", {100, 100, 100, 100});
  mouse().setFocus(&a);
  input->compose(L"にほん");
  input->commit(L"日本語");
  input->commit(L"");
  EXPECT_EQ(a.take(), (Lines{"Text 3"}));
  EXPECT_EQ(a.texts, (std::vector<std::wstring>{L"日本語"}));

  // An element that does not take compositions turns the input method off for the window.
  Probe plain("plain", {300, 100, 100, 100});
  plain.handlesIme = false;
  mouse().setFocus(&plain);
  EXPECT_TRUE(windows().window()->isInputMethodEnabled());
  input->compose(L"か");
  EXPECT_FALSE(mouse().imeAssociated());
  EXPECT_FALSE(windows().window()->isInputMethodEnabled());
  input->commit(L"蚊");
  EXPECT_TRUE(plain.take().empty());
}

TEST_F(WindowMouseServiceTest, FilesDropOnTheDropEnabledElementUnderThePointer) {
  Probe a("a", {100, 100, 100, 100});
  Probe b("b", {300, 100, 100, 100});
  a.dropEnabled = true;
  kvtest::TempDir dir;
  std::vector<std::wstring> files;
  for (const char* name : {"one.png", "two.wav", "three.mp4"}) {
    kvtest::writeFile(dir.file(name), "x");
    files.push_back(System::utf8ToWide(dir.file(name)));
  }
  EXPECT_TRUE(input->dragFiles(files, 150, 160));
  EXPECT_FALSE(input->dragFiles(files, 350, 160));  // b takes no drops
  EXPECT_TRUE(input->dragFiles(files, 160, 160));
  input->dragLeave();
  EXPECT_EQ(a.take(), (Lines{"DragOver 50,60,3", "DragLeave", "DragOver 60,60,3", "DragLeave"}));
  // The paths arrive in the order of the drop, and a drop always ends the drag hover.
  EXPECT_TRUE(input->dropFiles(files, 120, 130));
  EXPECT_EQ(a.take(), (Lines{"Drop 20,30,3", "DragLeave"}));
  EXPECT_EQ(a.dropped, files);
  EXPECT_EQ(mouse().dropHoverElement(), nullptr);
  a.acceptDrops = false;
  EXPECT_FALSE(input->dragFiles(files, 150, 160));
  EXPECT_FALSE(input->dropFiles(files, 150, 160));
  EXPECT_TRUE(b.take().empty());
}

TEST_F(WindowMouseServiceTest, DroppedFilesThatAreGoneAreLeftOutAndADropOfNoneIsRefused) {
  Probe a("a", {100, 100, 100, 100});
  a.dropEnabled = true;
  kvtest::TempDir dir;
  kvtest::writeFile(dir.file("kept.wav"), "x");
  const std::wstring kept = System::utf8ToWide(dir.file("kept.wav"));
  const std::wstring gone = System::utf8ToWide(dir.file("gone.wav"));
  EXPECT_TRUE(input->dropFiles({gone, kept}, 150, 150));
  EXPECT_EQ(a.dropped, (std::vector<std::wstring>{kept}));
  a.dropped.clear();
  a.take();
  EXPECT_FALSE(input->dropFiles({gone}, 150, 150));
  EXPECT_TRUE(a.dropped.empty());
  for (const std::string& line : a.take()) EXPECT_EQ(line.rfind("Drop", 0), std::string::npos) << line;

  // Ten thousand files arrive whole.
  std::vector<std::wstring> many(10000, kept);
  EXPECT_TRUE(input->dropFiles(many, 150, 150));
  EXPECT_EQ(a.dropped.size(), 10000u);
}

TEST_F(WindowMouseServiceTest, AnUnconsumedRightReleaseAsksForTheContextMenu) {
  Probe a("a", {100, 100, 100, 100});
  a.rightButtonEnabled = a.contextMenuEnabled = true;
  input->move(150, 150);
  a.take();
  input->click(150, 160, Platform::WindowInput::Right);
  EXPECT_EQ(a.take(), (Lines{"MouseMove 50,60", "RightDown 50,60", "ContextMenu 50,60"}));
  // A captured right press is released to the element and shows no menu.
  a.captureOnPress = true;
  input->press(150, 160, Platform::WindowInput::Right);
  input->move(170, 160);
  input->release(170, 160, Platform::WindowInput::Right);
  EXPECT_EQ(a.take(), (Lines{"RightDown 50,60", "MouseDrag 20,0", "RightUp 70,60", "CaptureRelease"}));
}

TEST_F(WindowMouseServiceTest, ADestroyedElementLeavesNoStateBehind) {
  auto a = std::make_unique<Probe>("a", Window::Rect{100, 100, 100, 100});
  a->captureOnPress = true;
  a->dropEnabled = true;
  input->move(150, 150);
  input->press(150, 150);
  mouse().setFocus(a.get());
  mouse().setKeyTarget(a.get(), Platform::VirtualKey::Control);
  input->dragFiles({L"/tmp/x.png"}, 150, 150);
  const size_t count = mouse().elementCount();
  a.reset();
  EXPECT_EQ(mouse().elementCount(), count - 1);
  EXPECT_EQ(mouse().focusElement(), nullptr);
  EXPECT_EQ(mouse().pressedElement(), nullptr);
  EXPECT_EQ(mouse().hoverElement(), nullptr);
  EXPECT_EQ(mouse().dropHoverElement(), nullptr);
  // Later messages reach what is there now.
  input->move(160, 150);
  input->release(160, 150);
  input->keyUp(Platform::VirtualKey::Control);
  input->dropFiles({L"/tmp/x.png"}, 150, 150);
  EXPECT_EQ(mouse().hoverElement(), &windows());
}

TEST_F(WindowMouseServiceTest, AKeyTargetIsToldWhenItsKeyIsReleased) {
  Probe a("a", {100, 100, 100, 100});
  input->keyDown(Platform::VirtualKey::Control, L"", Platform::WindowInput::Control);
  mouse().setKeyTarget(&a, Platform::VirtualKey::Control);
  input->keyUp(Platform::VirtualKey::Shift);
  EXPECT_TRUE(a.take().empty());
  input->keyUp(Platform::VirtualKey::Control);
  EXPECT_EQ(a.take(), (Lines{"KeyRelease"}));
  // Waiting for the focus to change.
  mouse().setFocus(&a);
  mouse().setKeyTarget(&a, Window::WindowMouseService::kAwaitFocusChange);
  mouse().changeFocus(nullptr);
  EXPECT_EQ(a.take(), (Lines{"KillFocus", "KeyRelease"}));
}

TEST_F(WindowMouseServiceTest, TheEditModelWaitsForKeyReleasesAsTheKeyTarget) {
  Window::installEditHooks();
  const Edit::EditHooks& hooks = Edit::EditHooks::get();
  Probe a("a", {100, 100, 100, 100});
  a.captureOnPress = true;
  EXPECT_EQ(hooks.getReleaseReceiverCode(), 0u);
  input->keyDown(Platform::VirtualKey::Control, L"", Platform::WindowInput::Control);
  EXPECT_TRUE(hooks.isCtrlDown());
  hooks.setReleaseReceiver(&a, Platform::VirtualKey::Control);
  EXPECT_EQ(hooks.getReleaseReceiverCode(), static_cast<uint32_t>(Platform::VirtualKey::Control));
  input->keyUp(Platform::VirtualKey::Control);
  EXPECT_EQ(a.take(), (Lines{"KeyRelease"}));
  EXPECT_EQ(hooks.getReleaseReceiverCode(), 0u);

  input->press(150, 150);
  EXPECT_TRUE(hooks.hasMouseCapture());
  input->release(150, 150);
  EXPECT_FALSE(hooks.hasMouseCapture());
}

TEST_F(WindowMouseServiceTest, ADragWithTheHiddenPointerCountsHorizontalMovementAndKeepsThePointerInPlace) {
  Probe a("a", {400, 400, 200, 200});
  a.captureOnPress = true;
  a.captureCursor = Cursor::Hidden;
  // Warps of the pointer (in client pixels) reach the window as moves, as the user's own would.
  int originX = 0, originY = 0;
  windows().window()->clientToScreen(originX, originY);
  auto warp = [&](int x, int y) {
    Platform::NativeWindow::setCursorPos(originX + x, originY + y);
    // An X server reports the move (and the move of a warp back) a little later.
    for (int i = 0; i < 20; ++i) {
      Platform::WindowInput::processEvents();
      sleepMs(10);
    }
  };
  warp(500, 500);
  input->press(500, 500);
  ASSERT_TRUE(a.captured);
  warp(520, 500);  // the drag starts
  warp(560, 530);  // moved by (40, 30): the pointer is put back, only x counts
  int x = 0, y = 0;
  Platform::NativeWindow::cursorPos(x, y);
  EXPECT_EQ(x, originX + 500);
  EXPECT_EQ(y, originY + 500);
  Lines drags;
  for (const std::string& line : a.take())
    if (line.rfind("MouseDrag", 0) == 0) drags.push_back(line);
  ASSERT_FALSE(drags.empty());
  EXPECT_EQ(drags.front(), "MouseDrag 20,0");
  EXPECT_EQ(drags.back(), "MouseDrag 60,0");
  input->release(500, 500);
}

TEST_F(WindowMouseServiceTest, AColourPickTakesTheScreenPixelUnderThePointerOrIsCancelled) {
  windows().paint();
  Platform::WindowInput::processEvents();
  Probe a("a", {100, 100, 100, 100});
  int screenX = 640, screenY = 300;
  windows().window()->clientToScreen(screenX, screenY);
  Platform::NativeWindow::setCursorPos(screenX, screenY);
  input->move(640, 300);
  mouse().startColorPick(&a);
  input->press(640, 300);  // ends the pick: the colour of the background under the pointer
  const uint32_t background = windows().target->pixel(640, 300);
  const std::string expected = "PickColor " + std::to_string((background >> 16) & 0xFF) + "," +
                               std::to_string((background >> 8) & 0xFF) + "," + std::to_string(background & 0xFF);
  EXPECT_EQ(a.take(), (Lines{expected}));
  input->release(640, 300);

  // Ending over the picking element itself, or pressing a key, cancels.
  input->move(150, 150);
  a.take();
  mouse().startColorPick(&a);
  input->press(150, 150);
  mouse().startColorPick(&a);
  input->keyDown('A', L"a");
  EXPECT_EQ(a.take(), (Lines{"MouseLeave", "PickColor", "PickColor"}));  // a pick ends the hover
}
