#pragma once

// The records that a native input plug-in ("*.kvi2", a 64-bit shared library) exchanges with the editor. The
// library exports one C function,
//   extern "C" INPUT_PLUGIN_TABLE* GetInputPluginTable(void);
// whose table the editor copies once at load. Layouts are fixed (offsets of a 64-bit build); texts are UTF-16,
// formats are a packed BITMAPINFOHEADER (40 bytes) and WAVEFORMATEX (18 bytes).

#include <cstddef>
#include <cstdint>

#include "media/audio/WaveFormatEx.h"
#include "media/decode/BitmapInfoHeader.h"

struct INPUT_INFO {
  int32_t infoFlags;        // 0x1 the file has video, 0x2 it has audio
  int32_t frameRate;        // frame rate numerator
  int32_t frameScale;       // frame rate denominator
  int32_t frameCount;
  Media::BitmapInfoHeader* videoFormat;  // the frames the plug-in delivers
  int32_t videoFormatSize;
  int32_t audioSampleCount;
  Media::WaveFormatEx* audioFormat;  // the samples the plug-in delivers
  int32_t audioFormatSize;
  int32_t reserved;
};

struct INPUT_PLUGIN_TABLE {
  enum Capability : int32_t {
    kReadsVideo = 0x1,
    kReadsAudio = 0x2,
    kConcurrentReads = 0x10,  // reads of one file may run on several threads at once
  };
  int32_t capabilityFlags;
  int32_t reserved;
  const char16_t* pluginName;
  const char16_t* fileTypeFilter;  // label and patterns, each ended by a NUL; the list ended by a second NUL
  const char16_t* aboutText;
  void* (*func_open)(const char16_t* path);  // null on failure
  bool (*func_close)(void* handle);
  bool (*func_info_get)(void* handle, INPUT_INFO* info);
  // Writes frame n as a bottom-up DIB of the header's format; returns the bytes written (0: failed).
  int32_t (*func_read_video)(void* handle, int32_t frame, void* buffer);
  // Writes length samples from start; returns the samples written.
  int32_t (*func_read_audio)(void* handle, int32_t start, int32_t length, void* buffer);
  bool (*func_config)(void* window, void* module);  // may be null
};

static_assert(sizeof(INPUT_INFO) == 48);
static_assert(offsetof(INPUT_INFO, videoFormat) == 16);
static_assert(offsetof(INPUT_INFO, audioSampleCount) == 28);
static_assert(offsetof(INPUT_INFO, audioFormat) == 32);
static_assert(offsetof(INPUT_INFO, audioFormatSize) == 40);
static_assert(sizeof(INPUT_PLUGIN_TABLE) == 80);
static_assert(offsetof(INPUT_PLUGIN_TABLE, pluginName) == 8);
static_assert(offsetof(INPUT_PLUGIN_TABLE, func_open) == 32);
static_assert(offsetof(INPUT_PLUGIN_TABLE, func_read_video) == 56);
static_assert(offsetof(INPUT_PLUGIN_TABLE, func_config) == 72);
