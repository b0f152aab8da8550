#pragma once

#include <cstdint>
#include <string>

namespace System::Log {

// A log level: name, level number and the colour (0xRRGGBB) in which the log view shows it.
struct Type {
  const char* name;
  int32_t level;
  uint32_t color;
};

extern const Type verboseType;
extern const Type infoType;
extern const Type warnType;
extern const Type errorType;
extern const Type scriptType;

// Threshold values; 0 turns an output off.
enum Level : int32_t { kNone = 0, kVerbose = 1, kInfo = 2, kWarn = 3, kError = 4 };

// The process-wide sink every log call ends in. It is never empty: defaultSink until the log service
// installs its own.
using Sink = void (*)(const Type& type, const char* place, const char* text);
void setSink(Sink sink);
Sink getSink();
void defaultSink(const Type& type, const char* place, const char* text);

// Texts and lines are bounded by characters, not bytes: a text in Japanese keeps as many as one in English.
constexpr size_t kTextCharacters = 1023;
// A buffer that holds kTextCharacters characters of UTF-8 and the terminator.
constexpr size_t kLineSize = 4 * kTextCharacters + 1;

// Writes "[MM/DD hh:mm:ss] [LEVEL] [place] text\n" into buffer (kLineSize bytes, cut after 1023 characters).
void formatLine(char* buffer, const char* levelName, const char* place, const char* text);

// The call family: place is the caller's qualified name. Narrow texts pass their bytes (UTF-8); wide texts are
// converted to UTF-8. Texts are cut after 1023 characters.
void verbose(const char* place, const char* format, ...);
void verbose(const char* place, const wchar_t* format, ...);
void info(const char* place, const char* format, ...);
void info(const char* place, const wchar_t* format, ...);
void warn(const char* place, const char* format, ...);
void warn(const char* place, const wchar_t* format, ...);
void error(const char* place, const char* format, ...);
void error(const char* place, const wchar_t* format, ...);
void script(const std::wstring& scriptName, const char* format, ...);
void script(const std::wstring& scriptName, const wchar_t* format, ...);

}  // namespace System::Log
