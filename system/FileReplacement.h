#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "system/File.h"

namespace System {

// A file written beside its target and renamed over it once whole, so a failure part way leaves the target as it
// was. A symbolic link is written through to its target; an existing target keeps its mode, a new one gets the
// usual mode (0666 less the umask). Destroyed without a commit, it removes the temporary file. The calls that can
// fail return false with errno set, so each writer reports the failure in its own terms.
class FileReplacement {
 public:
  explicit FileReplacement(const std::wstring& path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary file in the target's folder.
  bool create();
  File& file() { return file_; }
  bool writeAll(const void* data, size_t size);
  // Forces the written data to the storage device.
  bool sync();
  // Closes the temporary file and renames it over the target.
  bool commit();

 private:
  std::string target_;
  std::string temporary_;
  bool existing_ = false;
  mode_t mode_ = 0;
  File file_;
  bool committed_ = false;
};

}  // namespace System
