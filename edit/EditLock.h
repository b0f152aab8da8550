#pragma once

#include <pthread.h>

namespace Edit {

// The edit lock: exclusive for the user-interface thread's edits, shared for the render passes. Waiting
// writers come first: once an edit waits, new render passes wait behind it, so a stream of long read sections
// cannot starve the user interface (glibc's default read-write lock lets readers overtake a waiting writer).
// Neither side may lock again on a thread that holds it.
class EditLock {
 public:
  EditLock();
  ~EditLock();
  EditLock(const EditLock&) = delete;
  EditLock& operator=(const EditLock&) = delete;

  void lockExclusive();
  void unlockExclusive();
  void lockShared();
  void unlockShared();

 private:
  pthread_rwlock_t lock_;
};

}  // namespace Edit
