/*
 * Plays the current scene in real time. play fixes the frame range, a lead of bufferTime
 * milliseconds and a clock set that far before the first frame, then registers a message-loop
 * timer whose ticks (onTimer) present due frames and feed the audio voice until the clock passes
 * the end. Frames and audio blocks are requested from the video and audio render workers, at most
 * bufferSize outstanding of each, and the workers' callbacks queue them under frameMutex_ and
 * audioMutex_. Listeners and callbacks reach the service through a weak pointer to alive_, and
 * stop clears playing_ first so that late deliveries are dropped.
 */
#include "render/player/PlayerService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "media/audio/AudioBuffer.h"
#include "media/audio/XAudio2Service.h"
#include "media/gpu/FrameImage.h"
#include "media/gpu/RenderBuffer.h"
#include "render/RenderService.h"
#include "system/AlignedBuffer.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/MessageLoop.h"

namespace Render {
namespace {

// The playback task type as the integer that the walk threads' cancelTask takes.
constexpr int32_t kPlayback = static_cast<int32_t>(RenderTaskType::Playback);

// The monotonic clock in nanoseconds.
class SteadyClock : public PlayerService::Clock {
 public:
  // Nanoseconds since the steady clock's epoch; clockTime divides the distance from base_ by
  // frequency (1e9) to get seconds.
  int64_t counter() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  int64_t frequency() override { return 1000000000; }
};

// Spin-loop hint: the x86 pause instruction, or a yield on other targets.
inline void pauseHint() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Counts one request down when the callback that holds it goes (run or cancelled).
struct RequestCount {
  // Raises the shared count for as long as the render callback that owns this object lives. The
  // count is shared, so a callback destroyed after the service has gone still has a counter to
  // lower.
  explicit RequestCount(std::shared_ptr<std::atomic<int32_t>> count) : count(std::move(count)) { ++*this->count; }
  ~RequestCount() { --*count; }
  RequestCount(const RequestCount&) = delete;
  RequestCount& operator=(const RequestCount&) = delete;
  std::shared_ptr<std::atomic<int32_t>> count;
};

// x rounded to the nearest, halves away from zero.
int32_t nearest(double x) { return static_cast<int32_t>(std::clamp(std::round(x), -2147483648.0, 2147483647.0)); }

}  // namespace

// Busy-waits for precision finer than a tick; presentFrames calls it only for a frame due within
// kSpinWindow.
void PlayerService::Clock::spinUntil(int64_t value) {
  while (counter() < value) pauseHint();
}

PlayerService::PlayerService()
    : clock_(std::make_unique<SteadyClock>()),
      videoRequests_(std::make_shared<std::atomic<int32_t>>(0)),
      audioRequests_(std::make_shared<std::atomic<int32_t>>(0)) {
  config_.load();
  // The token that listeners and render callbacks hold weakly; once the destructor resets it they
  // find nothing to lock and do nothing.
  alive_ = std::make_shared<PlayerService*>(this);
  std::weak_ptr<PlayerService*> alive = alive_;
  auto stopper = [alive] {
    if (auto self = alive.lock()) (*self)->stop();
  };
  events_->objectUpdateListeners.push_back([stopper](std::shared_ptr<Edit::Object>&) { stopper(); });
  events_->currentSceneListeners.push_back([stopper](int) { stopper(); });
  // Every edit, dialog and message box stops playback first.
  Edit::EditHooks::get().stopPlayback = stopper;
}

PlayerService::~PlayerService() {
  // Cleared before stop, so no edit can reach the stopper while the service is being torn down.
  Edit::EditHooks::get().stopPlayback = nullptr;
  try {
    stop();
  } catch (const std::exception&) {
    // Logged by the exception's builder; the player goes all the same.
  }
  // From here no listener or render callback reaches the service; the queues are then emptied of
  // whatever was left.
  alive_.reset();
  {
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    frameQueue_.clear();
  }
  std::lock_guard<std::mutex> lock(audioMutex_);
  audioQueue_.clear();
}

// The new clock is set to the time the old one showed, so the playback position carries over the
// change.
void PlayerService::setClock(std::unique_ptr<Clock> clock) {
  const double now = clockTime();
  clock_ = std::move(clock);
  setClockTime(now);
}

double PlayerService::clockTime() {
  return static_cast<double>(clock_->counter() - base_) / static_cast<double>(clock_->frequency());
}

// base_ is the counter value at clock time 0: with frequency 1e9 and t = -0.5, base_ is the
// counter plus 500000000, so clockTime reads -0.5 now and 0 half a second later.
void PlayerService::setClockTime(double t) {
  base_ = clock_->counter() - static_cast<int64_t>(std::llround(t * static_cast<double>(clock_->frequency())));
}

double PlayerService::frameTime(int32_t frame) const {
  return static_cast<double>(scale_) * frame / static_cast<double>(rate_);
}

// The inverse of frameTime, rounded: at rate 30 and scale 1, time 1.02 gives 30.6, which rounds to
// frame 31.
int32_t PlayerService::frameAt(double time) const { return nearest(rate_ * time / scale_); }

PlayerService::Statistics PlayerService::statistics() const {
  std::lock_guard<std::mutex> lock(statisticsMutex_);
  return statistics_;
}

// Set only while a renderFrameListener runs inside presentFrames; null at any other time.
Media::FrameImage* PlayerService::presentedFrame() { return presenting_ ? presenting_->image.get() : nullptr; }

void PlayerService::play() {
  std::shared_ptr<Edit::Scene> scene = edit_->currentScene;
  if (!scene || scene->playing || playing_) return;
  if (scene->videoRate <= 0 || scene->videoScale <= 0) return;
  scene_ = scene;
  rate_ = scene->videoRate;
  scale_ = scene->videoScale;
  // The cursor is limited to 0..length. lastFrame is the scene length, and both ends are played.
  startFrame = std::clamp(scene->cursorFrame, 0, std::max(scene->length, 0));
  lastFrame = std::max(scene->length, 0);
  nextVideoFrame = nextAudioFrame = startFrame;
  startTime = frameTime(startFrame);
  endTime = frameTime(lastFrame);
  // bufferTime in milliseconds becomes the number of frames requested ahead, at least 2: 500 ms at
  // rate 30 and scale 1 gives 15.
  const double bufferSeconds = std::max(bufferTime, 0) / 1000.0;
  bufferSize = std::max(nearest(rate_ * bufferSeconds / scale_), 2);
  audio_->createPlayer(static_cast<uint32_t>(std::max(scene->audioRate, 1)));
  audio_->setVolume(std::clamp(volume, 0, 100));
  audioStarted_ = false;
  {
    std::lock_guard<std::mutex> lock(statisticsMutex_);
    statistics_ = Statistics{};
    lastShown_ = startFrame - 1;
  }
  // The clock starts bufferSeconds before the first frame, so the workers have that long to fill
  // the queues; startAtOnce cuts the lead short when they finish sooner.
  setClockTime(startTime - bufferSeconds);

  System::MessageLoop* loop = System::MessageLoop::current();
  if (!loop) throw System::Exception::fromMessage("Render::PlayerService::play", "message loop not installed.");
  timer_.setInterval(kTickMs);
  timerPeriod_ = kTickMs;
  loop->addWaitHandle(timer_, [this] { onTimer(); });
  timerRegistered_ = true;

  scene->playerFrame = startFrame;
  scene->playing = 1;
  playing_ = true;
  Event::EventService::fire(events_->playStateListeners, true);
}

void PlayerService::stop() {
  if (!playing_) return;
  // Cleared first: queueFrame and queueAudio check it and drop whatever the workers still deliver.
  playing_ = false;
  if (scene_) scene_->playing = 0;
  if (timerRegistered_) {
    if (System::MessageLoop* loop = System::MessageLoop::current()) loop->removeWaitHandle(timer_.handle());
    timerRegistered_ = false;
  }
  timer_.clear();
  audio_->stop();
  RenderService& render = *render_;
  // Cancelled and flushed first, so that no callback adds to a queue after it was emptied.
  render.videoWorker.getWalkThread().cancelTask(kPlayback);
  render.videoWorker.getWalkThread().flush();
  render.audioWorker.getWalkThread().cancelTask(kPlayback);
  render.audioWorker.getWalkThread().flush();
  {
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    // Inside a frame listener the frame being presented stays until the listener returns.
    frameQueue_.erase(frameQueue_.begin() + (presenting_ != nullptr && !frameQueue_.empty() ? 1 : 0),
                      frameQueue_.end());
  }
  {
    std::lock_guard<std::mutex> lock(audioMutex_);
    audioQueue_.clear();
  }
  {
    // The kept frame images served frames in flight; the preview keeps its own.
    std::lock_guard<std::mutex> lock(keptMutex_);
    keptImages_.clear();
  }
  render.releaseRunMemory();
  audio_->clearBuffer();
  Event::EventService::fire(events_->playStateListeners, false);
  if (!scene_) return;
  // A nonzero returnCursorPosition puts the cursor back where playback began; otherwise the cursor
  // stays at the last presented frame.
  const int32_t cursor = returnCursorPosition != 0 ? startFrame : scene_->playerFrame;
  scene_->cursorFrame = std::clamp(cursor, 0, std::max(scene_->length, 0));
  const int frame = scene_->cursorFrame;
  Event::EventService::fire(events_->currentFrameListeners, frame);
}

void PlayerService::onTimer() {
  presentFrames();
  feedAudio();
  // Playback ends 50 milliseconds past the last frame's time, and the player frame is then set to
  // the last frame.
  if (playing_ && clockTime() > endTime + 0.05) {
    if (scene_) scene_->playerFrame = lastFrame;
    stop();
  }
  if (playing_) armTimer();
}

void PlayerService::armTimer() {
  double wait = kTickMs / 1000.0;
  {
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    // The interval shrinks so that the timer wakes for the front frame. A frame due in 3.2 ms
    // gives 4 ms, one already due gives 1 ms, and a wait longer than kTickMs stays at kTickMs.
    if (!frameQueue_.empty()) wait = std::min(wait, frameTime(frameQueue_.front().frame) - clockTime());
  }
  // Whole milliseconds, rounded up: the frame's moment has come when the timer fires.
  const auto period = static_cast<uint32_t>(std::clamp(std::ceil(wait * 1000.0), 1.0, double(kTickMs)));
  if (period == timerPeriod_) return;
  timer_.setInterval(period);
  timerPeriod_ = period;
}

// Reuses a frame image that a presented frame gave back, or makes a new one.
std::unique_ptr<Media::FrameImage> PlayerService::takeFrameImage() {
  std::lock_guard<std::mutex> lock(keptMutex_);
  if (keptImages_.empty()) return std::make_unique<Media::FrameImage>();
  std::unique_ptr<Media::FrameImage> image = std::move(keptImages_.back());
  keptImages_.pop_back();
  return image;
}

void PlayerService::keepFrameImage(std::unique_ptr<Media::FrameImage> image) {
  // Outside playback the image is destroyed instead of being kept.
  if (!image || !playing_) return;
  std::lock_guard<std::mutex> lock(keptMutex_);
  // As many as the queue can hold; more would only be memory.
  if (keptImages_.size() < static_cast<size_t>(std::max(bufferSize, 2))) keptImages_.push_back(std::move(image));
}

size_t PlayerService::keptFrameImageCount() {
  std::lock_guard<std::mutex> lock(keptMutex_);
  return keptImages_.size();
}

void PlayerService::startAtOnce() {
  // Ends the lead early. When the clock is still before the first frame but no video or audio
  // request is outstanding, everything asked for has arrived and waiting longer gains nothing.
  if (clockTime() < startTime && videoRequests_->load() == 0 && audioRequests_->load() == 0) {
    setClockTime(startTime);
  }
}

void PlayerService::requestFrames() {
  if (!playing_) return;
  const double now = clockTime();
  if (frameTime(nextVideoFrame) < now) {
    // Behind: jump to the frame due now; what is still queued would only be late.
    nextVideoFrame = frameAt(now);
    render_->videoWorker.getWalkThread().cancelTask(kPlayback);
  }
  if (nextVideoFrame > lastFrame) {
    startAtOnce();
    return;
  }
  // Frames wanted are the buffer less what is queued and what is in flight: bufferSize 15 with 5
  // queued and 4 rendering asks for 6 more.
  int32_t n = bufferSize - static_cast<int32_t>(frameQueue_.size()) - videoRequests_->load();
  if (n <= 0) {
    startAtOnce();
    return;
  }
  std::weak_ptr<PlayerService*> alive = alive_;
  for (; n > 0 && nextVideoFrame <= lastFrame; --n, ++nextVideoFrame) {
    // Each request's callback owns one count, so videoRequests_ falls once the render has run or
    // been cancelled.
    auto count = std::make_shared<RequestCount>(videoRequests_);
    render_->videoWorker.requestRenderingFrame(
        RenderTaskType::Playback, nextVideoFrame,
        [alive, count](int32_t frame, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
          if (auto self = alive.lock()) (*self)->queueFrame(frame, buffer);
        });
  }
}

void PlayerService::queueFrame(int32_t frame, Media::RenderBuffer& buffer) {
  if (!playing_) return;
  // The read-back is started outside the queue's mutex (and not waited for): the tick takes the picture in once
  // the GPU has made it.
  std::unique_ptr<Media::FrameImage> image = takeFrameImage();
  image->beginRenderBuffer(buffer);
  // The tick holds the mutex while it presents, and a stop from inside a frame listener flushes this thread:
  // waiting here only while playback goes on keeps the two from waiting for each other.
  std::unique_lock<std::recursive_mutex> lock(frameMutex_, std::defer_lock);
  while (!lock.try_lock()) {
    if (!playing_) return;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (!playing_) return;
  frameQueue_.push_back(FrameEntry{frame, std::move(image)});
}

void PlayerService::dropFront() {
  keepFrameImage(std::move(frameQueue_.front().image));
  frameQueue_.pop_front();
}

void PlayerService::presentFrames() {
  if (!playing_) return;
  {
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    requestFrames();
  }
  // At most kMaxFramesPerTick frames are presented per tick. The mutex is released between frames,
  // so queueFrame's try_lock can succeed in between.
  for (int i = 0; i < kMaxFramesPerTick; ++i) {
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    if (frameQueue_.empty() || !playing_) break;
    FrameEntry& front = frameQueue_.front();
    const double due = frameTime(front.frame);
    const double now = clockTime();
    // A frame further ahead than kSpinWindow waits for a later tick; a nearer one is spun for so
    // that it appears at its moment.
    if (due - now > kSpinWindow) break;
    // Its picture is not back from the GPU yet: the next tick looks again (the clock never waits for it).
    if (!front.image->complete()) break;
    if (due > now) {
      clock_->spinUntil(base_ + static_cast<int64_t>(std::llround(due * static_cast<double>(clock_->frequency()))));
    }
    const double lateness = clockTime() - due;
    {
      std::lock_guard<std::mutex> statisticsLock(statisticsMutex_);
      ++statistics_.shown;
      // Frames that were never shown count as skipped: after frame 10, showing frame 13 adds 2.
      if (front.frame > lastShown_ + 1) statistics_.skipped += static_cast<uint64_t>(front.frame - lastShown_ - 1);
      lastShown_ = std::max(lastShown_, front.frame);
      statistics_.maxLateness = std::max(statistics_.maxLateness, lateness);
    }
    if (scene_) scene_->playerFrame = front.frame;
    // Listeners read the picture through presentedFrame while this is set; a stop from inside a
    // listener leaves this front entry in the queue.
    presenting_ = &front;
    const int frame = front.frame;
    try {
      Event::EventService::fire(events_->renderFrameListeners, RenderTaskType::Playback, frame);
    } catch (...) {
      presenting_ = nullptr;
      dropFront();
      throw;
    }
    presenting_ = nullptr;
    dropFront();
  }
}

void PlayerService::requestAudio() {
  if (!playing_) return;
  Media::XAudio2Service& audio = *audio_;
  // Played buffers are released first, so the emptiness test below looks only at what remains to
  // play.
  if (audioStarted_) audio.releasePlayedBuffers();
  if (audioStarted_ && (!audio.sourceVoice || audio.queue.empty())) {
    // Run dry: the sound starts again 0.2 seconds ahead, at the frame due then.
    audio.stop();
    audio.clearBuffer();
    audioStarted_ = false;
    render_->audioWorker.getWalkThread().cancelTask(kPlayback);
    render_->audioWorker.getWalkThread().flush();
    std::lock_guard<std::mutex> lock(audioMutex_);
    audioQueue_.clear();
    // startTime moves with the restart, and feedAudio starts the voice again once the clock
    // reaches it.
    startTime = clockTime() + 0.2;
    nextAudioFrame = frameAt(startTime);
  }
  std::lock_guard<std::mutex> lock(audioMutex_);
  if (nextAudioFrame > lastFrame) return;
  // The same budget as for video: bufferSize blocks queued or in flight, one per frame.
  int32_t n = bufferSize - static_cast<int32_t>(audioQueue_.size()) - audioRequests_->load();
  std::weak_ptr<PlayerService*> alive = alive_;
  for (; n > 0 && nextAudioFrame <= lastFrame; --n, ++nextAudioFrame) {
    auto count = std::make_shared<RequestCount>(audioRequests_);
    render_->audioWorker.requestRenderingAudio(RenderTaskType::Playback, nextAudioFrame,
                                               [alive, count](int32_t frame, Media::AudioBuffer& buffer) {
                                                 if (auto self = alive.lock()) (*self)->queueAudio(frame, buffer);
                                               });
  }
}

void PlayerService::queueAudio(int32_t frame, Media::AudioBuffer& buffer) {
  if (!playing_) return;
  auto block = std::make_unique<System::AlignedBuffer>();
  const int32_t samples = std::max(buffer.samples, 0);
  // Two 4-byte floats per sample, because the block is interleaved stereo, left then right.
  block->allocMemory(static_cast<uint32_t>(samples) * 8);
  float* out = block->as<float>();
  if (samples > 0 && buffer.channels > 0) {
    const float* left = buffer.getChannelData(0);
    // A mono block plays the same samples on both sides; a block with no channels becomes silence
    // of the same length.
    const float* right = buffer.channels == 2 ? buffer.getChannelData(1) : left;
    for (int32_t i = 0; i < samples; ++i) {
      out[2 * i] = left[i];
      out[2 * i + 1] = right[i];
    }
  } else if (samples > 0) {
    std::memset(out, 0, static_cast<size_t>(samples) * 8);
  }
  std::lock_guard<std::mutex> lock(audioMutex_);
  if (!playing_) return;
  audioQueue_.push_back(AudioEntry{frame, std::move(block)});
}

void PlayerService::feedAudio() {
  if (!playing_) return;
  requestAudio();
  Media::XAudio2Service& audio = *audio_;
  // The voice starts when the clock reaches startTime, which is either the first frame's time or
  // the restart time set by requestAudio.
  if (!audioStarted_ && audio.sourceVoice && clockTime() >= startTime) {
    audioStarted_ = true;
    audio.play();
  }
  std::lock_guard<std::mutex> lock(audioMutex_);
  while (!audioQueue_.empty() && audio.sourceVoice) {
    audio.releasePlayedBuffers();
    // The voice holds at most kMaxVoiceBlocks blocks or kMaxVoiceBytes bytes; the remaining blocks
    // wait in audioQueue_ for a later tick.
    if (audio.queue.size() >= kMaxVoiceBlocks || audio.queuedBytes >= kMaxVoiceBytes) break;
    audio.submitBuffer(std::move(audioQueue_.front().block));
    audioQueue_.pop_front();
  }
}

}  // namespace Render
