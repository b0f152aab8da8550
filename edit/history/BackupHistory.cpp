#include "edit/history/BackupHistory.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>

#include "edit/EditService.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"

namespace Edit {

BackupHistory::BackupHistory(EditService& service) : service_(service) {}

BackupHistory::~BackupHistory() = default;

void BackupHistory::load() {
  files.clear();
  try {
    // The listing comes in ascending name order; each file goes to the front.
    for (const System::File::FileInfo& file : System::FileName::findFiles(L"%Backup%/*.kvp2")) files.push_back(file.path);
    std::reverse(files.begin(), files.end());
  } catch (const std::exception&) {
    // what was listed so far stays
  }
}

bool BackupHistory::isExceptionBackup(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  return path.compare(slash == std::wstring::npos ? 0 : slash + 1, 15, L"ExceptionBackup") == 0;
}

void BackupHistory::removeFile(const std::wstring& path) {
  if (maximum <= 0 && isExceptionBackup(path)) return;
  // A file that cannot be deleted leaves the list all the same.
  if (!System::File::removeFile(path)) {
    System::Log::warn("Edit::BackupHistory::removeFile", L"failed to delete backup : %s", path.c_str());
  }
}

void BackupHistory::startTimer() {
  if (service_.autoBackup == 0 || service_.autoBackupInterval <= 0 || service_.autoBackupFileMax <= 0) {
    clearTimer();
    return;
  }
  const int64_t elapse = static_cast<int64_t>(service_.autoBackupInterval) * 60000;
  timer_.set(static_cast<int>(std::min<int64_t>(elapse, INT_MAX)), [this] { autoBackupProject(); });
}

void BackupHistory::clearTimer() { timer_.clear(); }

void BackupHistory::autoBackupProject() {
  const std::wstring name = System::FileName::makeTimeStampName(L"%Backup%/", L"AutoBackup", L"kvp2");
  System::Log::info("Edit::BackupHistory::autoBackupProject", L"auto backup : %s", name.c_str());
  // A backup is not the project's own file: the project stays as modified as it was.
  Undo::UndoService& undo = service_.getUndoService();
  const bool modified = undo.modified;
  const bool saved = service_.saveProject(name, true);
  undo.modified = modified;
  // Only a backup that was written joins the list, and only then are the oldest ones deleted.
  if (saved) addFile(name);
}

}  // namespace Edit
