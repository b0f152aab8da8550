#include "window/Application.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "edit/EditService.h"
#include "edit/UndoService.h"
#include "effect/EffectService.h"
#include "media/draw/Direct2DService.h"
#include "media/gpu/Direct3DService.h"
#include "media/decode/ImageService.h"
#include "media/resource/ResourceService.h"
#include "media/audio/XAudio2Service.h"
#include "plugin/ScriptService.h"
#include "platform/qt/ModalPrompt.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtInputMetrics.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtModalPrompt.h"
#include "system/ErrorReport.h"
#include "system/EventService.h"
#include "system/Log.h"
#include "system/Logger.h"
#include "system/Process.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/TranslateService.h"
#include "window/EditHookBinding.h"
#include "window/FooterBar.h"
#include "window/MessageBoxes.h"
#include "window/TerminationRequest.h"
#include "window/WindowClient.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/menu/Shortcut.h"

namespace Window {
namespace {

Application::Observer& observer() {
  static Application::Observer value;
  return value;
}

std::function<void(const std::exception&)>& applicationExceptionHandler() {
  static std::function<void(const std::exception&)> value;
  return value;
}

void notify(const std::string& event) {
  if (observer()) observer()(event);
}

// One service or window of the start-up order.
struct Stage {
  const char* name;
  std::function<void()> acquire;
  std::function<void()> release;
};

template <class T>
Stage service(const char* name) {
  return {name, [] { System::Service<T>::acquire(); }, [] { System::Service<T>::release(); }};
}

constexpr int kExposeWaitMs = 1000;

// The order in which the program builds what exists of it; released in exactly the reverse order. The services
// of media input, output, scripts, caches and rendering, and the component windows and menus, take their places
// here as they arrive: input, output and script services and the caches before the effect registry; the render
// service after the edit service; the component windows and the menu bar last.
std::vector<Stage> startUpOrder() {
  return {
      service<Setting::SettingService>("Setting::SettingService"),
      service<System::Log::Logger>("System::Log::Logger"),
      service<Translate::TranslateService>("Translate::TranslateService"),
      service<Media::ImageService>("Media::ImageService"),
      service<Media::Direct2DService>("Media::Direct2DService"),
      service<Media::Direct3DService>("Media::Direct3DService"),
      service<Media::XAudio2Service>("Media::XAudio2Service"),
      service<Resource::ResourceService>("Resource::ResourceService"),
      service<Event::EventService>("Event::EventService"),
      service<Shortcut>("Window::Shortcut"),
      service<WindowMouseService>("Window::WindowMouseService"),
      service<WindowService>("Window::WindowService"),
      {"Plugin::ScriptService", [] { Plugin::ScriptService::acquire(); }, [] { Plugin::ScriptService::release(); }},
      service<Effect::EffectService>("Effect::EffectService"),
      service<Undo::UndoService>("Undo::UndoService"),
      service<Edit::EditService>("Edit::EditService"),
  };
}

// What happens right after a stage was acquired.
void afterAcquire(const Stage& stage) {
  const std::string name = stage.name;
  if (name == "Setting::SettingService") {
    System::Process::SetThreadPriority("MainThreadPriority");
  } else if (name == "Window::WindowService") {
    // Shown while the remaining services load.
    WindowService& windows = WindowService::require();
    windows.footer()->setProgress(L"Initializing...", nullptr, 0.0f);
    windows.window()->waitExposed(kExposeWaitMs);
  } else if (name == "Edit::EditService") {
    installEditHooks();
  }
}

// Releases in reverse order; the first failure is kept for the caller, the others are logged by their builders.
std::exception_ptr releaseAll(std::vector<const Stage*>& acquired) {
  std::exception_ptr first;
  while (!acquired.empty()) {
    const Stage* stage = acquired.back();
    acquired.pop_back();
    try {
      stage->release();
      notify(std::string("release ") + stage->name);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  return first;
}

void showException(const std::exception_ptr& exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    Dialog::showException(e);
  } catch (...) {
    Dialog::showException(std::runtime_error("unknown exception."));
  }
}

}  // namespace

void Application::setObserver(Observer value) { observer() = std::move(value); }

void Application::setApplicationExceptionHandler(std::function<void(const std::exception&)> handler) {
  applicationExceptionHandler() = std::move(handler);
}

int Application::run(int argc, char** argv) {
  if (!Platform::QtApplication::displayAvailable()) {
    std::fprintf(stderr,
                 "korvane2: no display to show the main window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n");
    return 1;
  }
  Platform::QtApplication::ensureWidgets(argc, argv);
  Platform::installInputMetricsProvider();
  Platform::QtMessageLoop loop;
  Platform::QtClipboard clipboard;
  std::unique_ptr<Platform::QtModalPrompt> prompt;
  if (!Platform::ModalPrompt::current()) prompt = std::make_unique<Platform::QtModalPrompt>();
  Dialog::installErrorReport();
  struct ReportReset {
    ~ReportReset() { System::ErrorReport::install(nullptr, nullptr); }
  } reportReset;

  const std::vector<Stage> order = startUpOrder();
  std::vector<const Stage*> acquired;
  try {
    for (const Stage& stage : order) {
      stage.acquire();
      acquired.push_back(&stage);
      afterAcquire(stage);
      notify(std::string("acquire ") + stage.name);
    }
    WindowService& windows = WindowService::require();
    windows.layoutClients();
    for (WindowClient* client : windows.clients()) {
      if (!client->isHidden()) client->updatePosition(false);
    }
    windows.paint();
    windows.footer()->setProgress(L"", nullptr, 0.0f);
    Event::EventService::fire(System::Service<Event::EventService>::get()->beforeLoopListeners);
  } catch (...) {
    std::exception_ptr failure = std::current_exception();
    releaseAll(acquired);
    showException(failure);
    return 1;
  }

  int exitCode = 0;
  try {
    TerminationRequest termination;
    notify("loop");
    WindowService::require().processMessage();
  } catch (...) {
    exitCode = 1;
    const std::exception_ptr escaped = std::current_exception();
    try {
      try {
        std::rethrow_exception(escaped);
      } catch (const std::exception& exception) {
        // The edit service shows it and keeps the project as an exception backup.
        Edit::EditService* edit = System::Service<Edit::EditService>::get();
        if (applicationExceptionHandler())
          applicationExceptionHandler()(exception);
        else if (edit)
          edit->applicationException(exception);
        else
          throw;
      }
    } catch (...) {
      // No handler, or the handler failed itself: the exception box.
      showException(std::current_exception());
    }
  }

  std::exception_ptr failure;
  try {
    Event::EventService::fire(System::Service<Event::EventService>::get()->afterLoopListeners);
  } catch (...) {
    failure = std::current_exception();
  }
  std::exception_ptr releaseFailure = releaseAll(acquired);
  if (!failure) failure = releaseFailure;
  if (failure) {
    showException(failure);
    exitCode = 1;
  }
  return exitCode;
}

}  // namespace Window
