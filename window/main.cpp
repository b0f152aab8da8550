#include <cstdio>
#include <exception>

#include "system/Log.h"

int main(int argc, char** argv) {
  try {
    System::Log::info("main", "korvane2 started");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
