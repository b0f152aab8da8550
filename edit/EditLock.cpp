/*
 * Wraps a POSIX read-write lock that prefers writers, and turns a failed init or lock call into an
 * exception.
 */
#include "edit/EditLock.h"

#include <cerrno>

#include "system/Exception.h"

namespace Edit {
namespace {

// Pthread calls return their error number instead of setting errno, so the number is copied into
// errno before fromLastError builds the exception; zero means success and returns at once.
void check(int result, const char* api, const char* place) {
  if (result == 0) return;
  errno = result;
  throw System::Exception::fromLastError(api, place);
}

}  // namespace

EditLock::EditLock() {
  pthread_rwlockattr_t attributes;
  check(pthread_rwlockattr_init(&attributes), "pthread_rwlockattr_init", "Edit::EditLock::EditLock");
  // Writers first; non-recursive readers are what makes the preference work in glibc.
  pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
  // The result is kept so the attribute object is destroyed before the check; a failed init then
  // throws without leaving the attributes alive.
  const int result = pthread_rwlock_init(&lock_, &attributes);
  pthread_rwlockattr_destroy(&attributes);
  check(result, "pthread_rwlock_init", "Edit::EditLock::EditLock");
}

EditLock::~EditLock() { pthread_rwlock_destroy(&lock_); }

void EditLock::lockExclusive() {
  check(pthread_rwlock_wrlock(&lock_), "pthread_rwlock_wrlock", "Edit::EditLock::lockExclusive");
}

void EditLock::unlockExclusive() { pthread_rwlock_unlock(&lock_); }

void EditLock::lockShared() {
  check(pthread_rwlock_rdlock(&lock_), "pthread_rwlock_rdlock", "Edit::EditLock::lockShared");
}

void EditLock::unlockShared() { pthread_rwlock_unlock(&lock_); }

}  // namespace Edit
