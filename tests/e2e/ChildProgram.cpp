/*
 * Starts a program with posix_spawnp, its input from /dev/null and its output and errors appended
 * to one file, then follows it by process id. running() polls waitpid without blocking and keeps
 * the first status it reaps, so later calls, wait() and signal() treat the child as ended; the
 * destructor kills a child still running and waits up to ten seconds.
 */
#include "e2e/ChildProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/MediaTool.h"

namespace kvtest {

ChildProgram::ChildProgram(const Options& options) {
  // Local copies outlive the spawn and give data() the non-const char pointers that argv and envp
  // need.
  std::vector<std::string> args = options.argv;
  std::vector<std::string> env = environmentWith(options.environment);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, options.outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Comes after the open of descriptor 1, so errors land in the same file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (options.passDescriptor >= 0) posix_spawn_file_actions_adddup2(&actions, options.passDescriptor, 3);
  pid_t pid = -1;
  // On failure pid_ stays -1, so started() and running() are false.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProgram::~ChildProgram() {
  if (!running()) return;
  signal(SIGKILL);
  wait(std::chrono::seconds(10));
}

bool ChildProgram::running() {
  // Once reaped, the id is never waited on again.
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
    return false;
  }
  return true;
}

std::optional<int> ChildProgram::wait(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status_;
}

void ChildProgram::signal(int number) {
  // Checked first so an id already reaped, which may be reused, gets no signal.
  if (running()) kill(pid_, number);
}

}  // namespace kvtest
