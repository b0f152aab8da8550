#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "media/draw/RenderTargetWindow.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/WindowMessage.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/MessageLoop.h"
#include "window/IconBitmapSet.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouse.h"
#include "window/layout/SeparatorDrag.h"
#include "window/menu/WindowMenuManager.h"

namespace Sync {
class Event;
class Timer;
}  // namespace Sync

namespace Window {

class FooterBar;
class WindowClient;

// The editor's one main window (class "korvane2Manager", title "Korvane Laystra") with its back buffer and the
// draw levels every element shares, the style brushes and icons, the docked component windows, the footer and
// the user-interface thread's message loop, which also runs the callbacks of registered wait handles. Window
// messages go first through the message filter (while an export locks the window), then the open drop-down list,
// then to the mouse service, then to the service's own handlers. The service is itself the element of depth 0
// under everything, and the menu bar.
// One process-wide instance (System::Service); user-interface thread only.
class WindowService : public Media::RenderTargetWindow,
                      public WindowMouse,
                      public WindowMenuManager,
                      public Event::EventInstance,
                      private Platform::WindowMessageHandler {
 public:
  static constexpr const wchar_t* kClassName = L"korvane2Manager";
  static constexpr const wchar_t* kTitle = L"Korvane Laystra";
  static constexpr int kMinimumSize = 256;
  static constexpr int kIconResource = 107;

  // Creates and shows the main window. Needs the mouse and event services, a QApplication and, for the loop,
  // an installed message loop.
  WindowService();
  ~WindowService() override;

  // The instance; raises "service not acquired." when there is none.
  static WindowService& require();

  // Creates and shows the main window (the constructor calls it).
  void createWindowManager();
  // Sizes the back buffer to the window's client area and shows it in the window.
  void createRenderTarget();

  // The message loop: returns when the main window is gone (or the loop is told to quit); an exception from a
  // handler or a wait-handle callback ends it and is rethrown here.
  void processMessage();
  // While registered, the handle's callback runs on this thread whenever it is signalled. A second registration
  // of the same handle keeps the first callback. Reset::Counter reads the counter of an eventfd or timerfd first.
  void addWaitHandle(int handle, std::function<void()> callback, System::MessageLoop::Reset reset);
  void addWaitHandle(const Sync::Timer& timer, std::function<void()> callback);
  void addWaitHandle(const Sync::Event& event, std::function<void()> callback);
  void removeWaitHandle(int handle);
  size_t waitHandleCount() const { return waitHandles_.size(); }

  // The window procedure and its parts; true when the message was consumed.
  bool windowProc(Platform::WindowMessage& message);
  bool processWindowMessage(Platform::WindowMessage& message);
  bool defaultWindowProc(Platform::WindowMessage& message);

  void paint();
  void resize(int width, int height);
  void relayout();

  // Asks to close the main window as the user does (the close confirmation decides).
  void closeWindow();
  // Destroys the main window; the loop ends.
  void destroyWindow();
  // Asked before the window closes (the edit service's "discard the changes?"); empty: always.
  std::function<bool()> confirmClose;

  // The main-window lock of an export: while disabled, every message first goes to the filter (true consumes
  // it), and closing, keys, the mouse and drops are swallowed.
  void setWindowEnabled(bool enabled, std::function<bool(Platform::WindowMessage&)> filter = {});
  bool isWindowEnabled() const { return windowEnabled_; }
  // The window side of a language change: the menus are built again and the windows repainted.
  void reloadLanguage();

  // Docked component windows, in creation order (paint and layout order).
  void addClient(WindowClient* client);
  void removeClient(WindowClient* client);
  const std::vector<WindowClient*>& clients() const { return clients_; }
  // Normalises the fractions of every client and tiles the five dock areas.
  void layoutClients();
  // Frees room in its area for a hidden client that is about to be shown.
  void makeRoomForClient(WindowClient& client);
  int layoutWidth() const { return layoutWidth_; }
  int layoutHeight() const { return layoutHeight_; }

  // The separators between the docked windows: the service's own mouse input drags them.
  void procMouseMove(int x, int y) override { separators_.procMouseMove(x, y); }
  void procLeftDown(int x, int y) override { separators_.procLeftDown(x, y); }
  void procMouseDrag(int dx, int dy) override { separators_.procMouseDrag(dx, dy); }
  void procCaptureRelease() override { separators_.procCaptureRelease(); }
  // A separator drag that a shortcut cancels ends where it got to.
  void procCaptureCancel() override { separators_.procCaptureRelease(); }
  SeparatorDrag& separators() { return separators_; }
  // Paints the separators and the windows' borders again (those on a dragged separator highlighted).
  void repaintSeparators();

  // The main window's title: stored here and set on the window only when it changes.
  void setWindowTitle(const std::wstring& title);
  const std::wstring& windowTitle() const { return title_; }

  const Rect& clientRect() const { return clientRect_; }
  Platform::NativeWindow* window() const { return window_.get(); }
  FooterBar* footer() const { return footer_.get(); }

  StyleBrushSet brushes;
  IconBitmapSet icons;

 private:
  bool handleMessage(Platform::WindowMessage& message) override { return windowProc(message); }
  void paintEmptyBackground();
  void paintSeparators();

  Rect clientRect_{0, 0, 0, 0};
  std::wstring title_{kTitle};
  SeparatorDrag separators_{*this};
  int layoutWidth_ = 0;
  int layoutHeight_ = 0;
  std::vector<WindowClient*> clients_;
  bool windowEnabled_ = true;
  std::function<bool(Platform::WindowMessage&)> messageFilter_;
  std::unordered_map<int, std::function<void()>> waitHandles_;
  std::unique_ptr<Platform::NativeWindow> window_;
  std::unique_ptr<FooterBar> footer_;
  bool ready_ = false;

  System::Config config_{"Window"};

 public:
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 1280;
  int32_t h = 720;
  int32_t zoom = 0;

 private:
  System::Config::Int xParameter_{config_, "x", &x, 0};
  System::Config::Int yParameter_{config_, "y", &y, 0};
  System::Config::Int wParameter_{config_, "w", &w, 1280};
  System::Config::Int hParameter_{config_, "h", &h, 720};
  System::Config::Int zoomParameter_{config_, "zoom", &zoom, 0};
  System::Config::AutoSave autoSave_{config_};
};

}  // namespace Window
