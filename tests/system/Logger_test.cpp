/*
 * Drives the logger service through its three outputs: the in-memory view, the log file and
 * standard error, each with its own level threshold. A fixture acquires the service for each test
 * and changes thresholds and limits under the logger's mutex, the same lock the tests take before
 * they read view lines. The tests cover line splitting and the view limit, when a file is made,
 * rotation of older files, a failing file, records from several threads, and the sink swap while
 * the service exists.
 */
#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

#include <filesystem>

#include "support/TestEnv.h"
#include "system/FileName.h"
#include "system/Logger.h"
#include "system/Service.h"
#include "system/Text.h"

using System::Log::Logger;

namespace {

// Holds the log service for one test and sets its thresholds.
class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    System::FileName::initializeVariableList();
    logFolder = kvtest::dataRoot() + "/Log";
    // The logger is a shared service, so each acquire here is matched by the release in TearDown.
    logger = &System::Service<Logger>::acquire();
  }
  void TearDown() override { System::Service<Logger>::release(); }

  void set(int view, int file, int debugger, int maxView = 200, int maxFiles = 5) {
    // Takes the mutex so these fields change under the same lock the tests hold when they read the
    // view.
    std::lock_guard<std::mutex> lock(logger->mutex());
    logger->viewLogLevel = view;
    logger->fileLogLevel = file;
    logger->debuggerLogLevel = debugger;
    logger->maxViewLine = maxView;
    logger->maxFileNum = maxFiles;
  }

  std::vector<std::string> logFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(logFolder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  Logger* logger = nullptr;
  std::string logFolder;
};

}  // namespace

TEST_F(LoggerTest, ViewSplitsLinesNewestFirstAndKeepsTheLimit) {
  set(System::Log::kInfo, 0, 0);
  // The change count rises by one for each view line added, so it is read before logging and only
  // the difference is compared.
  int before = logger->getViewChangeCount();
  // A record with a line feed becomes two view lines, and only the first carries the level and
  // place.
  System::Log::info("p", "a\nb");
  System::Log::verbose("p", "below the threshold");
  System::Log::script(L"s", "script passes like info");
  {
    std::lock_guard<std::mutex> lock(logger->mutex());
    ASSERT_EQ(logger->getViewLineCount(), 3u);
    EXPECT_EQ(logger->getViewChangeCount(), before + 3);
    EXPECT_NE(logger->getViewLine(0).text.find("[SCRIPT] [s] script passes like info"), std::string::npos);
    EXPECT_EQ(logger->getViewLine(0).type, &System::Log::scriptType);
    EXPECT_EQ(logger->getViewLine(1).text, "b");
    // Newest first: the script record is at 0, then "b", then the first half of the info record at
    // 2.
    EXPECT_NE(logger->getViewLine(2).text.find("[INFO] [p] a"), std::string::npos);
  }
  set(System::Log::kInfo, 0, 0, 1);
  System::Log::warn("p", "x\ny");
  std::lock_guard<std::mutex> lock(logger->mutex());
  ASSERT_EQ(logger->getViewLineCount(), 1u);
  EXPECT_EQ(logger->getViewLine(0).text, "y");
}

TEST_F(LoggerTest, FileIsMadeOnlyForLinesAtItsLevel) {
  set(0, 0, 0);
  System::Log::error("p", "no file for this");
  EXPECT_TRUE(logFiles().empty());
  set(0, System::Log::kWarn, 0);
  System::Log::info("p", "below");
  EXPECT_TRUE(logFiles().empty());
  System::Log::warn("p", L"日本");
  System::Log::error("p", "second");
  auto files = logFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("korvane2_", 0), 0u);
  std::string text = kvtest::readFile(logFolder + "/" + files[0]);
  EXPECT_NE(text.find("[WARN] [p] 日本\n"), std::string::npos);  // UTF-8, as the terminal reads it
  EXPECT_NE(text.find("[ERROR] [p] second\n"), std::string::npos);
  EXPECT_EQ(text.find("below"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(LoggerTest, RotationKeepsTheNewestFilesAndLeavesHostLogs) {
  struct Case {
    int maxFiles;
    size_t olderKept;
  } cases[] = {{5, 4}, {-1, 6}, {0, 0}};
  for (const auto& c : cases) {
    std::filesystem::remove_all(logFolder);
    std::filesystem::create_directory(logFolder);
    for (int day = 1; day <= 6; ++day)
      kvtest::writeFile(logFolder + "/korvane2_2000-01-0" + std::to_string(day) + "_00-00-00-000.log", "old");
    kvtest::writeFile(logFolder + "/pipe32kvi.log", "host");
    // Releasing and acquiring again makes a fresh logger, which applies the new limit when it
    // opens its first file.
    System::Service<Logger>::release();
    logger = &System::Service<Logger>::acquire();
    set(0, System::Log::kError, 0, 200, c.maxFiles);
    System::Log::error("p", "first line");

    auto files = logFiles();
    // Sorted by name, the dated older files come first, then the new file, then the host log,
    // which rotation leaves alone.
    ASSERT_EQ(files.size(), c.olderKept + 2) << c.maxFiles;  // the older files kept, the new one, the host log
    for (size_t i = 0; i < c.olderKept; ++i)
      EXPECT_EQ(files[c.olderKept - 1 - i], "korvane2_2000-01-0" + std::to_string(6 - i) + "_00-00-00-000.log");
    EXPECT_EQ(files.back(), "pipe32kvi.log");
    std::lock_guard<std::mutex> lock(logger->mutex());
    // The new file sits right after the kept older ones in sorted order.
    EXPECT_EQ(System::FileName::getTitle(logger->getFilePath()) + L".log", System::utf8ToWide(files[c.olderKept]));
  }
}

TEST_F(LoggerTest, AFailingFileNeverLoopsAndTheRecordStillReachesTheView) {
  set(System::Log::kVerbose, System::Log::kVerbose, 0);
  std::filesystem::remove_all(logFolder);
  // A plain file at the folder's path makes opening the log file fail.
  kvtest::writeFile(logFolder, "a file where the folder should be");
  System::Log::error("p", "the only record");
  std::lock_guard<std::mutex> lock(logger->mutex());
  // The open failure's own log lines arrive while the record is being written and are dropped.
  ASSERT_EQ(logger->getViewLineCount(), 1u);
  EXPECT_NE(logger->getViewLine(0).text.find("the only record"), std::string::npos);
}

TEST_F(LoggerTest, RecordsOfSeveralThreadsAreAllKept) {
  set(System::Log::kVerbose, 0, 0, 10000);
  const int32_t before = logger->getViewChangeCount();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) System::Log::info("p", "thread %d line %d", t, i);
    });
  }
  for (auto& thread : threads) thread.join();
  // 4 threads times 2000 records gives 8000 view changes, one per record.
  EXPECT_EQ(logger->getViewChangeCount() - before, 8000);
  std::lock_guard<std::mutex> lock(logger->mutex());
  EXPECT_EQ(logger->getViewLineCount(), 8000u);
}

TEST_F(LoggerTest, DebuggerOutputIsStandardError) {
  set(0, 0, System::Log::kWarn);
  ::testing::internal::CaptureStderr();
  System::Log::info("p", "quiet");
  System::Log::warn("p", "loud");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("quiet"), std::string::npos);
  // The line starts with a bracketed prefix closed by "]", then the level, the place and the text.
  EXPECT_NE(err.find("] [WARN] [p] loud\n"), std::string::npos);
}

TEST(LoggerService, SinkIsInstalledWhileTheServiceExists) {
  // Without the service, log calls go to the default sink; acquiring installs the logger's sink,
  // and the last release puts the default back.
  EXPECT_EQ(System::Log::getSink(), &System::Log::defaultSink);
  System::Service<Logger>::acquire();
  EXPECT_EQ(System::Log::getSink(), &Logger::sink);
  System::Service<Logger>::release();
  EXPECT_EQ(System::Log::getSink(), &System::Log::defaultSink);
  // Logging after the release must still return when only the default sink is in place.
  System::Log::error("p", "dropped without a service");
}
