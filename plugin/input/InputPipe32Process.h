#pragma once

#include <cstdint>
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
class InputPipe32Process : public System::PipeProcess {
 public:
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
