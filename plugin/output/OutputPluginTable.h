#pragma once

#include <cstddef>
#include <cstdint>

// The records that native output plug-ins ("*.kvo2") exchange with the editor: fixed 64-bit little-endian
// layouts with natural alignment. Texts are UTF-16 (char16_t), as the plug-ins were built to hand them.
extern "C" {

struct OUTPUT_INFO;

struct OUTPUT_PLUGIN_TABLE {
  int32_t capabilityFlags;  // 0x1 writes video, 0x2 writes audio
  const char16_t* pluginName;
  const char16_t* fileTypeFilter;  // pairs of description and patterns, each NUL-ended, the list ended by a NUL
  const char16_t* aboutText;
  bool (*func_output)(OUTPUT_INFO* info);
  bool (*func_config)(void* window, void* instance);  // optional
  const char16_t* (*func_get_config_text)();          // optional
};

struct OUTPUT_INFO {
  int32_t infoFlags;
  int32_t frameWidth;
  int32_t frameHeight;
  int32_t frameRate;
  int32_t frameScale;
  int32_t frameCount;
  int32_t audioRate;
  int32_t audioChannels;
  int32_t audioSampleCount;
  const char16_t* savePath;
  void* (*getVideoCallback)(int32_t frame, uint32_t format);
  void* (*getAudioCallback)(int32_t start, int32_t length, int32_t* readCount, uint32_t format);
  int32_t (*isAbortCallback)();
  void (*progressCallback)(int32_t now, int32_t total);
  void (*setBufferSizeCallback)(int32_t videoSize, int32_t audioSize);
};

// The one function a plug-in exports.
using GetOutputPluginTableFunction = OUTPUT_PLUGIN_TABLE* (*)();
}

static_assert(sizeof(OUTPUT_PLUGIN_TABLE) == 56);
static_assert(offsetof(OUTPUT_PLUGIN_TABLE, pluginName) == 8);
static_assert(offsetof(OUTPUT_PLUGIN_TABLE, func_output) == 32);
static_assert(offsetof(OUTPUT_PLUGIN_TABLE, func_get_config_text) == 48);
static_assert(sizeof(OUTPUT_INFO) == 88);
static_assert(offsetof(OUTPUT_INFO, audioSampleCount) == 32);
static_assert(offsetof(OUTPUT_INFO, savePath) == 40);
static_assert(offsetof(OUTPUT_INFO, getVideoCallback) == 48);
static_assert(offsetof(OUTPUT_INFO, setBufferSizeCallback) == 80);
