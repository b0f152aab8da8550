#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "system/Pipe.h"

namespace System {

// A child program joined to the editor by two pipes and a shared mutex (system/ProcessMutex.h). The child
// is started with the arguments "%p %p" (the descriptor it reads from, the one it writes to, in upper-case
// hexadecimal) and an empty one; it inherits those two descriptors and the mutex under the same numbers as
// the editor's, and no other descriptor besides the standard ones.
class PipeProcess : public Pipe {
 public:
  PipeProcess() = default;
  ~PipeProcess();
  PipeProcess(const PipeProcess&) = delete;
  PipeProcess& operator=(const PipeProcess&) = delete;

  // Starts the program (a path already expanded). Failures throw "CreatePipe", "CreateMutex" or
  // "CreateProcess" at "System::PipeProcess::start"; a record still holding a child is terminated first.
  void start(const std::wstring& path);
  bool isAlive() const;
  // Closes the mutex and both pipes, lets the child end and kills it when it has not ended after 5000 ms.
  void terminate();
  // Returns once the child no longer owns the mutex, taking and releasing it. On the loop's thread the
  // editor's windows keep painting and its posted calls run meanwhile, while user input is dropped
  // (MessageLoop::waitDiscardingInput). A failed wait throws "MsgWaitForMultipleObjects" at
  // "System::PipeProcess::waitMutexProcessMessage". Returns the result of the release.
  bool waitMutexProcessMessage(uintptr_t window);

  int processHandle = -1;  // a pidfd of the child
  int mutexHandle = -1;
  pid_t processId = 0;
};

}  // namespace System
