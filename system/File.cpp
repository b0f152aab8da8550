/*
 * Wraps a POSIX file descriptor that reports system failures as the same exceptions the Win32
 * calls named in each throw would raise, and adds static helpers for listing folders, creating
 * folders and replacing whole files. tryOpen checks what kind of file it opened before keeping the
 * descriptor, and the read, write, seek and flush calls throw on failure. listFolder drives
 * findFiles and findDirectories: it expands the pattern, splits it into a folder and a name
 * pattern, filters entries with matchWildcard and a caller's test, then sorts them by UTF-16 code
 * units. replaceContents and copyFile write through FileReplacement and commit only after every
 * byte has been written and flushed.
 */
#include "system/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "system/Exception.h"
#include "system/FileName.h"
#include "system/FileReplacement.h"
#include "system/Text.h"

namespace System {
namespace {

// Seconds between 1601-01-01 and 1970-01-01: listings keep the FILETIME epoch and unit.
constexpr int64_t kFileTimeEpochOffset = 11644473600LL;

// Whole seconds move to the 1601 epoch before scaling to 100-ns units, and nanoseconds are
// truncated to that unit; the Unix epoch itself gives 11644473600 × 10000000 = 116444736000000000.
int64_t toFileTime(const struct timespec& t) {
  return (static_cast<int64_t>(t.tv_sec) + kFileTimeEpochOffset) * 10000000LL + t.tv_nsec / 100;
}

wchar_t foldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

// Sort key of one character in UTF-16 code-unit order: a supplementary character sorts by its surrogates.
uint64_t utf16Key(wchar_t c) {
  auto cp = static_cast<uint32_t>(c);
  // A BMP character keeps its value in the upper 16 bits with zeros below, so it compares against
  // a surrogate pair by that pair's first unit.
  if (cp < 0x10000) return static_cast<uint64_t>(cp) << 16;
  cp -= 0x10000;
  // Example: U+1F600 leaves 0xF600, giving high unit 0xD800 + 0x3D = 0xD83D and low unit 0xDC00 +
  // 0x200 = 0xDE00, so it sorts below U+E000 (key 0xE000 << 16), as UTF-16 order requires.
  return (static_cast<uint64_t>(0xD800 + (cp >> 10)) << 16) | (0xDC00 + (cp & 0x3FF));
}

bool lessUtf16(const std::wstring& a, const std::wstring& b) {
  // Compares character by character up to the shorter length; when one name is a prefix of the
  // other, the shorter one sorts first.
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    uint64_t ka = utf16Key(a[i]), kb = utf16Key(b[i]);
    if (ka != kb) return ka < kb;
  }
  return a.size() < b.size();
}

// The folder to list and the name pattern of a (expanded) search pattern.
void splitPattern(const std::wstring& pattern, std::string& folder, std::wstring& namePattern) {
  size_t slash = pattern.rfind(L'/');
  if (slash == std::wstring::npos) {
    folder = ".";
    namePattern = pattern;
  } else {
    folder = slash == 0 ? "/" : wideToUtf8(pattern.substr(0, slash));
    namePattern = pattern.substr(slash + 1);
  }
}

// The listing keeps only names whose extension is as long as the pattern's; a pattern without a concrete
// extension keeps every name.
bool extensionLengthMatches(const std::wstring& namePattern, const std::wstring& name) {
  // Example: pattern "*.txt" keeps "a.txt" but drops "a.text" (4 against 3) and "a" (0); "*.t*"
  // and "*" keep everything; '?' counts as one character, so "*.t?" keeps only two-character
  // extensions.
  size_t dot = namePattern.rfind(L'.');
  if (dot == std::wstring::npos) return true;
  std::wstring patternExtension = namePattern.substr(dot + 1);
  if (patternExtension.find(L'*') != std::wstring::npos) return true;
  size_t nameDot = name.rfind(L'.');
  size_t nameExtensionLength = nameDot == std::wstring::npos ? 0 : name.size() - nameDot - 1;
  return nameExtensionLength == patternExtension.size();
}

template <class Accept>
std::vector<File::FileInfo> listFolder(const std::wstring& pattern, Accept accept) {
  std::vector<File::FileInfo> out;
  std::string folder;
  std::wstring namePattern;
  splitPattern(FileName::getExpandedPath(pattern), folder, namePattern);
  // A folder that cannot be opened yields an empty list rather than an error, and a readdir
  // failure simply ends the listing.
  DIR* dir = opendir(folder.c_str());
  if (!dir) return out;
  int dirFd = dirfd(dir);
  while (struct dirent* entry = readdir(dir)) {
    std::string narrow = entry->d_name;
    if (narrow == "." || narrow == "..") continue;
    std::wstring name = utf8ToWide(narrow);
    if (!File::matchWildcard(namePattern, name)) continue;
    struct stat st {};
    // fstatat with flags 0 follows symbolic links, so a link is judged by its target and a
    // dangling link is skipped; the name is matched first, so entries that do not match cost no
    // stat call.
    if (fstatat(dirFd, entry->d_name, &st, 0) != 0) continue;
    if (!accept(name, namePattern, st)) continue;
    File::FileInfo info;
    info.path = name;
    // Sizes of 4 GiB and more wrap because only the low 32 bits are kept: 0x100000010 bytes
    // reports 16.
    info.size = static_cast<uint32_t>(static_cast<uint64_t>(st.st_size) & 0xFFFFFFFFu);
    info.lastWriteTime = toFileTime(st.st_mtim);
    out.push_back(std::move(info));
  }
  closedir(dir);
  // The result is sorted after closedir, so its order never depends on the order in which the
  // folder returns its entries.
  std::sort(out.begin(), out.end(), [](const File::FileInfo& a, const File::FileInfo& b) { return lessUtf16(a.path, b.path); });
  return out;
}

std::wstring withoutTrailingSlashes(std::wstring path) {
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

}  // namespace

File::deleteFile::~deleteFile() {
  // The unlink result is ignored, so a file that is already gone, or was never created, does not
  // make the destructor fail.
  if (name) unlink(wideToUtf8(name).c_str());
}

File& File::operator=(File&& other) noexcept {
  // A self-move does nothing; otherwise the held descriptor is closed first so it does not leak,
  // and other is left at -1 so its destructor closes nothing.
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool File::tryOpen(const std::wstring& path, int mode) {
  // Closing first means that a failed open leaves this object with no descriptor rather than with
  // the previous one.
  close();
  // Never blocking: opening a FIFO would otherwise wait for its other end, forever if none comes.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case kRead: flags |= O_RDONLY; break;
    case kWriteExclusive:
    // kWriteExclusive opens exactly like kWrite, because no share modes exist here.
    case kWrite: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case kWriteOpen: flags |= O_WRONLY | O_CREAT; break;
    default: errno = EINVAL; return false;
  }
  std::string narrow = wideToUtf8(path);
  int fd;
  do {
    // Mode 0666 applies only to a newly created file and is reduced by the umask; EINTR is retried
    // so that a signal does not fail the open.
    fd = ::open(narrow.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENXIO) errno = EACCES;  // a FIFO without a reader
    return false;
  }
  // Only files: a folder is not readable as one, and a FIFO or a device read to its end never ends. Writes may
  // still go to a device (the null device); a FIFO would block them.
  struct stat st {};
  bool accepted = fstat(fd, &st) == 0;
  if (accepted) {
    // Reading accepts regular files only; writing accepts anything except FIFOs and folders, so
    // devices pass. A folder is reported as EISDIR and everything else as EACCES.
    accepted = mode == kRead ? S_ISREG(st.st_mode) : !S_ISFIFO(st.st_mode) && !S_ISDIR(st.st_mode);
    if (!accepted) errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
  }
  if (accepted) {
    const int status = fcntl(fd, F_GETFL);
    // O_NONBLOCK was needed only for the open itself; clearing it makes later reads and writes
    // wait, as readBlock and write expect.
    accepted = status >= 0 && fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0;
  }
  if (!accepted) {
    // errno is saved around close so the caller sees the reason the open was refused, not an error
    // from closing.
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  fd_ = fd;
  return true;
}

void File::open(const std::wstring& path, int mode) {
  if (tryOpen(path, mode)) return;
  // Built for its log line (the system's reason); the thrown error names the path.
  Exception::fromLastError("CreateFileW", "System::File::open");
  throw Exception::fromFormat("System::File::open", "failed to open file.", L"%s", path.c_str());
}

void File::close() {
  // Resetting to -1 makes close harmless when called twice or on a default-constructed File.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void File::readBlock(void* buffer, size_t size) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  // read may return fewer bytes than asked, so the loop continues until size is reached; EINTR is
  // retried, and end of file (n == 0) stops early.
  while (done < size) {
    ssize_t n = ::read(fd_, out + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Exception::fromLastError("ReadFile", "System::File::readBlock");
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  // Reaching end of file before size bytes throws the read-fault code, so a truncated file is an
  // error rather than a partly filled buffer.
  if (done < size) throw Exception::fromErrorCode("System::File::readBlock", Exception::kErrorReadFault);
}

std::string File::readToEnd() {
  std::string out;
  // Reads 64 KiB at a time from the current position, so after seek(0) on an in-memory file it
  // returns everything that was written.
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd_, chunk, sizeof(chunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Exception::fromLastError("ReadFile", "System::File::readToEnd");
    }
    if (n == 0) return out;
    out.append(chunk, static_cast<size_t>(n));
  }
}

void File::write(const void* buffer, size_t size) {
  const auto* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, in + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Exception::fromLastError("WriteFile", "System::File::write");
    }
    // A write that makes no progress and reports no error ends in the write-fault exception
    // instead of looping forever.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < size) throw Exception::fromErrorCode("System::File::write", Exception::kErrorWriteFault);
}

void File::seek(int64_t position) {
  // lseek allows positions past the end; a negative position fails and throws.
  if (lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
    throw Exception::fromLastError("SetFilePointerEx", "System::File::seek");
}

void File::seekEnd() {
  if (lseek(fd_, 0, SEEK_END) < 0) throw Exception::fromLastError("SetFilePointerEx", "System::File::seekEnd");
}

int64_t File::getSize() const {
  struct stat st {};
  // fstat leaves the file position unchanged.
  if (fstat(fd_, &st) != 0) throw Exception::fromLastError("GetFileSizeEx", "System::File::getSize");
  return static_cast<int64_t>(st.st_size);
}

void File::flush() {
  // fsync returns only once the data has reached the device, and replaceContents calls flush
  // before it renames.
  if (fsync(fd_) != 0) throw Exception::fromLastError("FlushFileBuffers", "System::File::flush");
}

std::vector<File::FileInfo> File::findFiles(const std::wstring& pattern, const std::wstring* folder) {
  auto files = listFolder(pattern, [](const std::wstring& name, const std::wstring& namePattern, const struct stat& st) {
    // Only regular files pass, judged after following links; the extension-length rule applies
    // here but not to findDirectories.
    return S_ISREG(st.st_mode) && extensionLengthMatches(namePattern, name);
  });
  if (folder) {
    std::wstring prefix = FileName::getExpandedPath(*folder);
    // Example: a folder that expands to "/d/Log" with entry "a.txt" gives "/d/Log/a.txt"; an empty
    // folder string leaves names bare, and a folder already ending in '/' gets no second slash.
    if (!prefix.empty() && prefix.back() != L'/') prefix.push_back(L'/');
    for (auto& f : files) f.path = prefix + f.path;
  }
  return files;
}

std::vector<File::FileInfo> File::findDirectories(const std::wstring& pattern) {
  return listFolder(pattern, [](const std::wstring& name, const std::wstring&, const struct stat& st) {
    // Entry names are never empty because "." and ".." were skipped earlier, so name[0] is valid;
    // names starting with '.' are dropped.
    return S_ISDIR(st.st_mode) && name[0] != L'.';
  });
}

std::vector<const File::FileInfo*> File::sortFileList(const std::vector<FileInfo>& list) {
  std::vector<const FileInfo*> out;
  out.reserve(list.size());
  // The pointers point into list, so they stay valid only while list lives and is not resized;
  // stable_sort keeps equal paths in their input order.
  for (const auto& info : list) out.push_back(&info);
  std::stable_sort(out.begin(), out.end(), [](const FileInfo* a, const FileInfo* b) { return lessUtf16(a->path, b->path); });
  return out;
}

void File::createDirectory(const std::wstring& path) {
  std::string narrow = wideToUtf8(path);
  // Creates, in turn, each prefix that ends before a '/', then the whole path; starting at 1 skips
  // the empty prefix of an absolute path. "/a/b" tries "/a" then "/a/b"; "a/b/" also tries "a/b/",
  // which already exists and passes.
  for (size_t i = 1; i <= narrow.size(); ++i) {
    if (i < narrow.size() && narrow[i] != '/') continue;
    std::string prefix = narrow.substr(0, i);
    if (mkdir(prefix.c_str(), 0700) == 0) continue;
    int error = errno;
    struct stat st {};
    // EEXIST counts as success only when the existing entry is a folder; a file in the way is
    // reported as ENOTDIR.
    if (error == EEXIST && stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    // errno is set before lastError is called, so the thrown HRESULT carries the translated errno.
    errno = error == EEXIST ? ENOTDIR : error;
    throw Exception::fromHResult("SHCreateDirectory", "System::File::createDirectory",
                                 Exception::hresultFromWin32(Exception::lastError()));
  }
}

std::wstring File::getSystemDirectory() {
  const char* own = std::getenv("KORVANE2_APPDATA");
  std::string root;
  // An empty value counts as unset.
  if (own && *own) {
    root = own;
  } else {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored; only values starting with '/' are used.
    if (xdg && xdg[0] == '/') {
      root = std::string(xdg) + "/korvane2";
    } else {
      const char* home = std::getenv("HOME");
      std::string homeDir = home && *home ? home : "";
      if (homeDir.empty()) {
        struct passwd pw {};
        struct passwd* found = nullptr;
        char buffer[4096];
        // The password database is consulted only when HOME is unset or empty.
        if (getpwuid_r(getuid(), &pw, buffer, sizeof(buffer), &found) == 0 && found && found->pw_dir)
          homeDir = found->pw_dir;
      }
      // Without any home folder, the call throws the Win32 code 2 as an HRESULT.
      if (homeDir.empty())
        throw Exception::fromHResult("SHGetKnownFolderPath", "System::File::getSystemDirectory",
                                     Exception::hresultFromWin32(2));
      root = homeDir + "/.local/share/korvane2";
    }
  }
  // root is never empty here, so root[0] is valid. Only the program's own variable can give a
  // relative root; it is made absolute against the current folder, and stays relative if getcwd
  // fails.
  if (root[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd))) root = std::string(cwd) + "/" + root;
  }
  return withoutTrailingSlashes(utf8ToWide(root));
}

void File::replaceContents(const std::wstring& path, const void* data, size_t size) {
  FileReplacement replacement(path);
  // A failed create logs and throws exactly as a failed open does, including the same place name.
  if (!replacement.create()) {
    Exception::fromLastError("CreateFileW", "System::File::open");
    throw Exception::fromFormat("System::File::open", "failed to open file.", L"%s", path.c_str());
  }
  replacement.file().write(data, size);
  // The data is flushed before commit, so the rename never exposes bytes that have not reached the
  // device; an exception from write or flush skips commit.
  replacement.file().flush();
  if (!replacement.commit()) throw Exception::fromLastError("rename", "System::File::replaceContents");
}

File File::createInMemory() {
  File file;
  // The name only labels the anonymous file. fd_ is set directly, so tryOpen's file-kind checks do
  // not apply.
  file.fd_ = memfd_create("korvane2", MFD_CLOEXEC);
  if (file.fd_ < 0) throw Exception::fromLastError("memfd_create", "System::File::createInMemory");
  return file;
}

bool File::exists(const std::wstring& path) {
  struct stat st {};
  // stat follows links, so a dangling link reports false.
  return stat(wideToUtf8(path).c_str(), &st) == 0;
}

bool File::removeFile(const std::wstring& path) { return unlink(wideToUtf8(path).c_str()) == 0; }

bool File::copyFile(const std::wstring& from, const std::wstring& to) {
  File source;
  // Every failure returns before commit, so the target is replaced only after all bytes have been
  // written and synced.
  if (!source.tryOpen(from, kRead)) return false;
  FileReplacement replacement(to);
  if (!replacement.create()) return false;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(source.handle(), buffer, sizeof(buffer));
    // A read interrupted by a signal is retried; any other read error returns false, with errno
    // set by read.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!replacement.writeAll(buffer, static_cast<size_t>(n))) return false;
  }
  return replacement.sync() && replacement.commit();
}

bool File::matchWildcard(const std::wstring& pattern, const std::wstring& name) {
  // starP and starN remember the last '*' seen and the name position it was matched from, for
  // backtracking.
  size_t p = 0, n = 0, starP = std::wstring::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == L'?' || foldAscii(pattern[p]) == foldAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::wstring::npos) {
      // On a mismatch after a '*', the star takes one more name character and matching restarts
      // just after it; "*.txt" against "a.b.txt" fails at "b", then retries from later positions
      // until ".txt" lines up.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

}  // namespace System
