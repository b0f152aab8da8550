/*
 * Runs the whole program once through Window::Application::run, with the component stages
 * installed and an observer that hears each event the program reports. The observer keeps every
 * acquire or release of a Component:: stage. On the "loop" event it also records the window
 * captions and whether the log window is hidden, adds a bookmark, and posts a call that closes the
 * main window so that run returns. After the run, the test clears the process-wide state left
 * behind. It then checks that the five listed stages were acquired in order and released in
 * reverse, that the listed captions appear in client order, that the log started hidden, that no
 * prompt was shown, and that the bookmark reached explorer.ini.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "component/ComponentStages.h"
#include "component/editor/ExplorerComponent.h"
#include "component/editor/LogComponent.h"
#include "component/editor/ObjectListComponent.h"
#include "component/editor/SceneListComponent.h"
#include "edit/EditHooks.h"
#include "effects/EffectCatalogue.h"
#include "platform/qt/QtApplication.h"
#include "support/TestEnv.h"
#include "system/MessageLoop.h"
#include "system/SettingService.h"
#include "window/Application.h"
#include "window/FooterBar.h"
#include "window/WindowService.h"
#include "window/WindowTest.h"

namespace {

// The program with the windows of the editor's lists, explorers, log and footer, closed once its loop runs.
TEST(ProgramWindowsTest, TheWindowsJoinTheStartUpInOrderAndLeaveInReverse) {
  Platform::QtApplication::ensureWidgets();
  Effect::EffectCatalogue::install();
  kvtest::ScriptedPrompt prompt;
  std::vector<std::string> events;
  std::vector<std::wstring> captions;
  bool logHidden = false;
  Window::Application::setComponentStages(Component::componentStages());
  Window::Application::setObserver([&](const std::string& event) {
    // rfind with position 0 is a prefix test, so "acquire Component::LogComponent" is kept and
    // events of other kinds are not.
    if (event.rfind("acquire Component::", 0) == 0 || event.rfind("release Component::", 0) == 0)
      events.push_back(event);
    // The snapshot and shutdown below run only on the loop event, when every window exists.
    if (event != "loop") return;
    Window::WindowService& windows = Window::WindowService::require();
    for (const Window::WindowClient* client : windows.clients()) captions.push_back(client->caption);
    logHidden = System::Service<Component::LogComponent>::get()->isHidden();
    Component::ExplorerComponent::putBookmark(L"data", System::utf8ToWide(kvtest::dataRoot()));
    // Posted rather than done here, so the close runs from the message loop after this observer
    // has returned; that is what lets run come back.
    System::MessageLoop::postCall([] { Platform::WindowInput(*Window::WindowService::require().window()).close(); });
  });
  // A one-element argv with a null terminator, shaped like main's arguments.
  static int argc = 1;
  static char name[] = "korvane2";
  static char* argv[] = {name, nullptr};
  EXPECT_EQ(Window::Application::run(argc, argv), 0);
  // The observer captures this test's locals by reference, so it must not outlive them.
  Window::Application::setObserver({});
  Window::Application::setComponentStages({});
  // The program's hooks into the edit model and the desktop's input metrics stay installed after it returns:
  // later cases start without them.
  Edit::EditHooks::get() = {};
  Setting::SettingService::setMetricsProvider(nullptr);

  const std::vector<std::string> order = {"Component::StatusComponent", "Component::SceneListComponent",
                                          "Component::ObjectListComponent", "Component::ExplorerComponentList",
                                          "Component::LogComponent"};
  std::vector<std::string> expected;
  for (const auto& stage : order) expected.push_back("acquire " + stage);
  for (auto it = order.rbegin(); it != order.rend(); ++it) expected.push_back("release " + *it);
  // The other windows' stages lie between ours.
  std::vector<std::string> ours;
  for (const std::string& event : events)
    if (std::find(order.begin(), order.end(), event.substr(event.find(' ') + 1)) != order.end()) ours.push_back(event);
  EXPECT_EQ(ours, expected);
  std::vector<std::wstring> listed;
  for (const std::wstring& caption : captions)
    if (caption == L"シーンリスト" || caption == L"オブジェクトリスト" || caption.rfind(L"メディア", 0) == 0 ||
        caption == L"ログ表示")
      listed.push_back(caption);
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"シーンリスト", L"オブジェクトリスト", L"メディアエクスプローラー:1",
                                                L"ログ表示"}));
  EXPECT_TRUE(logHidden);
  EXPECT_TRUE(prompt.shown.empty());
  EXPECT_NE(kvtest::readFile(kvtest::dataRoot() + "/explorer.ini").find("name=data"), std::string::npos);
  // The bookmark list is static, so it is emptied for the tests that follow.
  Component::ExplorerComponent::bookmarkList.clear();
}

}  // namespace
