#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "support/TestEnv.h"
#include "system/Format.h"

extern char** environ;

namespace {

struct HostRun {
  bool started = false;
  int exitCode = -1;
};

pid_t spawn(const std::string& program, const std::vector<std::string>& arguments, bool searchPath, int& error) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  error = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                     : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  return error == 0 ? pid : -1;
}

// Starts a host as the editor does. Where the kernel runs no 32-bit code and qemu-i386 is not registered with
// binfmt_misc, the test itself starts the host through qemu-i386.
HostRun runHost(const std::string& name, const std::vector<std::string>& arguments) {
  HostRun run;
  std::string path = kvtest::binDir() + "/" + name;
  int error = 0;
  pid_t pid = spawn(path, arguments, false, error);
  if (pid < 0 && error == ENOEXEC) {
    std::vector<std::string> emulated{path};
    emulated.insert(emulated.end(), arguments.begin(), arguments.end());
    pid = spawn("qemu-i386", emulated, true, error);
  }
  if (pid < 0) return run;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return run;
  run.started = true;
  run.exitCode = WEXITSTATUS(status);
  return run;
}

int elfClass(const std::string& path) {
  std::string header = kvtest::readFile(path).substr(0, 5);
  return header.size() == 5 && header.compare(0, 4, "\x7f" "ELF") == 0 ? header[4] : 0;
}

class HostTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::string logFile() const {
    std::string stem = GetParam();
    stem.replace(4, 2, "32");  // both builds of a host write the host's one log file
    return kvtest::dataRoot() + "/Log/" + stem + ".log";
  }
  bool is32() const { return std::string(GetParam()).find("32") != std::string::npos; }
};

}  // namespace

#define REQUIRE_STARTED(run)                                                                          \
  if (!(run).started && is32()) GTEST_SKIP() << "no way to run 32-bit programs here (no qemu-i386)"; \
  ASSERT_TRUE((run).started)

TEST_P(HostTest, IsBuiltForItsWordSize) {
  EXPECT_EQ(elfClass(kvtest::binDir() + "/" + GetParam()), is32() ? 1 : 2);
}

TEST_P(HostTest, WithoutArgumentsEndsWith1AndWritesNothing) {
  HostRun run = runHost(GetParam(), {});
  REQUIRE_STARTED(run);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(logFile()));
}

TEST_P(HostTest, WithTwoHandlesEndsWith0) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The editor's command line: "%s %p %p %s" with an empty last argument.
  HostRun run = runHost(GetParam(), {System::format("%p", reinterpret_cast<void*>(static_cast<intptr_t>(fds[0]))),
                                 System::format("%p", reinterpret_cast<void*>(static_cast<intptr_t>(fds[1]))), ""});
  close(fds[0]);
  close(fds[1]);
  REQUIRE_STARTED(run);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(logFile()));
}

TEST_P(HostTest, ABadHandleIsLoggedToTheHostLog) {
  HostRun run = runHost(GetParam(), {"zz", "4"});
  REQUIRE_STARTED(run);
  EXPECT_EQ(run.exitCode, 0);
  std::string log = kvtest::readFile(logFile());
  EXPECT_NE(log.find("] [ERROR] [Exception] invalid pipe handle. in WinMain() [zz]\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostTest, ::testing::Values("pipe32kvi", "pipe32kvo", "pipe64kvi", "pipe64kvo"));
