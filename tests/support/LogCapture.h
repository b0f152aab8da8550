#pragma once

#include <string>
#include <vector>

#include "system/Log.h"

namespace kvtest {

// Installs a sink that keeps every log record for the lifetime of the object.
class LogCapture {
 public:
  struct Record {
    std::string level;
    std::string place;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  // A copy of the records so far, taken under the capture's lock: worker threads may be logging meanwhile.
  std::vector<Record> records() const;
  bool contains(const std::string& level, const std::string& place, const std::string& text) const;

 private:
  System::Log::Sink previous_;
};

}  // namespace kvtest
