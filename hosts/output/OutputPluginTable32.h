#pragma once

#include "hosts/common/LegacyTypes32.h"

// The records of a legacy output plug-in ("*.kvo"), as its library exports them through
// "GetOutputPluginTable" (a function without arguments returning the table). Strings are in the ANSI code page
// (CP932). Only the 32-bit build has the layout of the interface; the sizes are checked there.

#pragma pack(push, 1)

// What the host hands to func_output; the callbacks are valid only while func_output runs, on its thread.
struct OUTPUT_INFO {
  int32_t info_flags;  // 3: video and audio
  int32_t frame_width;
  int32_t frame_height;
  int32_t video_rate;
  int32_t video_scale;
  int32_t frame_count;
  int32_t frame_bytes;  // one 24-bit frame with rows padded to 4 bytes
  int32_t audio_rate;
  int32_t audio_channels;  // 2
  int32_t sample_count;
  int32_t sample_bytes;  // 4: two 16-bit channels
  const char* save_path;
  void*(KV_LEGACY_CALL* get_video)(int frame);
  void*(KV_LEGACY_CALL* get_audio)(int start, int length, int* read);
  int(KV_LEGACY_CALL* is_abort)();
  int(KV_LEGACY_CALL* show_remaining_time)(int now, int total);  // always 1
  int(KV_LEGACY_CALL* callback_false)();
  int(KV_LEGACY_CALL* callback_true)();
  void*(KV_LEGACY_CALL* get_video_ex)(int frame, uint32_t fourCC);
};

struct OUTPUT_PLUGIN_TABLE {
  uint32_t flag_bits;  // not read by the host
  const char* plugin_name;
  const char* file_filter;  // NUL-terminated elements, ended by an extra NUL
  const char* plugin_info;
  int(KV_LEGACY_CALL* func_init)();
  int(KV_LEGACY_CALL* func_exit)();
  int(KV_LEGACY_CALL* func_output)(OUTPUT_INFO* info);  // non-zero: success
  int(KV_LEGACY_CALL* func_config)(LEGACY_HWND owner, LEGACY_HINSTANCE module);
  uint8_t reserved[68];  // not used by the host
};

#pragma pack(pop)

#if defined(__i386__)
static_assert(sizeof(OUTPUT_INFO) == 76);
static_assert(sizeof(OUTPUT_PLUGIN_TABLE) == 100);
static_assert(__builtin_offsetof(OUTPUT_INFO, save_path) == 44);
static_assert(__builtin_offsetof(OUTPUT_INFO, get_video_ex) == 72);
#endif

using GetOutputPluginTableFunction = OUTPUT_PLUGIN_TABLE*(KV_LEGACY_CALL*)();
