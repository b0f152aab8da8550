#pragma once

#include "hosts/common/LegacyTypes32.h"

// The records of a legacy input plug-in ("*.kvi"), as its library exports them through
// "GetInputPluginTable" (a function without arguments returning the table). Strings are in the ANSI code page
// (CP932). Only the 32-bit build has the layout of the interface; the sizes are checked there.

#pragma pack(push, 1)

// What func_info_get fills in (zeroed by the host before each call).
struct INPUT_INFO {
  int32_t info_flags;  // bit 0: the file has video; bit 1: it has audio
  int32_t video_rate;
  int32_t video_scale;
  int32_t frame_count;
  LEGACY_BITMAPINFOHEADER* video_format;
  int32_t reserved1;  // not read by the host
  int32_t sample_count;
  LEGACY_WAVEFORMATEX* audio_format;
  uint8_t reserved2[36];  // not read by the host
};

struct INPUT_PLUGIN_TABLE {
  uint32_t flag_bits;  // bit 0 video, bit 1 audio, bit 3 passed on to the editor
  const char* plugin_name;
  const char* file_filter;  // NUL-terminated elements, ended by an extra NUL
  const char* plugin_info;
  int(KV_LEGACY_CALL* func_init)();
  int(KV_LEGACY_CALL* func_exit)();
  void*(KV_LEGACY_CALL* func_open)(const char* file);  // null: failure
  int(KV_LEGACY_CALL* func_close)(void* handle);
  int(KV_LEGACY_CALL* func_info_get)(void* handle, INPUT_INFO* info);  // 0: failure
  int(KV_LEGACY_CALL* func_read_video)(void* handle, int frame, void* buffer);
  int(KV_LEGACY_CALL* func_read_audio)(void* handle, int start, int length, void* buffer);
  void* reserved1;  // not used by the host
  int(KV_LEGACY_CALL* func_config)(LEGACY_HWND owner, LEGACY_HINSTANCE module);
  uint8_t reserved2[64];  // not used by the host
};

#pragma pack(pop)

#if defined(__i386__)
static_assert(sizeof(INPUT_INFO) == 68);
static_assert(sizeof(INPUT_PLUGIN_TABLE) == 116);
static_assert(__builtin_offsetof(INPUT_INFO, audio_format) == 28);
static_assert(__builtin_offsetof(INPUT_PLUGIN_TABLE, func_config) == 48);
#endif

using GetInputPluginTableFunction = INPUT_PLUGIN_TABLE*(KV_LEGACY_CALL*)();
