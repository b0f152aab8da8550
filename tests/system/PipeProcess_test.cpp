/*
 * Runs helper child programs over a pair of pipes and checks the exchange protocol: the parent
 * writes a command number and its arguments, and the child answers with integers, strings or
 * blocks. The parameterised tests run against both child builds and skip a build that is not
 * there. Other tests cover a process that was never started, a start that fails, the shared mutex
 * that makes the editor wait while the child holds it, and the kill of a child that ignores its
 * pipes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "support/LogCapture.h"
#include "support/PipeChild.h"
#include "system/PipeProcess.h"
#include "system/ProcessMutex.h"

using namespace kvtest;

namespace {

// Polls every 10 ms until the process is gone or ms have passed, then checks once more so a
// process that ends in the last interval still counts.
bool endsWithin(System::PipeProcess& process, int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (!process.isAlive()) return true;
    usleep(10000);
  }
  return !process.isAlive();
}

class PipeProcessTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // Opened without O_CLOEXEC, so only the process start itself can keep it from the child; the
    // descriptor test checks that it does.
    probe = open("/dev/null", O_RDONLY);  // deliberately inheritable: the child must not get it
    // startPipeChild also reports in emulated whether the child runs under an emulator, and the
    // descriptor test skips that case.
    if (!startPipeChild(process, GetParam(), &emulated)) GTEST_SKIP() << GetParam() << " was not built";
  }
  void TearDown() override { close(probe); }
  int probe = -1;
  System::PipeProcess process;
  bool emulated = false;
};

}  // namespace

TEST(PipeProcess, EmptyRecord) {
  kvtest::LogCapture log;
  System::PipeProcess process;
  // A process that was never started is not alive, and terminating it must log nothing.
  EXPECT_FALSE(process.isAlive());
  process.terminate();
  EXPECT_TRUE(log.records().empty());
}

TEST(PipeProcess, StartFailureNamesTheCall) {
  System::PipeProcess process;
  try {
    process.start(L"/nonexistent/pipe32kvi");
    FAIL() << "started a missing program";
  } catch (const std::exception& e) {
    // The message begins with the failing call, followed by a note that holds the error code.
    EXPECT_EQ(std::string(e.what()).rfind("CreateProcess() failed.\n\n[Note]\nHRESULT: 0x80070002", 0), 0u)
        << e.what();
  }
  EXPECT_FALSE(process.isAlive());
  process.terminate();
}

TEST_P(PipeProcessTest, ExchangesDataAndEndsOnQuit) {
  process.writeInt(kChildPointerSize);
  // A child whose name contains "32" reports 4-byte pointers; the other reports 8.
  EXPECT_EQ(process.readInt(), std::string(GetParam()).find("32") != std::string::npos ? 4u : 8u);

  process.writeInt(kChildEchoString);
  process.writeString(u"ファイル");
  std::u16string text;
  process.readString(text);
  // The child echoes the string back with "!" appended.
  EXPECT_EQ(text, u"ファイル!");

  // Larger than a pipe's buffer: both sides must loop until everything has moved.
  std::vector<uint8_t> block(300000);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i);
  process.writeInt(kChildEchoBlock);
  process.writeBlock(block.data(), static_cast<uint32_t>(block.size()));
  std::vector<uint8_t> back(block.size());
  ASSERT_EQ(process.readBlock(back.data(), static_cast<uint32_t>(back.size())), block.size());
  // The child adds one to each byte, and a stride of 4099 samples positions spread over the whole
  // block.
  for (size_t i = 0; i < block.size(); i += 4099) ASSERT_EQ(back[i], static_cast<uint8_t>(block[i] + 1));

  kvtest::LogCapture log;
  process.writeInt(kChildQuit);
  EXPECT_TRUE(endsWithin(process, 5000));
  process.terminate();
  // Terminating a child that ended on its own logs no warning, and both handles are reset to -1.
  EXPECT_TRUE(log.records().empty());
  EXPECT_EQ(process.readHandle, -1);
  EXPECT_EQ(process.mutexHandle, -1);
}

TEST_P(PipeProcessTest, ChildGetsTheArgumentsAndOnlyItsDescriptors) {
  if (emulated) GTEST_SKIP() << "the emulator keeps descriptors of its own";
  ASSERT_GE(probe, 0);
  process.writeInt(kChildDescribe);
  EXPECT_EQ(process.readInt(), 4u);  // program, two descriptors, an empty argument
  EXPECT_EQ(process.readInt(), 0u);
  std::set<uint32_t> fds;
  for (uint32_t n = process.readInt(); n > 0; --n) fds.insert(process.readInt());
  EXPECT_EQ(fds.count(static_cast<uint32_t>(probe)), 0u);
  EXPECT_EQ(fds.count(static_cast<uint32_t>(process.mutexHandle)), 1u);
  // Dropping the standard descriptors 0 to 2 and the mutex leaves only the child's pipe ends.
  std::erase_if(fds, [&](uint32_t fd) { return fd <= 2 || fd == static_cast<uint32_t>(process.mutexHandle); });
  EXPECT_EQ(fds.size(), 2u);  // its two pipe ends
}

TEST_P(PipeProcessTest, EditorWaitsWhileTheChildOwnsTheMutex) {
  process.writeInt(kChildHoldMutex);
  // The mutex descriptor number is sent so the child can lock the descriptor it inherited.
  process.writeInt(static_cast<uint32_t>(process.mutexHandle));
  EXPECT_EQ(process.readInt(), 1u);  // the child owns it now
  EXPECT_EQ(System::ProcessMutex::tryLock(process.mutexHandle), System::ProcessMutex::LockResult::Busy);

  std::atomic<bool> released{false};
  std::thread dialog([&] {
    usleep(50000);
    released = true;
    process.writeInt(0);  // the child's "dialog" closes and it releases the mutex
  });
  // Returns only after the child releases the mutex following the dialog thread's write, which the
  // flag then confirms.
  EXPECT_TRUE(process.waitMutexProcessMessage(0));
  EXPECT_TRUE(released);
  dialog.join();
  EXPECT_TRUE(process.isAlive());
}

TEST_P(PipeProcessTest, MutexIsReleasedWhenItsHolderDies) {
  process.writeInt(kChildHoldAndDie);
  process.writeInt(static_cast<uint32_t>(process.mutexHandle));
  EXPECT_EQ(process.readInt(), 1u);
  // The child's death frees the mutex, so the wait succeeds without an explicit release.
  EXPECT_TRUE(process.waitMutexProcessMessage(0));
  EXPECT_TRUE(endsWithin(process, 5000));
  EXPECT_THROW(process.readInt(), std::runtime_error);  // broken pipe
}

INSTANTIATE_TEST_SUITE_P(Widths, PipeProcessTest, ::testing::Values("kv_pipe_child64", "kv_pipe_child32"),
                         [](const auto& info) { return std::string(info.param).substr(8); });

TEST(PipeProcess, ChildThatDoesNotEndIsKilledAfterFiveSeconds) {
  System::PipeProcess process;
  ASSERT_TRUE(startPipeChild(process, "kv_pipe_child64"));
  process.writeInt(kChildIgnorePipes);
  EXPECT_EQ(process.readInt(), 1u);
  int handle = process.processHandle;
  kvtest::LogCapture log;
  process.terminate();
  EXPECT_FALSE(process.isAlive());
  char expected[64];
  // The warning prints the process handle as at least 16 zero-padded hexadecimal digits.
  snprintf(expected, sizeof(expected), "kill pipe process [%016X]", handle);
  EXPECT_TRUE(log.contains("WARN", "System::PipeProcess::terminate", expected));
}
