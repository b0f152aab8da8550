#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "system/Config.h"
#include "system/File.h"
#include "system/Log.h"

namespace System::Log {

// The log service: installs its sink while it exists and sends every record, by level, to standard error (the
// debugger output), to the recent lines that the log window shows and to a time-stamped file in %Log%.
// Acquire it through System::Service<Logger>.
class Logger {
 public:
  struct ViewLine {
    const Type* type;
    std::string text;
  };

  Logger();
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // The sink installed while the service exists; forwards to write of the one instance.
  static void sink(const Type& type, const char* place, const char* text);
  // Writes one record. Records of several threads are written one at a time; a record logged from inside the
  // write (the failure of the log file itself) is dropped, never queued.
  void write(const Type& type, const char* place, const char* text);

  // Guards the view lines, the file and the five settings; hold it to read the view or change a setting.
  std::mutex& mutex() { return mutex_; }
  // The view, newest first (position 0); read while holding mutex().
  size_t getViewLineCount() const { return viewLines_.size(); }
  const ViewLine& getViewLine(size_t position) const { return viewLines_[position]; }
  // Grows by one for every view line added; read without the mutex to decide whether to look again.
  int32_t getViewChangeCount() const { return viewChangeCount_.load(); }
  // The log file being written, empty until the first line reached it; read while holding mutex().
  const std::wstring& getFilePath() const { return filePath_; }

  // Settings of the group "Logger" (thresholds: 0 off, else the lowest level written). Change them while
  // holding mutex().
 private:
  Config config_{"Logger"};

 public:
  int32_t maxViewLine = 200;
  int32_t maxFileNum = 5;
  int32_t viewLogLevel = kInfo;
  int32_t fileLogLevel = kError;
  int32_t debuggerLogLevel = kNone;

 private:
  Config::Int maxViewLineParameter_{config_, "MaxViewLine", &maxViewLine, 200};
  Config::Int maxFileNumParameter_{config_, "MaxFileNum", &maxFileNum, 5};
  Config::Int viewLogLevelParameter_{config_, "ViewLogLevel", &viewLogLevel, kInfo};
  Config::Int fileLogLevelParameter_{config_, "FileLogLevel", &fileLogLevel, kError};
  Config::Int debuggerLogLevelParameter_{config_, "DebuggerLogLevel", &debuggerLogLevel, kNone};
  Config::AutoSave autoSave_{config_};

  void addViewLines(const Type& type, const char* line);
  void writeFile(const char* line);
  void deleteOldFiles();

  std::mutex mutex_;
  std::deque<ViewLine> viewLines_;
  std::atomic<int32_t> viewChangeCount_{1};
  File file_;
  std::wstring filePath_;
};

}  // namespace System::Log
