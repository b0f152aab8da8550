#include <cstdio>
#include <exception>

#include "system/Log.h"
#include "system/Logger.h"
#include "system/Service.h"

int main(int argc, char** argv) {
  try {
    System::Service<System::Log::Logger>::acquire();
    System::Log::info("main", "korvane2 started");
    System::Service<System::Log::Logger>::release();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
