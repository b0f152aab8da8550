/*
 * Loading steps that do not depend on the table type. The plug-in file is resolved under %Plugin%
 * and opened with dlopen, its table function is found with dlsym, and loader failures become
 * loaderError errors carrying Win32-style codes. ANSI texts are converted to UTF-16 and written
 * with a unit count.
 */
#include "hosts/common/PluginModule.h"

#include <dlfcn.h>

#include "hosts/common/HostShell.h"
#include "system/FileName.h"
#include "system/Text.h"

namespace Plugin {
namespace {

// These codes are handed to loaderError, which turns them into HRESULTs for its messages.
constexpr uint32_t kErrorModNotFound = 126;
constexpr uint32_t kErrorProcNotFound = 127;

std::u16string fromAnsi(const char* text, size_t length) {
  std::wstring wide;
  System::ansiToWide(text, length, wide);
  return System::wideToUtf16(wide);
}

}  // namespace

namespace PluginModuleDetail {

void* openLibrary(const std::u16string& name, const char* place) {
  std::wstring path = System::FileName::getExpandedPath(L"%Plugin%/" + System::utf16ToWide(name));
  // The loader takes the file system's own bytes (UTF-8); the ANSI code page is for what the plug-in reads.
  std::string bytes = System::wideToUtf8(path);
  System::Log::info(place, "LoadLibrary: %s", bytes.c_str());
  // Clearing any pending error lets the dlerror after a failed dlopen report this call.
  dlerror();
  // RTLD_NOW resolves every symbol at load time, so a missing import fails here rather than during
  // a later command.
  void* library = dlopen(bytes.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) throw loaderError("LoadLibrary", place, kErrorModNotFound, dlerror());
  return library;
}

void* findExport(void* library, const char* exportName, const char* place) {
  dlerror();
  void* function = dlsym(library, exportName);
  if (!function) {
    const char* text = dlerror();
    // When dlerror has no text, the export's name serves as the message.
    throw loaderError("GetProcAddress", place, kErrorProcNotFound, text ? text : exportName);
  }
  return function;
}

void closeLibrary(void* library) {
  if (library) dlclose(library);
}

std::u16string ansiText(const char* text) { return text ? fromAnsi(text, std::strlen(text)) : std::u16string(); }

std::u16string ansiTextList(const char* list) {
  if (!list || !list[0]) return {};
  // Up to and with the last element's NUL: the one before the extra NUL.
  size_t length = 0;
  while (list[length] || list[length + 1]) ++length;
  return fromAnsi(list, length + 1);
}

void writeUnits(System::Pipe& pipe, const std::u16string& units) {
  // The count is in UTF-16 units, followed by the raw bytes, so inner NULs arrive intact.
  pipe.writeInt(static_cast<uint32_t>(units.size()));
  pipe.write(units.data(), units.size() * sizeof(char16_t));
}

std::runtime_error emptyTableError(const char* exportName, const char* place) {
  return loaderError("GetProcAddress", place, kErrorProcNotFound,
                     (std::string(exportName) + " returned no table").c_str());
}

}  // namespace PluginModuleDetail

}  // namespace Plugin
