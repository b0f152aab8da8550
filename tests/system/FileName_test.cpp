/*
 * Tests System::FileName: expansion of %Name% variables into folders under a data root, the
 * path-splitting helpers, time-stamped names, and the NUL-separated filter lists that file dialogs
 * use. The data root comes from the test environment, and the variable table is built when first
 * needed. resetVariableListForTest forces a rebuild, so a changed environment is read again. The
 * filter tests also show that a filter held in a std::wstring is read only up to its length.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "support/TestEnv.h"
#include "system/FileName.h"
#include "system/Text.h"

using System::FileName::getExpandedPath;

namespace {

// Converts the test data root to wide form so it can be joined with expanded paths.
std::wstring dataRoot() { return System::utf8ToWide(kvtest::dataRoot()); }

}  // namespace

TEST(FileName, ExpandsOnlyALeadingKnownVariable) {
  std::wstring root = dataRoot();
  EXPECT_EQ(getExpandedPath(L"%AppData%/style.conf"), root + L"/style.conf");
  // Once a path starts with a known variable, a later %Log% is replaced too; a path that does not
  // start with one, such as /a/%Log%/x below, stays unchanged.
  EXPECT_EQ(getExpandedPath(L"%Log%/%Log%"), root + L"/Log/" + root + L"/Log");
  EXPECT_EQ(getExpandedPath(L"%Language%/en.kvl2"), root + L"/Language/en.kvl2");
  // Names are case-sensitive; unknown or empty names and an unclosed % are kept as they are, and
  // an empty path stays empty.
  for (const wchar_t* unchanged : {L"%appdata%/x", L"%Nothing%/x", L"/a/%Log%/x", L"%%/x", L"%AppData", L""})
    EXPECT_EQ(getExpandedPath(unchanged), unchanged);

  char exe[4096];
  // readlink does not NUL-terminate its result, so the returned length n builds the string.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(n, 0);
  std::wstring program = System::utf8ToWide(std::string(exe, static_cast<size_t>(n)));
  // %AppInstall% is the folder that holds the running executable.
  EXPECT_EQ(getExpandedPath(L"%AppInstall%"), System::FileName::getDirectory(program));
}

TEST(FileName, BuildingTheTableCreatesPrivateDataFolders) {
  // Building the table creates each data folder with owner-only mode 0700, as checked below for
  // every name.
  System::FileName::initializeVariableList();
  for (const char* folder : {"Plugin", "Script", "Default", "Alias", "Figure", "Transition", "Language", "Backup", "Log"}) {
    struct stat st {};
    std::string path = kvtest::dataRoot() + "/" + folder;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << path;
  }
}

TEST(FileName, DataRootFollowsTheEnvironment) {
  kvtest::TempDir dir;
  std::string saved = kvtest::dataRoot();
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  unsetenv("KORVANE2_APPDATA");
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  // Drops the cached table so the next expansion reads the environment again.
  System::FileName::resetVariableListForTest();
  // Without KORVANE2_APPDATA, the root is XDG_DATA_HOME followed by korvane2.
  EXPECT_EQ(getExpandedPath(L"%Backup%"), dir.wpath() + L"/korvane2/Backup");
  setenv("KORVANE2_APPDATA", (dir.path() + "/own/").c_str(), 1);
  System::FileName::resetVariableListForTest();
  // An explicit KORVANE2_APPDATA takes priority, and its trailing slash is dropped.
  EXPECT_EQ(getExpandedPath(L"%AppData%"), dir.wpath() + L"/own");
  // Restores the earlier root and rebuilds the table so later tests see their usual paths.
  setenv("KORVANE2_APPDATA", saved.c_str(), 1);
  if (savedXdg) setenv("XDG_DATA_HOME", savedXdg, 1);
  System::FileName::resetVariableListForTest();
}

TEST(FileName, PathParts) {
  struct Case {
    const wchar_t* path;
    const wchar_t* directory;
    const wchar_t* title;
    const wchar_t* extension;
  } cases[] = {
      {L"/a.b/file", L"/a.b", L"file", L""},
      {L"X.PNG", L"", L"X", L"png"},
      {L"/dir/clip.mp4", L"/dir", L"clip", L"mp4"},
      {L"/dir/.hidden", L"/dir", L"", L"hidden"},
      {L"file.txt", L"", L"file", L"txt"},
      {L"/dir/a.tar.GZ", L"/dir", L"a.tar", L"gz"},
  };
  // A dot in a folder name is no extension, extensions come back lowercased, a name starting with
  // a dot has an empty title, and only the last dot splits, so a.tar.GZ gives a.tar and gz.
  for (const auto& c : cases) {
    EXPECT_EQ(System::FileName::getDirectory(c.path), c.directory) << c.path;
    EXPECT_EQ(System::FileName::getTitle(c.path), c.title) << c.path;
    EXPECT_EQ(System::FileName::getExtension(c.path), c.extension) << c.path;
  }
  // Backslashes become forward slashes, and the variable is left unexpanded.
  EXPECT_EQ(System::FileName::normalizeSeparators(L"%AppData%\\Script\\a.obj2"), L"%AppData%/Script/a.obj2");
}

TEST(FileName, TimeStampNames) {
  std::wstring name = System::FileName::makeTimeStampName(L"%Log%/", L"korvane2", L"log");
  std::wstring prefix = dataRoot() + L"/Log/korvane2_";
  ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
  // After the prefix the name holds the date and the time down to milliseconds, then a dot and the
  // given extension.
  EXPECT_TRUE(std::regex_match(name.substr(prefix.size()),
                               std::wregex(L"\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}-\\d{3}\\.log")))
      << name;
}

TEST(FileName, FilterStrings) {
  const wchar_t filter[] = L"A\0*.a\0B\0*.c;*.B\0\0";
  // Indexes count description and pattern pairs from 1, with 0 for no match; case is ignored, so
  // y.b matches *.B in the second pair.
  EXPECT_EQ(System::FileName::findFilterIndex(filter, L"/x/y.b"), 2);
  EXPECT_EQ(System::FileName::findFilterIndex(filter, L"x.A"), 1);
  EXPECT_EQ(System::FileName::findFilterIndex(filter, L"x.z"), 0);

  const wchar_t video[] = L"All\0*.*\0Video (*.mp4;*.mov)\0*.MP4;*.mov;clip?.avi\0Empty\0\0\0";
  // Only *.ext patterns give extensions, lowercased; *.* and clip?.avi add none, and an entry with
  // an empty pattern adds nothing.
  EXPECT_EQ(System::FileName::getFilterExtensions(video), (std::vector<std::wstring>{L"mp4", L"mov"}));
  // getFilterExtension counts from 0 and gives the first pattern's extension; *.* gives *, while
  // the empty pattern and an index past the end give an empty string.
  EXPECT_EQ(System::FileName::getFilterExtension(video, 0), L"*");
  EXPECT_EQ(System::FileName::getFilterExtension(video, 1), L"mp4");
  EXPECT_EQ(System::FileName::getFilterExtension(video, 2), L"");
  EXPECT_EQ(System::FileName::getFilterExtension(video, 9), L"");
  EXPECT_TRUE(System::FileName::getFilterExtensions(nullptr).empty());

  using namespace std::string_literals;
  // A plug-in's filter is read within its text: one whose final terminators are missing ends where it ends.
  const struct {
    std::wstring filter;
    std::vector<std::wstring> extensions;
  } plugins[] = {
      {L"Movie files\0*.avi;*.MP4\0Sound files\0*.wav"s, {L"avi", L"mp4", L"wav"}},
      {L"Movie files\0*.avi;*.MP4\0Sound files"s, {L"avi", L"mp4"}},
      {L"Movie files\0*.avi;*.MP4\0"s, {L"avi", L"mp4"}},
      {L"Movie files without any patterns"s, {}},
  };
  for (const auto& plugin : plugins) {
    // Each filter ends with its string, so a missing final NUL pair still yields every extension
    // read up to that point.
    EXPECT_EQ(System::FileName::getFilterExtensions(plugin.filter), plugin.extensions) << plugin.filter.size();
  }
}
