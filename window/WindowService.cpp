/*
 * Builds and runs the main window. The constructor loads the window settings, routes the menu
 * bar's opening and choices through windowProc, connects keyboard commands and language reloads,
 * and then calls createWindowManager, which creates the native window, the back buffer and the
 * footer. windowProc passes each message through a fixed chain: the default handling until the
 * window is ready, then the export lock, the open drop-down list, the mouse service and finally
 * processWindowMessage. resize and paint draw in the same order: clients, the empty background,
 * the footer, then the separators. Wait handles are also kept in a map, so the destructor can take
 * them off the loop.
 */
#include "window/WindowService.h"

#include <algorithm>

#include "platform/qt/NativeMenu.h"
#include "system/Exception.h"
#include "system/SyncEvent.h"
#include "system/SyncTimer.h"
#include "system/TranslateService.h"
#include "window/FooterBar.h"
#include "window/ListBox.h"
#include "window/StyleMetrics.h"
#include "window/ToolTips.h"
#include "window/WindowClient.h"
#include "window/WindowMouseService.h"
#include "window/layout/DockLayout.h"
#include "window/menu/Shortcut.h"

namespace Window {
namespace {

using Type = Platform::WindowMessage::Type;

// Messages swallowed while an export locks the main window.
bool isLockedInput(Type type) {
  // Close and Command are on the list, so a locked window can't be closed and menu choices are
  // ignored. Size, paint and position messages are not on the list, so the window keeps redrawing
  // and tracking its geometry.
  switch (type) {
    case Type::Close:
    case Type::KeyDown:
    case Type::KeyUp:
    case Type::SysKeyDown:
    case Type::SysKeyUp:
    case Type::Char:
    case Type::SysChar:
    case Type::MouseMove:
    case Type::LeftButtonDown:
    case Type::LeftButtonUp:
    case Type::RightButtonDown:
    case Type::RightButtonUp:
    case Type::OtherButtonDown:
    case Type::OtherButtonUp:
    case Type::MouseWheel:
    case Type::MouseHWheel:
    case Type::DragOver:
    case Type::Drop:
    case Type::DragLeave:
    case Type::Command: return true;
    default: return false;
  }
}

}  // namespace

WindowService::WindowService()
    : Media::RenderTargetWindow(1, 1, nullptr), WindowMouse(&clientRect_, 0), brushes(*this) {
  // The Config::Int members bind x, y, w, h and zoom, so they hold the stored values before
  // createWindowManager uses them for the geometry and the maximised state.
  config_.load();
  // The menu bar's opening and choices are window messages, so an export's lock sees them too. A tooltip would
  // stand over the opening menu's entries.
  menu->setOpenHandler([this](Platform::NativeMenu&) {
    ToolTips::hide();
    Platform::WindowMessage message;
    message.type = Type::InitMenuPopup;
    windowProc(message);
  });
  menu->setCommandHandler([this](int id) {
    Platform::WindowMessage message;
    message.type = Type::Command;
    message.key = id;
    windowProc(message);
  });
  // Keys that no focused element takes go to the keyboard commands.
  mouseService.shortcutHandler = [](int key) {
    // The shortcut service is looked up on every key. With no service the key is simply not taken
    // (false).
    Shortcut* shortcut = System::Service<Shortcut>::get();
    return shortcut && shortcut->processKey(key);
  };
  // A language change rebuilds the menus of whichever window service exists then.
  static const bool reloadRegistered = [] {
    Translate::TranslateService::addReloadListener([] {
      if (WindowService* service = System::Service<WindowService>::get()) service->reloadLanguage();
    });
    return true;
  }();
  (void)reloadRegistered;
  createWindowManager();
}

WindowService::~WindowService() {
  ready_ = false;
  // The shared popups belong to the main window.
  ToolTips::destroy();
  ListBox::destroy();
  if (window_ && !window_->isDestroyed()) window_->destroy();
  mouseService.setWindow(nullptr);
  // Without a current loop the handles are just forgotten; the map is cleared either way.
  if (System::MessageLoop* loop = System::MessageLoop::current()) {
    for (const auto& [handle, callback] : waitHandles_) loop->removeWaitHandle(handle);
  }
  waitHandles_.clear();
  footer_.reset();
  mouseService.shortcutHandler = nullptr;
  menu->setOpenHandler(nullptr);
  menu->setCommandHandler(nullptr);
  // The back buffer stops presenting to the window before window_ is freed at the end.
  target->setPresenter(nullptr);
  if (window_) window_->setMenuBar(nullptr);
  window_.reset();
}

WindowService& WindowService::require() {
  WindowService* service = System::Service<WindowService>::get();
  if (!service) throw System::Exception::fromMessage("Window::WindowService::require", "service not acquired.");
  return *service;
}

void WindowService::createWindowManager() {
  // The function can run again on a live service. The old popups, presenter and window are torn
  // down first, and ready_ stays false while the new window is half built.
  ready_ = false;
  footer_.reset();
  if (window_) {
    ToolTips::destroy();
    ListBox::destroy();
    target->setPresenter(nullptr);
    if (!window_->isDestroyed()) window_->destroy();
    window_.reset();
  }
  window_ =
      std::make_unique<Platform::NativeWindow>(static_cast<Platform::WindowMessageHandler&>(*this), kTitle, kClassName);
  window_->setGeometry(x, y, w, h);
  window_->setMinimumSize(kMinimumSize, kMinimumSize);
  window_->setIcon(kIconResource);
  window_->setMenuBar(menu->qtObject());
  // ready_ is set before the render target, footer and show, so messages the window sends while
  // showing already go through windowProc.
  ready_ = true;
  mouseService.setWindow(window_.get());
  createRenderTarget();
  footer_ = std::make_unique<FooterBar>(*this);
  // A nonzero zoom (stored when the window was maximised) shows it maximised.
  window_->show(zoom != 0);
  // Lays out for the actual client size whether or not a Size message arrived.
  resize(window_->clientWidth(), window_->clientHeight());
}

void WindowService::createRenderTarget() {
  // Clamped to at least 1, so a 0×600 client area still gets a 1×600 buffer.
  const int width = std::max(window_->clientWidth(), 1), height = std::max(window_->clientHeight(), 1);
  RenderTargetWindow::resize(width, height);
  clientRect_ = {0, 0, width, height};
  window_->setSurface(target.get());
  target->setPresenter(window_.get());
}

void WindowService::processMessage() {
  System::MessageLoop* loop = System::MessageLoop::current();
  if (!loop)
    throw System::Exception::fromMessage("Window::WindowService::processMessage", "message loop not installed.");
  // A window closed before the loop runs (during start-up) asked for a quit that no loop could take.
  if (!window_ || window_->isDestroyed()) return;
  loop->run();
}

void WindowService::addWaitHandle(int handle, std::function<void()> callback, System::MessageLoop::Reset reset) {
  if (waitHandles_.count(handle)) return;  // the first registration keeps its callback
  System::MessageLoop* loop = System::MessageLoop::current();
  if (!loop)
    throw System::Exception::fromMessage("Window::WindowService::addWaitHandle", "message loop not installed.");
  // The map keeps a copy of the callback; the original is moved to the loop.
  waitHandles_.emplace(handle, callback);
  loop->addWaitHandle(handle, std::move(callback), reset);
}

void WindowService::addWaitHandle(const Sync::Timer& timer, std::function<void()> callback) {
  // A timer uses Reset::Counter and an event uses Reset::Manual.
  addWaitHandle(timer.handle(), std::move(callback), System::MessageLoop::Reset::Counter);
}

void WindowService::addWaitHandle(const Sync::Event& event, std::function<void()> callback) {
  addWaitHandle(event.handle(), std::move(callback), System::MessageLoop::Reset::Manual);
}

void WindowService::removeWaitHandle(int handle) {
  // A handle that isn't registered is ignored and the loop isn't touched.
  if (!waitHandles_.erase(handle)) return;
  if (System::MessageLoop* loop = System::MessageLoop::current()) loop->removeWaitHandle(handle);
}

bool WindowService::windowProc(Platform::WindowMessage& message) {
  if (!ready_) return defaultWindowProc(message);
  if (!windowEnabled_) {
    // While locked, the filter sees every message first. Messages it leaves alone are swallowed
    // only if isLockedInput lists them; others go on down the chain.
    if (messageFilter_ && messageFilter_(message)) return true;
    if (isLockedInput(message.type)) return true;
  }
  if (ListBox::isOpen()) {
    // A press into the main window closes the open drop-down list and goes no further.
    switch (message.type) {
      // The press closes the list and is consumed, so it doesn't also act on the element under the
      // pointer.
      case Type::LeftButtonDown: ListBox::close(); return true;
      case Type::RightButtonDown:
      case Type::ContextMenu: return true;
      default: break;
    }
  }
  // Anything the mouse service consumes never reaches the service's own handlers.
  if (mouseService.processMessage(message)) return true;
  return processWindowMessage(message);
}

bool WindowService::processWindowMessage(Platform::WindowMessage& message) {
  switch (message.type) {
    case Type::Size: resize(message.width, message.height); return true;
    case Type::Close:
      // With no confirmation the window is destroyed at once; its Destroy message then quits the
      // loop through defaultWindowProc.
      if (!confirmClose || confirmClose()) destroyWindow();
      return true;
    case Type::InitMenuPopup: initMenuPopup(); return true;
    case Type::Command: runCommand(message.key); return true;
    case Type::WindowPosChanged:
      // Minimised positions aren't stored, so the last normal geometry survives.
      if (message.minimized) return false;
      // Maximising only sets zoom. x, y, w and h keep the normal geometry that a restore and the
      // next start use.
      if (message.maximized) {
        zoom = 1;
      } else {
        zoom = 0;
        if (message.moved) {
          x = message.x;
          y = message.y;
        }
        if (message.sized) {
          w = message.width;
          h = message.height;
        }
      }
      // Position changes are recorded but not consumed.
      return false;
    default: return defaultWindowProc(message);
  }
}

bool WindowService::defaultWindowProc(Platform::WindowMessage& message) {
  if (message.type == Type::Destroy) {
    if (System::MessageLoop* loop = System::MessageLoop::current()) loop->quit(0);
    return true;
  }
  return false;
}

void WindowService::closeWindow() {
  Platform::WindowMessage close;
  close.type = Type::Close;
  windowProc(close);
}

void WindowService::destroyWindow() {
  if (window_ && !window_->isDestroyed()) window_->destroy();
}

void WindowService::setWindowEnabled(bool enabled, std::function<bool(Platform::WindowMessage&)> filter) {
  // Setting the same state again changes nothing: calling (false, f2) while already locked keeps
  // the earlier filter.
  if (windowEnabled_ == enabled) return;
  windowEnabled_ = enabled;
  messageFilter_ = std::move(filter);
  enableTopMenus(enabled);
}

void WindowService::reloadLanguage() {
  rebuildMenus();
  relayout();
}

void WindowService::paint() {
  if (clientRect_.width <= 0 || clientRect_.height <= 0) return;
  DrawScope scope(*this, 0, 0, clientRect_.width, clientRect_.height, true);
  // Iterates over a copy, so a client that adds or removes clients while painting doesn't disturb
  // the loop.
  const std::vector<WindowClient*> clients = clients_;
  for (WindowClient* client : clients) {
    if (!client->isHidden()) client->procPaint();
  }
  // Separators and borders are drawn last, over the clients' edges.
  paintEmptyBackground();
  if (footer_) footer_->draw();
  paintSeparators();
}

void WindowService::resize(int width, int height) {
  if (width <= 0 || height <= 0) return;  // minimised: nothing to lay out
  if (width != clientRect_.width || height != clientRect_.height) {
    if (drawLevel > 0) {
      // The back buffer cannot change size inside a draw; the new size is laid out right after.
      System::MessageLoop::postCall([] {
        if (WindowService* service = System::Service<WindowService>::get()) service->relayout();
      });
      return;
    }
    RenderTargetWindow::resize(width, height);
    clientRect_ = {0, 0, width, height};
  }
  DrawScope scope(*this, 0, 0, width, height, true);
  // Each client's rectangle reserves a separator on its right and bottom; the layout area adds one
  // back. For example, with a separator of 4 and a footer of 24, 1280×720 gives 1282×700.
  layoutWidth_ = width + StyleMetrics::windowSeparatorSize - 2;
  layoutHeight_ = height + StyleMetrics::windowSeparatorSize - StyleMetrics::footerHeight;
  layoutClients();
  const std::vector<WindowClient*> clients = clients_;
  for (WindowClient* client : clients) {
    // Hidden clients are neither positioned nor painted.
    if (!client->isHidden()) client->updatePosition(true);
  }
  paintEmptyBackground();
  if (footer_) footer_->draw();
  paintSeparators();
}

void WindowService::setWindowTitle(const std::wstring& title) {
  // An unchanged title makes no call to the window.
  if (title == title_) return;
  title_ = title;
  if (window_) window_->setTitle(title);
}

void WindowService::relayout() {
  if (!window_ || window_->isDestroyed()) return;
  resize(window_->clientWidth(), window_->clientHeight());
}

void WindowService::paintEmptyBackground() {
  for (const WindowClient* client : clients_) {
    // The background is painted only when every client is hidden, or there are none.
    if (!client->isHidden()) return;
  }
  const int s = StyleMetrics::windowSeparatorSize;
  DrawScope scope(*this, 0, 0, clientRect_.width, clientRect_.height, true);
  fillRectangle(1, 0, layoutWidth_ - s + 1, layoutHeight_ - s, brushes.background.get());
  drawRectangle(0, -1, layoutWidth_ - s + 2, layoutHeight_ - s + 1, brushes.windowBorder.get(), 1, nullptr);
}

void WindowService::paintSeparators() {
  const int s = StyleMetrics::windowSeparatorSize;
  DrawScope scope(*this, 0, 0, clientRect_.width, clientRect_.height, true);
  for (const WindowClient* client : clients_) {
    if (client->isHidden()) continue;
    const Rect& r = client->pixelRect;
    // A separator is drawn only where it fits inside the layout. With layoutWidth_ 1282 and a
    // separator of 4, a client whose right edge is at 1278 gets none (1282 < 1282 is false).
    if (r.left + r.width + s < layoutWidth_)
      fillRectangle(r.left + r.width, r.top, r.left + r.width + s, r.top + r.height, brushes.windowSeparator.get());
    if (r.top + r.height + s < layoutHeight_)
      fillRectangle(r.left, r.top + r.height, r.left + r.width + s, r.top + r.height + s,
                    brushes.windowSeparator.get());
  }
  // Borders are highlighted only while the service holds the capture and a separator drag has
  // entries.
  const bool dragging = captured && !separators_.list().empty();
  for (const WindowClient* client : clients_) {
    if (client->isHidden()) continue;
    const Rect& r = client->pixelRect;
    const bool onSeparator = dragging && separators_.contains(client);
    drawRectangle(r.left - 1, r.top - 1, r.left + r.width + 1, r.top + r.height + 1,
                  onSeparator ? brushes.borderFocus.get() : brushes.windowBorder.get(), 1, nullptr);
  }
}

void WindowService::repaintSeparators() {
  if (clientRect_.width <= 0 || clientRect_.height <= 0) return;
  paintSeparators();
}

void WindowService::addClient(WindowClient* client) { clients_.push_back(client); }

void WindowService::removeClient(WindowClient* client) {
  // Removes every occurrence of the client; an absent client changes nothing.
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

void WindowService::layoutClients() { DockLayout::layoutClients(clients_); }

void WindowService::makeRoomForClient(WindowClient& client) { DockLayout::makeRoomForClient(clients_, client); }

}  // namespace Window
