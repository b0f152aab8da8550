#include <cstdio>
#include <exception>

#include "system/Log.h"
#include "system/Logger.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/TranslateService.h"

int main(int argc, char** argv) {
  try {
    // The start-up order; the holders release the services in the reverse order.
    System::ServiceRef<Setting::SettingService> settings;
    System::ServiceRef<System::Log::Logger> log;
    System::ServiceRef<Translate::TranslateService> translate;
    System::Log::info("main", "korvane2 started");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
