// A child program for the pipe tests, built in 64 and in 32 bits: it serves a few commands over the pipes
// that the editor's side hands it, the way a host program does.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system/Pipe.h"
#include "system/ProcessMutex.h"

namespace {

enum Command : uint32_t {
  kQuit = 0,
  kEchoString = 1,    // string -> the string with "!" appended
  kEchoBlock = 2,     // block -> the block with every byte plus one
  kHoldMutex = 3,     // mutex -> 1 once owned; holds it until the next integer arrives, then releases it
  kHoldAndDie = 4,    // mutex -> 1 once owned; ends the process while owning it
  kDescribe = 5,      // -> argument count, length of the last argument, then the open descriptors
  kIgnorePipes = 6,   // -> 1; then sleeps without reading, so only a kill ends it
  kPointerSize = 7,   // -> sizeof(void*)
};

std::vector<uint32_t> openDescriptors() {
  std::vector<uint32_t> result;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return result;
  int own = dirfd(dir);
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    int fd = std::atoi(entry->d_name);
    if (fd != own) result.push_back(static_cast<uint32_t>(fd));
  }
  closedir(dir);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  System::Pipe pipe(static_cast<int>(std::strtoul(argv[1], nullptr, 16)),
                    static_cast<int>(std::strtoul(argv[2], nullptr, 16)));
  try {
    for (;;) {
      switch (pipe.readInt()) {
        case kQuit:
          return 0;
        case kEchoString: {
          std::u16string text;
          pipe.readString(text);
          pipe.writeString(text + u"!");
          break;
        }
        case kEchoBlock: {
          std::vector<uint8_t> block(1 << 20);
          uint32_t size = pipe.readBlock(block.data(), static_cast<uint32_t>(block.size()));
          for (uint32_t i = 0; i < size; ++i) ++block[i];
          pipe.writeBlock(block.data(), size);
          break;
        }
        case kHoldMutex: {
          int mutex = static_cast<int>(pipe.readInt());
          System::Pipe::LockSection section(mutex);
          pipe.writeInt(1);
          pipe.readInt();
          break;
        }
        case kHoldAndDie: {
          int mutex = static_cast<int>(pipe.readInt());
          System::ProcessMutex::lock(mutex);
          pipe.writeInt(1);
          _exit(3);
        }
        case kDescribe: {
          std::vector<uint32_t> fds = openDescriptors();
          pipe.writeInt(static_cast<uint32_t>(argc));
          pipe.writeInt(static_cast<uint32_t>(std::strlen(argv[argc - 1])));
          pipe.writeInt(static_cast<uint32_t>(fds.size()));
          for (uint32_t fd : fds) pipe.writeInt(fd);
          break;
        }
        case kIgnorePipes:
          pipe.writeInt(1);
          for (;;) pause();
        case kPointerSize:
          pipe.writeInt(sizeof(void*));
          break;
        default:
          return 2;
      }
    }
  } catch (const std::exception&) {
    return 4;  // the editor's side went away
  }
}
