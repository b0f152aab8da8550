/*
 * Tests System::File, a file wrapper opened in one of four modes (kRead, kWriteExclusive, kWrite,
 * kWriteOpen) whose failures throw exceptions in the System::Exception text form. It also covers
 * the static helpers for searching, sorting, copying and creating folders, the deleteFile guard,
 * in-memory files and System::AlignedBuffer. open throws where tryOpen returns false, and both
 * refuse FIFOs and devices without blocking. errorText runs a call and returns the text of any
 * exception, so tests can compare whole messages.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>

#include "support/LogCapture.h"
#include "support/TestEnv.h"
#include "system/AlignedBuffer.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Text.h"

using System::File;

namespace {

std::wstring wide(const std::string& text) { return System::utf8ToWide(text); }

// Returns the exception text, or a fixed marker when the call completes, so a missing throw shows
// up as a mismatch.
std::string errorText(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

}  // namespace

TEST(File, WriteSeekReadRoundTrip) {
  kvtest::TempDir dir;
  std::wstring path = wide(dir.file("data.bin"));
  {
    // kWriteExclusive creates the file; the seek then overwrites two bytes in place, giving
    // 01ab456789.
    File file(path, File::kWriteExclusive);
    file.write("0123456789", 10);
    file.seek(2);
    file.write("ab", 2);
  }
  {
    File file(path, File::kWriteOpen);  // keeps the contents
    file.seekEnd();
    file.write("Z", 1);
  }
  File file(path, File::kRead);
  EXPECT_EQ(file.getSize(), 11);
  char buffer[11];
  file.readBlock(buffer, 11);
  EXPECT_EQ(std::string(buffer, 11), "01ab456789Z");

  // kWrite cuts an existing file to zero length when it opens it.
  File truncating(path, File::kWrite);
  truncating.close();
  EXPECT_EQ(kvtest::readFile(dir.file("data.bin")), "");
}

TEST(File, ShortReadThrowsReadFaultEvenAfterPartOfTheBlock) {
  kvtest::TempDir dir;
  kvtest::writeFile(dir.file("short"), "abc");
  File file(wide(dir.file("short")), File::kRead);
  char buffer[8] = {};
  // Asking for 8 bytes from a 3-byte file throws, yet the 3 bytes already read stay in the buffer.
  std::string text = errorText([&] { file.readBlock(buffer, 8); });
  EXPECT_EQ(text, "The system cannot read from the specified device.\n\n[Place]\nSystem::File::readBlock()");
  EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST(File, OpenFailuresLogTheReasonAndNameThePath) {
  kvtest::TempDir dir;
  kvtest::LogCapture log;
  std::string missing = dir.file("missing.txt");
  File file;
  std::string text = errorText([&] { file.open(wide(missing), File::kRead); });
  // The thrown text names the path in its note, while the system reason appears in the log record
  // of the inner CreateFileW failure.
  EXPECT_EQ(text, "failed to open file.\n\n[Note]\n" + missing + "\n\n[Place]\nSystem::File::open()");
  EXPECT_TRUE(log.contains("ERROR", "Exception",
                           "CreateFileW() failed in System::File::open() [The system cannot find the file specified.] "
                           "(HRESULT: 0x80070002)"));
  EXPECT_TRUE(log.contains("ERROR", "Exception", "failed to open file. in System::File::open() [" + missing + "]"));
  EXPECT_FALSE(file.isOpen());

  // A folder is not a readable file; a write to a read-only descriptor fails with the system's reason.
  EXPECT_FALSE(file.tryOpen(dir.wpath(), File::kRead));
  kvtest::writeFile(dir.file("ro"), "x");
  file.open(wide(dir.file("ro")), File::kRead);
  // A file opened with kRead refuses writes, and the text begins with the WriteFile call name.
  EXPECT_EQ(errorText([&] { file.write("y", 1); }).rfind("WriteFile() failed.", 0), 0u);
}

// Opening a FIFO must neither wait for its other end nor hand out a descriptor that reads or writes forever.
// Should an open block all the same, the test opens the other end itself to release it, and fails.
TEST(File, PipesAndDevicesAreNotOpenedAsFiles) {
  kvtest::TempDir dir;
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Runs the call on another thread and waits up to 5 seconds; true means it returned in time and
  // returned false.
  const auto unblocked = [&](const std::function<bool()>& call, int releaseFlags) {
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return !result.get();
    // A waiting open goes on once the other end has been opened, even when it is closed again at once.
    int other = ::open(fifo.c_str(), releaseFlags | O_NONBLOCK | O_CLOEXEC);
    if (other >= 0) ::close(other);
    // Waits until the released open has finished; the case then counts as failed.
    result.get();
    return false;
  };
  struct Case {
    int mode;
    int releaseFlags;  // the other end that releases a blocked open
  } cases[] = {{File::kRead, O_WRONLY}, {File::kWriteExclusive, O_RDONLY}, {File::kWrite, O_RDONLY},
               {File::kWriteOpen, O_RDONLY}};
  for (const Case& c : cases) {
    File file;
    // tryOpen must return false within the limit and leave the File closed, in every mode.
    EXPECT_TRUE(unblocked([&] { return file.tryOpen(wide(fifo), c.mode); }, c.releaseFlags)) << c.mode;
    EXPECT_FALSE(file.isOpen()) << c.mode;
  }
  // With a reader present a write open would succeed: still refused.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  File writer;
  // The refusal does not depend on whether the open would block.
  EXPECT_FALSE(writer.tryOpen(wide(fifo), File::kWrite));
  writer.close();
  ::close(reader);

  File file;
  // The lambda returns false only when open throws the usual failed-to-open text, so the check
  // passes when that happens without waiting.
  EXPECT_TRUE(unblocked(
      [&] { return errorText([&] { file.open(wide(fifo), File::kRead); }).rfind("failed to open file.", 0) != 0; },
      O_WRONLY));
  // copyFile refuses a FIFO source promptly and creates no destination file.
  EXPECT_TRUE(unblocked([&] { return File::copyFile(wide(fifo), wide(dir.file("copy"))); }, O_WRONLY));
  EXPECT_FALSE(File::exists(wide(dir.file("copy"))));
  // A device never ends: reading it whole would never return.
  EXPECT_FALSE(file.tryOpen(L"/dev/zero", File::kRead));
  // Regular files still open in every mode, and a write open leaves no non-blocking flag behind.
  kvtest::writeFile(dir.file("plain"), "abc");
  EXPECT_TRUE(file.tryOpen(wide(dir.file("plain")), File::kRead));
  EXPECT_EQ(fcntl(file.handle(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(file.readToEnd(), "abc");
  EXPECT_TRUE(file.tryOpen(wide(dir.file("plain")), File::kWriteOpen));
  EXPECT_EQ(fcntl(file.handle(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(File, FindFilesMatchesCaseInsensitivelyWithTheExtensionLengthRule) {
  kvtest::TempDir dir;
  // Five bytes each, so that the size field can be checked.
  for (const char* name : {"b.log", "a.LOG", "old.log1", "c.log.bak", "x.txt"}) kvtest::writeFile(dir.file(name), "12345");
  mkdir(dir.file("folder.log").c_str(), 0700);
  mkdir(dir.file(".hidden").c_str(), 0700);

  std::wstring folder = dir.wpath();
  // Only names whose extension is exactly log in any case match, so old.log1 and c.log.bak are
  // left out and so is the folder folder.log; with a base folder given, results come back as full
  // paths, a.LOG first.
  auto files = File::findFiles(folder + L"/*.log", &folder);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, folder + L"/a.LOG");
  EXPECT_EQ(files[1].path, folder + L"/b.log");
  EXPECT_EQ(files[0].size, 5u);
  EXPECT_GT(files[0].lastWriteTime, 116444736000000000LL);  // after 1970 in FILETIME units

  // ? matches one character and the case of the pattern is ignored; with no base folder, bare
  // names come back.
  auto names = File::findFiles(folder + L"/?.LoG", nullptr);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].path, L"a.LOG");

  // A missing folder gives an empty list, not an error.
  EXPECT_TRUE(File::findFiles(folder + L"/missing/*.log", &folder).empty());
  EXPECT_EQ(System::FileName::findFiles(folder + L"/*.txt").at(0).path, folder + L"/x.txt");

  // Only folder.log is listed: the regular files are left out, and so is the dot-named folder
  // .hidden.
  auto folders = File::findDirectories(folder + L"/*");
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].path, L"folder.log");
}

TEST(File, SortFileListUsesUtf16CodeUnits) {
  std::vector<File::FileInfo> list(4);
  list[0].path = L"b";
  list[1].path = std::wstring(1, wchar_t(0x1F600));  // surrogates 0xD83D 0xDE00
  list[2].path = L"\uFF21";                         // above the surrogates in UTF-16
  list[3].path = L"B";
  // Returns pointers into list ordered by UTF-16 code units: B (0x42) before b (0x62), and the
  // emoji's high surrogate 0xD83D before U+FF21, although as one wchar_t the emoji's value 0x1F600
  // is larger.
  auto sorted = File::sortFileList(list);
  ASSERT_EQ(sorted.size(), 4u);
  EXPECT_EQ(sorted[0], &list[3]);
  EXPECT_EQ(sorted[1], &list[0]);
  EXPECT_EQ(sorted[2], &list[1]);
  EXPECT_EQ(sorted[3], &list[2]);
}

TEST(File, CreateDirectoryCopyAndDeleteGuard) {
  kvtest::TempDir dir;
  std::wstring nested = dir.wpath() + L"/a/b/c";
  // Creates every missing level, each with mode 0700; a second call on an existing path succeeds.
  File::createDirectory(nested);
  File::createDirectory(nested);  // existing: success
  struct stat st {};
  ASSERT_EQ(stat(dir.file("a/b").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  kvtest::writeFile(dir.file("blocker"), "");
  // A regular file in the path makes creation fail with an error that names SHCreateDirectory.
  EXPECT_EQ(errorText([&] { File::createDirectory(dir.wpath() + L"/blocker/x"); }).rfind("SHCreateDirectory() failed.", 0), 0u);

  kvtest::writeFile(dir.file("src"), "new");
  kvtest::writeFile(dir.file("a/dst"), "old");
  EXPECT_TRUE(File::copyFile(dir.wpath() + L"/src", dir.wpath() + L"/a/dst"));
  EXPECT_EQ(kvtest::readFile(dir.file("a/dst")), "new");
  EXPECT_TRUE(File::copyFile(dir.wpath() + L"/src", dir.wpath() + L"/src"));  // onto itself: unchanged
  EXPECT_EQ(kvtest::readFile(dir.file("src")), "new");
  // A missing source returns false and leaves the destination untouched.
  EXPECT_FALSE(File::copyFile(dir.wpath() + L"/none", dir.wpath() + L"/a/dst"));
  EXPECT_EQ(kvtest::readFile(dir.file("a/dst")), "new");

  std::wstring partial = dir.wpath() + L"/partial";
  {
    // The guard deletes the named file when it leaves scope; the temporary File is closed at the
    // end of its own statement, before that happens.
    File::deleteFile guard(partial.c_str());
    File(partial, File::kWrite).write("x", 1);
  }
  EXPECT_FALSE(File::exists(partial));
  {
    File::deleteFile guard(partial.c_str());
    File(partial, File::kWrite).write("x", 1);
    // Clearing name disarms the guard, so the file is kept.
    guard.name = nullptr;
  }
  EXPECT_TRUE(File::exists(partial));
}

TEST(File, InMemoryFilesReadBackWhatWasWritten) {
  // One position serves both writes and reads, so the file must be rewound before it is read back.
  File memory = File::createInMemory();
  memory.write("abc", 3);
  memory.write("def", 3);
  memory.seek(0);
  EXPECT_EQ(memory.readToEnd(), "abcdef");
}

TEST(AlignedBuffer, GrowsOnlyAndStaysAligned) {
  System::AlignedBuffer buffer;
  // Gives a 32-byte aligned block; a smaller request keeps the same block and capacity and changes
  // only size, while a larger one allocates again.
  buffer.allocMemory(200);
  void* block = buffer.data;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
  buffer.allocMemory(100);
  EXPECT_EQ(buffer.data, block);
  EXPECT_EQ(buffer.capacity, 200u);
  EXPECT_EQ(buffer.size, 100u);
  buffer.allocMemory(4000);
  EXPECT_EQ(buffer.capacity, 4000u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data) % 32, 0u);
  // Releases the block and sets data to null and size and capacity to zero.
  buffer.freeMemory();
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.capacity + buffer.size, 0u);
}
