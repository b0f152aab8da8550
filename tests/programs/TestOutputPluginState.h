#pragma once

#include <cstdint>

#include "plugin/output/OutputPluginTable.h"

namespace kvtest {

// What the test output plug-in (TestOutputPlugin.cpp) was told and saw, read by the tests through its exported
// KvTestOutputGetState. Modes: 0 writes everything, 1 writes half the frames and fails, 2 faults inside its
// output function, 3 waits after the first frame until the user aborts, 4 asks the callbacks with bad arguments,
// 5 sets the look-ahead to 8 video and 2 audio frames first.
struct TestOutputState {
  int32_t mode = 0;
  uint32_t videoFormat = 0;
  int32_t outputCalls = 0;
  int32_t configCalls = 0;
  void* configParent = nullptr;
  void* configInstance = nullptr;
  OUTPUT_INFO info{};
  char savePath[1024] = {};
  // Mode 4: what the callbacks gave for bad arguments.
  int32_t readPastEnd = -1;
  int32_t readBadFormat = -1;
  int32_t badVideoZeros = -1;
  uint32_t firstPixel = 0;
  int32_t framesWritten = 0;
  int32_t abortSeen = 0;
};

}  // namespace kvtest
