/*
 * Checks the recent-projects list and the backup list, both reached through the edit test fixture.
 * ProjectHistory keeps paths most recent first and reads and writes them as a numbered [project]
 * section. BackupHistory is built from the `.kvp2` files in the `%Backup%` folder and puts
 * exception backups ahead of automatic ones. Its trim deletes automatic backup files. The edit
 * service owns one list of each kind, and applyHistorySettings passes its maximums and timer
 * settings into them. Timer ticks are fired directly through System::Timer::timerProc, and
 * messages posted during a tick are collected from the QueueLoop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "QueueLoop.h"
#include "edit/EditHooks.h"
#include "edit/history/BackupHistory.h"
#include "edit/history/ProjectHistory.h"
#include "support/TestEnv.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Text.h"
#include "system/Timer.h"

namespace {

using kvtest::EditTest;
namespace names = kvtest::names;
using Paths = std::vector<std::wstring>;

// Expanding `%Backup%` gives the same prefix that BackupHistory::getFile reports, so the expected
// paths can be compared as whole strings.
std::wstring backupFolder() { return System::FileName::getExpandedPath(L"%Backup%"); }

// The names in the backup folder, in name order.
std::vector<std::string> backupNames() {
  std::vector<std::string> names;
  // Only `*.kvp2` names are gathered, so the `notes.txt` written by a test never shows up here;
  // each path is cut to the part after its last '/'.
  for (const auto& file : System::FileName::findFiles(L"%Backup%/*.kvp2")) {
    names.push_back(System::wideToUtf8(file.path.substr(file.path.rfind(L'/') + 1)));
  }
  return names;
}

// Writes a file holding only a `[project]` header under the backup folder and returns its full
// wide path.
std::wstring backup(const std::string& name) {
  const std::wstring path = backupFolder() + L"/" + System::utf8ToWide(name);
  kvtest::writeFile(System::wideToUtf8(path), "[project]\r\n");
  return path;
}

class HistoryTest : public EditTest {
 public:
  // EditHooks is reset on both construction and destruction, so hooks set by one test cannot reach
  // the next.
  HistoryTest() { Edit::EditHooks::get() = {}; }
  ~HistoryTest() override { Edit::EditHooks::get() = {}; }
  // Collects messages posted while a test runs; drain hands them back as wide strings.
  kvtest::QueueLoop loop;
};

TEST_F(HistoryTest, RecentProjectsKeepTheirOrderAcrossRestarts) {
  {
    Edit::ProjectHistory recent;
    recent.load();
    EXPECT_TRUE(recent.getFileList().empty());  // no file yet
    // Trace: a gives [a], b gives [b,a], a again moves to the front as [a,b], the empty path and
    // the path ending in '/' add nothing, and the last path goes in front.
    for (const wchar_t* path : {L"/p/a.kvp2", L"/p/b.kvp2", L"/p/a.kvp2", L"", L"/p/folder/", L"/p/ä c.kvp2"}) {
      recent.addFile(path);
    }
    EXPECT_EQ(recent.getFileList(), (Paths{L"/p/ä c.kvp2", L"/p/a.kvp2", L"/p/b.kvp2"}));
    EXPECT_EQ(recent.getFile(1), L"/p/a.kvp2");
    // Indexes outside the list, past the end or negative, read as an empty path rather than
    // failing.
    EXPECT_EQ(recent.getFile(3), L"");
    EXPECT_EQ(recent.getFile(-1), L"");
    recent.save();
  }
  // Save numbers the keys from 1 in list order, ends lines with CRLF and writes the non-ASCII path
  // as UTF-8, which the second load reads back unchanged.
  EXPECT_EQ(kvtest::readFile(System::wideToUtf8(Edit::ProjectHistory::getFilePath())),
            "[project]\r\n1=/p/ä c.kvp2\r\n2=/p/a.kvp2\r\n3=/p/b.kvp2\r\n");
  Edit::ProjectHistory recent;
  recent.load();
  EXPECT_EQ(recent.getFileList(), (Paths{L"/p/ä c.kvp2", L"/p/a.kvp2", L"/p/b.kvp2"}));
  // Trim cuts the list to `maximum` from the back, so the most recent path survives; a maximum of
  // 0 empties it.
  recent.maximum = 1;
  recent.trim();
  EXPECT_EQ(recent.getFileList(), Paths{L"/p/ä c.kvp2"});
  recent.maximum = 0;
  recent.trim();
  EXPECT_TRUE(recent.getFileList().empty());
}

TEST_F(HistoryTest, AHistoryFileWithGapsAndRepeatsLoadsWhatItCan) {
  kvtest::writeFile(System::wideToUtf8(Edit::ProjectHistory::getFilePath()),
                    "[project]\r\n4=/p/d.kvp2\r\n1=/p/a.kvp2\r\n2=/missing/b.kvp2\r\n3=/p/a.kvp2\r\n5=\r\n"
                    "6=/p/dir/\r\n51=/p/late.kvp2\r\n1=/p/again.kvp2\r\nbroken line\r\n[other]\r\n7=/p/x.kvp2\r\n");
  Edit::ProjectHistory recent;
  recent.load();
  // Keys in number order; the later repeat of a path, empty entries, key 51 and other sections are left out;
  // a file that does not exist stays listed.
  EXPECT_EQ(recent.getFileList(), (Paths{L"/p/a.kvp2", L"/missing/b.kvp2", L"/p/d.kvp2"}));
}

TEST_F(HistoryTest, TheEditServiceListsOpenedProjectsAndAppliesItsMaximum) {
  kvtest::TempDir dir;
  const std::wstring a = System::utf8ToWide(dir.file("a.kvp2"));
  const std::wstring b = System::utf8ToWide(dir.file("b.kvp2"));
  edit().project.save(a);
  edit().project.save(b);
  EXPECT_TRUE(edit().loadProject(a, false, true));
  EXPECT_TRUE(edit().loadProject(b, false, true));
  // Reopening a moves it back to the front: [a] then [b,a] then [a,b].
  EXPECT_TRUE(edit().loadProject(a, false, true));
  EXPECT_EQ(edit().projectHistory->getFileList(), (Paths{a, b}));
  EXPECT_TRUE(edit().saveProject(L"%Backup%/quiet.kvp2", true));  // quiet saves list nothing
  EXPECT_EQ(edit().projectHistory->getFileList(), (Paths{a, b}));
  edit().historyFileMax = 1;
  edit().autoBackup = 0;
  // With autoBackup 0 the backup timer stays off, so only the project list is affected, cut to its
  // first entry.
  edit().applyHistorySettings();
  EXPECT_EQ(edit().projectHistory->getFileList(), Paths{a});
  // The service writes its list when it goes; the next one reads it.
  edit().projectHistory->save();
  Edit::ProjectHistory next;
  next.load();
  EXPECT_EQ(next.getFileList(), Paths{a});
}

TEST_F(HistoryTest, BackupsTrimOldestFirstAndExceptionBackupsGoLast) {
  std::vector<std::string> autos;
  for (int i = 0; i < 58; ++i) {
    char name[64];
    std::snprintf(name, sizeof(name), "AutoBackup_2024-05-01_09-03-07-%03d.kvp2", i);  // age order by name
    autos.push_back(name);
  }
  for (const std::string& name : autos) backup(name);
  backup("ExceptionBackup_2024-01-01_00-00-00-000.kvp2");
  backup("ExceptionBackup_2024-06-01_00-00-00-000.kvp2");
  kvtest::writeFile(System::wideToUtf8(backupFolder()) + "/notes.txt", "kept");
  // 58 automatic plus 2 exception backups make 60 `.kvp2` files; `notes.txt` is not among them.
  ASSERT_EQ(backupNames().size(), 60u);

  Edit::BackupHistory backups(edit());
  backups.load();
  ASSERT_EQ(backups.getFileList().size(), 60u);
  EXPECT_TRUE(Edit::BackupHistory::isExceptionBackup(backups.getFile(0)));
  EXPECT_TRUE(Edit::BackupHistory::isExceptionBackup(backups.getFile(1)));
  // After the two exception backups, the list goes newest first, so index 2 holds the
  // highest-numbered automatic name.
  EXPECT_EQ(backups.getFile(2), backupFolder() + L"/" + System::utf8ToWide(autos.back()));
  backups.maximum = 10;
  backups.trim();
  // A maximum of 10 counts the 2 exception backups, so only the 8 newest automatic files remain.
  // In name order they come before the exception files.
  std::vector<std::string> expected(autos.end() - 8, autos.end());
  expected.push_back("ExceptionBackup_2024-01-01_00-00-00-000.kvp2");
  expected.push_back("ExceptionBackup_2024-06-01_00-00-00-000.kvp2");
  EXPECT_EQ(backupNames(), expected);
  EXPECT_EQ(kvtest::readFile(System::wideToUtf8(backupFolder()) + "/notes.txt"), "kept");

  // A maximum of 0 deletes the automatic backups but never a crash's backup.
  backups.maximum = 0;
  backups.trim();
  // The list is emptied even though the exception backup files stay on disk.
  EXPECT_TRUE(backups.getFileList().empty());
  EXPECT_EQ(backupNames(), (std::vector<std::string>{"ExceptionBackup_2024-01-01_00-00-00-000.kvp2",
                                                     "ExceptionBackup_2024-06-01_00-00-00-000.kvp2"}));
}

TEST_F(HistoryTest, AnAutomaticBackupIsWrittenBeforeTheOldestGoes) {
  const std::string oldest = "AutoBackup_2020-01-01_00-00-00-000.kvp2";
  backup(oldest);
  backup("AutoBackup_2020-01-02_00-00-00-000.kvp2");
  backup("AutoBackup_2020-01-03_00-00-00-000.kvp2");
  auto& backups = dynamic_cast<Edit::BackupHistory&>(*edit().backupHistory);
  backups.load();
  edit().autoBackupFileMax = 3;
  edit().applyHistorySettings();
  // With a maximum of 3 and three backups already present, the next written backup must push one
  // out.
  ASSERT_TRUE(backups.isTimerRunning());
  add(names::kImage, 0, 0, 10);
  ASSERT_TRUE(undo().modified);

  // A backup that cannot be written is not listed and deletes nothing.
  add(names::kFragile, 1, 0, 10);
  kvtest::Fragile::failing = true;
  System::Timer::timerProc(backups.timerId());  // a tick of the timer
  kvtest::Fragile::failing = false;
  // The failed tick posts exactly one error message, and it neither adds nor deletes a file.
  EXPECT_EQ(loop.drain(), std::vector<std::wstring>{L"プロジェクトの保存に失敗しました"});
  EXPECT_EQ(backups.getFileList().size(), 3u);
  EXPECT_EQ(backupNames().size(), 3u);

  System::Timer::timerProc(backups.timerId());
  EXPECT_TRUE(loop.drain().empty());
  const std::vector<std::string> names = backupNames();
  ASSERT_EQ(names.size(), 3u);
  // The successful tick adds a new file and deletes the oldest, so the count stays at 3. The new
  // automatic name sorts last and is first in the list.
  EXPECT_EQ(names.front(), "AutoBackup_2020-01-02_00-00-00-000.kvp2");
  EXPECT_EQ(names.back().rfind("AutoBackup_", 0), 0u);
  EXPECT_EQ(backups.getFile(0), backupFolder() + L"/" + System::utf8ToWide(names.back()));
  EXPECT_NE(kvtest::readFile(System::wideToUtf8(backups.getFile(0))).find("[project]"), std::string::npos);
  // A backup is no save of the project: the unsaved changes are still unsaved.
  EXPECT_TRUE(undo().modified);
  EXPECT_TRUE(edit().projectHistory->getFileList().empty());
}

TEST_F(HistoryTest, TheTimerRunsOnlyWhenBackupsAreWanted) {
  auto& backups = dynamic_cast<Edit::BackupHistory&>(*edit().backupHistory);
  struct Case {
    int on, interval, maximum;
    bool running;
  } cases[] = {{1, 5, 10, true}, {0, 5, 10, false}, {1, 0, 10, false}, {1, 1, 0, false}, {1, 100000, 1, true}};
  for (const Case& c : cases) {
    edit().autoBackup = c.on;
    edit().autoBackupInterval = c.interval;
    edit().autoBackupFileMax = c.maximum;
    edit().applyHistorySettings();
    EXPECT_EQ(backups.isTimerRunning(), c.running) << c.on << " " << c.interval << " " << c.maximum;
  }
  backups.clearTimer();
  EXPECT_FALSE(backups.isTimerRunning());
}

}  // namespace
