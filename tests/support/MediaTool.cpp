/*
 * Runs external programs without a shell. runTool builds an environment with environmentWith,
 * spawns a program found on the PATH, can collect its standard output through a pipe, and waits
 * for it to end. The ffmpeg helpers put fixed quiet options first. ffmpegThroughPipe captures the
 * encoded bytes from standard output and writes them to the file only when the tool succeeds.
 */
#include "support/MediaTool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TestEnv.h"

extern char** environ;

namespace kvtest {

std::vector<std::string> environmentWith(const std::vector<std::string>& entries) {
  std::vector<std::string> result;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The name keeps its '=', so an entry "LANG=C" replaces "LANG=en_US.UTF-8" but not
    // "LANGUAGE=en".
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& extra : entries) replaced = replaced || extra.compare(0, name.size(), name) == 0;
    if (!replaced) result.push_back(entry);
  }
  result.insert(result.end(), entries.begin(), entries.end());
  return result;
}

bool runTool(const std::vector<std::string>& args, const std::vector<std::string>& environment,
             std::string* output) {
  // The copies give writable char buffers for argv and envp, and those pointers stay valid only
  // while these vectors live.
  std::vector<std::string> all = args;
  std::vector<std::string> env = environmentWith(environment);
  std::vector<char*> argv, envp;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    // O_CLOEXEC keeps both pipe ends out of the child, while the descriptor 1 made by dup2 has no
    // such flag, so only standard output carries the write end.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  }
  pid_t pid;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (output) {
    // The parent closes its own write end so that read returns 0 once the child's standard output
    // closes.
    close(fds[1]);
    if (spawned == 0) {
      // Output is drained before waitpid, so a child that fills the pipe is not left waiting for a
      // reader while the parent waits for it.
      char buffer[4096];
      ssize_t n;
      while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
  }
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  // A child killed by a signal counts as a failure, as does any nonzero exit status.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ffmpeg(const std::vector<std::string>& args) {
  // -nostdin keeps ffmpeg from reading the test's standard input, and -y overwrites existing
  // output files without asking.
  std::vector<std::string> all = {"ffmpeg", "-hide_banner", "-nostdin", "-y", "-loglevel", "error"};
  all.insert(all.end(), args.begin(), args.end());
  return runTool(all);
}

bool ffmpegThroughPipe(const std::vector<std::string>& args, const std::string& format, const std::string& path) {
  std::vector<std::string> all = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error"};
  all.insert(all.end(), args.begin(), args.end());
  // "-" sends the output to standard output, and -f is needed because there is no file name to
  // pick a container from.
  all.insert(all.end(), {"-f", format, "-"});
  std::string bytes;
  if (!runTool(all, {}, &bytes)) return false;
  writeFile(path, bytes);
  return true;
}

}  // namespace kvtest
