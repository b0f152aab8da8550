#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>

#include "hosts/common/HostBuffer.h"
#include "hosts/common/PluginModule.h"
#include "plugin/Pipe32Command.h"
#include "system/Exception.h"
#include "system/Pipe.h"

namespace Plugin {

// What both hosts' clients share: the pipe, the plug-in module, the transfer buffer, the command loop with the
// commands every host serves (0 quit, 1 load, 2 configuration) and the teardown.
template <class Table>
class HostClient {
 public:
  HostClient(const HostClient&) = delete;
  HostClient& operator=(const HostClient&) = delete;

 protected:
  // The places name the client's own functions in errors ("Plugin::InputPipe32Client::processPipe", "...::showConfig",
  // "...::resizeBuffer").
  HostClient(int readHandle, int writeHandle, const char* loopPlace, const char* configPlace, const char* bufferPlace)
      : pipe_(readHandle, writeHandle), buffer_(bufferPlace), loopPlace_(loopPlace), configPlace_(configPlace) {}
  // The teardown: the buffer is freed, the plug-in ended and unloaded, then the write and the read pipe closed.
  ~HostClient() {
    buffer_.release();
    plugin_.freePlugin();
    if (pipe_.writeHandle >= 0) close(pipe_.writeHandle);
    if (pipe_.readHandle >= 0) close(pipe_.readHandle);
    pipe_.writeHandle = pipe_.readHandle = -1;
  }

  // Serves commands until command 0; the host's own ones go to serve, which returns false for a code it does not
  // know: that throws "invalid pipe command." with the code as note.
  template <class Serve>
  void serveCommands(Serve&& serve) {
    for (;;) {
      uint32_t code = pipe_.readInt();
      switch (code) {
        case Pipe32::kQuit: return;
        case Pipe32::kLoadPlugin: plugin_.loadPlugin(pipe_); break;
        case Pipe32::kShowConfig: plugin_.showConfig(pipe_, configPlace_); break;
        default:
          if (!serve(code))
            throw System::Exception::fromMessage(loopPlace_, "invalid pipe command.", std::to_string(code).c_str());
      }
    }
  }

  System::Pipe pipe_;
  PluginModule<Table> plugin_;
  HostBuffer buffer_;

 private:
  const char* loopPlace_;
  const char* configPlace_;
};

}  // namespace Plugin
