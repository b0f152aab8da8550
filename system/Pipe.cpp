/*
 * Moves framed data across a pair of pipe descriptors. Reads and writes loop until every byte has
 * passed, retry on EINTR, and turn end-of-file, a zero-byte write or a system error into an
 * exception. The integer, string and block helpers add a 32-bit count in front of strings and
 * blocks and check the count on the way in. Writes hold SIGPIPE blocked, so a vanished reader
 * gives an error instead of ending the process. LockSection holds a process mutex for its own
 * lifetime.
 */
#include "system/Pipe.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "system/Exception.h"
#include "system/ProcessMutex.h"

// Integers go onto the pipe as raw memory, so the little-endian framing holds only on a
// little-endian host.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pipe framing is written in the host's byte order");

namespace System {
namespace {

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end the process. It is held blocked
// for the write and a SIGPIPE raised by it is taken off the thread again, so the write reports EPIPE instead.
class SigPipeBlock {
 public:
  SigPipeBlock() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    sigset_t pending;
    sigpending(&pending);
    // It records whether a SIGPIPE was already pending, so the destructor removes only the one
    // this write raised.
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigPipeBlock() {
    // errno is saved and restored so that sigtimedwait (EAGAIN when nothing is pending) and the
    // mask restore do not change the value the caller sees.
    int saved = errno;
    if (raised && !wasPending_) {
      timespec zero{};
      // A zero timeout takes the pending signal without waiting, before the old mask unblocks it.
      sigtimedwait(&set_, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    errno = saved;
  }
  bool raised = false;

 private:
  sigset_t set_;
  sigset_t previous_;
  bool wasPending_ = false;
};

}  // namespace

void Pipe::read(void* data, size_t size) {
  auto* bytes = static_cast<uint8_t*>(data);
  while (size > 0) {
    ssize_t got = ::read(readHandle, bytes, size);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Exception::fromLastError("ReadFile", "System::Pipe::read");
    }
    // A read of 0 bytes is end-of-file: the writer has closed its end.
    if (got == 0) throw Exception::fromErrorCode("System::Pipe::read", kBrokenPipe);
    bytes += got;
    size -= static_cast<size_t>(got);
  }
}

uint32_t Pipe::readInt() {
  uint32_t value;
  read(&value, sizeof(value));
  return value;
}

uint64_t Pipe::readInt64() {
  uint64_t value;
  read(&value, sizeof(value));
  return value;
}

void Pipe::readString(std::u16string& text) {
  uint32_t count = readInt();
  // The count is checked before resize, so a damaged count cannot allocate beyond 4096 units. A
  // count of 5 reads 10 bytes.
  if (count > kMaxStringLength) throw Exception::fromErrorCode("System::Pipe::readString", kBrokenPipe);
  text.resize(count);
  read(text.data(), count * sizeof(char16_t));
}

uint32_t Pipe::readBlock(void* buffer, uint32_t capacity) {
  uint32_t count = readInt();
  // On failure the block's bytes stay unread in the pipe.
  if (count > capacity) throw Exception::fromErrorCode("System::Pipe::readBlock", kBrokenPipe);
  read(buffer, count);
  return count;
}

void Pipe::write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  SigPipeBlock block;
  while (size > 0) {
    ssize_t put = ::write(writeHandle, bytes, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      // Only EPIPE means this write raised a SIGPIPE that now has to be taken off the thread.
      block.raised = errno == EPIPE;
      throw Exception::fromLastError("WriteFile", "System::Pipe::write");
    }
    if (put == 0) throw Exception::fromErrorCode("System::Pipe::write", kBrokenPipe);
    bytes += put;
    size -= static_cast<size_t>(put);
  }
}

void Pipe::writeInt(uint32_t value) { write(&value, sizeof(value)); }

void Pipe::writeInt64(uint64_t value) { write(&value, sizeof(value)); }

void Pipe::writeString(const char16_t* text) {
  size_t count = 0;
  while (text[count]) ++count;
  writeInt(static_cast<uint32_t>(count));
  write(text, count * sizeof(char16_t));
}

void Pipe::writeString(const std::u16string& text) { writeString(text.c_str()); }

void Pipe::writeBlock(const void* data, uint32_t size) {
  writeInt(size);
  write(data, size);
}

Pipe::LockSection::LockSection(int mutexHandle) : mutex_(mutexHandle) {
  // The lock is taken in the constructor and released in the destructor, so the section is held
  // exactly as long as the object lives.
  if (!ProcessMutex::lock(mutex_))
    throw Exception::fromLastError("WaitForSingleObject", "System::Pipe::LockSection::LockSection");
}

Pipe::LockSection::~LockSection() { ProcessMutex::unlock(mutex_); }

}  // namespace System
