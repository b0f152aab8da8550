#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace System {

// Builders of the system's exceptions. Each composes the one-line text, writes it to the log at level ERROR
// with the place "Exception", and returns the exception whose what() is the multi-line text that the error
// and exception boxes show (at most 1023 bytes of UTF-8). The caller throws it:
//   throw System::Exception::fromMessage("Edit::Project::load", "failed to open project.", nullptr);
// api is the failing call as the code spells it; place is the thrower's qualified name.
namespace Exception {

// What a structured-exception guard records about a processor exception in guarded code.
struct StructuredExceptionInfo {
  void* address = nullptr;  // the instruction that faulted
  uint32_t code = 0;        // the Windows exception code (StructuredException.h)
  char module[256] = {};    // file name of the module holding the address, or "unknown"
};

std::runtime_error fromLastError(const char* api, const char* place);
std::runtime_error fromHResult(const char* api, const char* place, int32_t hr);
std::runtime_error fromErrorCode(const char* place, uint32_t code);
std::runtime_error fromMessage(const char* place, const char* message, const char* note = nullptr);
std::runtime_error fromFormat(const char* place, const char* message, const wchar_t* format, ...);
std::runtime_error fromStructuredException(const char* api, const char* place, const StructuredExceptionInfo& info);

// The Win32 rule: zero or negative codes stay; others keep their low 16 bits under 0x80070000.
int32_t hresultFromWin32(uint32_t code);
// The calling thread's last error as a Win32 error code (errno translated where a Win32 code exists).
uint32_t lastError();
uint32_t win32ErrorFromErrno(int error);
// The HRESULT of an errno value: its Win32 code's HRESULT, or the errno under the customer facility.
int32_t hresultFromErrno(int error);
// The system message text of an HRESULT.
std::string messageOf(int32_t hr);

// Win32 error codes the system passes explicitly.
constexpr uint32_t kErrorOutOfMemory = 14;
constexpr uint32_t kErrorWriteFault = 29;
constexpr uint32_t kErrorReadFault = 30;

// HRESULTs used by the platform layers.
constexpr int32_t kFail = static_cast<int32_t>(0x80004005);
constexpr int32_t kNotImplemented = static_cast<int32_t>(0x80004001);
constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057);

}  // namespace Exception
}  // namespace System
