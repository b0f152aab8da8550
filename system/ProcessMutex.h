#pragma once

namespace System::ProcessMutex {

// A mutex shared between the editor and a child program (also a 32-bit one): a POSIX record lock on an
// anonymous file whose descriptor the child inherits. The lock belongs to the process that took it and is
// released when that process ends, so a holder that dies never leaves it taken. Both sides use the same
// descriptor number, which is the mutex's "handle value".

// Creates the anonymous file (close-on-exec); -1 with errno set on failure.
int create();

enum class LockResult { Owned, Busy, Failed };

// Takes the lock without waiting: Owned, Busy while another process holds it, Failed (errno set).
LockResult tryLock(int handle);
// Takes the lock, waiting without a time-out; false with errno set on failure.
bool lock(int handle);
// Gives the lock back; false with errno set on failure.
bool unlock(int handle);

}  // namespace System::ProcessMutex
