/*
 * Starts a child program joined to this process by two pipes and a process-shared lock, and later
 * ends it. start creates both pipes close-on-exec, then the lock file, spawns the program with the
 * child's descriptor numbers as arguments and only those three descriptors kept, and holds a pidfd
 * of the child. terminate closes the lock and pipes first, waits on the pidfd, kills the child
 * after the time-out and reaps it. waitMutexProcessMessage waits for the lock to be free, pumping
 * the message loop when called on its thread.
 */
#include "system/PipeProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "system/Exception.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/MessageLoop.h"
#include "system/ProcessMutex.h"
#include "system/Text.h"

extern char** environ;

namespace System {
namespace {

constexpr int kTerminateWaitMs = 5000;
// Interval between non-blocking lock attempts while the message loop keeps running.
constexpr int kMutexPollMs = 10;

void closeHandle(int& handle) {
  if (handle >= 0) close(handle);
  // Resetting to -1 makes a second close a no-op, so the destructor may call terminate after an
  // explicit terminate.
  handle = -1;
}

// The descriptors open in this process above the standard three.
std::vector<int> openDescriptors() {
  std::vector<int> result;
  DIR* dir = opendir("/proc/self/fd");
  // Without /proc the list is empty and only the close-from action below applies.
  if (!dir) return result;
  // The directory's own descriptor appears in the listing but is closed by closedir before the
  // spawn, so it is skipped.
  int own = dirfd(dir);
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    // "." and ".." fail the parse check (end stays at d_name); 0 to 2 are never closed.
    if (end != entry->d_name && *end == '\0' && fd > 2 && fd != own) result.push_back(static_cast<int>(fd));
  }
  closedir(dir);
  return result;
}

// The child keeps exactly the standard descriptors and the given ones, under their own numbers.
void keepOnly(posix_spawn_file_actions_t& actions, const int (&keep)[3]) {
  // Starting at 2 keeps the standard descriptors out of close-from: with keep {5,8,6}, 3, 4 and 7
  // are closed explicitly and everything from 9 up by close-from.
  int highest = 2;
  for (int fd : keep) {
    // Duplicating a descriptor onto itself clears its close-on-exec flag in the child only.
    posix_spawn_file_actions_adddup2(&actions, fd, fd);
    if (fd > highest) highest = fd;
  }
  // Everything we open is close-on-exec; these also close what a library may have opened without it.
  for (int fd : openDescriptors()) {
    if (fd != keep[0] && fd != keep[1] && fd != keep[2] && fd < highest)
      posix_spawn_file_actions_addclose(&actions, fd);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, highest + 1);
}

[[noreturn]] void throwLastError(const char* api) {
  throw Exception::fromLastError(api, "System::PipeProcess::start");
}

}  // namespace

PipeProcess::~PipeProcess() { terminate(); }

void PipeProcess::start(const std::wstring& path) {
  // A restart ends the previous child and closes its handles first.
  if (processHandle >= 0 || readHandle >= 0 || writeHandle >= 0 || mutexHandle >= 0) terminate();

  int childToEditor[2], editorToChild[2];
  if (pipe2(childToEditor, O_CLOEXEC) != 0) throwLastError("CreatePipe");
  readHandle = childToEditor[0];
  int childWrite = childToEditor[1];
  if (pipe2(editorToChild, O_CLOEXEC) != 0) {
    // close may overwrite errno, which throwLastError reads.
    int saved = errno;
    close(childWrite);
    errno = saved;
    throwLastError("CreatePipe");
  }
  int childRead = editorToChild[0];
  writeHandle = editorToChild[1];

  // Only the child's ends are closed here; readHandle and writeHandle stay in the record for
  // terminate.
  auto closeChildEnds = [&] {
    int saved = errno;
    close(childRead);
    close(childWrite);
    errno = saved;
  };

  mutexHandle = ProcessMutex::create();
  if (mutexHandle < 0) {
    closeChildEnds();
    throwLastError("CreateMutex");
  }

  std::string program = wideToUtf8(path);
  std::string readArgument = format("%p", reinterpret_cast<void*>(static_cast<intptr_t>(childRead)));
  std::string writeArgument = format("%p", reinterpret_cast<void*>(static_cast<intptr_t>(childWrite)));
  std::string empty;
  // argv points into the strings above, which outlive the posix_spawn call.
  char* argv[] = {program.data(), readArgument.data(), writeArgument.data(), empty.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  keepOnly(actions, {childRead, childWrite, mutexHandle});
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with no signal blocked and SIGPIPE at its default action, whatever this thread has.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  // posix_spawn reports failure by its return value, not errno, hence errno = result before
  // throwing.
  int result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) {
    closeChildEnds();
    errno = result;
    throwLastError("CreateProcess");
  }

  // If no pidfd can be had, the child is killed and reaped so no zombie is left behind.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    int saved = errno;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    closeChildEnds();
    errno = saved;
    throwLastError("CreateProcess");
  }
  // pidfd_open was called with no flags, so close-on-exec is set here to keep later children from
  // inheriting it.
  fcntl(pidfd, F_SETFD, FD_CLOEXEC);
  processHandle = pidfd;
  processId = pid;
  // The parent must drop its copies of the child's ends: while it holds the write end of the
  // child's pipe, reads on readHandle would never see end of file after the child exits.
  closeChildEnds();
}

bool PipeProcess::isAlive() const {
  if (processHandle < 0) return false;
  // A pidfd becomes readable when its process has ended.
  pollfd entry{processHandle, POLLIN, 0};
  int result = poll(&entry, 1, 0);
  // Only a zero result means alive; a poll error also reports false.
  return result == 0;
}

void PipeProcess::terminate() {
  // Closing the pipes first gives the child end of file on its input so it can exit by itself
  // before any kill.
  closeHandle(mutexHandle);
  closeHandle(writeHandle);
  closeHandle(readHandle);
  if (processHandle < 0) return;

  pollfd entry{processHandle, POLLIN, 0};
  int result;
  do {
    result = poll(&entry, 1, kTerminateWaitMs);
  } while (result < 0 && errno == EINTR);
  // Zero means the 5000 ms passed without the pidfd becoming readable; a non-EINTR poll error
  // skips the kill and goes straight to waitpid.
  if (result == 0) {
    Log::warn("System::PipeProcess::terminate", "kill pipe process [%p]",
              reinterpret_cast<void*>(static_cast<intptr_t>(processHandle)));
    syscall(SYS_pidfd_send_signal, processHandle, SIGKILL, nullptr, 0);
  }
  // waitpid blocks until the child has ended and reaps it, retrying on EINTR.
  while (waitpid(processId, nullptr, 0) < 0 && errno == EINTR) {
  }
  closeHandle(processHandle);
  processId = 0;
}

bool PipeProcess::waitMutexProcessMessage(uintptr_t window) {
  auto fail = [] {
    return Exception::fromLastError("MsgWaitForMultipleObjects", "System::PipeProcess::waitMutexProcessMessage");
  };
  MessageLoop* loop = MessageLoop::isLoopThread() ? MessageLoop::current() : nullptr;
  if (loop) {
    // Busy answers false so the loop keeps polling; Failed ends the wait by throwing.
    auto owned = [&] {
      ProcessMutex::LockResult result = ProcessMutex::tryLock(mutexHandle);
      if (result == ProcessMutex::LockResult::Failed) throw fail();
      return result == ProcessMutex::LockResult::Owned;
    };
    if (!owned()) {
      try {
        loop->waitDiscardingInput(owned, kMutexPollMs, window);
      } catch (...) {
        // An exception of another callback may end the wait just as the mutex was taken: never keep it.
        ProcessMutex::unlock(mutexHandle);
        throw;
      }
    }
  } else if (!ProcessMutex::lock(mutexHandle)) {
    throw fail();
  }
  // The lock is released at once: the caller only needs to know the child no longer holds it.
  return ProcessMutex::unlock(mutexHandle);
}

}  // namespace System
