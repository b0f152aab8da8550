#pragma once

#include <cstdint>

#include "hosts/common/HostClient.h"
#include "hosts/common/PluginModule.h"
#include "hosts/input/InputPluginTable32.h"
#include "system/Pipe.h"

namespace Plugin {

template <>
struct PluginTableTraits<INPUT_PLUGIN_TABLE> {
  static constexpr const char* exportName = "GetInputPluginTable";
  static constexpr const char* loadPlace = "Plugin::PluginModule<struct INPUT_PLUGIN_TABLE>::loadPlugin";
  static constexpr const char* freePlace = "Plugin::PluginModule<struct INPUT_PLUGIN_TABLE>::freePlugin";
  // 1 video, 2 audio, 0x10000 for the table's bit 3, 4 when there is a configuration dialog.
  static uint32_t flagWord(const INPUT_PLUGIN_TABLE& table);
};

// The input host's side of the pipe: one legacy input plug-in serving the editor's commands.
//   0 quit, 1 load, 2 configuration, 10 open, 11 close, 12 read a frame, 13 read samples.
class InputPipe32Client : public HostClient<INPUT_PLUGIN_TABLE> {
 public:
  // The DXGI codes of the accepted decoded-frame formats.
  enum FormatCode : uint32_t {
    kFormatNone = 0,
    kFormatBgr24 = 88,
    kFormatBgra32 = 87,
    kFormatYuy2 = 107,
    kFormatYc48 = 13,
  };

  // The teardown is the shared one; files the editor left open are not closed.
  InputPipe32Client(int readHandle, int writeHandle);

  // Serves commands until command 0; an unknown code throws "invalid pipe command." with the code as note.
  void processPipe();

  // The format code of a decoded frame's header; kFormatNone when it is not accepted.
  static uint32_t formatCode(const LEGACY_BITMAPINFOHEADER& header);

 private:
  void openFile();
  void closeFile();
  void readVideo();
  void readAudio();
  // Closes a handle the editor will never learn (an open that failed after func_open); errors are logged.
  void closeUnreported(void* handle);
};

}  // namespace Plugin
