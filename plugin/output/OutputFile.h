#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "edit/EditService.h"
#include "media/audio/RawAudioBuffer.h"
#include "media/decode/BitmapInfoHeader.h"
#include "plugin/output/OutputPreLoadCache.h"
#include "system/AlignedBuffer.h"

namespace Media {
class FrameReadBack;
class ImageBuffer;
}  // namespace Media

namespace Plugin {

// One running export: the file chosen in the save dialog and the current scene's frames and sound, which it
// hands the writer through the output service's two preloading caches (rendered ahead on their loader threads
// by the render workers). A writer derives from it and implements save, which runs on "OutputFileWorker".
class OutputFile : public Edit::EditInstance {
 public:
  // Frames are kept as read-backs on their way: rendered ahead, read by the writer when it takes them.
  using VideoCache = OutputPreLoadCache<Media::FrameReadBack>;
  using AudioCache = OutputPreLoadCache<Media::RawAudioBuffer>;

  // The process-wide conversion buffers of the writers, each used under its own mutex for as long as a writer
  // fills and hands on one frame or block.
  struct BitmapBuffer {
    System::AlignedBuffer data;
    Media::BitmapInfoHeader header;
    std::mutex mutex;
  };
  struct RawAudioBufferHolder {
    Media::RawAudioBuffer raw;
    std::mutex mutex;
  };
  static BitmapBuffer& bitmapBuffer();
  static RawAudioBufferHolder& rawAudioBuffer();

  // Frames done and in total (written by the writer, read by the user-interface thread) and the start tick.
  struct Progress {
    std::atomic<uint32_t> done{0};
    std::atomic<uint32_t> total{0};
    uint64_t startTick = 0;
  };

  // Needs the output service: resets its caches (loaders flushed, entries dropped, limits 1) and takes the
  // current scene's format, last frame and cursor.
  OutputFile(const std::wstring& path, bool notify);
  virtual ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes the whole file; true on success. On "OutputFileWorker".
  virtual bool save() = 0;
  // After a failed save (not after an abort): what is left of the output at the path is moved to the path with
  // ".partial" added, so that nothing at the chosen name looks whole. A writer that writes elsewhere while it
  // works overrides it. Returns the partial file's path, empty when there is none.
  virtual std::wstring keepPartialOutput();

  // Frame `frame` (clamped to the scene) as an image of the DXGI format; flag 1 reads the alpha straight, 0
  // premultiplied. Empty when no image was produced.
  std::shared_ptr<Media::ImageBuffer> getVideo(int32_t frame, int format, int flag);
  // The same frame as its read-back, which a writer copies straight into its own bitmap.
  std::shared_ptr<Media::FrameReadBack> getVideoFrame(int32_t frame, int format, int flag);
  // Up to length sample frames from sample start, two channels: format 1 16-bit PCM, else 32-bit float. Past the
  // scene's end the buffer holds fewer.
  void getAudio(Media::RawAudioBuffer& out, int32_t start, int32_t length, int format);
  // Frame i's own samples (from its first sample up to the next frame's), in the raw format; empty when none
  // were produced.
  std::shared_ptr<Media::RawAudioBuffer> getAudioBlock(int32_t frame, int format);
  // The caches' limits in frames (below 1 counts as 1), applied at once.
  void setVideoBufferSize(int32_t size);
  void setAudioBufferSize(int32_t size);

  // The first sample of a frame: audioRate x frame x scale / rate, rounded half away from zero.
  int64_t frameStart(int64_t frame) const;
  // The progress text at the tick now ("%3.2f%% (%d/%d)", with the remaining time and speed after 15 s and
  // 15 frames) and its fraction.
  std::wstring progressText(uint64_t now, float& ratio) const;
  // Shows the progress in the footer; user-interface thread.
  void updateProgress();
  // Milliseconds of a monotonic clock.
  static uint64_t tickCount();

  // Why the export failed (set on the export thread before it ends, read after), empty when it did not.
  void setFailure(const std::wstring& reason);
  std::wstring failure() const;

  // Set by the export task when save returned true.
  std::atomic<bool> succeeded{false};
  std::wstring path;
  std::atomic<uint8_t> abort{0};
  uint8_t notify;
  Progress progress;
  int32_t lastFrame = 0;
  std::atomic<int32_t> videoBufferSize{1};
  std::atomic<int32_t> audioBufferSize{1};

  // The scene's format when the export began.
  std::shared_ptr<Edit::Scene> scene;
  int32_t width = 0;
  int32_t height = 0;
  int32_t videoRate = 30;
  int32_t videoScale = 1;
  int32_t audioRate = 48000;
  int32_t cursorFrame = 0;

 protected:
  VideoCache& videoCache_;
  AudioCache& audioCache_;

 private:
  // A frame rendered and read back outside the cache (a format other than the one the cache holds).
  std::shared_ptr<Media::FrameReadBack> renderDirect(int32_t frame, int format, int flag);

  // The wall-clock second in which the export began, for telling what it wrote from what was there before.
  int64_t startSecond_ = 0;
  mutable std::mutex failureMutex_;
  std::wstring failure_;
};

}  // namespace Plugin
