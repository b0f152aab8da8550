/*
 * Starts a host program as a child joined by two pipes and speaks its command protocol: command 1
 * loads a plug-in and reads back flags and three strings, and command 0 asks it to quit. A
 * watchdog thread sends SIGKILL after 60 s unless `finished_` is set under `mutex_`. Both
 * `waitExit` and the destructor set that flag and notify, and the destructor joins the thread. The
 * free functions build paths under `dataRoot()` for the plug-in folder and the host logs.
 */
#include "hosts/LegacyHost.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "support/PipeChild.h"
#include "support/TestEnv.h"

namespace kvtest {

LegacyHost::LegacyHost(const std::string& program) {
  started_ = startPipeChild(process_, program);
  if (!started_) return;
  pid_t pid = process_.processId;
  // The pid is captured by value because `waitExit` later sets `processId` to 0.
  watchdog_ = std::thread([this, pid] {
    std::unique_lock lock(mutex_);
    // The predicate form returns false only when 60 s pass with `finished_` still false; only then
    // is the host killed.
    if (!done_.wait_for(lock, std::chrono::seconds(60), [this] { return finished_; })) kill(pid, SIGKILL);
  });
}

LegacyHost::~LegacyHost() {
  // Terminate first, then wake the watchdog so it exits without a signal. Joining before the
  // notify would block for up to 60 s.
  process_.terminate();
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  done_.notify_all();
  if (watchdog_.joinable()) watchdog_.join();
}

LegacyHost::LoadReply LegacyHost::load(const std::string& pluginFile) {
  process_.writeInt(1);
  // Each byte of the name becomes one UTF-16 unit.
  process_.writeString(std::u16string(pluginFile.begin(), pluginFile.end()));
  LoadReply reply;
  reply.flags = process_.readInt();
  process_.readString(reply.name);
  process_.readString(reply.filter);
  process_.readString(reply.information);
  return reply;
}

int LegacyHost::quit() {
  process_.writeInt(0);
  return waitExit();
}

void LegacyHost::closePipes() {
  close(process_.readHandle);
  close(process_.writeHandle);
  process_.readHandle = process_.writeHandle = -1;
}

int LegacyHost::waitExit() {
  // A host already reaped here, or one that never started, gives -1.
  if (process_.processHandle < 0) return -1;
  pollfd entry{process_.processHandle, POLLIN, 0};
  int ready;
  do {
    ready = poll(&entry, 1, 30000);
  } while (ready < 0 && errno == EINTR);
  // A poll timeout (0) or an error returns -1 and leaves the process unreaped.
  if (ready != 1) return -1;
  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(process_.processId, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  {
    // The process is reaped: the watchdog must not signal its number any more.
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  done_.notify_all();
  close(process_.processHandle);
  process_.processHandle = -1;
  process_.processId = 0;
  // An end by signal, such as the watchdog's SIGKILL, fails `WIFEXITED` and gives -1.
  if (reaped < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string pluginFolder() {
  std::string folder = dataRoot() + "/Plugin";
  std::filesystem::create_directories(folder);
  return folder;
}

std::string installLegacyPlugin(const std::string& built, const std::string& as) {
  std::string target = pluginFolder() + "/" + (as.empty() ? built : as);
  std::filesystem::copy_file(binDir() + "/legacy/" + built, target,
                             std::filesystem::copy_options::overwrite_existing);
  return target;
}

std::string hostLogPath(const std::string& program) { return dataRoot() + "/Log/" + program + ".log"; }

std::string hostLog(const std::string& program) { return readFile(hostLogPath(program)); }

}  // namespace kvtest
