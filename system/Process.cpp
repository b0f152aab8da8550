#include "system/Process.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "system/Exception.h"

namespace System::Process {
namespace {

int defaultReader(const char*, int defaultValue) { return defaultValue; }

std::atomic<ConfigReader> configReader{&defaultReader};

}  // namespace

void setConfigReader(ConfigReader reader) { configReader.store(reader ? reader : &defaultReader); }

bool hasConfigReader() { return configReader.load() != &defaultReader; }

bool niceOfPriority(int priority, int& nice) {
  // The Win32 levels: idle, lowest, below normal, normal, above normal, highest, time critical.
  switch (priority) {
    case -15: nice = 19; return true;
    case -2: nice = 10; return true;
    case -1: nice = 5; return true;
    case 0: nice = 0; return true;
    case 1: nice = -5; return true;
    case 2: nice = -10; return true;
    case 15: nice = -20; return true;
    default: return false;
  }
}

void SetThreadPriority(const char* key) {
  try {
    int priority = configReader.load()(key, 0);
    if (priority == 0) return;
    int nice = 0;
    if (!niceOfPriority(priority, nice)) {
      errno = EINVAL;
      throw Exception::fromLastError("::SetThreadPriority", "System::Process::SetThreadPriority");
    }
    // On Linux every thread has its own niceness, addressed by its thread id.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) != 0)
      throw Exception::fromLastError("::SetThreadPriority", "System::Process::SetThreadPriority");
  } catch (...) {
    // The builder has logged it; the thread keeps its priority.
  }
}

}  // namespace System::Process
