/*
 * Runs the two 32-bit pipe hosts, pipe32kvi and pipe32kvo, as child processes and checks their
 * exit codes and log lines for a bare or malformed command line, an unknown command, a bad load
 * request, a plug-in that does not load, and a configuration request. Every test runs once per
 * HostKind, which supplies that host's program, plug-in names and command loop name. Raw command
 * lines go through runHost, which spawns the host directly and falls back to qemu-i386. The other
 * tests talk to a kvtest::LegacyHost over its pipes: they write a command code and its arguments,
 * then read a reply or wait for the exit code.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "hosts/LegacyHost.h"
#include "support/TestEnv.h"
#include "system/Format.h"
#include "system/ProcessMutex.h"

// posix_spawn takes the child's environment explicitly, so the test passes its own to let the host
// inherit it.
extern char** environ;

namespace {

// started is set only when the child was spawned and then exited normally, so exitCode stays -1
// whenever started is false.
struct HostRun {
  bool started = false;
  int exitCode = -1;
};

// Builds a null-terminated argv whose first element is the program itself; the const_casts only
// satisfy posix_spawn's char* signature. searchPath selects posix_spawnp, which resolves a bare
// name through PATH. error receives the spawn call's return code, and -1 comes back on any
// failure.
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

// Starts a host with a command line of the test's choosing. Where the kernel runs no 32-bit code and
// qemu-i386 is not registered with binfmt_misc, the test starts the host through qemu-i386 itself.
HostRun runHost(const std::string& name, const std::vector<std::string>& arguments) {
  HostRun run;
  std::string path = kvtest::binDir() + "/" + name;
  int error = 0;
  pid_t pid = spawn(path, arguments, false, error);
  // ENOEXEC means the kernel refused the binary's format, so the host path becomes the emulator's
  // first argument. Any other error, or a failed emulator start, leaves started false.
  if (pid < 0 && error == ENOEXEC) {
    std::vector<std::string> emulated{path};
    emulated.insert(emulated.end(), arguments.begin(), arguments.end());
    pid = spawn("qemu-i386", emulated, true, error);
  }
  if (pid < 0) return run;
  int status = 0;
  // A failed wait or a child ended by a signal counts as not started, which is why the tests
  // assert started before reading exitCode.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return run;
  run.started = true;
  run.exitCode = WEXITSTATUS(status);
  return run;
}

// Writes the descriptor number with %p, the hexadecimal pointer-style text the host parses as a
// handle on its command line.
std::string handleText(int fd) { return System::format("%p", reinterpret_cast<void*>(static_cast<intptr_t>(fd))); }

// Compares the first four bytes with the ELF magic and returns byte 4, the ELF class (1 for
// 32-bit, 2 for 64-bit). A file shorter than five bytes, or one that is not ELF, gives 0.
int elfClass(const std::string& path) {
  std::string header = kvtest::readFile(path).substr(0, 5);
  return header.size() == 5 && header.compare(0, 4, "\x7f" "ELF") == 0 ? header[4] : 0;
}

// Each case runs against both hosts, with the host's own test plug-in.
struct HostKind {
  const char* program;
  const char* plugin;       // the built test plug-in
  const char* otherPlugin;  // the other host's plug-in: a library without this host's table function
  const char* place;        // the command loop's name
};

// Lets gtest name a parameter by its program in failure messages instead of dumping the struct's
// bytes.
void PrintTo(const HostKind& kind, std::ostream* out) { *out << kind.program; }

class HostTest : public ::testing::TestWithParam<HostKind> {
 protected:
  std::string program() const { return GetParam().program; }
  std::string log() const { return kvtest::hostLog(program()); }
  // The loader's function name as the host logs it: INPUT for pipe32kvi, OUTPUT for pipe32kvo.
  std::string loadPlace() const {
    return std::string("Plugin::PluginModule<struct ") + (program() == "pipe32kvi" ? "INPUT" : "OUTPUT") +
           "_PLUGIN_TABLE>::loadPlugin";
  }
};

// Ends the test with an explanation when LegacyHost could not start the host at all.
#define REQUIRE_HOST(host) \
  ASSERT_TRUE((host).started()) << "no way to run 32-bit programs here (no qemu-i386)"

}  // namespace

// 1 is the ELF class of 32-bit objects.
TEST_P(HostTest, IsA32BitProgram) { EXPECT_EQ(elfClass(kvtest::binDir() + "/" + program()), 1); }

TEST_P(HostTest, CommandLinesWithoutAnOrderlyQuit) {
  // Fewer than two elements: 1, and nothing else is done (no log file).
  HostRun bare = runHost(program(), {});
  ASSERT_TRUE(bare.started);
  EXPECT_EQ(bare.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(kvtest::hostLogPath(program())));

  // A handle that is not a hexadecimal value is a fatal error.
  HostRun bad = runHost(program(), {"zz", "4"});
  ASSERT_TRUE(bad.started);
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(log().find("] [ERROR] [Exception] invalid pipe handle. in WinMain() [zz]\n"), std::string::npos) << log();

  // Two handles of a pipe whose writer is gone: the first read finds a broken pipe, a fatal error.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Closing the write end at once means the host's first read on fds[0] hits end of stream. The
  // descriptors reach the child because pipe() does not mark them close-on-exec and spawn passes
  // no file actions.
  close(fds[1]);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  HostRun ended = runHost(program(), {handleText(fds[0]), handleText(out[1]), ""});
  // The parent's copies are closed only after the host has exited.
  close(fds[0]);
  close(out[0]);
  close(out[1]);
  ASSERT_TRUE(ended.started);
  EXPECT_EQ(ended.exitCode, 2);
  EXPECT_NE(log().find("in System::Pipe::read()"), std::string::npos) << log();
}

TEST_P(HostTest, QuitWithoutAPluginEndsWith0AndLogsNothing) {
  kvtest::LegacyHost host(program());
  REQUIRE_HOST(host);
  EXPECT_EQ(host.quit(), 0);
  EXPECT_FALSE(std::filesystem::exists(kvtest::hostLogPath(program())));
}

TEST_P(HostTest, AnUnknownCommandEndsTheHostWith2) {
  kvtest::LegacyHost host(program());
  REQUIRE_HOST(host);
  // 5 is a command code the host's loop does not accept.
  host.pipe().writeInt(5);
  EXPECT_EQ(host.waitExit(), 2);
  std::string text = log();
  std::string oneLine =
      std::string("] [ERROR] [Exception] invalid pipe command. in ") + GetParam().place + "() [5]\n";
  size_t first = text.find(oneLine);
  ASSERT_NE(first, std::string::npos) << text;
  // Then the full message, as the host's entry logs what reached it.
  std::string full = std::string("] [ERROR] [Exception] invalid pipe command.\n\n[Note]\n5\n\n[Place]\n") +
                     GetParam().place + "()";
  // The search starts after the one-line message, so the test also checks that the full message
  // comes second.
  EXPECT_NE(text.find(full, first + oneLine.size()), std::string::npos) << text;
}

TEST_P(HostTest, BadRequestsEndTheHostWithAClearError) {
  struct Case {
    const char* what;
    std::string bytes;  // after the command code 1 (load)
    const char* logged;
  };
  std::string overLong(4, '\0');
  uint32_t count = 4097;
  // The 32-bit length prefix goes in native byte order, one unit above the 4096 limit the case
  // names.
  std::memcpy(overLong.data(), &count, 4);
  std::string truncated(4, '\0');
  count = 10;
  std::memcpy(truncated.data(), &count, 4);
  // Two UTF-16 units in little-endian order, 4 bytes of the 20 the prefix promises.
  truncated += std::string("a\0b\0", 4);  // two of the ten units, then the editor is gone
  for (const Case& c : {Case{"a string count above 4096", overLong, "in System::Pipe::readString()"},
                        Case{"a peer that dies mid-message", truncated, "in System::Pipe::read()"}}) {
    SCOPED_TRACE(c.what);
    // Each case starts without a log, so the search sees only this host's lines.
    std::filesystem::remove(kvtest::hostLogPath(program()));
    kvtest::LegacyHost host(program());
    REQUIRE_HOST(host);
    host.pipe().writeInt(1);
    host.pipe().write(c.bytes.data(), c.bytes.size());
    // Closing the pipes turns the host's pending read into end of stream instead of a wait that
    // never ends.
    host.closePipes();
    EXPECT_EQ(host.waitExit(), 2);
    EXPECT_NE(log().find(c.logged), std::string::npos) << log();
  }
}

TEST_P(HostTest, PluginsThatDoNotLoadEndTheHostWithoutAReply) {
  std::string extension = program() == "pipe32kvi" ? ".kvi" : ".kvo";
  // Five candidates follow: a text file, a 64-bit library under this host's extension, the other
  // host's plug-in, this host's plug-in installed as notable, and a name with no file at all.
  kvtest::writeFile(kvtest::pluginFolder() + "/text" + extension, "not a library\n");
  kvtest::installLegacyPlugin(GetParam().otherPlugin, "other" + extension);
  kvtest::installLegacyPlugin(GetParam().plugin, "notable" + extension);
  std::filesystem::copy_file(kvtest::binDir() + "/kv_test_input_plugin.kvi2", kvtest::pluginFolder() + "/wide" + extension);
  struct Case {
    std::string file;
    std::string logged;
  };
  for (const Case& c : {Case{"text" + extension, "LoadLibrary() failed in " + loadPlace() + "() ["},
                        Case{"wide" + extension, "LoadLibrary() failed in " + loadPlace() + "() ["},
                        Case{"other" + extension, "GetProcAddress() failed in " + loadPlace() + "() ["},
                        Case{"notable" + extension, "GetProcAddress() failed in " + loadPlace() + "() ["},
                        Case{"missing" + extension, "LoadLibrary() failed in " + loadPlace() + "() ["}}) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove(kvtest::hostLogPath(program()));
    kvtest::LegacyHost host(program());
    REQUIRE_HOST(host);
    // The host exits without replying, so reading the load reply fails when the pipe closes.
    EXPECT_THROW(host.load(c.file), std::runtime_error);  // no reply: the pipe closes
    EXPECT_EQ(host.waitExit(), 2);
    std::string text = log();
    EXPECT_NE(text.find(c.logged), std::string::npos) << text;
    if (c.file.starts_with("wide")) {
      EXPECT_NE(text.find("ELFCLASS64"), std::string::npos) << text;
    }
  }
}

TEST_P(HostTest, ConfigurationRunsWhileTheHostOwnsTheEditorsMutex) {
  std::string library = kvtest::installLegacyPlugin(GetParam().plugin);
  kvtest::LegacyHost host(program());
  REQUIRE_HOST(host);
  // Bit 4 of the load flags says the plug-in has a configuration dialog; without it command 2
  // would not test anything.
  ASSERT_NE(host.load(GetParam().plugin).flags & 4, 0u);

  System::PipeProcess& pipe = host.pipe();
  // Command 2 takes an owner value and the editor's mutex handle. The plug-in writes the owner in
  // decimal, so 0x1234 shows up as owner=4660.
  pipe.writeInt(2);
  pipe.writeInt(0x1234);
  pipe.writeInt(static_cast<uint32_t>(pipe.mutexHandle));
  // The reply 1 arrives before the dialog closes, so the mutex must already be held by the host at
  // this point.
  EXPECT_EQ(pipe.readInt(), 1u);
  // The host took the mutex before it replied and keeps it while the plug-in's dialog runs (300 ms).
  EXPECT_EQ(System::ProcessMutex::tryLock(pipe.mutexHandle), System::ProcessMutex::LockResult::Busy);
  EXPECT_TRUE(pipe.waitMutexProcessMessage(0));
  EXPECT_EQ(kvtest::readFile(library + ".config"), "owner=4660");

  // A dialog that crashes: logged, the mutex released, the host serves on.
  kvtest::writeFile(library + ".crashconfig", "");
  pipe.writeInt(2);
  pipe.writeInt(1);
  pipe.writeInt(static_cast<uint32_t>(pipe.mutexHandle));
  EXPECT_EQ(pipe.readInt(), 1u);
  EXPECT_TRUE(pipe.waitMutexProcessMessage(0));
  // A fresh load after the crash shows that the command loop is still serving.
  EXPECT_EQ(host.load(GetParam().plugin).flags & 4, 4u);
  EXPECT_EQ(host.quit(), 0);
  std::string place = program() == "pipe32kvi" ? "Plugin::InputPipe32Client::showConfig"
                                               : "Plugin::OutputPipe32Client::showConfig";
  EXPECT_NE(log().find("plugin.table.func_config() structured exception in " + place + "() [Code: 0xC0000005"),
            std::string::npos)
      << log();
}

// The name generator makes the instances read Hosts/HostTest.Name/pipe32kvi and .../pipe32kvo.
INSTANTIATE_TEST_SUITE_P(Hosts, HostTest,
                         ::testing::Values(HostKind{"pipe32kvi", "kv_test_legacy.kvi", "kv_test_legacy.kvo",
                                                    "Plugin::InputPipe32Client::processPipe"},
                                           HostKind{"pipe32kvo", "kv_test_legacy.kvo", "kv_test_legacy.kvi",
                                                    "Plugin::OutputPipe32Client::processPipe"}),
                         [](const auto& info) { return std::string(info.param.program); });
