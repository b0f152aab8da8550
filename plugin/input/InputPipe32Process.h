#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "system/PipeProcess.h"

namespace Plugin {

class InputFile;
class InputPlugin;

// The 32-bit input host serving one legacy input plug-in ("%AppInstall%/pipe32kvi"): the child with its two
// pipes and the shared mutex, and the client mutex that serialises every command to it. A command runs inside a
// ControlSection, which holds the client mutex from the request to the last byte of the reply, so commands of
// different threads (cache loaders, workers, the settings dialog) never interleave on the pipes.
//
// Also home of what both legacy host clients share: how a host program is started (through a seam that the
// tests set) and the settings dialog exchange over the shared mutex.
class InputPipe32Process : public System::PipeProcess {
 public:
  // Input command codes.
  enum Command : uint32_t {
    kQuit = 0,
    kLoadPlugin = 1,
    kShowConfig = 2,
    kOpenFile = 10,
    kCloseFile = 11,
    kReadVideo = 12,
    kReadAudio = 13,
  };

  // Starts a host program (its path expanded) in the process record. The default is PipeProcess::start; tests
  // put a scripted host in its place, or an emulator where the kernel runs no 32-bit programs.
  using HostStarter = std::function<void(System::PipeProcess& process, const std::wstring& program)>;
  // An empty starter restores the default.
  static void setHostStarter(HostStarter starter);
  // When the host is not running: expands the program path, cleans up what is left of an earlier host and starts
  // it. Failures throw.
  static void startHost(System::PipeProcess& process, const std::wstring& program);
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

  // One complete exchange with the host, under the client mutex.
  class ControlSection {
   public:
    explicit ControlSection(InputPipe32Process& process);
    ControlSection(const ControlSection&) = delete;
    ControlSection& operator=(const ControlSection&) = delete;

    // Starts the host when it is not running, sends command 1 with the plug-in's file name and reads the
    // plug-in's flags, name, filter and information. Any failure throws "load plugin failed." (note: the name).
    void loadPlugin(InputPlugin& plugin, const std::wstring& fileName);
    void quit();
    void showConfig(uintptr_t ownerWindow);
    // Sends command 10; returns the host's handle (0: the plug-in could not open the file, nothing else follows)
    // and fills the file's media fields from the reply.
    uint32_t openFile(const std::wstring& path, InputFile& file);
    void closeFile(uint32_t handle);
    // Commands 12 and 13: the reply's block goes into the buffer (capacity size); returns its byte count.
    uint32_t readVideo(uint32_t handle, int32_t frame, void* buffer, uint32_t size);
    uint32_t readAudio(uint32_t handle, uint32_t start, uint32_t count, void* buffer, uint32_t size);

   private:
    InputPipe32Process& process_;
    std::lock_guard<std::mutex> lock_;
  };

  std::mutex clientMutex;
};

}  // namespace Plugin
