#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Edit {

// A list of project files, newest first, with a maximum length: the recent projects and the backups of the
// edit service. Where the list is stored, and what dropping an entry does, is the derived lists' part; this
// base keeps the list in memory only and has no timer.
class FileHistory {
 public:
  static constexpr int32_t kDefaultMaximum = 50;

  virtual ~FileHistory() = default;

  // Storage of the list, and what happens to each entry that trimming drops.
  virtual void load() {}
  virtual void save() {}
  virtual void removeFile(const std::wstring& path) {}
  // The automatic-backup timer of a backup list.
  virtual void startTimer() {}
  virtual void clearTimer() {}

  // Puts the path first (once), then trims; a path without a file name is ignored.
  void addFile(const std::wstring& path);
  // Drops entries from the back while the list is longer than the maximum.
  void trim();
  const std::vector<std::wstring>& getFileList() const { return files; }
  // The path at that position, or the empty text.
  std::wstring getFile(int32_t index) const;

  int32_t maximum = kDefaultMaximum;
  std::vector<std::wstring> files;
};

}  // namespace Edit
