#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace System {

// A file descriptor that reads and writes exactly the requested size or throws. Paths are used as given: callers
// expand path variables first. Every descriptor is opened close-on-exec, so child processes inherit only the
// descriptors that are handed to them on purpose.
class File {
 public:
  // Open modes. POSIX has no share modes: the sharing column of each mode is not enforced.
  enum Mode : int {
    kRead = 0,            // read; the file must exist
    kWriteExclusive = 1,  // write; create, or truncate an existing file
    kWrite = 2,           // write, others may read; create, or truncate an existing file
    kWriteOpen = 3,       // write, others may read; open an existing file (at its start) or create it
  };

  // One entry of a directory listing.
  struct FileInfo {
    std::wstring path;
    uint32_t size = 0;          // low 32 bits of the file size
    int64_t lastWriteTime = 0;  // 100-ns intervals since 1601-01-01 UTC
  };

  // Deletes the named file when it goes out of scope with a name set (a writer sets the name once the file exists
  // and clears it after its last successful step, so a failure in between removes the partial file).
  struct deleteFile {
    const wchar_t* name = nullptr;
    deleteFile() = default;
    explicit deleteFile(const wchar_t* fileName) : name(fileName) {}
    deleteFile(const deleteFile&) = delete;
    deleteFile& operator=(const deleteFile&) = delete;
    ~deleteFile();
  };

  File() = default;
  File(const std::wstring& path, int mode) { open(path, mode); }
  ~File() { close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  File& operator=(File&& other) noexcept;

  // Closes a held descriptor, then opens path in mode, without waiting. Reading takes regular files only;
  // writing refuses folders and FIFOs. A failure logs the system's reason and throws "failed to open file." with
  // the path as the note.
  void open(const std::wstring& path, int mode);
  // As open, but returns false (errno set) instead of logging and throwing.
  bool tryOpen(const std::wstring& path, int mode);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  int handle() const { return fd_; }

  void readBlock(void* buffer, size_t size);
  // Reads from the current position to the end of the file.
  std::string readToEnd();
  void write(const void* buffer, size_t size);
  // Moves to a position counted from the start of the file.
  void seek(int64_t position);
  // Moves to the end of the file.
  void seekEnd();
  int64_t getSize() const;
  // Forces the written data to the storage device.
  void flush();

  // Every file matching the wildcard pattern ('*' and '?', ASCII letters case-insensitive), directories excluded,
  // keeping only names whose extension is as long as the pattern's. Sorted by name (ascending code units). With a
  // folder each path is the expanded folder, '/' and the name; without one the name alone.
  static std::vector<FileInfo> findFiles(const std::wstring& pattern, const std::wstring* folder);
  // The sub-folders matching the pattern, without names starting with '.'; each path is the folder name alone.
  static std::vector<FileInfo> findDirectories(const std::wstring& pattern);
  // Pointers to the entries sorted by path in ascending order of UTF-16 code units.
  static std::vector<const FileInfo*> sortFileList(const std::vector<FileInfo>& list);

  // Creates the folder and its missing parents with mode 0700; an existing folder is success.
  static void createDirectory(const std::wstring& path);
  // The per-user data root that %AppData% names: $KORVANE2_APPDATA, else $XDG_DATA_HOME/korvane2, else
  // ~/.local/share/korvane2.
  static std::wstring getSystemDirectory();

  // Replaces the file's contents so that a failure part way leaves the previous file whole: the bytes go to a
  // temporary file in the same folder, which is flushed and then renamed over the file (through a symbolic link
  // to its target). A new file gets the usual mode (0666 less the umask), an existing one keeps its mode. Throws
  // what open, write and flush throw, or the failed rename.
  static void replaceContents(const std::wstring& path, const void* data, size_t size);
  // A file that lives in memory only and has no name, for writers that compose a whole file before it replaces
  // another one (replaceContents): write, seek(0), readToEnd.
  static File createInMemory();

  static bool exists(const std::wstring& path);
  // Removes a file; false (errno set) on failure.
  static bool removeFile(const std::wstring& path);
  // Copies a file, replacing the target atomically (a temporary file in the target's folder renamed over it);
  // false (errno set) on failure, leaving the target as it was.
  static bool copyFile(const std::wstring& from, const std::wstring& to);

  // True when name matches the wildcard pattern ('*', '?'; ASCII letters compared case-insensitively).
  static bool matchWildcard(const std::wstring& pattern, const std::wstring& name);

 private:
  friend class FileReplacement;
  int fd_ = -1;
};

}  // namespace System
