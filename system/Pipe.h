#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace System {

// The framing of the messages between the editor and a host program, the same in both directions:
// integers are 32-bit little-endian (64-bit where named), a string is a count of UTF-16 units followed by
// the units (no terminator), a block is a byte count followed by the bytes. Every operation moves exactly
// what it is asked or throws; the other side having gone away reads as a broken pipe (error 109).
class Pipe {
 public:
  static constexpr uint32_t kMaxStringLength = 4096;
  static constexpr uint32_t kBrokenPipe = 109;

  Pipe() = default;
  Pipe(int read, int write) : readHandle(read), writeHandle(write) {}

  // Failures: "ReadFile" at "System::Pipe::read" from the last error; a short read error 109 there.
  void read(void* data, size_t size);
  uint32_t readInt();
  uint64_t readInt64();
  // A count above 4096 throws error 109 at "System::Pipe::readString".
  void readString(std::u16string& text);
  // A count above capacity throws error 109 at "System::Pipe::readBlock"; returns the count.
  uint32_t readBlock(void* buffer, uint32_t capacity);

  // Failures: "WriteFile" at "System::Pipe::write" from the last error; a short write error 109 there.
  void write(const void* data, size_t size);
  void writeInt(uint32_t value);
  void writeInt64(uint64_t value);
  // Writes the units up to the terminator.
  void writeString(const char16_t* text);
  void writeString(const std::u16string& text);
  void writeBlock(const void* data, uint32_t size);

  // Owns the shared mutex of a configuration dialog for its lifetime. The constructor waits without a
  // time-out ("WaitForSingleObject" at "System::Pipe::LockSection::LockSection" on failure).
  class LockSection {
   public:
    explicit LockSection(int mutexHandle);
    ~LockSection();
    LockSection(const LockSection&) = delete;
    LockSection& operator=(const LockSection&) = delete;

   private:
    int mutex_;
  };

  int readHandle = -1;   // data from the other side
  int writeHandle = -1;  // data to the other side
};

}  // namespace System
