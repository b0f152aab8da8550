#pragma once

#include <cstdint>
#include <exception>

#include "hosts/common/HostClient.h"
#include "hosts/common/PluginModule.h"
#include "hosts/output/OutputPluginTable32.h"
#include "system/Pipe.h"

namespace Plugin {

template <>
struct PluginTableTraits<OUTPUT_PLUGIN_TABLE> {
  static constexpr const char* exportName = "GetOutputPluginTable";
  static constexpr const char* loadPlace = "Plugin::PluginModule<struct OUTPUT_PLUGIN_TABLE>::loadPlugin";
  static constexpr const char* freePlace = "Plugin::PluginModule<struct OUTPUT_PLUGIN_TABLE>::freePlugin";
  // 3 (video and audio), plus 4 when there is a configuration dialog.
  static uint32_t flagWord(const OUTPUT_PLUGIN_TABLE& table);
};

// The output host's side of the pipe: one legacy output plug-in serving the editor's commands
// (0 quit, 1 load, 2 configuration, 3 and 4 ignored, 10 export). During an export the plug-in's callbacks send
// the requests 21 to 24 to the editor and wait for its answers; the export ends with 20 and the result.
class OutputPipe32Client : public HostClient<OUTPUT_PLUGIN_TABLE> {
 public:
  OutputPipe32Client(int readHandle, int writeHandle);

  void processPipe();

  // The format code of request 21 for a plug-in's four-character code: 0 (its default) 88, 'YUY2' 107,
  // 'YC48' 13, anything else 0.
  static uint32_t formatCodeOf(uint32_t fourCC);

 private:
  void outputFile();

  // The callbacks of OUTPUT_INFO reach the client through the one process-wide pointer, set only while
  // func_output runs.
  static void* KV_LEGACY_CALL getVideo(int frame);
  static void* KV_LEGACY_CALL getVideoEx(int frame, uint32_t fourCC);
  static void* KV_LEGACY_CALL getAudio(int start, int length, int* read);
  static int KV_LEGACY_CALL isAbort();
  static int KV_LEGACY_CALL showRemainingTime(int now, int total);
  static int KV_LEGACY_CALL callbackFalse();
  static int KV_LEGACY_CALL callbackTrue();

  void* requestVideo(int frame, uint32_t code);
  void* requestAudio(int start, int length, int* read);
  int askAbort();
  void reportProgress(int now, int total);

  int32_t frameWidth_ = 0;
  int32_t frameHeight_ = 0;
  uint32_t abortStep_ = 0;     // the 1024-ms step of the last abort question
  uint32_t progressStep_ = 0;  // the 1024-ms step of the last progress report
  // The first error of a callback during an export (a pipe or allocation failure). Once set, the callbacks
  // fail at once; after func_output it ends the host, the pipe's state being unknown.
  std::exception_ptr callbackError_;

  static OutputPipe32Client* current_;
};

}  // namespace Plugin
