#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin/output/OutputFile.h"
#include "plugin/output/OutputPlugin.h"
#include "system/Service.h"
#include "system/SyncTimer.h"
#include "system/WorkerThread.h"

namespace Platform {
struct WindowMessage;
}  // namespace Platform

namespace Plugin {

// The process-wide output service: the writers (the built-in AVI, PNG and JPEG writers, the native plug-ins
// "%Plugin%/*.kvo2", then the legacy plug-ins "%Plugin%/*.kvo", each served by its own 32-bit host), and at most one running export of the current scene. An export runs on
// "OutputFileWorker" while the main window is locked; its frames and sound come through two preloading caches
// that the render workers fill; the footer shows its progress every 500 ms; Escape or closing the window asks
// whether to abort; the end is handled on the user-interface thread (outputFileEnd).
// A failed export (save throws or returns false) is logged as failed and reported in one error box naming
// why; a writer that wrote the file itself keeps what it wrote under a name that shows it is partial. Only a
// whole export logs "export file complete" and shows the completion notice.
class OutputService {
 public:
  using VideoCache = OutputFile::VideoCache;
  using AudioCache = OutputFile::AudioCache;

  // How an export ended, as outputFileEnd saw it.
  enum class Outcome { None, Completed, Cancelled, Failed };

  OutputService();
  ~OutputService();
  OutputService(const OutputService&) = delete;
  OutputService& operator=(const OutputService&) = delete;

  static OutputService* instance() { return System::Service<OutputService>::get(); }

  // Builds a plug-in, logs "register output plugin [%s]", appends it and loads its settings. A constructor that
  // throws is reported in the error box ("failed to register output plugin. [%s]\n\n%s") and skipped.
  void registerPlugin(const char* typeName, const std::function<std::shared_ptr<OutputPlugin>()>& make);
  template <class T, class... Args>
  void registerPlugin(Args&&... args);

  // Starts an export with the plug-in at the index (the File menu's output list); nothing while one runs.
  void outputFile(int32_t index);
  // What outputFile does once the plug-in made the file: logs the start, queues the export, locks the main
  // window and starts the progress timer.
  void startExport(std::shared_ptr<OutputFile> file);
  // Ends the running export (event command 7); user-interface thread.
  void outputFileEnd();
  // The locked main window's filter: Escape or a close request asks once whether to abort. Never consumes.
  bool confirmAbort(Platform::WindowMessage& message);
  // Locks (false) or unlocks the main window; nothing without a window service.
  void enableMainWindow(bool enabled, std::function<bool(Platform::WindowMessage&)> filter);

  bool isRunning() const { return static_cast<bool>(running_); }
  const std::shared_ptr<OutputFile>& runningFile() const { return running_; }
  const std::vector<std::shared_ptr<OutputPlugin>>& getPluginList() const { return plugins_; }
  Outcome lastOutcome() const { return lastOutcome_; }

  int32_t registrationCounter = 0;
  Worker::WorkerThread worker{"OutputFileWorker"};
  Sync::Timer progressTimer;
  VideoCache videoCache{0, 0};
  AudioCache audioCache{0, 0};

 private:
  void registerPlugins();
  // The export task on "OutputFileWorker".
  static void runExport(const std::shared_ptr<OutputFile>& file);
  void reportFailure(OutputFile& file);

  std::vector<std::shared_ptr<OutputPlugin>> plugins_;
  std::shared_ptr<OutputFile> running_;
  std::atomic<bool> saving_{false};
  Outcome lastOutcome_ = Outcome::None;
  bool timerRegistered_ = false;
};

template <class T, class... Args>
void OutputService::registerPlugin(Args&&... args) {
  registerPlugin(typeid(T).name(), [&] { return std::make_shared<T>(std::forward<Args>(args)...); });
}

}  // namespace Plugin
