#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "component/editor/ComponentTest.h"
#include "component/editor/EditComponent.h"
#include "component/editor/menu/MenuSet.h"
#include "platform/qt/DialogControl.h"
#include "platform/qt/DialogInput.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/NativeMenu.h"
#include "render/RenderService.h"
#include "support/DialogDriver.h"
#include "system/Service.h"
#include "window/dialog/DialogTemplate.h"
#include "window/menu/Shortcut.h"

namespace kvtest {

// The program's services up to the renderer, the keyboard commands, the timeline window (filling the layout)
// and the menu bar built by the menu set, as the program entry makes them.
class MainMenuFixture : public ComponentFixture {
 protected:
  using Lines = std::vector<std::string>;

  void SetUp() override {
    ComponentFixture::SetUp();
    System::Service<Window::Shortcut>::acquire();
    System::Service<Render::RenderService>::acquire();
    timeline = &System::Service<Component::EditComponent>::acquire();
    timeline->left = timeline->top = 0.0f;
    timeline->right = timeline->bottom = 1.0f;
    windows().relayout();
    beforeMenus();
    menus = &System::Service<Menu::MenuSet>::acquire();
  }
  void TearDown() override {
    if (menus) System::Service<Menu::MenuSet>::release();
    System::Service<Component::EditComponent>::release();
    Render::RenderService::Get().stop();
    System::Service<Render::RenderService>::release();
    System::Service<Window::Shortcut>::release();
    ComponentFixture::TearDown();
  }

  // Services a case needs the menus to see as they are built (the output plug-ins of the File menu).
  virtual void beforeMenus() {}

  // A top menu as the user sees it when it opens (its enablers, checkers and lists asked first).
  static Lines open(int position) {
    Platform::NativeMenu& top = *windows().topMenu(position).menu;
    top.open(10, 10);
    Lines lines = menuLines(top);
    top.close();
    return lines;
  }
  // The command id of an item of a top menu by its path of captions ("移動/次のフレームに移動"); fails when absent.
  static int itemId(int position, const std::wstring& path) {
    const int id = menuItemId(*windows().topMenu(position).menu, path);
    EXPECT_NE(id, 0) << System::wideToUtf8(path);
    return id;
  }
  // Chooses an item as the user does with the mouse.
  static void choose(int position, const std::wstring& path) {
    Platform::WindowMessage message;
    message.type = Platform::WindowMessage::Type::Command;
    message.key = itemId(position, path);
    windows().windowProc(message);
  }
  static Window::Shortcut& shortcuts() { return *System::Service<Window::Shortcut>::get(); }
  static std::vector<Platform::DialogControl*> controlsOf(
      Platform::DialogWindow& window, Platform::DialogControl::Kind kind = Platform::DialogControl::Kind::Edit) {
    return kvtest::dialogControls(window, kind);
  }
  static void ok(Platform::DialogWindow& window) { kvtest::clickDialogOk(window); }
  // Lets the loop run for a while: posted calls, and the dialog scripts' timers running out.
  static void runLoop(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      Platform::WindowInput::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // The texts of the boxes shown so far, then forgotten.
  std::vector<std::wstring> boxes() {
    std::vector<std::wstring> texts;
    for (const auto& box : prompt.shown) texts.push_back(box.text);
    prompt.shown.clear();
    return texts;
  }
  static std::wstring appData(const std::wstring& name) {
    return System::FileName::getExpandedPath(L"%AppData%/") + name;
  }

  Component::EditComponent* timeline = nullptr;
  Menu::MenuSet* menus = nullptr;
};

}  // namespace kvtest
