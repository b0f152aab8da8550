/*
 * Builds std::runtime_error objects for system failures. Each has a one-line log text and a
 * multi-line box text, and the line is logged as soon as the error is built. Error numbers are
 * normalised to HRESULTs: errno values map to Win32 codes through a table, or else go into the
 * errno facility, and Win32 codes gain the 0x80070000 prefix. messageOf turns an HRESULT back into
 * text by trying the Win32 table, strerror, the HRESULT table and lastly the system category.
 */
#include "system/Exception.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <system_error>

#include "system/Format.h"
#include "system/Log.h"
#include "system/Text.h"

namespace System::Exception {
namespace {

// Both texts are formatted into buffers of this many characters.
constexpr size_t kTextSize = 1024;

struct Win32Message {
  uint32_t code;
  const char* text;
};

// The texts of the Win32 error codes that this system's code paths produce.
const Win32Message kWin32Messages[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {14, "Not enough memory resources are available to complete this operation."},
    {16, "The directory cannot be removed."},
    {19, "The media is write protected."},
    {29, "The system cannot write to the specified device."},
    {30, "The system cannot read from the specified device."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of the file."},
    {38, "Reached the end of the file."},
    {50, "The request is not supported."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {112, "There is not enough space on the disk."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {145, "The directory is not empty."},
    {183, "Cannot create a file when that file already exists."},
    {206, "The filename or extension is too long."},
    {232, "The pipe is being closed."},
    {258, "The wait operation timed out."},
    {267, "The directory name is invalid."},
    {1460, "This operation returned because the timeout period expired."},
    {1814, "The specified resource name cannot be found in the image file."},
};

struct HResultMessage {
  uint32_t hr;
  const char* text;
};

const HResultMessage kHResultMessages[] = {
    {0x80004001, "Not implemented"},
    {0x80004002, "No such interface supported"},
    {0x80004003, "Invalid pointer"},
    {0x80004004, "Operation aborted"},
    {0x80004005, "Unspecified error"},
    {0x8000FFFF, "Catastrophic failure"},
    {0x887A0001, "The application made a call that is invalid."},
    {0x887A0004, "The specified device interface or feature level is not supported on this system."},
    {0x887A0005, "The GPU device instance has been suspended."},
    {0x887A0006, "The GPU will not respond to more commands."},
    {0x887A0007, "The GPU is resetting."},
    {0x887A0020, "An internal issue prevented the driver from carrying out the specified operation."},
    {0x88990001, "The object was not in the correct state to process the method."},
};

// errno values that have a Win32 counterpart.
struct ErrnoMap {
  int error;
  uint32_t code;
};

const ErrnoMap kErrnoMap[] = {
    {ENOENT, 2},   {ENOTDIR, 3},   {EMFILE, 4},      {EACCES, 5},       {EPERM, 5},     {EBADF, 6},
    {ENOMEM, 8},   {EROFS, 19},    {EIO, 30},        {EBUSY, 32},       {EEXIST, 183},  {EINVAL, 87},
    {EPIPE, 109},  {ENOSPC, 112},  {ENAMETOOLONG, 206}, {ENOTEMPTY, 145}, {EISDIR, 5},  {ETIMEDOUT, 1460},
    {ENOSYS, 50},  {EOPNOTSUPP, 50}, {ELOOP, 123},
};

// errno values without a Win32 counterpart keep their own number under a customer facility.
constexpr uint32_t kErrnoFacility = 0xA0EE0000;

void logLine(const char* text) { Log::error("Exception", "%s", text); }

// Logging happens here, so the line is written when the error is created, even if the caller never
// throws it.
std::runtime_error build(const char* logText, const char* boxText) {
  logLine(logText);
  return std::runtime_error(boxText);
}

}  // namespace

// Zero and values already negative as HRESULTs pass through; others keep their low 16 bits under
// 0x80070000, so 5 becomes 0x80070005.
int32_t hresultFromWin32(uint32_t code) {
  auto value = static_cast<int32_t>(code);
  if (value <= 0) return value;
  return static_cast<int32_t>((code & 0xFFFF) | 0x80070000);
}

uint32_t win32ErrorFromErrno(int error) {
  // The first matching entry wins; EACCES, EPERM and EISDIR all give 5.
  for (const auto& m : kErrnoMap)
    if (m.error == error) return m.code;
  return kErrnoFacility | static_cast<uint32_t>(error & 0xFFFF);
}

uint32_t lastError() { return win32ErrorFromErrno(errno); }

int32_t hresultFromErrno(int error) {
  uint32_t code = win32ErrorFromErrno(error);
  // Codes in the errno facility are already negative as HRESULTs and pass unchanged; ENOENT
  // becomes 2 and then 0x80070002.
  return code >= kErrnoFacility ? static_cast<int32_t>(code) : hresultFromWin32(code);
}

std::string messageOf(int32_t hr) {
  auto value = static_cast<uint32_t>(hr);
  // Zero is looked up as code 0; a Win32 code missing from the table falls through to the later
  // lookups.
  if ((value & 0xFFFF0000) == 0x80070000 || value == 0) {
    uint32_t code = value & 0xFFFF;
    for (const auto& m : kWin32Messages)
      if (m.code == code) return m.text;
  }
  // In the errno facility the low 16 bits are the errno number itself.
  if ((value & 0xFFFF0000) == kErrnoFacility) return std::strerror(static_cast<int>(value & 0xFFFF));
  for (const auto& m : kHResultMessages)
    if (m.hr == value) return m.text;
  // Anything still unmatched is left to the standard system category.
  return std::system_category().message(hr);
}

std::runtime_error fromLastError(const char* api, const char* place) {
  return fromHResult(api, place, hresultFromErrno(errno));
}

std::runtime_error fromHResult(const char* api, const char* place, int32_t hr) {
  std::string message = messageOf(hr);
  char logText[kTextSize], boxText[kTextSize];
  // Example: 0x80070005 gives the text of code 5, so the line reads "X() failed in Y() [Access is
  // denied.] (HRESULT: 0x80070005)".
  formatInto(logText, kTextSize, "%s() failed in %s() [%s] (HRESULT: 0x%08X)", api, place, message.c_str(),
             static_cast<uint32_t>(hr));
  formatInto(boxText, kTextSize, "%s() failed.\n\n[Note]\nHRESULT: 0x%08X\n%s\n\n[Place]\n%s()", api,
             static_cast<uint32_t>(hr), message.c_str(), place);
  return build(logText, boxText);
}

std::runtime_error fromErrorCode(const char* place, uint32_t code) {
  // The Win32 code becomes an HRESULT first so that messageOf finds it: 14 gives 0x8007000E and
  // the out-of-memory text.
  std::string message = messageOf(hresultFromWin32(code));
  char logText[kTextSize], boxText[kTextSize];
  formatInto(logText, kTextSize, "%s in %s()", message.c_str(), place);
  formatInto(boxText, kTextSize, "%s\n\n[Place]\n%s()", message.c_str(), place);
  return build(logText, boxText);
}

std::runtime_error fromMessage(const char* place, const char* message, const char* note) {
  char logText[kTextSize], boxText[kTextSize];
  // A null note leaves the note part out of both texts.
  if (note) {
    formatInto(logText, kTextSize, "%s in %s() [%s]", message, place, note);
    formatInto(boxText, kTextSize, "%s\n\n[Note]\n%s\n\n[Place]\n%s()", message, note, place);
  } else {
    formatInto(logText, kTextSize, "%s in %s()", message, place);
    formatInto(boxText, kTextSize, "%s\n\n[Place]\n%s()", message, place);
  }
  return build(logText, boxText);
}

std::runtime_error fromFormat(const char* place, const char* message, const wchar_t* format, ...) {
  wchar_t note[kTextSize];
  va_list args;
  va_start(args, format);
  // The note is formatted as wide text and then converted to UTF-8 for the narrow texts.
  vformatInto(note, kTextSize, format, args);
  va_end(args);
  std::string utf8;
  wideToUtf8(note, utf8);
  return fromMessage(place, message, utf8.c_str());
}

std::runtime_error fromStructuredException(const char* api, const char* place, const StructuredExceptionInfo& info) {
  char logText[kTextSize], boxText[kTextSize];
  // The code, address and module of the structured exception go into both texts.
  formatInto(logText, kTextSize, "%s() structured exception in %s() [Code: 0x%08X Address: 0x%p Module: %s]", api,
             place, info.code, info.address, info.module);
  formatInto(boxText, kTextSize, "%s() structured exception\n\n[Note]\nCode: 0x%08X\nAddress 0x%p\nModule: %s\n\n[Place]\n%s()",
             api, info.code, info.address, info.module, place);
  return build(logText, boxText);
}

}  // namespace System::Exception
