/*
 * Keeps a process-wide table of path variables (%AppInstall%, %AppData% and one for each data
 * folder) and expands a variable at the start of a path; it also splits paths and reads
 * file-dialog filter strings. The table is built once, on first use by expandVariable or
 * initializeVariableList, which also creates the data folders; after that it is read without a
 * lock. Filter strings are description and pattern pairs separated by NULs and ended by an empty
 * description; forEachFilterExtension walks them for getFilterExtensions, findFilterIndex and
 * getFilterExtension. findFiles takes the folder from the pattern and calls File::findFiles.
 */
#include "system/FileName.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <ctime>
#include <mutex>
#include <unordered_map>

#include "system/Exception.h"
#include "system/Format.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace System::FileName {
namespace {

using VariableTable = std::unordered_map<std::wstring, std::wstring>;

// The data folders under %AppData%, in the order they are created.
const wchar_t* const kDataFolders[][2] = {
    {L"%Plugin%", L"/Plugin"},   {L"%Script%", L"/Script"},         {L"%Default%", L"/Default"},
    {L"%Alias%", L"/Alias"},     {L"%Figure%", L"/Figure"},         {L"%Transition%", L"/Transition"},
    {L"%Language%", L"/Language"}, {L"%Backup%", L"/Backup"},       {L"%Log%", L"/Log"},
};

// The table is read without a lock once `ready` is set. Building holds a recursive mutex: building may fail, and
// the failure's log line can come back here on the same thread (the log file's name starts with %Log%); that
// nested call finds `attempted` set and leaves its path unexpanded.
VariableTable table;
std::atomic<bool> ready{false};
// Set under the mutex before build runs, so a failed or re-entered build is not tried again until
// resetVariableListForTest.
bool attempted = false;

std::recursive_mutex& buildMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::wstring programFolder() {
  char buffer[4096];
  // readlink adds no terminator, so n bounds the copy; the folder is the path up to its last '/',
  // and the root is kept as "/".
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) throw Exception::fromLastError("GetModuleFileNameW", "System::FileName::initializeVariableList");
  std::wstring path = utf8ToWide(std::string(buffer, static_cast<size_t>(n)));
  size_t slash = path.rfind(L'/');
  return slash == 0 ? L"/" : path.substr(0, slash);
}

void build() {
  // Entries go into a local map that is moved in as a whole, so a reader that sees ready never
  // sees a half-filled table.
  VariableTable local;
  try {
    local[L"%AppInstall%"] = programFolder();
    std::wstring root = File::getSystemDirectory();
    File::createDirectory(root);
    local[L"%AppData%"] = root;
    for (const auto& row : kDataFolders) {
      std::wstring folder = root + row[1];
      File::createDirectory(folder);
      local[row[0]] = folder;
    }
  } catch (...) {
    table = std::move(local);
    ready.store(true, std::memory_order_release);
    throw;
  }
  table = std::move(local);
  ready.store(true, std::memory_order_release);
}

// True when the table may be read.
bool ensureTable() {
  // The acquire load pairs with the release store in build, so a reader that sees ready also sees
  // the table's contents.
  if (ready.load(std::memory_order_acquire)) return true;
  std::lock_guard<std::recursive_mutex> lock(buildMutex());
  if (!attempted) {
    attempted = true;
    build();
  }
  // A nested call made during build finds attempted already set and ready still false, so it
  // returns false.
  return ready.load(std::memory_order_acquire);
}

std::wstring fileNameOf(const std::wstring& path) {
  size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring lowerAscii(std::wstring text) {
  for (auto& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
  return text;
}

// Calls visit(pairIndex, extension) for every "*." pattern of the filter in [p, end), in order; visit returns
// false to stop. The walk never passes end: a filter whose last terminators are missing ends there.
template <class Visit>
void forEachFilterExtension(const wchar_t* p, const wchar_t* end, Visit visit) {
  for (int index = 0; p < end && *p; ++index) {
    // Each pair is a description followed by a pattern list; the description is skipped unread.
    p = std::find(p, end, L'\0');  // after the description
    if (p == end) return;
    const wchar_t* patternsEnd = std::find(++p, end, L'\0');
    const std::wstring patterns(p, patternsEnd);
    p = patternsEnd == end ? end : patternsEnd + 1;
    for (const std::wstring& pattern : split(patterns, L';')) {
      // Only patterns starting with "*." give an extension, lowercased: "*.PNG" gives "png", "*.*"
      // gives "*", and "a.txt" is skipped.
      if (pattern.size() < 2 || pattern[0] != L'*' || pattern[1] != L'.') continue;
      if (!visit(index, lowerAscii(pattern.substr(2)))) return;
    }
  }
}

// A filter given by pointer is a constant of the program's own, ended by its empty description.
const wchar_t* constantFilterEnd(const wchar_t* filter) {
  const wchar_t* end = filter;
  // Walks pairs until an empty description, so end points at the final terminator: for
  // L"Text\0*.txt\0\0" it is the last NUL.
  while (*end) {
    end += std::wcslen(end) + 1;  // description
    end += std::wcslen(end) + 1;  // patterns
  }
  return end;
}

template <class Visit>
void forEachFilterExtension(const wchar_t* filter, Visit visit) {
  if (filter) forEachFilterExtension(filter, constantFilterEnd(filter), visit);
}

std::vector<std::wstring> collectExtensions(const wchar_t* filter, const wchar_t* end) {
  std::vector<std::wstring> out;
  forEachFilterExtension(filter, end, [&](int, const std::wstring& extension) {
    // Wildcard extensions such as "*" from "*.*", and empty ones from "*.", are left out.
    if (!extension.empty() && extension[0] != L'*') out.push_back(extension);
    return true;
  });
  return out;
}

}  // namespace

void initializeVariableList() { ensureTable(); }

void resetVariableListForTest() {
  std::lock_guard<std::recursive_mutex> lock(buildMutex());
  ready.store(false, std::memory_order_release);
  attempted = false;
  table.clear();
}

void expandVariable(std::wstring& path) {
  // Only a variable at the very start is recognised: a '%', a non-empty name and a closing '%'.
  // "%%x" and "a%Log%" stay unchanged.
  if (path.size() < 3 || path[0] != L'%') return;
  size_t close = path.find(L'%', 1);
  if (close == std::wstring::npos || close == 1) return;
  // The table is built here on first need; if it cannot be read, as in a nested call during build,
  // the path stays unexpanded.
  if (!ensureTable()) return;
  std::wstring variable = path.substr(0, close + 1);
  auto found = table.find(variable);
  if (found == table.end()) return;
  // Example: "%Log%/a.txt" becomes the data root followed by "/Log/a.txt"; an unknown variable
  // such as "%Foo%/x" leaves the path unchanged.
  replaceAll(path, variable, found->second.c_str());
}

std::wstring getExpandedPath(const std::wstring& path) {
  std::wstring out = path;
  expandVariable(out);
  return out;
}

std::wstring getDirectory(const std::wstring& path) {
  size_t slash = path.rfind(L'/');
  // "a/b/c" gives "a/b", while "/a" and "c" both give an empty string.
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring getTitle(const std::wstring& path) {
  std::wstring name = fileNameOf(path);
  // Only the last dot of the file name counts: "d.x/b.tar.gz" gives title "b.tar" and extension
  // "gz", and "d.x/b" has no extension.
  size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring getExtension(const std::wstring& path) {
  std::wstring name = fileNameOf(path);
  size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : lowerAscii(name.substr(dot + 1));
}

std::wstring makeTimeStampName(const std::wstring& folder, const std::wstring& stem, const std::wstring& extension) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  wchar_t stamp[260];
  // Produces stem_YYYY-MM-DD_hh-mm-ss-mmm in local time, with milliseconds taken from tv_nsec /
  // 1000000; tm_year counts from 1900 and tm_mon from 0, hence the corrections.
  formatInto(stamp, 260, L"%s_%02d-%02d-%02d_%02d-%02d-%02d-%03d", stem.c_str(), local.tm_year + 1900,
             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
             static_cast<int>(now.tv_nsec / 1000000));
  // The folder is joined as given, with no separator added, and a variable at its start is
  // expanded afterwards.
  std::wstring path = folder + stamp + L"." + extension;
  expandVariable(path);
  return path;
}

std::wstring normalizeSeparators(std::wstring path) {
  for (auto& c : path)
    if (c == L'\\') c = L'/';
  return path;
}

std::vector<std::wstring> getFilterExtensions(const wchar_t* filter) {
  return filter ? collectExtensions(filter, constantFilterEnd(filter)) : std::vector<std::wstring>();
}

std::vector<std::wstring> getFilterExtensions(const std::wstring& filter) {
  // This form is bounded by the string's size, so a filter that lacks its final terminators still
  // ends cleanly.
  return collectExtensions(filter.data(), filter.data() + filter.size());
}

int findFilterIndex(const wchar_t* filter, const std::wstring& path) {
  std::wstring wanted = getExtension(path);
  int result = 0;
  forEachFilterExtension(filter, [&](int index, const std::wstring& extension) {
    if (extension != wanted) return true;
    // The result is the 1-based index of the first pair holding the path's lowercased extension,
    // or 0 when none does or filter is null; with L"Images\0*.png;*.jpg\0All\0*.*\0\0", "a.JPG"
    // gives 1.
    result = index + 1;
    return false;
  });
  return result;
}

std::wstring getFilterExtension(const wchar_t* filter, int index) {
  std::wstring result;
  forEachFilterExtension(filter, [&](int pair, const std::wstring& extension) {
    // index is 0-based here, unlike findFilterIndex's result: earlier pairs continue the walk and
    // a later pair stops it. The first extension of the chosen pair is returned, so index 1 in the
    // filter above gives "*", and a pair without "*." patterns gives "".
    if (pair != index) return pair < index;
    result = extension;
    return false;
  });
  return result;
}

std::vector<File::FileInfo> findFiles(const std::wstring& pattern) {
  std::wstring folder = getDirectory(pattern);
  // getDirectory returns an empty string for "/x*", so the root is restored here; a pattern
  // without '/' keeps an empty folder, and names come back alone.
  if (folder.empty() && !pattern.empty() && pattern[0] == L'/') folder = L"/";
  return File::findFiles(pattern, &folder);
}

}  // namespace System::FileName
