#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "system/Log.h"

// The start-up shared by both host programs: command line, log file and the two pipe handles.

// The stem of the host's log file ("pipe32kvi" or "pipe32kvo"), defined by each host's main.cpp.
extern const wchar_t* const kHostStem;

// The pipe descriptors the editor passes on the command line.
struct HostHandles {
  int read = -1;
  int write = -1;
};

// Splits at every single blank: neighbouring blanks give an empty element, the text after the last blank is the
// last element.
std::vector<std::string> splitCommandLine(const std::string& text);
// The command-line text: the arguments after the program name joined with single blanks.
std::string joinArguments(int argc, char** argv);
// "%Log%/" + the host's stem + ".log", expanded.
std::wstring getHostLogFileName();
// The host's log sink: appends ERROR lines to the host's log file, opening and closing it for every line; drops
// every other line and swallows every failure.
void writeHostLog(const System::Log::Type& type, const char* place, const char* text);
// Reads a handle written as a hexadecimal pointer value ("%p", with or without "0x").
int parseHostHandle(const std::string& text);

// The error of a failed call to the loader, in the form of the system's exceptions for a failing call
// ("%s() failed in %s() [%s] (HRESULT: 0x%08X)"), with the loader's own text as the message; logged when built.
std::runtime_error loaderError(const char* api, const char* place, uint32_t win32Code, const char* text);

// Runs the host: returns 1 when the command line holds fewer than two elements (nothing else is done then);
// otherwise installs the log sink, reads the two handles and calls serve with them. serve returning is an
// orderly end (0). An exception that leaves it (or a bad handle) is logged at ERROR with the place "Exception"
// after serve's objects were torn down, and the host returns 2.
int runHost(const std::string& commandLine, const std::function<void(const HostHandles&)>& serve);

// Exit codes of the host programs.
constexpr int kHostExitOrderly = 0;
constexpr int kHostExitUsage = 1;
constexpr int kHostExitFatal = 2;
