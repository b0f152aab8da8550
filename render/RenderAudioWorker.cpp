/*
 * Mixes a scene's sound one video frame at a time. A walk over the scene's layers builds an audio
 * render context for each control object and each sound source, runs its pre-input step on the
 * walking thread, and posts a copy of the context to the object thread. The object thread runs
 * tasks in posting order, so the task that sizes and clears the target buffer always runs before
 * any mixing into it. requestRenderingAudio, createPreInputBuffer and createSceneAudioBlock start
 * walks and differ only in who gets the result and when. ObjectQueueGuard drops queued work when a
 * walk unwinds.
 */
#include "render/RenderAudioWorker.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemLayerRange.h"
#include "media/audio/AudioBuffer.h"
#include "render/AudioGroupControlState.h"
#include "render/AudioRenderContext.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace Render {

using Effect::EffectBase;

namespace {

constexpr int32_t kAllFollowingLayers = 1000000;

// Adds the first effect's layer range to the object's layer, with 0 or less meaning every
// following layer: layer 5 with range 3 ends at 8, while range 0 ends at 1000005. The sum is done
// in 64 bits and capped at 2000000.
int32_t rangeEnd(const Edit::Object& object) {
  int32_t range = object.effects.front()->getLayerRange().value;
  if (range <= 0) range = kAllFollowingLayers;
  return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(object.layer) + range, kAllFollowingLayers * 2));
}

// Drops what a walk left queued and waits for the object thread when the walk is left by an exception: the
// queued tasks point at the frame buffer that the unwinding frees.
class ObjectQueueGuard {
 public:
  // The count of exceptions already in flight is taken at construction, so the destructor acts
  // only when this scope itself is being unwound.
  explicit ObjectQueueGuard(Worker::WorkerThread& thread) : thread_(thread), exceptions_(std::uncaught_exceptions()) {}
  ~ObjectQueueGuard() {
    if (std::uncaught_exceptions() > exceptions_) {
      // Key 0 is the key every object task is posted under. Cancelling it drops what is queued,
      // and flush waits for the task already running.
      thread_.cancelTask(0);
      thread_.flush();
    }
  }

 private:
  Worker::WorkerThread& thread_;
  int exceptions_;
};

// The samples of frame f: first(f) and count(f) = first(f + 1) - first(f).
struct FrameSamples {
  int64_t first;
  int32_t count;
};

// At 48000 Hz and 30000/1001 fps, frame 1 starts at nearest(1601.6) = 1602 and frame 2 at
// nearest(3203.2) = 3203, so the count is 1601. A count that would be negative becomes 0.
FrameSamples frameSamples(const Edit::Scene& scene, int64_t frame) {
  const int64_t first = RenderContext::firstSample(frame, scene.audioRate, scene.videoRate, scene.videoScale);
  const int64_t next = RenderContext::firstSample(frame + 1, scene.audioRate, scene.videoRate, scene.videoScale);
  return {first, static_cast<int32_t>(std::clamp<int64_t>(next - first, 0, INT32_MAX))};
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

RenderAudioWorker::RenderingBuffer::RenderingBuffer() : audioBuffer(std::make_unique<Media::AudioBuffer>()) {}

RenderAudioWorker::RenderingBuffer::~RenderingBuffer() = default;

// The mutex makes only the first outcome count. Clearing job_ means a later claim gets nothing,
// and the event is set outside the lock.
void RenderAudioWorker::RenderingBuffer::complete(std::exception_ptr failure) {
  {
    std::lock_guard lock(mutex_);
    if (completed_) return;
    completed_ = true;
    error = std::move(failure);
    job_ = nullptr;
  }
  event.set();
}

// Hands the job to exactly one caller and leaves null behind for everyone after.
std::function<void()> RenderAudioWorker::RenderingBuffer::claim() {
  std::lock_guard lock(mutex_);
  return std::exchange(job_, nullptr);
}

void RenderAudioWorker::RenderingBuffer::wait() {
  // A waiter that finds the walk not yet started runs it itself: the walk thread may be held up behind a request
  // that waits for the edit lock, while this waiter's own walk holds that lock shared.
  if (std::this_thread::get_id() != noSteal_) {
    if (std::function<void()> job = claim()) job();
  }
  // Reached after running the walk or after finding it already taken; either way the event marks
  // its end.
  event.wait();
  if (error) std::rethrow_exception(error);
}

// ---------------------------------------------------------------------------------------------------------------

RenderAudioWorker::RenderAudioWorker() {
  objectThread_.bound.setMax(kObjectQueueLimit);
  // The flush makes sure objectThreadId_ holds the object thread's id before any buffer copies it
  // into noSteal_.
  objectThread_.addTask(0, [this] { objectThreadId_ = std::this_thread::get_id(); });
  objectThread_.flush();
}

RenderAudioWorker::~RenderAudioWorker() { stop(); }

void RenderAudioWorker::stop() {
  // The walk thread stops first, since its walks post to the object thread.
  walkThread_.stop();
  objectThread_.stop();
}

void RenderAudioWorker::flush() {
  walkThread_.flush();
  objectThread_.flush();
}

void RenderAudioWorker::requestRenderingAudio(RenderTaskType type, int32_t frame, FrameCallback callback) {
  // A new preview drops queued previews that have not started yet.
  if (type == RenderTaskType::Preview) walkThread_.cancelTask(static_cast<int32_t>(RenderTaskType::Preview));
  walkThread_.addTask(static_cast<int32_t>(type),
                      [this, frame, callback = std::move(callback)] { renderAudioTask(frame, callback); });
}

void RenderAudioWorker::renderAudioTask(int32_t frame, const FrameCallback& callback) {
  Media::AudioBuffer audioBuffer;
  {
    // The read section stays held until the object thread has finished mixing; the callback runs
    // only after it is released.
    Edit::ReadSection section = editService_->beginReadSection();
    clearActiveScenes();
    // With no scene the request ends here and the callback is never called.
    if (!section.scene) return;
    // If the walk throws, the queued tasks that point at the local audioBuffer are dropped before
    // it goes away.
    ObjectQueueGuard guard(objectThread_);
    renderScene(section.scene, frame, audioBuffer);
    // Waits until the object tasks have mixed into audioBuffer, so the callback sees the full
    // frame.
    objectThread_.flush();
  }
  callback(frame, audioBuffer);
}

void RenderAudioWorker::renderScene(const std::shared_ptr<Edit::Scene>& scene, int32_t frame,
                                    Media::AudioBuffer& audioBuffer) {
  ObjectQueueGuard guard(objectThread_);
  AudioRenderContext context;
  context.setSceneFrame(scene, frame);
  context.audioBuffer = &audioBuffer;
  const FrameSamples samples = frameSamples(*scene, frame);
  // A frame longer than one sample array can hold (a broken rate) fails the request here, before any task would
  // mix into a buffer that could not be sized.
  if (static_cast<uint64_t>(samples.count) * sizeof(float) > UINT32_MAX - 31) {
    throw System::Exception::fromFormat("Render::RenderAudioWorker::renderScene", "invalid audio buffer size.",
                                        L"samples = %d", samples.count);
  }
  context.sampleRange.rate = scene->audioRate;
  context.sampleRange.first = samples.first;
  context.sampleRange.count = samples.count;
  Media::AudioBuffer* target = &audioBuffer;
  // Stereo, sized to this frame's sample count.
  objectThread_.addTask(0, [target, count = samples.count] {
    target->allocate(count, 2);
    target->clear();
  });

  RenderSection section(*this, scene->id);
  // A refused section leaves the frame as the cleared buffer.
  if (section.refused()) return;

  // The offset counts from the object's start: at 48000 Hz and 30 fps, an object starting at frame
  // 10 (sample 16000) has offset 3200 at frame 12 (sample 19200).
  auto setObject = [&](const std::shared_ptr<Edit::Object>& object) {
    context.setObject(object);
    context.sampleRange.offset =
        samples.first - RenderContext::firstSample(object->start, scene->audioRate, scene->videoRate,
                                                   scene->videoScale);
  };
  // The pre-input step runs here on the walk thread. controlAudio then runs on a copy of the
  // context, which later changes by the walk do not reach.
  auto postControlTask = [&](const std::shared_ptr<Edit::Object>& object) {
    setObject(object);
    object->effects.front()->preInputAudio(context);
    objectThread_.addTask(0, [copy = context]() mutable { copy.object->effects.front()->controlAudio(copy); });
  };

  struct GroupScope {
    std::shared_ptr<Edit::Object> object;
    int32_t lastLayer;
  };
  // A stack of enclosing group controls, each with the last layer it governs. The innermost group
  // is on top.
  std::vector<GroupScope> groups;
  for (int32_t layer = 0; layer <= scene->lastLayer; ++layer) {
    std::shared_ptr<Edit::Object> object = scene->getLayerObject(layer, frame, EffectBase::kAudio);
    if (!object) continue;
    context.layer = layer;
    if (!groups.empty()) {
      while (!groups.empty() && groups.back().lastLayer < layer) groups.pop_back();
      context.groupControl = groups.empty() ? nullptr : groups.back().object;
    }
    EffectBase& first = *object->effects.front();
    if (first.kind == EffectBase::kControl) {
      if (auto* group = dynamic_cast<AudioGroupControlState*>(&first)) {
        // The layer of the enclosing group, or -1 when this group is outermost.
        group->enclosingLayer = context.groupControl ? context.groupControl->layer : -1;
        postControlTask(object);
        context.groupControl = object;
        groups.push_back({object, rangeEnd(*object)});
      } else {
        postControlTask(object);
      }
    } else if (first.kind == EffectBase::kSource && object->effects.size() >= 2 &&
               (object->effects[1]->media == EffectBase::kAudio ||
                object->effects[1]->media == EffectBase::kVideoAudio)) {
      setObject(object);
      context.collectFilterObjects(EffectBase::kAudio);
      context.addGroupControls();
      context.preInputAudio();
      objectThread_.addTask(0, [copy = context]() mutable { copy.renderObject(); });
      // The posted copy keeps this list; clearing it here keeps the next source from sharing it.
      context.objectList.reset();
    }
  }
}

std::shared_ptr<RenderAudioWorker::RenderingBuffer> RenderAudioWorker::createPreInputBuffer(
    const std::shared_ptr<Edit::Scene>& scene, int32_t frame) {
  auto buffer = std::make_shared<RenderingBuffer>();
  RenderingBuffer* target = buffer.get();
  // A waiter on the audio object thread must not run the walk itself, because the walk flushes
  // that very thread.
  buffer->noSteal_ = objectThreadId_;
  // The walk, run once by whoever claims it first: the walk thread's task or a waiter that got there before it.
  // The buffer outlives both (the task holds it; a waiter holds it while it waits).
  buffer->job_ = [this, scene, frame, target] {
    try {
      clearActiveScenes();
      renderScene(scene, frame, *target->audioBuffer);
      objectThread_.flush();
      target->complete(nullptr);
    } catch (const std::exception& exception) {
      System::Log::error("Render::RenderAudioWorker::createPreInputBuffer", "%s", exception.what());
      target->complete(std::current_exception());
    } catch (...) {
      target->complete(std::make_exception_ptr(std::runtime_error("unknown exception.")));
    }
  };
  // Completes the buffer when the task goes without anyone having taken the walk (the worker stopped), so no
  // waiter is left waiting for it. A walk that was taken completes the buffer itself.
  struct Completion {
    std::shared_ptr<RenderingBuffer> buffer;
    ~Completion() {
      if (buffer && buffer->claim()) buffer->complete(std::make_exception_ptr(std::runtime_error("render task cancelled.")));
    }
  };
  auto completion = std::make_shared<Completion>();
  completion->buffer = buffer;
  // The job is taken through claim, so the walk runs at most once even if a waiter got to it
  // first.
  walkThread_.addTask(static_cast<int32_t>(RenderTaskType::OneOff), [completion = std::move(completion)] {
                        if (std::function<void()> job = completion->buffer->claim()) job();
                      });
  return buffer;
}

void RenderAudioWorker::createSceneAudioBlock(const std::shared_ptr<Edit::Scene>& scene, int64_t blockIndex,
                                              BlockCallback callback) {
  const int32_t rate = scene->audioRate;
  // The block holds one second of sound: rate samples on two channels.
  auto block = std::make_shared<Media::AudioBuffer>();
  block->allocate(rate, 2);
  block->clear();
  auto frameBuffer = std::make_shared<Media::AudioBuffer>();

  const int64_t blockStart = blockIndex * rate;
  // The frame holding the block's first sample, rounded down. Block 1 at 48000 Hz and 30000/1001
  // fps starts at sample 48000, which falls in frame 29.
  int64_t frame = (static_cast<int64_t>(scene->videoRate) * blockStart) /
                  (static_cast<int64_t>(scene->videoScale) * rate);
  int64_t position = 0;
  while (frame <= scene->length && frame <= INT32_MAX) {
    // Every frame reuses frameBuffer. This works because the object thread runs frame k's copy
    // task before frame k+1's allocate task.
    renderScene(scene, static_cast<int32_t>(frame), *frameBuffer);
    const FrameSamples samples = frameSamples(*scene, frame);
    // Continuing the example: frame 29 starts at sample 46446, so the offset is 1554 and the frame
    // holds 1602 samples. That copies 48 samples, and position becomes 48.
    const auto offset = static_cast<uint32_t>(blockStart + position - samples.first);
    const auto length = static_cast<uint32_t>(samples.count);
    // The offset is unsigned, so a frame that starts after the sample being sought also lands
    // here.
    if (offset > length) {
      System::Log::error("Render::RenderAudioWorker::createSceneAudioBlock", "invalid rendering sample position.");
      break;
    }
    objectThread_.addTask(0, [block, frameBuffer, offset, length, position, rate] {
      // Skips the copy if the walk did not size the buffer to this frame's count.
      if (static_cast<uint32_t>(frameBuffer->samples) != length) {
        System::Log::error("Render::RenderAudioWorker::createSceneAudioBlock::<lambda>",
                           "invalid rendering sample num.");
        return;
      }
      if (offset >= length) return;
      // Keeps the copy within the block's last frame.
      const int64_t count = std::min<int64_t>(rate - position, length - offset);
      const float* left = frameBuffer->getChannelData(0);
      // Mono sound is copied to both channels.
      const float* right = frameBuffer->channels == 2 ? frameBuffer->getChannelData(1) : left;
      std::memcpy(block->getChannelData(0) + position, left + offset, static_cast<size_t>(count) * sizeof(float));
      std::memcpy(block->getChannelData(1) + position, right + offset, static_cast<size_t>(count) * sizeof(float));
    });
    position += length - offset;
    ++frame;
    if (position >= rate) break;
  }
  // Posted after every copy task, so the callback gets a finished block.
  objectThread_.addTask(0, [block, callback = std::move(callback)] { callback(block); });
}

}  // namespace Render
