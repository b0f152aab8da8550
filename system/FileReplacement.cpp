/*
 * Writes a file beside its target under a unique name and renames it over the target on commit.
 * The constructor resolves the target, following a symbolic link, and records its mode. create
 * opens the temporary file, writeAll and sync fill it, and commit closes and renames it, so the
 * calls must come in that order. The destructor removes the temporary file unless commit
 * succeeded.
 */
#include "system/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "system/Text.h"

namespace System {

FileReplacement::FileReplacement(const std::wstring& path) : target_(wideToUtf8(path)) {
  struct stat st {};
  existing_ = lstat(target_.c_str(), &st) == 0;
  // lstat sees the link itself, so a link is resolved to its final path: the file there is
  // replaced and the link is kept.
  if (existing_ && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(target_.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
    existing_ = stat(target_.c_str(), &st) == 0;
  }
  mode_ = st.st_mode & 07777;
}

FileReplacement::~FileReplacement() {
  // The caller may still read errno of the failure that left the replacement uncommitted.
  const int error = errno;
  file_.close();
  if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
  errno = error;
}

bool FileReplacement::create() {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id and a process-wide counter keep concurrent writers apart. With O_EXCL a name
    // already in use fails with EEXIST, so the loop tries the next counter value, up to 100 times;
    // any other error ends the loop.
    temporary_ = target_ + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp";
    file_.fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file_.fd_ >= 0) break;
    if (errno != EEXIST && errno != EINTR) break;
  }
  if (file_.fd_ < 0) {
    temporary_.clear();
    return false;
  }
  if (existing_) fchmod(file_.fd_, mode_);
  return true;
}

bool FileReplacement::writeAll(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size) {
    ssize_t n = ::write(file_.fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool FileReplacement::sync() { return fsync(file_.fd_) == 0; }

bool FileReplacement::commit() {
  const int fd = file_.fd_;
  // The descriptor is cleared before close, so the destructor never closes it a second time, even
  // when close fails.
  file_.fd_ = -1;
  if (::close(fd) != 0) return false;
  if (rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  return true;
}

}  // namespace System
