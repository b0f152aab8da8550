#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "system/PipeProcess.h"

namespace Plugin {

// What both legacy host clients (InputPipe32Process, OutputPipe32Process) share: how a host program is started
// (through a seam that the tests set), the settings dialog exchange over the shared mutex, the load reply and
// the handling of a host that fell out of step.
class Pipe32Host {
 public:
  // Starts a host program (its path expanded) in the process record. The default is PipeProcess::start; tests
  // put a scripted host in its place, or an emulator where the kernel runs no 32-bit programs.
  using Starter = std::function<void(System::PipeProcess& process, const std::wstring& program)>;
  // An empty starter restores the default.
  static void setStarter(Starter starter);
  // When the host is not running: expands the program path, cleans up what is left of an earlier host and starts
  // it. Failures throw.
  static void start(System::PipeProcess& process, const std::wstring& program);
  // Command 2 and its hand-over: sends the owner window's and the shared mutex's handles (32-bit values), reads
  // the host's integer (sent once it owns the mutex, before it shows the plug-in's dialog) and waits until the
  // host releases the mutex when the dialog closes, keeping the editor's windows painted meanwhile
  // (PipeProcess::waitMutexProcessMessage with waitWindow). Failures throw.
  static void exchangeSettingDialog(System::PipeProcess& process, uint32_t ownerWindow, uintptr_t waitWindow);
  // The flag-word, name, file filter and information of a load reply. The filter arrives as its elements each
  // ended by a NUL; the list's closing NUL is added here.
  static void readPluginDescription(System::Pipe& pipe, uint32_t& flags, std::wstring& name, std::wstring& filter,
                                    std::wstring& information);
  // Ends a host whose exchange failed part-way (a broken pipe, a count past the receiver's capacity, an unknown
  // request): where its next message starts is unknown, so nothing more is read from it; later commands fail at
  // once on the closed pipes instead of taking stray bytes for a reply.
  static void abandon(System::PipeProcess& process);
  // A path as the string to send. One longer than the host can read (4096 units) would end the host: it is
  // refused ("invalid path.") before anything is sent, so the host stays in step.
  static std::u16string pathText(const std::wstring& path, const char* place);
};

}  // namespace Plugin
