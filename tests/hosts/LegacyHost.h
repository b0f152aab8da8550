#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "system/PipeProcess.h"

namespace kvtest {

// The editor's end of a legacy host program: started as the editor starts it (through the test helper that
// falls back on qemu-i386), driven over its two pipes. A watchdog kills the host when a test has not finished
// with it after 60 s, so a host that stops answering fails the test instead of hanging it.
class LegacyHost {
 public:
  struct LoadReply {
    uint32_t flags = 0;
    std::u16string name;
    std::u16string filter;
    std::u16string information;
  };

  explicit LegacyHost(const std::string& program);  // "pipe32kvi" or "pipe32kvo"
  ~LegacyHost();
  LegacyHost(const LegacyHost&) = delete;
  LegacyHost& operator=(const LegacyHost&) = delete;

  bool started() const { return started_; }
  System::PipeProcess& pipe() { return process_; }

  // Command 1 with a file name of the plug-in folder.
  LoadReply load(const std::string& pluginFile);
  // Command 0, then the exit code.
  int quit();
  // Closes the editor's pipe ends.
  void closePipes();
  // Waits for the host to end by itself (at most 30 s) and reaps it: its exit code, -1 when it did not end or
  // did not exit normally.
  int waitExit();

 private:
  System::PipeProcess process_;
  bool started_ = false;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread watchdog_;
};

// $KORVANE2_APPDATA/Plugin, created.
std::string pluginFolder();
// Copies a built legacy test plug-in ("kv_test_legacy.kvi" / ".kvo") into the plug-in folder under the name
// given (the built name when empty); returns the copy's path.
std::string installLegacyPlugin(const std::string& built, const std::string& as = {});
// The host's log file and its contents.
std::string hostLogPath(const std::string& program);
std::string hostLog(const std::string& program);

}  // namespace kvtest
