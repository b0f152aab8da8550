#include "system/Logger.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

#include "system/FileName.h"
#include "system/Service.h"

namespace System::Log {
namespace {

// The instance the installed sink forwards to, and the number of sink calls under way, so that destruction waits
// for a call that found the instance just before it was withdrawn.
std::atomic<Logger*> current{nullptr};
std::atomic<int> sinkCalls{0};

bool passes(int32_t threshold, const Type& type) { return threshold > 0 && type.level >= threshold; }

}  // namespace

Logger::Logger() {
  config_.load();
  current.store(this);
  setSink(&Logger::sink);
}

Logger::~Logger() {
  setSink(&defaultSink);
  current.store(nullptr);
  while (sinkCalls.load() != 0) std::this_thread::yield();
  std::lock_guard<std::mutex> lock(mutex_);
  file_.close();
}

void Logger::sink(const Type& type, const char* place, const char* text) {
  ++sinkCalls;
  if (Logger* logger = current.load()) logger->write(type, place, text);
  --sinkCalls;
}

void Logger::write(const Type& type, const char* place, const char* text) {
  // Only a record logged from inside the write (a failing file's own error) is dropped, so that it cannot
  // loop; records of other threads wait for the mutex and are all kept.
  thread_local bool writing = false;
  if (writing) return;
  std::lock_guard<std::mutex> lock(mutex_);
  writing = true;
  char line[kLineSize];
  formatLine(line, type.name, place, text);
  if (passes(debuggerLogLevel, type)) {
    std::fputs(line, stderr);
    std::fflush(stderr);
  }
  try {
    if (passes(viewLogLevel, type)) addViewLines(type, line);
    if (passes(fileLogLevel, type)) writeFile(line);
  } catch (const std::exception&) {
    // The failure's own log line was dropped as a record from inside the write; the record is lost for the outputs not reached.
  }
  writing = false;
}

void Logger::addViewLines(const Type& type, const char* line) {
  const char* p = line;
  while (*p) {
    size_t length = std::strcspn(p, "\r\n");
    if (length > 0) {
      viewLines_.push_front({&type, std::string(p, length)});
      ++viewChangeCount_;
    }
    p += length;
    if (*p) ++p;
  }
  while (viewLines_.size() > static_cast<size_t>(std::max<int32_t>(maxViewLine, 0))) viewLines_.pop_back();
}

void Logger::writeFile(const char* line) {
  if (!file_.isOpen()) {
    std::wstring path = FileName::makeTimeStampName(L"%Log%/", L"korvane2", L"log");
    file_.open(path, File::kWrite);
    filePath_ = path;
    deleteOldFiles();
  }
  file_.write(line, std::strlen(line));
}

void Logger::deleteOldFiles() {
  if (maxFileNum < 0) return;
  // Only the editor's own time-stamped files take part: the host programs' logs in the same folder are neither
  // counted nor deleted. The listing is in ascending name order, so the newest time stamp comes last. Its paths
  // are expanded from "%Log%" as the open file's path is.
  auto files = FileName::findFiles(L"%Log%/korvane2_*.log");
  size_t keep = static_cast<size_t>(maxFileNum);
  for (size_t position = 0; position < files.size(); ++position) {
    const auto& file = files[files.size() - 1 - position];
    if (position < keep || file.path == filePath_) continue;
    File::removeFile(file.path);
  }
}

}  // namespace System::Log
