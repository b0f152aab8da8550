#include "system/ProcessMutex.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace System::ProcessMutex {
namespace {

// Classic record locks belong to the process, not to the open file description: the editor and the child
// share one description through inheritance, so per-description (OFD) locks would never exclude each other.
bool setLock(int handle, short type, int command) {
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = 1;
  for (;;) {
    if (fcntl(handle, command, &region) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

int create() { return memfd_create("korvane2-mutex", MFD_CLOEXEC); }

LockResult tryLock(int handle) {
  if (setLock(handle, F_WRLCK, F_SETLK)) return LockResult::Owned;
  return errno == EAGAIN || errno == EACCES ? LockResult::Busy : LockResult::Failed;
}

bool lock(int handle) { return setLock(handle, F_WRLCK, F_SETLKW); }

bool unlock(int handle) { return setLock(handle, F_UNLCK, F_SETLK); }

}  // namespace System::ProcessMutex
