/*
 * Owns the list of writers and drives one export at a time. The constructor registers every writer
 * in menu order and hooks the end event and the script's saving query. startExport queues
 * runExport on the worker thread, locks the main window and starts the progress timer. runExport
 * records success or the failure text on the file and posts the end event. outputFileEnd then runs
 * on the user-interface thread: it drains the threads, frees the caches, unlocks the window and
 * reports the outcome.
 */
#include "plugin/output/OutputService.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/qt/WindowMessage.h"
#include "plugin/output/AviFileSave.h"
#include "plugin/output/ExternalOutputPlugin.h"
#include "plugin/output/JpgFileSave.h"
#include "plugin/output/OutputPipe32.h"
#include "plugin/output/PngFileSave.h"
#include "plugin/script/ScriptApi.h"
#include "render/RenderService.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Text.h"
#include "system/TranslateService.h"
#include "window/FooterBar.h"
#include "window/MessageBoxes.h"
#include "window/NotifyIcon.h"
#include "window/WindowService.h"

namespace Plugin {
namespace {

constexpr uint32_t kProgressIntervalMs = 500;
constexpr int kEscapeKey = 27;

// abi::__cxa_demangle returns a malloc'd buffer and sets status to 0 on success. Otherwise the raw
// type name is kept. std::free on a null result does nothing.
std::string demangle(const char* name) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = status == 0 && demangled ? demangled : name;
  std::free(demangled);
  return result;
}

Window::WindowService* windowService() { return System::Service<Window::WindowService>::get(); }

const wchar_t* message(const wchar_t* text) {
  return Translate::TranslateService::translate(Translate::TranslateService::Kind::Message, text);
}

}  // namespace

OutputService::OutputService() {
  if (Event::EventService* events = System::Service<Event::EventService>::get()) {
    // The handler looks up the service each time instead of capturing this, so an end event that
    // arrives with no service registered does nothing.
    events->outputFileEndHandler = [] {
      if (OutputService* service = instance()) service->outputFileEnd();
    };
  }
  // A script's getinfo("saving") runs on the render workers: it reads the flag, not the running file.
  ScriptApi::hooks().isSaving = [] {
    const OutputService* service = instance();
    return service && service->saving_.load();
  };
  registerPlugins();
}

OutputService::~OutputService() {
  ScriptApi::hooks().isSaving = nullptr;
  if (Event::EventService* events = System::Service<Event::EventService>::get()) events->outputFileEndHandler = nullptr;
  // A writer still waiting for a frame is released first, then the export thread ends.
  videoCache.stop();
  audioCache.stop();
  worker.stop();
  if (running_) {
    running_->abort = 1;
    if (timerRegistered_) {
      if (Window::WindowService* windows = windowService()) windows->removeWaitHandle(progressTimer.handle());
    }
    running_.reset();
  }
}

void OutputService::registerPlugins() {
  registerPlugin<AviFileSave>();
  registerPlugin<PngFileSave>();
  registerPlugin<JpgFileSave>();
  std::wstring pattern = L"%Plugin%/*.kvo2";
  System::FileName::expandVariable(pattern);
  const std::wstring folder = System::FileName::getDirectory(pattern);
  const std::vector<System::File::FileInfo> files = System::File::findFiles(pattern, &folder);
  for (const System::File::FileInfo* file : System::File::sortFileList(files)) {
    const std::wstring path = file->path;
    // The lambda captures path by reference. This is sound because registerPlugin calls make
    // before returning, while path is still in scope.
    registerPlugin(typeid(ExternalOutputPlugin).name(), [&] { return std::make_shared<ExternalOutputPlugin>(path); });
  }
  // Legacy plug-ins by their bare names: each gets its own 32-bit host, which loads it from %Plugin% itself. The
  // listing keeps only names whose extension is as long as the pattern's, so "*.kvo2" files are not listed again.
  std::wstring legacyPattern = L"%Plugin%/*.kvo";
  System::FileName::expandVariable(legacyPattern);
  const std::vector<System::File::FileInfo> legacy = System::File::findFiles(legacyPattern, nullptr);
  for (const System::File::FileInfo* file : System::File::sortFileList(legacy)) {
    // If the path has no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is kept.
    // "dir/x.kvo" gives "x.kvo".
    const std::wstring name = file->path.substr(file->path.rfind(L'/') + 1);
    registerPlugin(typeid(OutputPipe32).name(), [&] { return std::make_shared<OutputPipe32>(name); });
  }
}

void OutputService::registerPlugin(const char* typeName, const std::function<std::shared_ptr<OutputPlugin>()>& make) {
  std::shared_ptr<OutputPlugin> plugin;
  try {
    plugin = make();
  } catch (const std::exception& exception) {
    Dialog::showError("failed to register output plugin. [%s]\n\n%s", demangle(typeName).c_str(), exception.what());
    return;
  }
  System::Log::info("Plugin::OutputService::registerPlugin", L"register output plugin [%s]", plugin->name.c_str());
  plugins_.push_back(plugin);
  // The counter only advances after a successful registration. While nothing else changes it, each
  // index equals the writer's position in plugins_.
  OutputPlugin::loadConfig(*plugin, registrationCounter++);
}

void OutputService::outputFile(int32_t index) {
  // An out-of-range index throws even while an export runs. A valid index during a running export
  // is silently ignored.
  if (index < 0 || static_cast<size_t>(index) >= plugins_.size()) {
    throw System::Exception::fromMessage("Plugin::OutputService::outputFile", "not found output plugin.");
  }
  if (running_) return;
  std::shared_ptr<OutputFile> file = plugins_[static_cast<size_t>(index)]->createFile();
  if (!file) return;
  startExport(std::move(file));
}

void OutputService::startExport(std::shared_ptr<OutputFile> file) {
  if (running_ || !file) return;
  System::Log::info("Plugin::OutputService::outputFile", L"export file start : %s", file->path.c_str());
  // The task captures its own shared_ptr, so the file stays alive on the worker even after
  // outputFileEnd has moved running_ away.
  worker.addTask(0, [file] { runExport(file); });
  running_ = file;
  saving_ = true;
  running_->progress.startTick = OutputFile::tickCount();
  enableMainWindow(false, [this](Platform::WindowMessage& message) { return confirmAbort(message); });
  running_->updateProgress();
  progressTimer.setInterval(kProgressIntervalMs);
  if (Window::WindowService* windows = windowService()) {
    // The tick runs on the user-interface thread and rechecks running_, because the export may
    // have ended between ticks.
    windows->addWaitHandle(progressTimer, [this] {
      if (running_) running_->updateProgress();
    });
    timerRegistered_ = true;
  }
}

void OutputService::runExport(const std::shared_ptr<OutputFile>& file) {
  try {
    const bool saved = file->save();
    // A false result with no reason gets a generic text. An aborted export gets an empty reason
    // instead; outputFileEnd treats it as cancelled.
    if (!saved && file->failure().empty()) {
      file->setFailure(file->abort ? L"" : L"the writer reported that it could not write the file.");
    }
    file->succeeded = saved;
  } catch (const std::exception& exception) {
    // The text names the failing call and its place; the user sees it in the failure box.
    file->setFailure(System::utf8ToWide(std::string(exception.what())));
    file->succeeded = false;
  } catch (...) {
    file->setFailure(L"unknown exception.");
    file->succeeded = false;
  }
  // The end is handed to the event loop so that outputFileEnd, which touches windows, runs on the
  // user-interface thread instead of the worker.
  Event::EventService::postOutputFileEnd();
}

void OutputService::outputFileEnd() {
  if (!running_) return;
  // The flush order is deliberate: the export task first, then the render walk threads that fill
  // the caches, then each cache's loader. Only then are the caches cleared, so no late put refills
  // them.
  worker.flush();
  if (Render::RenderService* render = Render::RenderService::instance()) {
    render->videoWorker.getWalkThread().flush();
    render->audioWorker.getWalkThread().flush();
  }
  videoCache.loaderThread().flush();
  videoCache.clearAll();
  audioCache.loaderThread().flush();
  audioCache.clearAll();
  // The frames read back went with the cache: the render path gives back what only the export needed.
  if (Render::RenderService* render = Render::RenderService::instance()) render->releaseRunMemory();
  progressTimer.clear();
  if (timerRegistered_) {
    if (Window::WindowService* windows = windowService()) windows->removeWaitHandle(progressTimer.handle());
    timerRegistered_ = false;
  }
  Window::WindowService* windows = windowService();
  if (windows && windows->footer()) windows->footer()->setProgress(L"", nullptr, 0.0f);
  enableMainWindow(true, nullptr);

  // Moving running_ out makes isRunning false before any box is shown, so confirmAbort and a new
  // outputFile see no export during the report.
  std::shared_ptr<OutputFile> file = std::move(running_);
  saving_ = false;
  // Abort is checked first, so an export the user stopped counts as Cancelled even when save also
  // failed.
  if (file->abort) {
    lastOutcome_ = Outcome::Cancelled;
    System::Log::info("Plugin::OutputService::outputFileEnd", "export file cancel");
  } else if (!file->succeeded) {
    lastOutcome_ = Outcome::Failed;
    reportFailure(*file);
  } else {
    lastOutcome_ = Outcome::Completed;
    if (file->notify) {
      // The static flag adds the icon-removal listener only once per process, however many exports
      // notify.
      static bool listenerAdded = false;
      Event::EventService* events = System::Service<Event::EventService>::get();
      if (!listenerAdded && events) {
        events->afterLoopListeners.push_back(&Window::removeNotifyIcon);
        listenerAdded = true;
      }
      Window::NotifyIcon::show(L"ファイル出力が完了しました");
    }
    System::Log::info("Plugin::OutputService::outputFileEnd", "export file complete");
  }
}

void OutputService::reportFailure(OutputFile& file) {
  std::wstring reason = file.failure();
  // keepPartialOutput runs before the box is built so the kept name can be shown.
  const std::wstring partial = file.keepPartialOutput();
  System::Log::error("Plugin::OutputService::outputFileEnd", L"export file failed : %s\n%s", file.path.c_str(),
                     reason.c_str());
  std::wstring text = message(L"ファイル出力に失敗しました");
  text += L"\n\n";
  text += file.path;
  text += L"\n\n";
  text += reason;
  if (!partial.empty()) {
    System::Log::info("Plugin::OutputService::outputFileEnd", L"partial output kept : %s", partial.c_str());
    text += L"\n\n";
    text += message(L"途中までの出力");
    text += L": ";
    text += partial;
  }
  // The text is cut to 1023 characters, so a long path or reason may lose the partial-output line
  // at the end.
  if (text.size() > 1023) text.resize(1023);
  Dialog::showErrorText(text);
}

bool OutputService::confirmAbort(Platform::WindowMessage& message) {
  using Type = Platform::WindowMessage::Type;
  // Only a close request or the Escape key (27) reaches the question. Other messages pass
  // untouched.
  if (message.type != Type::Close && !(message.type == Type::KeyDown && message.key == kEscapeKey)) return false;
  if (!running_ || running_->abort) return false;
  // The box stops playback before it shows.
  if (Dialog::showConfirm(L"ファイル出力を中断しますか？") && running_) running_->abort = 1;
  return false;
}

void OutputService::enableMainWindow(bool enabled, std::function<bool(Platform::WindowMessage&)> filter) {
  if (Window::WindowService* windows = windowService()) windows->setWindowEnabled(enabled, std::move(filter));
}

}  // namespace Plugin
