#include "window/Application.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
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
#include "plugin/input/InputPluginList.h"
#include "plugin/input/InputService.h"
#include "render/RenderService.h"
#include "render/cache/CacheService.h"
#include "render/player/PlayerService.h"
#include "platform/qt/ModalPrompt.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtInputMetrics.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtModalPrompt.h"
#include "platform/qt/ToolkitLanguage.h"
#include "plugin/output/OutputService.h"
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
#include "window/dialog/CacheSizeDialog.h"
#include "window/dialog/InputPluginSource.h"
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

using Stage = Application::Stage;

std::vector<Stage>& componentStages() {
  static std::vector<Stage> value;
  return value;
}

template <class T>
Stage service(const char* name) {
  return {name, [] { System::Service<T>::acquire(); }, [] { System::Service<T>::release(); }};
}

constexpr int kExposeWaitMs = 1000;
constexpr int kDisplayLostExitCode = 1;

std::unique_ptr<Plugin::InputPluginList>& inputPluginList() {
  static std::unique_ptr<Plugin::InputPluginList> list;
  return list;
}

// The media caches drop what they hold, inside an edit transaction so that no render pass reads them meanwhile.
void discardMediaCaches() {
  Cache::CacheService* caches = Cache::CacheService::instance();
  if (!caches) return;
  if (Edit::EditService* edit = System::Service<Edit::EditService>::get()) {
    Edit::UpdateSection section = edit->beginUpdateSection();
    caches->discard();
  } else {
    caches->discard();
  }
}

// The language file whose texts the user interface shows; empty while it shows the built-in texts (no file is
// active, or the active one translates nothing).
std::wstring shownLanguage(Translate::TranslateService& translate) {
  using Kind = Translate::TranslateService::Kind;
  if (!Translate::TranslateService::active.load()) return {};
  for (Kind kind : {Kind::Effect, Kind::Message, Kind::Menu, Kind::Dialog, Kind::Name})
    if (!translate.table(kind).map.empty()) return translate.language;
  return {};
}

// The translation service, with the toolkit's own texts (its dialogs' buttons and labels) in the same language,
// also after a change of language.
Stage translateService() {
  return {"Translate::TranslateService",
          [] {
            static const bool reloadRegistered = [] {
              Translate::TranslateService::addReloadListener([] {
                if (auto* translate = System::Service<Translate::TranslateService>::get())
                  Platform::ToolkitLanguage::use(shownLanguage(*translate));
              });
              return true;
            }();
            (void)reloadRegistered;
            Platform::ToolkitLanguage::use(shownLanguage(System::Service<Translate::TranslateService>::acquire()));
          },
          [] {
            Platform::ToolkitLanguage::remove();
            System::Service<Translate::TranslateService>::release();
          }};
}

// While the user-interface thread waits for a media file to open (a dropped file, one chosen in the setting
// window), the footer names it and the cursor waits; the footer's own message stays when one shows already.
void signOpenings(Plugin::InputService& service) {
  auto shown = std::make_shared<bool>(false);
  service.openingSign.begin = [shown](const std::wstring& path) {
    WindowService* windows = System::Service<WindowService>::get();
    FooterBar* footer = windows ? windows->footer() : nullptr;
    const std::wstring name = path.substr(path.rfind(L'/') == std::wstring::npos ? 0 : path.rfind(L'/') + 1);
    *shown = footer && footer->showBlockingWait(L"読み込み中:", name.c_str());
  };
  service.openingSign.end = [shown] {
    if (!*shown) return;
    *shown = false;
    WindowService* windows = System::Service<WindowService>::get();
    if (FooterBar* footer = windows ? windows->footer() : nullptr) footer->setProgress(L"", nullptr, 0.0f);
  };
}

// The input service, with the input plug-in dialog's view of it and the sign of a wait for a file.
Stage inputService() {
  return {"Plugin::InputService",
          [] {
            Plugin::InputService& service = System::Service<Plugin::InputService>::acquire();
            signOpenings(service);
            auto list = std::make_unique<Plugin::InputPluginList>(service);
            list->ownerWindow = [] {
              WindowService* windows = System::Service<WindowService>::get();
              return windows ? reinterpret_cast<void*>(windows->window()->nativeId()) : nullptr;
            };
            list->afterUpdate = &discardMediaCaches;
            Dialog::InputPluginSource::install(list.get());
            inputPluginList() = std::move(list);
          },
          [] {
            Dialog::InputPluginSource::install(nullptr);
            inputPluginList().reset();
            System::Service<Plugin::InputService>::get()->openingSign = {};
            System::Service<Plugin::InputService>::release();
          }};
}

// The preview player, which completes what the cache-size dialog sets: the caches, the open files and the
// player's buffering time.
Stage playerService() {
  return {"Render::PlayerService",
          [] {
            System::Service<Render::PlayerService>::acquire();
            Dialog::CacheSizeDialog::setTarget(
                {[] {
                   Dialog::CacheSizeDialog::Values values;
                   if (Cache::CacheService* caches = Cache::CacheService::instance()) {
                     values.imageCacheSize = caches->imageCache->getCacheSize();
                     values.audioCacheSize = caches->audioCache->getCacheSize();
                   }
                   if (Plugin::InputService* input = Plugin::InputService::instance())
                     values.fileHandleMax = input->getFileHandleMax();
                   if (Render::PlayerService* player = Render::PlayerService::instance())
                     values.bufferTime = player->bufferTime;
                   return values;
                 },
                 [](const Dialog::CacheSizeDialog::Values& values) {
                   if (Cache::CacheService* caches = Cache::CacheService::instance()) {
                     caches->imageCache->setCacheSize(values.imageCacheSize);
                     caches->audioCache->setCacheSize(values.audioCacheSize);
                   }
                   if (Plugin::InputService* input = Plugin::InputService::instance())
                     input->setFileHandleMax(values.fileHandleMax);
                   if (Render::PlayerService* player = Render::PlayerService::instance())
                     player->bufferTime = values.bufferTime;
                 }});
          },
          [] {
            Dialog::CacheSizeDialog::setTarget({});
            System::Service<Render::PlayerService>::release();
          }};
}

// The order in which the program builds itself; released in exactly the reverse order. The component windows
// and the menu bar come last, from the stages the entry hands over.
std::vector<Stage> startUpOrder() {
  std::vector<Stage> order = {
      service<Setting::SettingService>("Setting::SettingService"),
      service<System::Log::Logger>("System::Log::Logger"),
      translateService(),
      service<Media::ImageService>("Media::ImageService"),
      service<Media::Direct2DService>("Media::Direct2DService"),
      service<Media::Direct3DService>("Media::Direct3DService"),
      service<Media::XAudio2Service>("Media::XAudio2Service"),
      service<Resource::ResourceService>("Resource::ResourceService"),
      service<Event::EventService>("Event::EventService"),
      service<Shortcut>("Window::Shortcut"),
      service<WindowMouseService>("Window::WindowMouseService"),
      service<WindowService>("Window::WindowService"),
      inputService(),
      service<Plugin::OutputService>("Plugin::OutputService"),
      {"Plugin::ScriptService", [] { Plugin::ScriptService::acquire(); }, [] { Plugin::ScriptService::release(); }},
      service<Cache::CacheService>("Cache::CacheService"),
      service<Effect::EffectService>("Effect::EffectService"),
      service<Undo::UndoService>("Undo::UndoService"),
      service<Edit::EditService>("Edit::EditService"),
      service<Render::RenderService>("Render::RenderService"),
      playerService(),
  };
  order.insert(order.end(), componentStages().begin(), componentStages().end());
  return order;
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

// The display went away (its server ended, a remote display dropped) and the toolkit is about to end the process
// from this thread while the render workers, the player, the loaders and the audio thread still run: neither
// its exit nor our own shutdown may tear the services down under them. A modified project is kept as an
// exception backup, the log says why the program ends, and the process leaves at once.
[[noreturn]] void leaveOnDisplayLoss() {
  System::Log::error("Window::Application::run", "the connection to the display was lost; the program ends.");
  try {
    if (Edit::EditService* edit = System::Service<Edit::EditService>::get()) edit->backupOnAbnormalEnd();
  } catch (const std::exception&) {
    // logged by the exception builder; the process ends all the same
  }
  _exit(kDisplayLostExitCode);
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

void Application::setComponentStages(std::vector<Stage> stages) { componentStages() = std::move(stages); }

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
  Platform::QtApplication::setDisplayLostHandler(&leaveOnDisplayLoss);
  struct DisplayLostReset {
    ~DisplayLostReset() { Platform::QtApplication::setDisplayLostHandler({}); }
  } displayLostReset;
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
  // Playback and the render threads stop before anything is released, so no worker callback runs meanwhile.
  try {
    if (Render::PlayerService* player = Render::PlayerService::instance()) player->stop();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (Render::RenderService* render = Render::RenderService::instance()) render->stop();
  std::exception_ptr releaseFailure = releaseAll(acquired);
  if (!failure) failure = releaseFailure;
  if (failure) {
    showException(failure);
    exitCode = 1;
  }
  return exitCode;
}

}  // namespace Window
