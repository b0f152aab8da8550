/*
 * Builds log records from printf-style narrow or wide formats, cuts them to kTextCharacters
 * characters and passes them, as UTF-8, to the sink held in an atomic pointer. The level functions
 * and script forward their argument list to emitNarrow or emitWide with a fixed Type. setSink
 * turns null into defaultSink, so emitNarrow and emitWide always find a sink to call.
 */
#include "system/Log.h"

#include <atomic>
#include <cstdarg>
#include <ctime>

#include "system/Format.h"
#include "system/Text.h"

namespace System::Log {

// The level numbers are compared with the Level thresholds. scriptType shares level 2 with
// infoType, so any threshold that lets info through also lets script records through.
const Type verboseType{"VERBOSE", 1, 0xCCCCCC};
const Type infoType{"INFO", 2, 0xFFFFFF};
const Type warnType{"WARN", 3, 0xFFFF7F};
const Type errorType{"ERROR", 4, 0xFF7F7F};
const Type scriptType{"SCRIPT", 2, 0x7FFF7F};

namespace {

// It starts at defaultSink, so records logged before any setSink still reach a sink. It is atomic
// because logging threads load the pointer while another thread may be storing it.
std::atomic<Sink> globalSink{&defaultSink};

// Ends a UTF-8 text after its first kTextCharacters characters; a byte that continues no sequence counts as one.
void cutToCharacters(char* text) {
  size_t count = 0;
  for (char* p = text; *p != '\0'; ++p) {
    // Continuation bytes (10xxxxxx) are not counted, so the cut always lands on a lead byte and
    // never splits a multi-byte sequence.
    if ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) continue;
    // The lead byte of character number kTextCharacters + 1 becomes the terminator. In "aé", 'a'
    // and 0xC3 are counted, but 0xA9 is not.
    if (count++ == kTextCharacters) {
      *p = '\0';
      return;
    }
  }
}

void emitNarrow(const Type& type, const char* place, const char* format, va_list args) {
  // 4 × 1023 + 1 bytes: 1023 characters of up to four UTF-8 bytes each, plus the terminator.
  char text[kLineSize];
  vformatInto(text, kLineSize, format, args);
  cutToCharacters(text);
  globalSink.load()(type, place, text);
}

void emitWide(const Type& type, const char* place, const wchar_t* format, va_list args) {
  // Sized in wide units rather than bytes, so the text is bounded before conversion makes it
  // longer.
  wchar_t text[kTextCharacters + 1];
  vformatInto(text, kTextCharacters + 1, format, args);
  std::string utf8;
  wideToUtf8(text, utf8);
  globalSink.load()(type, place, utf8.c_str());
}

}  // namespace

// Null means defaultSink, which keeps the loaded pointer callable.
void setSink(Sink sink) { globalSink.store(sink ? sink : &defaultSink); }
Sink getSink() { return globalSink.load(); }

void defaultSink(const Type& type, const char* place, const char* text) {
  char line[kLineSize];
  formatLine(line, type.name, place, text);
}

// tm_mon counts from 0, hence the + 1, so March prints as 03. The cut counts the prefix as well,
// so a long text loses its tail, including the final newline.
void formatLine(char* buffer, const char* levelName, const char* place, const char* text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  formatInto(buffer, kLineSize, "[%02d/%02d %02d:%02d:%02d] [%s] [%s] %s\n", local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec, levelName, place, text);
  cutToCharacters(buffer);
}

// Defines the narrow and wide overloads of one level. Each pairs va_start with va_end around a
// single emit call.
#define KV_LOG_MEMBER(name, type)                                   \
  void name(const char* place, const char* format, ...) {           \
    va_list args;                                                   \
    va_start(args, format);                                         \
    emitNarrow(type, place, format, args);                          \
    va_end(args);                                                   \
  }                                                                 \
  void name(const char* place, const wchar_t* format, ...) {        \
    va_list args;                                                   \
    va_start(args, format);                                         \
    emitWide(type, place, format, args);                            \
    va_end(args);                                                   \
  }

KV_LOG_MEMBER(verbose, verboseType)
KV_LOG_MEMBER(info, infoType)
KV_LOG_MEMBER(warn, warnType)
KV_LOG_MEMBER(error, errorType)
#undef KV_LOG_MEMBER

void script(const std::wstring& scriptName, const char* format, ...) {
  // The converted name lives until emitNarrow returns, so the c_str pointer stays valid for the
  // sink.
  std::string place = wideToUtf8(scriptName);
  va_list args;
  va_start(args, format);
  emitNarrow(scriptType, place.c_str(), format, args);
  va_end(args);
}

void script(const std::wstring& scriptName, const wchar_t* format, ...) {
  std::string place = wideToUtf8(scriptName);
  va_list args;
  va_start(args, format);
  emitWide(scriptType, place.c_str(), format, args);
  va_end(args);
}

}  // namespace System::Log
