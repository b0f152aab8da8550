#pragma once

// Helpers of the test programs and plug-ins. Header only and free of project libraries: the legacy plug-ins
// built from it are 32-bit libraries. Internal linkage, so that every library keeps its own copy (libraryPath
// finds the library that holds it).
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Faults on purpose, so that the processor raises it for the crash guard: the sanitizers must not report the
// store and end the program first.
__attribute__((no_sanitize("address", "undefined"))) inline void crashHere() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

// The path of the library (or program) this copy is in; fallback when it cannot be found.
inline std::string libraryPath(const char* fallback) {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&crashHere), &info) || !info.dli_fname) return fallback;
  return info.dli_fname;
}

// Writes text to the marker file beside the library: its path plus suffix.
inline void writeMarker(const std::string& libraryPath, const char* suffix, const std::string& text) {
  if (FILE* file = std::fopen((libraryPath + suffix).c_str(), "w")) {
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
}

// UTF-8 of a UTF-16 text of the basic plane.
inline std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Calls use(key, value) for every "key=value" line of a text file (lines without '=' are skipped); false when
// the file does not open.
template <class Use>
bool readSettings(const char* path, Use&& use) {
  FILE* file = std::fopen(path, "r");
  if (!file) return false;
  char line[256];
  while (std::fgets(line, sizeof(line), file)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const size_t eq = text.find('=');
    if (eq == std::string::npos) continue;
    use(text.substr(0, eq), text.substr(eq + 1));
  }
  std::fclose(file);
  return true;
}

}  // namespace
