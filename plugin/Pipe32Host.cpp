/*
 * Helpers for a 32-bit plugin host on a System::PipeProcess: starting it, running its setting
 * dialog, reading a plugin's description, ending a host that is out of step and checking paths
 * before they are written to the pipe. start launches through a starter held in a function-local
 * static, which setStarter can replace. Each exchange is a fixed order of writes and reads that
 * the host must mirror.
 */
#include "plugin/Pipe32Host.h"

#include "plugin/Pipe32Command.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Text.h"

namespace Plugin {
namespace {

// Empty until setStarter is called; while it is empty, start falls back to process.start.
Pipe32Host::Starter& currentStarter() {
  static Pipe32Host::Starter starter;
  return starter;
}

// Reads one UTF-16 string from the pipe and converts it to a wide string.
std::wstring readText(System::Pipe& pipe) {
  std::u16string text;
  pipe.readString(text);
  return System::utf16ToWide(text.data(), text.size());
}

}  // namespace

void Pipe32Host::setStarter(Starter starter) { currentStarter() = std::move(starter); }

void Pipe32Host::start(System::PipeProcess& process, const std::wstring& program) {
  // A live host is kept. Otherwise terminate clears whatever an earlier process left before a new
  // one starts.
  if (process.isAlive()) return;
  const std::wstring path = System::FileName::getExpandedPath(program);
  process.terminate();
  if (currentStarter()) {
    currentStarter()(process, path);
  } else {
    process.start(path);
  }
}

void Pipe32Host::exchangeSettingDialog(System::PipeProcess& process, uint32_t ownerWindow, uintptr_t waitWindow) {
  // Writes the command, the owner window and the mutex handle (cut to 32 bits), reads one reply
  // int, then waits on the mutex while processing messages for waitWindow.
  process.writeInt(Pipe32::kShowConfig);
  process.writeInt(ownerWindow);
  process.writeInt(static_cast<uint32_t>(process.mutexHandle));
  process.readInt();
  process.waitMutexProcessMessage(waitWindow);
}

void Pipe32Host::readPluginDescription(System::Pipe& pipe, uint32_t& flags, std::wstring& name, std::wstring& filter,
                                       std::wstring& information) {
  // The fields come in a fixed order: flags, name, filter, information.
  flags = pipe.readInt();
  name = readText(pipe);
  filter = readText(pipe);
  information = readText(pipe);
  // Each element keeps its own NUL on the wire; the list's end is the second NUL.
  if (filter.empty() || filter.back() != L'\0') filter.push_back(L'\0');
  // Example: "a\0b" becomes "a\0b\0" and then "a\0b\0\0"; an empty filter becomes "\0\0".
  filter.push_back(L'\0');
}

void Pipe32Host::abandon(System::PipeProcess& process) {
  // With both handles negative there is no process to end, so nothing is logged.
  if (process.processHandle < 0 && process.readHandle < 0) return;
  System::Log::warn("Plugin::Pipe32Host::abandon", "pipe host out of step; ended.");
  process.terminate();
}

std::u16string Pipe32Host::pathText(const std::wstring& path, const char* place) {
  std::u16string text = System::wideToUtf16(path);
  // A NUL inside would cut the string the host reads short of what was counted.
  if (text.size() > System::Pipe::kMaxStringLength || text.find(u'\0') != std::u16string::npos)
    throw System::Exception::fromFormat(place, "invalid path.", L"%s", path.c_str());
  return text;
}

}  // namespace Plugin
