// A native output plug-in that takes every frame and every sample of the scene and keeps none of them: the
// render benchmark's measure of what the editor delivers. It reads each frame's first and last bytes so that the
// delivery cannot be skipped, and asks for a look-ahead of KV_NULL_OUTPUT_BUFFER frames when that is set.

#include <cstdint>
#include <cstdlib>

#include "plugin/output/OutputPluginTable.h"

namespace {

volatile uint32_t sink = 0;

bool output(OUTPUT_INFO* info) {
  if (const char* buffer = std::getenv("KV_NULL_OUTPUT_BUFFER")) {
    const int size = std::atoi(buffer);
    if (size > 0) info->setBufferSizeCallback(size, size);
  }
  const uint32_t row = (static_cast<uint32_t>(info->frameWidth) * 3 + 3) & ~3u;
  const uint32_t size = row * static_cast<uint32_t>(info->frameHeight);
  int32_t sampleStart = 0;
  for (int32_t i = 0; i < info->frameCount; ++i) {
    if (info->isAbortCallback()) return true;
    const auto* bits = static_cast<const uint8_t*>(info->getVideoCallback(i, 0));
    if (!bits) return false;
    sink = sink + bits[0] + bits[size - 1];
    // This frame's share of the sound.
    const int64_t next = (static_cast<int64_t>(info->audioSampleCount) * (i + 1) + info->frameCount - 1) / info->frameCount;
    int32_t read = 0;
    const auto* samples = static_cast<const uint8_t*>(
        info->getAudioCallback(sampleStart, static_cast<int32_t>(next - sampleStart), &read, 1));
    if (samples && read > 0) sink = sink + samples[0];
    sampleStart += read;
    info->progressCallback(i + 1, info->frameCount);
  }
  return true;
}

OUTPUT_PLUGIN_TABLE table = {3, u"Null出力", u"Any File (*.*)\0*.*\0", u"discards what it gets", &output, nullptr,
                             nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) OUTPUT_PLUGIN_TABLE* GetOutputPluginTable() { return &table; }
