/*
 * Keeps a list of paths newest first with no repeats, trimming the oldest entries past the
 * maximum.
 */
#include "edit/FileHistory.h"

#include <algorithm>

namespace Edit {

void FileHistory::addFile(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  // Ignores the empty path and any path ending in '/'.
  if (path.empty() || (slash != std::wstring::npos && slash + 1 == path.size())) return;
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
  files.insert(files.begin(), path);
  trim();
}

void FileHistory::trim() {
  // A negative maximum counts as 0 and empties the list. removeFile sees each dropped path before
  // it leaves the list.
  while (static_cast<int32_t>(files.size()) > std::max(maximum, 0)) {
    removeFile(files.back());
    files.pop_back();
  }
}

std::wstring FileHistory::getFile(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(files.size())) return {};
  return files[index];
}

}  // namespace Edit
