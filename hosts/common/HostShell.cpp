/*
 * Shared start-up for the host programs. The arguments are joined into one line, split at blanks,
 * and the first two elements are read as the read and write pipe descriptors that serve receives.
 * Before that, a log sink is installed that appends error-level lines to a per-host file under
 * %Log%. runHost turns serve's outcome into the exit code, and loaderError turns a loader failure
 * into a logged line plus a message-box text.
 */
#include "hosts/common/HostShell.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>

#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/StringHelper.h"
#include "system/Text.h"

std::vector<std::string> splitCommandLine(const std::string& text) { return System::split(text, ' '); }

// The loop starts at 1 to skip the program name. For example, argv {host, 1c, 2a} gives "1c 2a",
// which splitCommandLine turns back into two elements; an argument that itself holds a blank
// becomes two elements there.
std::string joinArguments(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text.push_back(' ');
    text += argv[i];
  }
  return text;
}

std::wstring getHostLogFileName() {
  return System::FileName::getExpandedPath(std::wstring(L"%Log%/") + kHostStem + L".log");
}

void writeHostLog(const System::Log::Type& type, const char* place, const char* text) {
  // Lines whose level is below the error level leave before any formatting or file work.
  if (type.level < System::Log::errorType.level) return;
  // Building the file name may fail and log that failure, which comes back here.
  static thread_local bool writing = false;
  // The flag is thread_local, so only a nested call on the same thread is dropped; another
  // thread's lines still get through.
  if (writing) return;
  writing = true;
  try {
    char line[System::Log::kLineSize];
    System::Log::formatLine(line, type.name, place, text);
    std::string path = System::wideToUtf8(getHostLogFileName());
    // The file is opened for every line, so no descriptor is held between lines. O_APPEND puts
    // each line at the end, and O_CLOEXEC keeps the descriptor out of child processes; a failed
    // open simply drops the line.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      size_t length = std::strlen(line);
      // write may take only part of the text, so the loop resumes at done. A result of zero or an
      // error ends the loop instead of spinning.
      for (size_t done = 0; done < length;) {
        ssize_t n = ::write(fd, line + done, length - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(fd);
    }
  } catch (...) {
  }
  // The flag is reset after the catch, so a swallowed exception does not turn logging off for
  // good.
  writing = false;
}

int parseHostHandle(const std::string& text) {
  // The editor prints its handles with its own pointer width (16 digits from the 64-bit editor), so up to 16
  // digits are read whatever this program's pointer size; handles are file descriptors.
  size_t start = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
  size_t digits = text.size() - start;
  // Empty text has 0 digits and is invalid. Sixteen digits at most means the shifting sum cannot
  // overflow 64 bits.
  bool valid = digits > 0 && digits <= 16;
  uint64_t value = 0;
  for (size_t i = start; valid && i < text.size(); ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) valid = false;
    // A bad digit adds 0 but clears valid, which stops the loop.
    value = value * 16 + static_cast<uint64_t>(digit < 0 ? 0 : digit);
  }
  // Descriptors are ints, so "80000000" (2147483648) is refused while "0x1C" gives 28.
  if (!valid || value > static_cast<uint64_t>(INT_MAX))
    throw System::Exception::fromMessage("WinMain", "invalid pipe handle.", text.c_str());
  return static_cast<int>(value);
}

std::runtime_error loaderError(const char* api, const char* place, uint32_t win32Code, const char* text) {
  uint32_t hr = static_cast<uint32_t>(System::Exception::hresultFromWin32(win32Code));
  // A null or empty loader text becomes "unknown error".
  std::string message = text && *text ? text : "unknown error";
  std::string logText = System::format("%s() failed in %s() [%s] (HRESULT: 0x%08X)", api, place, message.c_str(), hr);
  std::string boxText =
      System::format("%s() failed.\n\n[Note]\nHRESULT: 0x%08X\n%s\n\n[Place]\n%s()", api, hr, message.c_str(), place);
  // Only the one-line form is logged; the returned error carries the multi-line box text instead.
  System::Log::error("Exception", "%s", logText.c_str());
  return std::runtime_error(boxText);
}

int runHost(const std::string& commandLine, const std::function<void(const HostHandles&)>& serve) {
  std::vector<std::string> elements = splitCommandLine(commandLine);
  if (elements.size() < 2) return kHostExitUsage;
  // The sink is installed before the handles are parsed, so a bad handle is written to the host's
  // log file. Elements after the second are ignored.
  System::Log::setSink(&writeHostLog);
  // COM has no counterpart here: the host has no apartment to enter.
  try {
    // Everything serve builds lives inside this try, so it is destroyed during unwinding before a
    // catch logs the error.
    HostHandles handles;
    handles.read = parseHostHandle(elements[0]);
    handles.write = parseHostHandle(elements[1]);
    serve(handles);
    return kHostExitOrderly;
  } catch (const std::exception& e) {
    System::Log::error("Exception", "%s", e.what());
  } catch (...) {
    System::Log::error("Exception", "%s", "unknown exception.");
  }
  // This is reached only through the two catch blocks.
  return kHostExitFatal;
}
