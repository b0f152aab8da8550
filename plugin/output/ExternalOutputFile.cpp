/*
 * Runs one export through a native plug-in's output function and serves its callbacks. save
 * publishes this object in currentExport for the length of the call. The static callbacks, which
 * the plug-in calls with no object, find the export there. Each callback falls back to a default
 * when that pointer is empty or its work fails: no abort, zero samples or a zeroed frame. A frame
 * that renders nothing records a failure on the export, and save then returns false even if the
 * plug-in reports success.
 */
#include "plugin/output/ExternalOutputFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "media/gpu/FrameReadBack.h"
#include "media/gpu/ImageBuffer.h"
#include "system/Exception.h"
#include "system/StructuredException.h"
#include "system/Text.h"

namespace Plugin {
namespace {

// The export whose output function runs; only one export runs at a time.
std::atomic<ExternalOutputFile*> currentExport{nullptr};

}  // namespace

ExternalOutputFile::ExternalOutputFile(const std::wstring& path, const OUTPUT_PLUGIN_TABLE& table)
    : OutputFile(path, true), table_(table) {}

// Clears currentExport only if it still points at this export, so another export's pointer is left
// alone.
ExternalOutputFile::~ExternalOutputFile() {
  ExternalOutputFile* self = this;
  currentExport.compare_exchange_strong(self, nullptr);
}

int ExternalOutputFile::pixelFormatOf(uint32_t format) {
  switch (format) {
    case 0: return 88;
    case Media::fourCC('Y', 'U', 'Y', '2'): return 107;
    case Media::fourCC('P', 'A', '6', '4'): return 11;
    case Media::fourCC('H', 'F', '6', '4'): return 10;
    case Media::fourCC('Y', 'C', '4', '8'): return 13;
    default: return -1;
  }
}

// Computed in double because the product overflows int32: 48000 Hz and 300 frames at 30000/1001
// give 48000 x 300 x 1001 / 30000 = 480480; a zero rate gives 0.
int32_t ExternalOutputFile::audioSampleCount(int32_t audioRate, int32_t frames, int32_t rate, int32_t scale) {
  if (rate == 0) return 0;
  return static_cast<int32_t>(std::round(static_cast<double>(audioRate) * frames * scale / rate));
}

bool ExternalOutputFile::save() {
  currentExport = this;
  // Leave clears currentExport however save exits, including a throw from the guarded call.
  struct Leave {
    ~Leave() { currentExport = nullptr; }
  } leave;
  const int32_t frames = lastFrame + 1;
  setVideoBufferSize(4);
  setAudioBufferSize(4);
  // Kept in scope because info.savePath points into it while func_output runs.
  const std::u16string savePath = System::wideToUtf16(path);
  OUTPUT_INFO info{};
  info.infoFlags = 3;
  info.frameWidth = width;
  info.frameHeight = height;
  info.frameRate = videoRate;
  info.frameScale = videoScale;
  info.frameCount = frames;
  info.audioRate = audioRate;
  info.audioChannels = 2;
  info.audioSampleCount = audioSampleCount(audioRate, frames, videoRate, videoScale);
  info.savePath = savePath.c_str();
  info.getVideoCallback = &ExternalOutputFile::getVideo;
  info.getAudioCallback = &ExternalOutputFile::getAudio;
  info.isAbortCallback = &ExternalOutputFile::isAbort;
  info.progressCallback = &ExternalOutputFile::showRemainingTime;
  info.setBufferSizeCallback = &ExternalOutputFile::setBufferSize;
  const bool result = System::Exception::guardedCall("table.func_output", "Plugin::ExternalOutputFile::save",
                                                     [&] { return table_.func_output(&info); });
  // A failure already recorded, such as a missing frame, keeps its own message; an abort records
  // none.
  if (!result && !abort && failure().empty()) {
    setFailure(L"the output plug-in reported that it could not write the file.");
  }
  // A frame that had no picture fails the export even when the plug-in wrote on.
  return result && failure().empty();
}

// Holds the shared bitmap buffer's lock while sizing and filling it; header and buffer take the
// requested size before rendering, so a failed render still returns a zeroed frame of that size.
void* ExternalOutputFile::getVideo(int32_t frame, uint32_t format) {
  BitmapBuffer& bitmap = bitmapBuffer();
  std::lock_guard lock(bitmap.mutex);
  try {
    ExternalOutputFile* file = currentExport;
    if (!file) throw System::Exception::fromMessage("Plugin::ExternalOutputFile::getVideo", "no export running.");
    const int pixelFormat = pixelFormatOf(format);
    Media::BitmapInfoHeader header;
    Media::ImageBuffer::getBitmapInfoHeader(header, pixelFormat, file->width, file->height);
    bitmap.header = header;
    bitmap.data.allocMemory(header.biSizeImage);
    std::shared_ptr<Media::FrameReadBack> image = file->getVideoFrame(frame, pixelFormat, 1);
    if (!image) {
      // The plug-in gets a black frame, but the file it writes is not the scene: the export fails.
      if (file->failure().empty()) {
        file->setFailure(L"the frame produced no picture. (frame = " + std::to_wstring(frame) + L")");
      }
      throw System::Exception::fromMessage("Plugin::ExternalOutputFile::getVideo", "getVideo() failed.");
    }
    // Read straight into the plug-in's bitmap.
    image->copyToBitmap(bitmap.header, bitmap.data.data);
  } catch (...) {
    // Logged where the exception was built; the plug-in gets a black frame of the buffer's current size.
    if (bitmap.data.data) std::memset(bitmap.data.data, 0, bitmap.data.size);
  }
  return bitmap.data.data;
}

void* ExternalOutputFile::getAudio(int32_t start, int32_t length, int32_t* readCount, uint32_t format) {
  RawAudioBufferHolder& audio = rawAudioBuffer();
  std::lock_guard lock(audio.mutex);
  try {
    ExternalOutputFile* file = currentExport;
    if (!file) throw System::Exception::fromMessage("Plugin::ExternalOutputFile::getAudio", "no export running.");
    if (format != Media::kWaveFormatPcm && format != Media::kWaveFormatIeeeFloat) {
      throw System::Exception::fromFormat("Plugin::ExternalOutputFile::getAudio", "audio format not supported.",
                                          L"format = %d", static_cast<int>(format));
    }
    // Qualified so it calls the base class's getAudio, which this class's static getAudio hides.
    file->OutputFile::getAudio(audio.raw, start, length, static_cast<int>(format));
    if (readCount) *readCount = audio.raw.samples;
  } catch (...) {
    // Zero samples and zero size tell the plug-in nothing was read; the data pointer is still
    // returned.
    audio.raw.samples = 0;
    audio.raw.data.size = 0;
    if (readCount) *readCount = 0;
  }
  return audio.raw.data.data;
}

int32_t ExternalOutputFile::isAbort() {
  ExternalOutputFile* file = currentExport;
  return file && file->abort ? 1 : 0;
}

void ExternalOutputFile::showRemainingTime(int32_t now, int32_t total) {
  ExternalOutputFile* file = currentExport;
  if (!file) return;
  // Negative values from the plug-in are stored as 0.
  file->progress.done = static_cast<uint32_t>(std::max(now, 0));
  file->progress.total = static_cast<uint32_t>(std::max(total, 0));
}

void ExternalOutputFile::setBufferSize(int32_t videoSize, int32_t audioSize) {
  ExternalOutputFile* file = currentExport;
  if (!file) return;
  try {
    // Resizing failures are swallowed, and the plug-in goes on with whatever sizes were set.
    file->setVideoBufferSize(videoSize);
    file->setAudioBufferSize(audioSize);
  } catch (...) {
  }
}

}  // namespace Plugin
