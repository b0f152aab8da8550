#pragma once

#include <memory>
#include <string>

#include "system/PipeProcess.h"

namespace kvtest {

// The commands of the test child program (tests/programs/PipeChild.cpp).
enum PipeChildCommand : uint32_t {
  kChildQuit = 0,
  kChildEchoString = 1,
  kChildEchoBlock = 2,
  kChildHoldMutex = 3,
  kChildHoldAndDie = 4,
  kChildDescribe = 5,
  kChildIgnorePipes = 6,
  kChildPointerSize = 7,
};

// Starts the test child program of the given name from the build's program folder. Where the kernel runs
// no 32-bit programs and binfmt_misc has no emulator registered, it is started through qemu-i386 by a
// small script (the product's own spawn code stays the same). Returns false when the program is missing.
// launchedThroughEmulator tells whether the emulator's own descriptors may be in the child.
bool startPipeChild(System::PipeProcess& process, const std::string& name, bool* launchedThroughEmulator = nullptr);

}  // namespace kvtest
