#include "window/WindowService.h"

#include <algorithm>

#include "system/Exception.h"
#include "system/SyncEvent.h"
#include "system/SyncTimer.h"
#include "window/FooterBar.h"
#include "window/StyleMetrics.h"
#include "window/WindowClient.h"
#include "window/WindowMouseService.h"

namespace Window {
namespace {

using Type = Platform::WindowMessage::Type;

// Messages swallowed while an export locks the main window.
bool isLockedInput(Type type) {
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
    case Type::DragLeave: return true;
    default: return false;
  }
}

// A fraction rectangle (left, top, right, bottom) of the layout extent.
struct Fractions {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool degenerate() const { return right <= left || bottom <= top; }
};

Fractions boundsOf(const std::vector<WindowClient*>& clients) {
  Fractions bounds;
  bool first = true;
  for (const WindowClient* c : clients) {
    if (first) {
      bounds = {c->left, c->top, c->right, c->bottom};
      first = false;
      continue;
    }
    bounds.left = std::min<double>(bounds.left, c->left);
    bounds.top = std::min<double>(bounds.top, c->top);
    bounds.right = std::max<double>(bounds.right, c->right);
    bounds.bottom = std::max<double>(bounds.bottom, c->bottom);
  }
  return bounds;
}

// Windows of the left and right areas stack along the vertical axis; the others along the horizontal one.
bool stacksVertically(int32_t area) { return area == 0 || area == 1; }

}  // namespace

WindowService::WindowService()
    : Media::RenderTargetWindow(1, 1, nullptr), WindowMouse(&clientRect_, 0), brushes(*this) {
  config_.load();
  createWindowManager();
}

WindowService::~WindowService() {
  ready_ = false;
  if (window_ && !window_->isDestroyed()) window_->destroy();
  mouseService.setWindow(nullptr);
  if (System::MessageLoop* loop = System::MessageLoop::current()) {
    for (const auto& [handle, callback] : waitHandles_) loop->removeWaitHandle(handle);
  }
  waitHandles_.clear();
  footer_.reset();
  target->setPresenter(nullptr);
  window_.reset();
}

WindowService& WindowService::require() {
  WindowService* service = System::Service<WindowService>::get();
  if (!service) throw System::Exception::fromMessage("Window::WindowService::require", "service not acquired.");
  return *service;
}

void WindowService::createWindowManager() {
  ready_ = false;
  footer_.reset();
  if (window_) {
    target->setPresenter(nullptr);
    if (!window_->isDestroyed()) window_->destroy();
    window_.reset();
  }
  window_ =
      std::make_unique<Platform::NativeWindow>(static_cast<Platform::WindowMessageHandler&>(*this), kTitle, kClassName);
  window_->setGeometry(x, y, w, h);
  window_->setMinimumSize(kMinimumSize, kMinimumSize);
  window_->setIcon(kIconResource);
  ready_ = true;
  mouseService.setWindow(window_.get());
  createRenderTarget();
  footer_ = std::make_unique<FooterBar>(*this);
  window_->show(zoom != 0);
  resize(window_->clientWidth(), window_->clientHeight());
}

void WindowService::createRenderTarget() {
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
  waitHandles_.emplace(handle, callback);
  loop->addWaitHandle(handle, std::move(callback), reset);
}

void WindowService::addWaitHandle(const Sync::Timer& timer, std::function<void()> callback) {
  addWaitHandle(timer.handle(), std::move(callback), System::MessageLoop::Reset::Counter);
}

void WindowService::addWaitHandle(const Sync::Event& event, std::function<void()> callback) {
  addWaitHandle(event.handle(), std::move(callback), System::MessageLoop::Reset::Manual);
}

void WindowService::removeWaitHandle(int handle) {
  if (!waitHandles_.erase(handle)) return;
  if (System::MessageLoop* loop = System::MessageLoop::current()) loop->removeWaitHandle(handle);
}

bool WindowService::windowProc(Platform::WindowMessage& message) {
  if (!ready_) return defaultWindowProc(message);
  if (!windowEnabled_) {
    if (messageFilter_ && messageFilter_(message)) return true;
    if (isLockedInput(message.type)) return true;
  }
  if (mouseService.processMessage(message)) return true;
  return processWindowMessage(message);
}

bool WindowService::processWindowMessage(Platform::WindowMessage& message) {
  switch (message.type) {
    case Type::Size: resize(message.width, message.height); return true;
    case Type::Close:
      if (!confirmClose || confirmClose()) destroyWindow();
      return true;
    case Type::WindowPosChanged:
      if (message.minimized) return false;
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
  if (windowEnabled_ == enabled) return;
  windowEnabled_ = enabled;
  messageFilter_ = std::move(filter);
}

void WindowService::paint() {
  if (clientRect_.width <= 0 || clientRect_.height <= 0) return;
  DrawScope scope(*this, 0, 0, clientRect_.width, clientRect_.height, true);
  const std::vector<WindowClient*> clients = clients_;
  for (WindowClient* client : clients) {
    if (!client->isHidden()) client->procPaint();
  }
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
  layoutWidth_ = width + StyleMetrics::windowSeparatorSize - 2;
  layoutHeight_ = height + StyleMetrics::windowSeparatorSize - StyleMetrics::footerHeight;
  layoutClients();
  const std::vector<WindowClient*> clients = clients_;
  for (WindowClient* client : clients) {
    if (!client->isHidden()) client->updatePosition(true);
  }
  paintEmptyBackground();
  if (footer_) footer_->draw();
  paintSeparators();
}

void WindowService::relayout() {
  if (!window_ || window_->isDestroyed()) return;
  resize(window_->clientWidth(), window_->clientHeight());
}

void WindowService::paintEmptyBackground() {
  for (const WindowClient* client : clients_) {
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
    if (r.left + r.width + s < layoutWidth_)
      fillRectangle(r.left + r.width, r.top, r.left + r.width + s, r.top + r.height, brushes.windowSeparator.get());
    if (r.top + r.height + s < layoutHeight_)
      fillRectangle(r.left, r.top + r.height, r.left + r.width + s, r.top + r.height + s,
                    brushes.windowSeparator.get());
  }
  for (const WindowClient* client : clients_) {
    if (client->isHidden()) continue;
    const Rect& r = client->pixelRect;
    drawRectangle(r.left - 1, r.top - 1, r.left + r.width + 1, r.top + r.height + 1, brushes.windowBorder.get(), 1,
                  nullptr);
  }
}

void WindowService::addClient(WindowClient* client) { clients_.push_back(client); }

void WindowService::removeClient(WindowClient* client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

void WindowService::layoutClients() {
  for (WindowClient* c : clients_) {
    c->left = c->left > 0.999f ? 0.999f : std::max(c->left, 0.0f);
    c->top = c->top > 0.999f ? 0.999f : std::max(c->top, 0.0f);
    c->right = c->right > 1.0f ? 1.0f : std::max(c->right, c->left);
    c->bottom = c->bottom > 1.0f ? 1.0f : std::max(c->bottom, c->top);
  }
  Fractions free{0, 0, 1, 1};
  for (int32_t area = 0; area <= 4; ++area) {
    std::vector<WindowClient*> inArea, later;
    for (WindowClient* c : clients_) {
      if (c->isHidden()) continue;
      if (c->area == area) inArea.push_back(c);
      if (c->area > area) later.push_back(c);
    }
    if (inArea.empty()) continue;
    Fractions a = boundsOf(inArea);
    if (a.degenerate()) a = {0, 0, 0.001, 0.001};
    Fractions b = later.empty() ? Fractions{} : boundsOf(later);
    if (b.degenerate()) b = {};

    Fractions strip = free;
    const bool across = area == 0 || area == 1;  // left and right cut widths, top and bottom heights
    const double freeExtent = across ? free.right - free.left : free.bottom - free.top;
    const double aExtent = std::max(across ? a.right - a.left : a.bottom - a.top, 0.0);
    const double bExtent = std::max(across ? b.right - b.left : b.bottom - b.top, 0.0);
    const double share = bExtent == 0 ? freeExtent : static_cast<float>(freeExtent * aExtent / (aExtent + bExtent));
    switch (area) {
      case 0:
        strip.right = static_cast<float>(free.left + share);
        free.left = strip.right;
        break;
      case 1:
        strip.left = static_cast<float>(free.right - share);
        free.right = strip.left;
        break;
      case 2:
        strip.bottom = static_cast<float>(free.top + share);
        free.top = strip.bottom;
        break;
      case 3:
        strip.top = static_cast<float>(free.bottom - share);
        free.bottom = strip.top;
        break;
      default: break;
    }

    // Distribution along the stacking axis, in order of each window's position (start + end).
    const bool vertical = stacksVertically(area);
    std::stable_sort(inArea.begin(), inArea.end(), [vertical](const WindowClient* p, const WindowClient* q) {
      return vertical ? p->top + p->bottom < q->top + q->bottom : p->left + p->right < q->left + q->right;
    });
    double total = 0;
    for (const WindowClient* c : inArea)
      total += std::max(static_cast<double>(vertical ? c->bottom - c->top : c->right - c->left), 0.001);
    const double start = vertical ? strip.top : strip.left;
    const double extent = vertical ? strip.bottom - strip.top : strip.right - strip.left;
    double running = 0;
    for (WindowClient* c : inArea) {
      const double size = std::max(static_cast<double>(vertical ? c->bottom - c->top : c->right - c->left), 0.001);
      c->left = static_cast<float>(strip.left);
      c->top = static_cast<float>(strip.top);
      c->right = static_cast<float>(strip.right);
      c->bottom = static_cast<float>(strip.bottom);
      const float first = static_cast<float>(start + running * extent / total);
      running += size;
      const float last = static_cast<float>(start + running * extent / total);
      if (vertical) {
        c->top = first;
        c->bottom = last;
      } else {
        c->left = first;
        c->right = last;
      }
    }
  }
}

void WindowService::makeRoomForClient(WindowClient& client) {
  std::vector<WindowClient*> inArea;
  for (WindowClient* c : clients_) {
    if (!c->isHidden() && c->area == client.area) inArea.push_back(c);
  }
  if (!inArea.empty()) {
    const Fractions u = boundsOf(inArea);
    const bool vertical = stacksVertically(client.area);
    if (vertical) {
      client.left = static_cast<float>(u.left);
      client.right = static_cast<float>(u.right);
    } else {
      client.top = static_cast<float>(u.top);
      client.bottom = static_cast<float>(u.bottom);
    }
    const double uStart = vertical ? u.top : u.left, uEnd = vertical ? u.bottom : u.right;
    const double length = std::max(uEnd - uStart, 0.001);
    const double size =
        std::max(static_cast<double>(vertical ? client.bottom - client.top : client.right - client.left), 0.001);
    const double k = (length - size) / length;
    if (k <= 0) return;
    const double centre = vertical ? (client.top + client.bottom) / 2.0 : (client.left + client.right) / 2.0;
    for (WindowClient* c : inArea) {
      float& first = vertical ? c->top : c->left;
      float& last = vertical ? c->bottom : c->right;
      const double anchor = (first + last) / 2.0 < centre ? uStart : uEnd;
      first = static_cast<float>((first - anchor) * k + anchor);
      last = static_cast<float>((last - anchor) * k + anchor);
    }
    return;
  }
  const double width = std::max(static_cast<double>(client.right - client.left), 0.001);
  const double height = std::max(static_cast<double>(client.bottom - client.top), 0.001);
  for (WindowClient* c : clients_) {
    if (c->isHidden()) continue;
    auto scale = [](float& value, double towards, double factor) {
      value = static_cast<float>((value - towards) * factor + towards);
    };
    switch (client.area) {
      case 0:  // a band on the left: everything moves toward the right edge
        scale(c->left, 1, 1 - width);
        scale(c->right, 1, 1 - width);
        break;
      case 1:
        scale(c->left, 0, 1 - width);
        scale(c->right, 0, 1 - width);
        break;
      case 2:
        scale(c->top, 1, 1 - height);
        scale(c->bottom, 1, 1 - height);
        break;
      case 3:
        scale(c->top, 0, 1 - height);
        scale(c->bottom, 0, 1 - height);
        break;
      default: break;
    }
  }
}

}  // namespace Window
