// A native output plug-in for the export tests. It writes what the editor hands it into a dump file: a header
// of the OUTPUT_INFO numbers, every frame's bitmap in the asked video format, then the whole sound as 16-bit
// samples. The test steers it through KvTestOutputControl and reads what it saw through KvTestOutputGetState.
// Built as several libraries: KV_NO_CONFIG (no setting dialog, no setting text), KV_NO_TEXT (a setting dialog
// without a setting text), KV_NO_EXPORT (no table function at all).

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "plugin/output/OutputPluginTable.h"
#include "programs/TestOutputPluginState.h"
#include "tests/programs/ProgramSupport.h"

namespace {

using kvtest::TestOutputState;
TestOutputState state;

std::string narrow(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) out.push_back(static_cast<char>(*text < 0x80 ? *text : '?'));
  return out;
}

uint32_t bitmapSize(const OUTPUT_INFO& info, uint32_t format) {
  uint32_t bits = 24;
  if (format == 0x32595559) bits = 16;                                    // YUY2
  if (format == 0x34364150 || format == 0x34364648) bits = 64;            // PA64, HF64
  if (format == 0x38344359) bits = 48;                                    // YC48
  const uint32_t row = (static_cast<uint32_t>(info.frameWidth) * bits / 8 + 3) & ~3u;
  return row * static_cast<uint32_t>(info.frameHeight);
}

bool output(OUTPUT_INFO* info) {
  ++state.outputCalls;
  state.info = *info;
  std::snprintf(state.savePath, sizeof(state.savePath), "%s", narrow(info->savePath).c_str());
  if (state.mode == 2) crashHere();  // an access violation inside the plug-in
  if (state.mode == 5) info->setBufferSizeCallback(8, 2);

  FILE* file = std::fopen(state.savePath, "wb");
  if (!file) return false;
  const int32_t header[9] = {info->infoFlags,  info->frameWidth, info->frameHeight,   info->frameRate,
                             info->frameScale, info->frameCount, info->audioRate,     info->audioChannels,
                             info->audioSampleCount};
  std::fwrite(header, sizeof(header), 1, file);

  if (state.mode == 4) {
    // Bad requests first: an unknown video format, an unknown audio format, a read past the end.
    const uint32_t size = bitmapSize(*info, 0);
    info->getVideoCallback(0, 0);
    const auto* bad = static_cast<const uint8_t*>(info->getVideoCallback(0, 0x31323334));
    int32_t zeros = 0;
    for (uint32_t i = 0; bad && i < size; ++i) zeros += bad[i] == 0;
    state.badVideoZeros = zeros;
    int32_t read = -1;
    info->getAudioCallback(0, 100, &read, 2);
    state.readBadFormat = read;
    info->getAudioCallback(info->audioSampleCount - 10, 100, &read, 1);
    state.readPastEnd = read;
    std::fclose(file);
    return true;
  }

  const int32_t frames = state.mode == 1 ? info->frameCount / 2 : info->frameCount;
  for (int32_t i = 0; i < frames; ++i) {
    if (info->isAbortCallback()) {
      state.abortSeen = 1;
      break;
    }
    const void* bits = info->getVideoCallback(i, state.videoFormat);
    if (i == 0 && bits) std::memcpy(&state.firstPixel, bits, 4);
    std::fwrite(bits, bitmapSize(*info, state.videoFormat), 1, file);
    info->progressCallback(i + 1, info->frameCount);
    // Counted atomically: a test polls it from its own thread while the export runs.
    std::atomic_ref<int32_t>(state.framesWritten).fetch_add(1);
    if (state.mode == 3) {
      // Keeps going, one frame at a time, until the user aborts.
      while (!info->isAbortCallback()) {
      }
    }
  }
  if (state.mode == 1) {
    std::fclose(file);
    return false;
  }
  // The sound in pieces that do not fall on frame boundaries.
  for (int32_t start = 0; start < info->audioSampleCount && !state.abortSeen;) {
    int32_t read = 0;
    const void* samples = info->getAudioCallback(start, 1000, &read, 1);
    if (read <= 0) break;
    std::fwrite(samples, static_cast<size_t>(read) * 4, 1, file);
    start += read;
  }
  std::fclose(file);
  return true;
}

#ifndef KV_NO_CONFIG
bool config(void* window, void* instance) {
  ++state.configCalls;
  state.configParent = window;
  state.configInstance = instance;
  return true;
}
#endif

#if !defined(KV_NO_CONFIG) && !defined(KV_NO_TEXT)
const char16_t* configText() { return state.mode == 6 ? u"crash" : u"format 0 / 16bit"; }
#endif

[[maybe_unused]] OUTPUT_PLUGIN_TABLE table = {
    3,
#if defined(KV_NO_CONFIG)
    u"テスト出力(設定なし)",
#elif defined(KV_NO_TEXT)
    u"テスト出力(説明なし)",
#else
    u"テスト出力",
#endif
    u"Dump File (*.dump)\0*.dump\0All File (*.*)\0*.*\0",
    u"test output plug-in",
    &output,
#ifdef KV_NO_CONFIG
    nullptr,
    nullptr,
#else
    &config,
#ifdef KV_NO_TEXT
    nullptr,
#else
    &configText,
#endif
#endif
};

}  // namespace

extern "C" {

#ifndef KV_NO_EXPORT
__attribute__((visibility("default"))) OUTPUT_PLUGIN_TABLE* GetOutputPluginTable() { return &table; }
#endif

__attribute__((visibility("default"))) void KvTestOutputControl(int32_t mode, uint32_t videoFormat) {
  state = TestOutputState{};
  state.mode = mode;
  state.videoFormat = videoFormat;
}

__attribute__((visibility("default"))) const void* KvTestOutputGetState() { return &state; }
}
