#pragma once

#include <cstdint>
#include <string>

#include "plugin/output/OutputFile.h"
#include "plugin/output/OutputPluginTable.h"

namespace Plugin {

// One export through a native plug-in: the plug-in's output function gets the scene's description and five
// callbacks through which it pulls frames (as device-independent bitmaps in the shared bitmap buffer) and
// sound (interleaved, in the shared audio buffer), asks for an abort, reports its progress and sizes the
// preload buffers. The callbacks never throw into the plug-in: a failure gives a zero-filled frame or no
// samples, and the error is logged.
class ExternalOutputFile : public OutputFile {
 public:
  ExternalOutputFile(const std::wstring& path, const OUTPUT_PLUGIN_TABLE& table);
  ~ExternalOutputFile() override;

  // Runs the plug-in's output function (guarded) and returns its result.
  bool save() override;

  // The callbacks, as the plug-in calls them; they act on the export whose output function runs.
  static void* getVideo(int32_t frame, uint32_t format);
  static void* getAudio(int32_t start, int32_t length, int32_t* readCount, uint32_t format);
  static int32_t isAbort();
  static void showRemainingTime(int32_t now, int32_t total);
  static void setBufferSize(int32_t videoSize, int32_t audioSize);

  // The DXGI format of a callback's video format (0, 'YUY2', 'PA64', 'HF64', 'YC48'); -1 for any other.
  static int pixelFormatOf(uint32_t format);
  // audioRate x frames x scale / rate, rounded half away from zero.
  static int32_t audioSampleCount(int32_t audioRate, int32_t frames, int32_t rate, int32_t scale);

 private:
  const OUTPUT_PLUGIN_TABLE& table_;
};

}  // namespace Plugin
