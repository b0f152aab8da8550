#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "system/PipeProcess.h"

namespace Plugin {

class OutputPlugin;
class OutputPipe32File;

// The 32-bit output host serving one legacy output plug-in ("%AppInstall%/pipe32kvo"): the child with its two
// pipes and the shared mutex, and the control mutex. A ControlSection holds the control mutex for one complete
// exchange (a command and all of its replies; for an export, the whole export), so the setting dialog on the
// user-interface thread and an export on "OutputFileWorker" never interleave on one host.
class OutputPipe32Process : public System::PipeProcess {
 public:
  class ControlSection {
   public:
    explicit ControlSection(OutputPipe32Process& process);
    ControlSection(const ControlSection&) = delete;
    ControlSection& operator=(const ControlSection&) = delete;

    // Starts the host when it is not running, sends command 1 with the plug-in's file name and reads its
    // capability flags, name, filter and information. Any failure throws "load plugin failed." (note: the name).
    void loadPlugin(OutputPlugin& plugin, const std::wstring& fileName);
    // Sends the quit command.
    void quit();
    // Command 2 and the wait for the host's dialog (the exchange both legacy clients share).
    void showConfig(uint32_t ownerWindow, uintptr_t waitWindow);
    // The export: command 10 with the scene's format, then the host's requests until it reports the end (20).
    // Returns the plug-in's result. Any failure (a broken pipe, an unknown request) is logged as
    // "output file failed." and gives false.
    bool processOutputFile(OutputPipe32File& file);
    // Request 21: the frame in the asked format as a device-independent bitmap; size 0 and an empty block when
    // it cannot be produced.
    void getVideo(OutputPipe32File& file);
    // Request 22: 16-bit stereo samples; 0, 0 and an empty block when they cannot be produced.
    void getAudio(OutputPipe32File& file);

   private:
    OutputPipe32Process& process_;
    std::lock_guard<std::mutex> lock_;
  };

  std::mutex controlMutex;
};

}  // namespace Plugin
