#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/draw/Direct2DService.h"
#include "platform/qt/ModalPrompt.h"
#include "platform/qt/NativeMenu.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/WindowInput.h"
#include "system/EventService.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"
#include "window/WindowMouse.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace kvtest {

// A menu as lines, one per item, sub-menus indented by two blanks: "-" for a separator, the caption (a key
// name after " | "), then "[grey]", "[checked]", "[radio]" as they apply and " >" for a sub-menu.
inline void menuLines(Platform::NativeMenu& menu, std::vector<std::string>& out, const std::string& indent = "") {
  for (int i = 0; i < menu.itemCount(); ++i) {
    Platform::NativeMenu::Item item;
    menu.item(i, item);
    if (item.separator) {
      out.push_back(indent + "-");
      continue;
    }
    std::wstring text = item.text;
    const size_t tab = text.find(L'\t');
    if (tab != std::wstring::npos) text = text.substr(0, tab) + L" | " + text.substr(tab + 1);
    std::string line = indent + System::wideToUtf8(text);
    if (!item.enabled) line += " [grey]";
    if (item.checked) line += " [checked]";
    if (item.radio) line += " [radio]";
    if (item.subMenu) line += " >";
    out.push_back(line);
    if (item.subMenu) menuLines(*item.subMenu, out, indent + "  ");
  }
}
inline std::vector<std::string> menuLines(Platform::NativeMenu& menu) {
  std::vector<std::string> out;
  menuLines(menu, out);
  return out;
}

// The command id of the item reached by a path of captions ("ウィンドウ配置/上に移動"); 0 when there is none.
inline int menuItemId(Platform::NativeMenu& menu, const std::wstring& path) {
  const size_t slash = path.find(L'/');
  const std::wstring head = path.substr(0, slash);
  for (int i = 0; i < menu.itemCount(); ++i) {
    Platform::NativeMenu::Item item;
    menu.item(i, item);
    if (item.separator || item.text.substr(0, item.text.find(L'\t')) != head) continue;
    if (slash == std::wstring::npos) return item.id;
    if (item.subMenu) return menuItemId(*item.subMenu, path.substr(slash + 1));
  }
  return 0;
}

// Answers the program's message boxes without a person: it keeps every box it was asked to show and gives the
// queued answers in turn (OK when none is queued).
class ScriptedPrompt final : public Platform::ModalPrompt {
 public:
  ScriptedPrompt() : previous_(current()) { install(this); }
  ~ScriptedPrompt() override { install(previous_); }
  int messageBox(const Message& message) override {
    shown.push_back(message);
    if (answers.empty()) return AnswerOk;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Popup menus: recorded as lines (menuLines) and answered by the chooser (closed without a choice when
  // there is none).
  int popupMenu(Platform::NativeMenu& menu, Platform::NativeWindow*, int, int) override {
    menus.push_back(menuLines(menu));
    return chooseMenuItem ? chooseMenuItem(menu) : 0;
  }

  std::vector<Message> shown;
  std::deque<int> answers;
  std::vector<std::vector<std::string>> menus;
  std::function<int(Platform::NativeMenu&)> chooseMenuItem;

 private:
  ModalPrompt* previous_;
};

// The services the main window needs, in the program's order, with the window shown and active.
class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::QtApplication::ensureWidgets();
    loop_ = std::make_unique<Platform::QtMessageLoop>();
    System::Service<Setting::SettingService>::acquire();
    System::Service<Media::Direct2DService>::acquire();
    System::Service<Event::EventService>::acquire();
    System::Service<Window::WindowMouseService>::acquire();
    System::Service<Window::WindowService>::acquire();
    windows().window()->activate();
    windows().window()->waitExposed(2000);
    // An X server activates the window some time after it shows; a press before that only activates it.
    waitUntilActive();
    input = std::make_unique<Platform::WindowInput>(*windows().window());
  }

  void TearDown() override {
    input.reset();
    System::Service<Window::WindowService>::release();
    System::Service<Window::WindowMouseService>::release();
    System::Service<Event::EventService>::release();
    System::Service<Media::Direct2DService>::release();
    System::Service<Setting::SettingService>::release();
    loop_.reset();
  }

  static Window::WindowService& windows() { return *System::Service<Window::WindowService>::get(); }
  // Waits (up to two seconds) until the main window is the active one: presses reach the elements only then.
  static void waitUntilActive() {
    for (int i = 0; i < 400 && !windows().window()->isActive(); ++i) {
      Platform::WindowInput::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Sizes the main window so that the docked windows' layout extent is width x height pixels (the menu bar and
  // whatever frame the platform draws are measured by trying).
  static void setLayoutExtent(int width, int height) {
    Platform::NativeWindow& window = *windows().window();
    int w = width, h = height;
    for (int i = 0; i < 4; ++i) {
      window.setGeometry(0, 0, w, h);
      for (int j = 0; j < 3; ++j) Platform::WindowInput::processEvents();
      const int dw = width - windows().layoutWidth(), dh = height - windows().layoutHeight();
      if (dw == 0 && dh == 0) return;
      w += dw;
      h += dh;
    }
  }
  static Window::WindowMouseService& mouse() { return *System::Service<Window::WindowMouseService>::get(); }

  ScriptedPrompt prompt;
  std::unique_ptr<Platform::WindowInput> input;

 private:
  std::unique_ptr<Platform::QtMessageLoop> loop_;
};

// The hit rectangle of a probe, made before the element registers.
struct ProbeArea {
  Window::Rect area_;
};

// An element that records the operations it receives, one line each ("LeftDown 5,6").
class Probe : public ProbeArea, public Window::WindowMouse {
 public:
  Probe(std::string name, Window::Rect area, int32_t depth = 100)
      : ProbeArea{area}, Window::WindowMouse(&area_, depth), name(std::move(name)) {}

  void procMouseMove(int x, int y) override { log("MouseMove", x, y); }
  void procMouseDrag(int dx, int dy) override { log("MouseDrag", dx, dy); }
  void procCaptureCancel() override { log("CaptureCancel"); }
  bool procCaptureKey(int key) override {
    log("CaptureKey", key);
    return consumeKeys;
  }
  void procKeyRelease() override { log("KeyRelease"); }
  void procLeftDown(int x, int y) override {
    log("LeftDown", x, y);
    if (onLeftDown) onLeftDown();
    if (captureOnPress) mouseService.startCapture(x, y, captureCursor);
  }
  void procLeftUp(int x, int y) override { log("LeftUp", x, y); }
  void procRightDown(int x, int y) override {
    log("RightDown", x, y);
    if (captureOnPress) mouseService.startCapture(x, y, captureCursor);
  }
  void procRightUp(int x, int y) override { log("RightUp", x, y); }
  void procMouseEnter() override { log("MouseEnter"); }
  void procMouseLeave() override { log("MouseLeave"); }
  void procCaptureRelease() override { log("CaptureRelease"); }
  void procWheel(int x, int y, int delta) override { log("Wheel", x, y, delta); }
  bool procKeyDown(int key) override {
    log("KeyDown", key);
    return consumeKeys;
  }
  bool procChar(char32_t character) override {
    log("Char", static_cast<int>(character));
    return true;
  }
  void procText(const std::wstring& text) override {
    log("Text", static_cast<int>(text.size()));
    texts.push_back(text);
  }
  void procKillFocus(Window::WindowMouse*) override { log("KillFocus"); }
  void procContextMenu(int x, int y) override { log("ContextMenu", x, y); }
  bool procFocusIme(bool&) override { return handlesIme; }
  bool procDragOver(int x, int y, Window::DropData& drop) override {
    log("DragOver", x, y, static_cast<int>(drop.files.size()));
    return acceptDrops;
  }
  bool procDrop(int x, int y, Window::DropData& drop) override {
    log("Drop", x, y, static_cast<int>(drop.files.size()));
    dropped = drop.files;
    return acceptDrops;
  }
  void procDragLeave() override { log("DragLeave"); }
  void procMouseHover() override { log("MouseHover"); }
  void procPickColor(const uint8_t* rgb) override {
    if (rgb) {
      log("PickColor", rgb[0], rgb[1], rgb[2]);
    } else {
      log("PickColor");
    }
  }

  // The recorded lines, then forgotten.
  std::vector<std::string> take() {
    std::vector<std::string> out = std::move(calls);
    calls.clear();
    return out;
  }

  std::string name;
  std::vector<std::string> calls;
  std::vector<std::wstring> texts;
  std::vector<std::wstring> dropped;
  std::function<void()> onLeftDown;
  bool captureOnPress = false;
  Window::WindowMouseService::Cursor captureCursor = Window::WindowMouseService::Cursor::Arrow;
  bool consumeKeys = true;
  bool handlesIme = true;
  bool acceptDrops = true;

 private:
  template <class... Args>
  void log(const char* what, Args... values) {
    std::string line = what;
    const std::vector<int> numbers{static_cast<int>(values)...};
    for (size_t i = 0; i < numbers.size(); ++i) line += (i == 0 ? " " : ",") + std::to_string(numbers[i]);
    calls.push_back(line);
  }
};

}  // namespace kvtest
