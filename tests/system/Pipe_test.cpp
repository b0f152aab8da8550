/*
 * Checks the pipe's wire format and its errors by connecting both ends of one pipe to a single
 * object, so each write comes back on the next read. Counts go out as four little-endian bytes and
 * strings as UTF-16 units. A count above the reader's limit, or a closed peer, ends in an
 * exception whose text names the place.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"
#include "system/Pipe.h"

namespace {

// Both ends of one pipe in this process: what is written comes back to the same object.
struct Loopback {
  Loopback() {
    int fds[2];
    // O_CLOEXEC keeps the test's pipe out of any child process.
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    pipe.readHandle = fds[0];
    pipe.writeHandle = fds[1];
  }
  ~Loopback() {
    closeRead();
    closeWrite();
  }
  void closeRead() {
    if (pipe.readHandle >= 0) close(pipe.readHandle);
    // Set to -1 so the destructor does not close the descriptor a second time.
    pipe.readHandle = -1;
  }
  void closeWrite() {
    if (pipe.writeHandle >= 0) close(pipe.writeHandle);
    pipe.writeHandle = -1;
  }
  System::Pipe pipe;
};

// Returns the exception text, or an empty string when the call does not throw.
std::string errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(Pipe, ScalarsStringsAndBlocksRoundTrip) {
  Loopback loop;
  loop.pipe.writeInt(0xDEADBEEF);
  loop.pipe.writeInt64(0x0123456789ABCDEFull);
  loop.pipe.writeString(u"日本語 text");
  loop.pipe.writeString(u"");
  const uint8_t bytes[] = {1, 2, 3};
  loop.pipe.writeBlock(bytes, 3);

  EXPECT_EQ(loop.pipe.readInt(), 0xDEADBEEFu);
  EXPECT_EQ(loop.pipe.readInt64(), 0x0123456789ABCDEFull);
  // readString replaces the old content instead of appending to it.
  std::u16string text = u"old";
  loop.pipe.readString(text);
  EXPECT_EQ(text, u"日本語 text");
  loop.pipe.readString(text);
  EXPECT_EQ(text, u"");
  uint8_t block[3] = {};
  EXPECT_EQ(loop.pipe.readBlock(block, 3), 3u);
  EXPECT_EQ(std::vector<uint8_t>(block, block + 3), std::vector<uint8_t>(bytes, bytes + 3));
}

TEST(Pipe, WireFormatIsLittleEndianCountsAndUtf16Units) {
  Loopback loop;
  loop.pipe.writeString(u"AB");
  uint8_t wire[8];
  loop.pipe.read(wire, 8);
  EXPECT_EQ(std::vector<uint8_t>(wire, wire + 8), (std::vector<uint8_t>{2, 0, 0, 0, 'A', 0, 'B', 0}));
}

TEST(Pipe, OversizedCountsAreRefused) {
  Loopback loop;
  std::thread writer([&] {
    loop.pipe.writeString(std::u16string(4096, u'x'));  // the largest allowed
    // A count of 4097 is one above the largest that readString accepts, so the reader refuses it.
    loop.pipe.writeInt(4097);
  });
  std::u16string text;
  loop.pipe.readString(text);
  EXPECT_EQ(text.size(), 4096u);
  EXPECT_EQ(errorOf([&] { loop.pipe.readString(text); }),
            "The pipe has been ended.\n\n[Place]\nSystem::Pipe::readString()");
  writer.join();

  uint8_t small[4];
  // A count of 5 exceeds the 4-byte buffer, so readBlock refuses it.
  loop.pipe.writeInt(5);
  EXPECT_EQ(errorOf([&] { loop.pipe.readBlock(small, 4); }),
            "The pipe has been ended.\n\n[Place]\nSystem::Pipe::readBlock()");
}

TEST(Pipe, PeerGoneIsABrokenPipeNotACrash) {
  Loopback loop;
  uint16_t half = 7;
  // Only two of an int's four bytes are written before the write end closes, so readInt reaches
  // the end of the pipe.
  loop.pipe.write(&half, 2);
  loop.closeWrite();
  EXPECT_EQ(errorOf([&] { loop.pipe.readInt(); }), "The pipe has been ended.\n\n[Place]\nSystem::Pipe::read()");

  Loopback other;
  other.closeRead();
  kvtest::LogCapture log;
  // Without the reader the write fails with EPIPE; SIGPIPE must not end the process.
  std::string error = errorOf([&] { other.pipe.writeInt(1); });
  EXPECT_EQ(error.rfind("WriteFile() failed.", 0), 0u) << error;
  EXPECT_NE(error.find("System::Pipe::write()"), std::string::npos);
}
