#pragma once

namespace System::Process {

// Sets the calling thread's priority from the integer key of the section "Config" of the system
// configuration ("MainThreadPriority", "WorkerThreadPriority"). 0 (the default) leaves it alone; other
// values are Win32 thread priority numbers. Every failure is logged by its exception builder and ignored.
void SetThreadPriority(const char* key);

// The Linux niceness that stands for a Win32 thread priority number; false for a number Win32 refuses.
bool niceOfPriority(int priority, int& nice);

// Reads an integer of the section "Config" of the system configuration, throwing the settings service's
// exception for a malformed value. The settings service installs it; until then every key reads as its
// default.
using ConfigReader = int (*)(const char* key, int defaultValue);
void setConfigReader(ConfigReader reader);
// True while a reader other than the defaults' is installed.
bool hasConfigReader();

}  // namespace System::Process
