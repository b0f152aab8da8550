/*
 * Feeds an export's writer with the scene's frames and sound. Construction takes a snapshot of the
 * current scene and resets the output service's shared caches. getVideoFrame and getAudioBlock
 * queue preloads for half a buffer ahead and then take the wanted frame, each loader asking a
 * render worker for a one-off render. getAudio stitches per-frame blocks into any sample range.
 * Other members report progress, keep a failure reason and rename a partial file.
 */
#include "plugin/output/OutputFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>

#include <sys/stat.h>

#include "edit/Scene.h"
#include "effect/anchor/AnchorList.h"
#include "media/audio/AudioBuffer.h"
#include "media/gpu/FrameReadBack.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "plugin/output/OutputService.h"
#include "render/RenderContext.h"
#include "render/RenderService.h"
#include "system/Exception.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/Text.h"
#include "system/TimeText.h"
#include "window/FooterBar.h"
#include "window/WindowService.h"

namespace Plugin {
namespace {

// Throws instead of returning null, because the constructor binds its cache references from the
// result and cannot rebind them later.
OutputService& service() {
  OutputService* service = OutputService::instance();
  if (!service) throw System::Exception::fromMessage("Plugin::OutputFile::OutputFile", "service not acquired.");
  return *service;
}

// The raw layout of an audio format: 1 is 16-bit integer PCM, anything else 32-bit float; always stereo.
void setRawFormat(Media::RawAudioBuffer& raw, int format) {
  const bool pcm = format == Media::kWaveFormatPcm;
  raw.format = pcm ? Media::kWaveFormatPcm : Media::kWaveFormatIeeeFloat;
  raw.bits = pcm ? 16 : 32;
  raw.channels = 2;
  // With two channels, 2-byte samples give 4 bytes per sample frame and 4-byte samples give 8.
  raw.blockAlign = pcm ? 4 : 8;
}

// A block in the other raw format (a writer that asks for both): 16-bit to float and back, saturated.
std::shared_ptr<Media::RawAudioBuffer> convertBlock(const Media::RawAudioBuffer& block, int format) {
  auto out = std::make_shared<Media::RawAudioBuffer>();
  setRawFormat(*out, format);
  // values counts single-channel samples, two per stereo frame, so 100 frames give 200 values.
  const uint32_t values = static_cast<uint32_t>(block.samples) * 2;
  out->data.allocMemory(static_cast<uint32_t>(block.samples) * static_cast<uint32_t>(out->blockAlign));
  out->samples = block.samples;
  // The format of out decides the direction: converting to PCM reads the source as float,
  // otherwise the source is read as 16-bit.
  if (out->format == Media::kWaveFormatPcm) {
    const float* in = block.data.as<float>();
    int16_t* to = out->data.as<int16_t>();
    for (uint32_t k = 0; k < values; ++k) {
      // Rounds and then clamps: 1.0 scales to 32768, which saturates to 32767, while -1.0 gives
      // exactly -32768.
      const float scaled = std::nearbyint(in[k] * 32768.0f);
      to[k] = static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
    }
  } else {
    const int16_t* in = block.data.as<int16_t>();
    float* to = out->data.as<float>();
    // Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.0.
    for (uint32_t k = 0; k < values; ++k) to[k] = static_cast<float>(in[k]) / 32768.0f;
  }
  return out;
}

// Renders a frame on the video worker and hands its read-back (recorded on the walk thread in the asked form,
// not waited for) to store; returns once the walk thread has run the request. The loader thread then goes on to
// the next frame while the GPU finishes this one.
void renderFrame(int32_t frame, int format, int flag,
                 const std::function<void(int32_t, std::shared_ptr<Media::FrameReadBack>)>& store) {
  Render::RenderService* render = Render::RenderService::instance();
  // Without a render service, store is never called and no read-back is produced.
  if (!render) return;
  render->videoWorker.requestRenderingFrame(
      Render::RenderTaskType::OneOff, frame,
      [&store, format, flag](int32_t rendered, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
        try {
          store(rendered, std::make_shared<Media::FrameReadBack>(buffer, format, flag != 0));
        } catch (const std::exception&) {
          // Logged where it was built; the frame stays without an image and the writer decides.
        }
      });
  // The flush also keeps the by-reference capture of store valid, because the callback runs before
  // this function returns and store goes out of scope.
  render->videoWorker.getWalkThread().flush();
}

// The loader of a frame's picture for the cache.
OutputFile::VideoCache::Loader videoLoader(OutputFile::VideoCache& cache, int32_t frame, int format, int flag) {
  // The loader captures the cache by reference and stores under whatever frame number the worker
  // reports, so it must not outlive the cache.
  return [&cache, frame, format, flag] {
    renderFrame(frame, format, flag, [&cache](int32_t rendered, std::shared_ptr<Media::FrameReadBack> readBack) {
      cache.put(rendered, std::move(readBack));
    });
  };
}

// The loader of a frame's samples: mixed by the audio worker and converted to the raw format.
OutputFile::AudioCache::Loader audioLoader(OutputFile::AudioCache& cache, int32_t frame, int format) {
  return [&cache, frame, format] {
    Render::RenderService* render = Render::RenderService::instance();
    if (!render) return;
    render->audioWorker.requestRenderingAudio(Render::RenderTaskType::OneOff, frame,
                                              [&cache, format](int32_t rendered, Media::AudioBuffer& buffer) {
                                                auto block = std::make_shared<Media::RawAudioBuffer>();
                                                setRawFormat(*block, format);
                                                try {
                                                  buffer.convertTo(*block);
                                                } catch (const std::exception&) {
                                                  return;  // logged where it was built
                                                }
                                                cache.put(rendered, std::move(block));
                                              });
    render->audioWorker.getWalkThread().flush();
  };
}

}  // namespace

OutputFile::BitmapBuffer& OutputFile::bitmapBuffer() {
  // A function-local static, so a single buffer is shared by every export in the process, created
  // on first use.
  static BitmapBuffer buffer;
  return buffer;
}

OutputFile::RawAudioBufferHolder& OutputFile::rawAudioBuffer() {
  static RawAudioBufferHolder buffer;
  return buffer;
}

OutputFile::OutputFile(const std::wstring& path, bool notify)
    : path(path),
      notify(notify ? 1 : 0),
      videoCache_(service().videoCache),
      audioCache_(service().audioCache) {
  // Whole wall-clock seconds, compared later with the file's modification time.
  startSecond_ = static_cast<int64_t>(std::time(nullptr));
  scene = editService().currentScene;
  if (scene) {
    // A negative scene length is clamped to 0, so lastFrame is never negative and clamp(frame, 0,
    // lastFrame) stays well formed.
    lastFrame = std::max(scene->length, 0);
    width = scene->videoWidth;
    height = scene->videoHeight;
    videoRate = scene->videoRate;
    videoScale = scene->videoScale;
    audioRate = scene->audioRate;
    cursorFrame = scene->cursorFrame;
  }
  // The loader threads are flushed first so that no request from an earlier export can put a stale
  // entry into the caches after they are cleared.
  for (auto* cache : {&videoCache_.loaderThread(), &audioCache_.loaderThread()}) cache->flush();
  videoCache_.clearAll();
  audioCache_.clearAll();
  videoCache_.setLimit(1);
  audioCache_.setLimit(1);
}

OutputFile::~OutputFile() = default;

std::wstring OutputFile::keepPartialOutput() {
  // Only a file that this export wrote (changed since it began) is moved; one that was there before stays.
  const std::string target = System::wideToUtf8(path);
  struct stat info {};
  // A missing path or a directory also gives the empty result. Because the test is >=
  // startSecond_, a file modified in the very second the export began counts as this export's.
  if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_mtime < startSecond_) return {};
  const std::wstring partial = path + L".partial";
  if (::rename(target.c_str(), System::wideToUtf8(partial).c_str()) != 0) {
    System::Log::error("Plugin::OutputFile::keepPartialOutput", L"failed to rename the partial output : %s",
                       path.c_str());
    // On a failed rename the original path is returned, so the caller still gets a non-empty path
    // to the file left under its own name.
    return path;
  }
  return partial;
}

std::shared_ptr<Media::FrameReadBack> OutputFile::getVideoFrame(int32_t frame, int format, int flag) {
  frame = std::clamp(frame, 0, lastFrame);
  // Prefetch window: frame 10 with videoBufferSize 4 queues frames 10 through 12, stopping at
  // lastFrame. The outer max keeps the bound at 0 or more.
  const int32_t ahead = std::max(std::min(frame + videoBufferSize / 2, lastFrame), 0);
  for (int32_t i = frame; i <= ahead; ++i) videoCache_.preload(i, videoLoader(videoCache_, i, format, flag));
  // get receives a loader too, built with the same format and flag as the preloads.
  std::shared_ptr<Media::FrameReadBack> image = videoCache_.get(frame, videoLoader(videoCache_, frame, format, flag));
  // The cache holds one form per frame: a writer that asks for another form gets it rendered for it alone.
  if (image && image->format() != format) return renderDirect(frame, format, flag);
  return image;
}

std::shared_ptr<Media::ImageBuffer> OutputFile::getVideo(int32_t frame, int format, int flag) {
  std::shared_ptr<Media::FrameReadBack> readBack = getVideoFrame(frame, format, flag);
  return readBack ? readBack->image() : nullptr;
}

std::shared_ptr<Media::FrameReadBack> OutputFile::renderDirect(int32_t frame, int format, int flag) {
  std::shared_ptr<Media::FrameReadBack> image;
  // Synchronous: renderFrame flushes before it returns, so by then image is set or stays null.
  renderFrame(frame, format, flag,
              [&image](int32_t, std::shared_ptr<Media::FrameReadBack> readBack) { image = std::move(readBack); });
  return image;
}

std::shared_ptr<Media::RawAudioBuffer> OutputFile::getAudioBlock(int32_t frame, int format) {
  frame = std::clamp(frame, 0, lastFrame);
  const int32_t ahead = std::max(std::min(frame + audioBufferSize / 2, lastFrame), 0);
  for (int32_t i = frame; i <= ahead; ++i) audioCache_.preload(i, audioLoader(audioCache_, i, format));
  std::shared_ptr<Media::RawAudioBuffer> block = audioCache_.get(frame, audioLoader(audioCache_, frame, format));
  // Any code other than PCM means float, as in setRawFormat, so a cached block in the other layout
  // is converted.
  const int wanted = format == Media::kWaveFormatPcm ? Media::kWaveFormatPcm : Media::kWaveFormatIeeeFloat;
  if (block && block->format != wanted) return convertBlock(*block, wanted);
  return block;
}

int64_t OutputFile::frameStart(int64_t frame) const {
  return Render::RenderContext::firstSample(frame, audioRate, videoRate, videoScale);
}

void OutputFile::getAudio(Media::RawAudioBuffer& out, int32_t start, int32_t length, int format) {
  setRawFormat(out, format);
  length = std::max(length, 0);
  const uint32_t frameBytes = static_cast<uint32_t>(out.blockAlign);
  // The byte count is checked in 64-bit, so a length too large for the 32-bit allocation throws
  // instead of wrapping. For example, 1,000,000,000 float frames of 8 bytes exceed it.
  if (static_cast<uint64_t>(length) * frameBytes > UINT32_MAX - 31) {
    throw System::Exception::fromFormat("Plugin::OutputFile::getAudio", "invalid audio buffer size.",
                                        L"length = %d", length);
  }
  out.data.allocMemory(static_cast<uint32_t>(length) * frameBytes);
  out.samples = length;
  if (start < 0) {
    // Nothing lies before the scene's first sample; without this every frame would be rendered to find none.
    out.samples = 0;
    out.data.size = 0;
    return;
  }

  // Finds the starting frame: at 48000 Hz and 30/1 fps, sample 100000 gives 3000000/48000, which
  // is 62 after integer division.
  int64_t i = static_cast<int64_t>(start) * videoRate / (static_cast<int64_t>(videoScale) * audioRate);
  int32_t done = 0;
  // Each pass copies the overlap of one frame's block with the part still missing. A missing block
  // or an offset outside the block just moves on to the next frame.
  while (done < length && i <= lastFrame) {
    std::shared_ptr<Media::RawAudioBuffer> block = getAudioBlock(static_cast<int32_t>(i), format);
    // offset is where the next wanted sample lies inside frame i's block. With start 100000, done
    // 0 and frame 62 starting at 99200, it is 800.
    const int64_t offset = static_cast<int64_t>(done) + start - frameStart(std::clamp<int64_t>(i, 0, lastFrame));
    if (block && offset >= 0 && offset < block->samples) {
      const int32_t count = static_cast<int32_t>(std::min<int64_t>(length - done, block->samples - offset));
      std::memcpy(out.data.as<uint8_t>() + static_cast<size_t>(done) * frameBytes,
                  block->data.as<uint8_t>() + static_cast<size_t>(offset) * frameBytes,
                  static_cast<size_t>(count) * frameBytes);
      done += count;
    }
    ++i;
  }
  // The buffer is shortened to what was copied only when the frames ran out. If the loop ended
  // with done reaching length, samples stays at length.
  if (i > lastFrame) {
    out.samples = done;
    out.data.size = static_cast<uint32_t>(done) * frameBytes;
  }
}

void OutputFile::setVideoBufferSize(int32_t size) {
  videoBufferSize = std::max(size, 1);
  // The floor of 1 keeps room for the wanted frame. The preload window of size/2+1 frames stays
  // within the limit, for example 3 frames for size 4.
  videoCache_.setLimit(static_cast<uint64_t>(videoBufferSize.load()));
}

void OutputFile::setAudioBufferSize(int32_t size) {
  audioBufferSize = std::max(size, 1);
  audioCache_.setLimit(static_cast<uint64_t>(audioBufferSize.load()));
}

uint64_t OutputFile::tickCount() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

std::wstring OutputFile::progressText(uint64_t now, float& ratio) const {
  const uint32_t done = progress.done;
  const uint32_t total = progress.total;
  // A zero total gives a ratio of 0 instead of dividing by zero.
  ratio = total ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
  const uint64_t elapsed = now - progress.startTick;
  wchar_t text[512];
  // remaining = (total - done) x elapsed / done, so 100 of 400 frames in 20 s leaves 60 s at 5
  // fps. The done >= 15 test also keeps both divisions away from zero.
  if (elapsed >= 15000 && done >= 15) {
    const double remaining = (static_cast<double>(total) - done) * static_cast<double>(elapsed) / (done * 1000.0);
    const double fps = done * 1000.0 / static_cast<double>(elapsed);
    wchar_t time[System::kTimeTextSize];
    System::formatTimeSecond(time, remaining);
    System::formatInto(text, 512, L"%3.2f%% (%d/%d) | RemainingTime %s (%1.2ffps)", ratio * 100.0, done, total, time,
                       fps);
  } else {
    System::formatInto(text, 512, L"%3.2f%% (%d/%d)", ratio * 100.0, done, total);
  }
  return text;
}

void OutputFile::updateProgress() {
  float ratio = 0.0f;
  const std::wstring text = progressText(tickCount(), ratio);
  Window::WindowService* windows = System::Service<Window::WindowService>::get();
  if (windows && windows->footer()) windows->footer()->setProgress(L"ファイル出力中", text.c_str(), ratio);
}

void OutputFile::setFailure(const std::wstring& reason) {
  // Pairs with failure(): the export thread sets the reason while another thread may read it.
  std::lock_guard lock(failureMutex_);
  failure_ = reason;
}

std::wstring OutputFile::failure() const {
  std::lock_guard lock(failureMutex_);
  return failure_;
}

}  // namespace Plugin
