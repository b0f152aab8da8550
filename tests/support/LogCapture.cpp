/*
 * Routes log records into one list that all captures share, restoring the earlier sink when a
 * capture ends; the mutex guards the list against logging threads.
 */
#include "support/LogCapture.h"

#include <mutex>

namespace kvtest {
namespace {

std::mutex mutex;
std::vector<LogCapture::Record> captured;

void captureSink(const System::Log::Type& type, const char* place, const char* text) {
  std::lock_guard<std::mutex> lock(mutex);
  captured.push_back({type.name, place, text});
}

}  // namespace

LogCapture::LogCapture() : previous_(System::Log::getSink()) {
  std::lock_guard<std::mutex> lock(mutex);
  // Each new capture starts from an empty list, so an earlier capture's records do not show.
  captured.clear();
  System::Log::setSink(&captureSink);
}

LogCapture::~LogCapture() { System::Log::setSink(previous_); }

std::vector<LogCapture::Record> LogCapture::records() const {
  std::lock_guard<std::mutex> lock(mutex);
  return captured;
}

bool LogCapture::contains(const std::string& level, const std::string& place, const std::string& text) const {
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& r : captured)
    if (r.level == level && r.place == place && r.text == text) return true;
  return false;
}

}  // namespace kvtest
