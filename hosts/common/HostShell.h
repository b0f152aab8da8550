#pragma once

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

// Runs the host: returns 1 when the command line holds fewer than two elements (nothing else is done then),
// otherwise installs the log sink, reads the two handles and returns 0; an error on the way is logged.
int runHost(const std::string& commandLine);
