#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "system/Config.h"
#include "system/Service.h"
#include "system/SyncTimer.h"

namespace Edit {
class EditService;
class Scene;
}  // namespace Edit

namespace Event {
class EventService;
}  // namespace Event

namespace Media {
class AudioBuffer;
class FrameImage;
class RenderBuffer;
class XAudio2Service;
}  // namespace Media

namespace System {
class AlignedBuffer;
}  // namespace System

namespace Render {

class RenderService;

// Plays the current scene in the preview, from the cursor to the scene's last frame: pictures at the scene's
// frame rate and sound through the sound service. It asks the render workers for frames and audio ahead of
// time (task type 2), keeps the results in two queues, and on a timer served by the user-interface loop presents
// each frame when its time has come and keeps the voice fed. The timer fires every 12 ms and, when a queued frame
// falls due sooner, at that frame's moment: the user-interface thread sleeps until then instead of spinning. A
// frame's read-back is started on the walk thread and taken in by the tick once the GPU has made it, so neither
// thread waits for the other; the frames' CPU images are kept and refilled while playback goes on, and stop gives
// them back together with what the render path kept for frames in flight (RenderService::releaseRunMemory). No
// thread of its own: play, stop and the tick run on the user-interface thread, the queues are filled on the
// render walk threads.
//
// A process-wide service (System::Service<PlayerService>) made by the program entry right after the render
// service. Any object change, any change of the current scene and every edit (the edit hooks) stop playback.
class PlayerService {
 public:
  // The playback clock's counter. The product counts the monotonic clock; tests give one of their own.
  class Clock {
   public:
    virtual ~Clock() = default;
    virtual int64_t counter() = 0;
    virtual int64_t frequency() = 0;
    // Returns once the counter has reached the value (spinning: the wait is at most kSpinWindow).
    virtual void spinUntil(int64_t value);
  };

  // What playback did so far (since play): frames presented, frames passed over, and the largest lateness of a
  // presented frame in seconds.
  struct Statistics {
    uint64_t shown = 0;
    uint64_t skipped = 0;
    double maxLateness = 0.0;
  };

  static constexpr uint32_t kTickMs = 12;
  // A frame due this close is presented after a spin; one due later waits for the timer set to its moment.
  static constexpr double kSpinWindow = 0.001;
  static constexpr int kMaxFramesPerTick = 4;
  static constexpr size_t kMaxVoiceBlocks = 64;
  static constexpr uint32_t kMaxVoiceBytes = 768000;

  PlayerService();
  ~PlayerService();
  PlayerService(const PlayerService&) = delete;
  PlayerService& operator=(const PlayerService&) = delete;

  static PlayerService* instance() { return System::Service<PlayerService>::get(); }

  void play();
  void stop();
  bool isPlaying() const { return playing_.load(); }
  // The tick: presents the frames that are due, feeds the voice, and stops 0.05 s after the last frame's time.
  void onTimer();

  // Render callbacks: on the video and the audio walk thread.
  void queueFrame(int32_t frame, Media::RenderBuffer& buffer);
  void queueAudio(int32_t frame, Media::AudioBuffer& buffer);

  // The frame being presented, for the frame listeners (called with the frame-queue mutex held; the frame's own
  // mutex guards its picture). Null outside a presentation.
  Media::FrameImage* presentedFrame();

  // The clock in seconds; setting it makes the current moment read t.
  double clockTime();
  void setClockTime(double t);
  void setClock(std::unique_ptr<Clock> clock);

  Statistics statistics() const;
  // The frame images kept for the next frames; none once playback has stopped.
  size_t keptFrameImageCount();

  // Settings of the group "Player".
  int volume = 100;
  int returnCursorPosition = 1;
  int bufferTime = 500;

  // Playback state (user-interface thread).
  int32_t nextVideoFrame = 0;
  int32_t nextAudioFrame = 0;
  int32_t startFrame = 0;
  int32_t lastFrame = 0;
  double startTime = 0.0;
  double endTime = 0.0;
  int32_t bufferSize = 2;

 private:
  struct FrameEntry {
    int32_t frame;
    std::unique_ptr<Media::FrameImage> image;
  };
  struct AudioEntry {
    int32_t frame;
    std::unique_ptr<System::AlignedBuffer> block;
  };

  void requestFrames();
  void presentFrames();
  // Sets the timer to the next tick or to the front frame's moment, whichever comes first.
  void armTimer();
  // A frame image from the kept ones (or a new one); a presented or dropped one goes back.
  std::unique_ptr<Media::FrameImage> takeFrameImage();
  void keepFrameImage(std::unique_ptr<Media::FrameImage> image);
  // Takes the presented front frame off the queue (under the frame-queue mutex); its image is kept.
  void dropFront();
  void requestAudio();
  void feedAudio();
  // Starts at once (clock to the start time) while the clock is still before it and nothing is being rendered.
  void startAtOnce();
  double frameTime(int32_t frame) const;
  int32_t frameAt(double time) const;

  System::Config config_{"Player"};
  System::Config::Int volumeParameter_{config_, "Volume", &volume, 100};
  System::Config::Int returnParameter_{config_, "ReturnCursorPosition", &returnCursorPosition, 1};
  System::Config::Int bufferParameter_{config_, "BufferTime", &bufferTime, 500};
  System::Config::AutoSave autoSave_{config_};

  System::ServiceRef<Event::EventService> events_;
  System::ServiceRef<Edit::EditService> edit_;
  System::ServiceRef<RenderService> render_;
  System::ServiceRef<Media::XAudio2Service> audio_;

  // Recursive: a frame listener (run under it) may stop playback, whose stop empties the queue.
  std::recursive_mutex frameMutex_;
  std::mutex audioMutex_;
  std::deque<FrameEntry> frameQueue_;
  std::deque<AudioEntry> audioQueue_;
  FrameEntry* presenting_ = nullptr;
  std::mutex keptMutex_;
  std::vector<std::unique_ptr<Media::FrameImage>> keptImages_;
  uint32_t timerPeriod_ = 0;

  std::unique_ptr<Clock> clock_;
  int64_t base_ = 0;
  Sync::Timer timer_;

  std::shared_ptr<Edit::Scene> scene_;
  int32_t rate_ = 30;
  int32_t scale_ = 1;
  std::atomic<bool> playing_{false};
  bool audioStarted_ = false;
  bool timerRegistered_ = false;
  // Playback requests still queued or running on each walk thread (a request's callback counts down when it
  // goes, whether it ran or was cancelled).
  std::shared_ptr<std::atomic<int32_t>> videoRequests_;
  std::shared_ptr<std::atomic<int32_t>> audioRequests_;

  mutable std::mutex statisticsMutex_;
  Statistics statistics_;
  int32_t lastShown_ = -1;

  std::shared_ptr<PlayerService*> alive_;
};

}  // namespace Render
