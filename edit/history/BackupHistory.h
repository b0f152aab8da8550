#pragma once

#include <cstdint>
#include <string>

#include "edit/FileHistory.h"
#include "system/Timer.h"

namespace Edit {

class EditService;

// The backups: the project files in "%Backup%", newest first (the folder in descending name order, so the
// automatic backups run newest first after any name that sorts after them, such as the exception backups), and
// the timer that writes an automatic backup of the open project every "AutoBackupInterval" minutes.
class BackupHistory : public FileHistory {
 public:
  explicit BackupHistory(EditService& service);
  ~BackupHistory() override;

  // Lists the folder.
  void load() override;
  // Deletes the file that trimming dropped. With a maximum of 0 exception backups are kept: that setting turns
  // the automatic backups off, not the record of a crash.
  void removeFile(const std::wstring& path) override;
  // With "AutoBackup" on and "AutoBackupInterval" and "AutoBackupFileMax" above 0, (re)arms the timer;
  // otherwise clears it.
  void startTimer() override;
  void clearTimer() override;

  // The timer's work: writes "%Backup%/AutoBackup_<time stamp>.kvp2" and, once it is written, lists it, which
  // deletes the oldest backups beyond the maximum. A failed backup is not listed and deletes nothing.
  void autoBackupProject();

  bool isTimerRunning() const { return timer_.id() != 0; }
  // The timer's identifier (System::Timer::timerProc runs its work), 0 while it is not running.
  uintptr_t timerId() const { return timer_.id(); }

  // "%Backup%/ExceptionBackup..." by file name.
  static bool isExceptionBackup(const std::wstring& path);

 private:
  EditService& service_;
  System::Timer timer_;
};

}  // namespace Edit
