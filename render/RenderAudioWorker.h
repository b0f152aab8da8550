#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "render/PreInputBuffer.h"
#include "render/RenderWorkerBase.h"
#include "system/RenderTaskType.h"
#include "system/Service.h"
#include "system/SyncEvent.h"
#include "system/WorkerThread.h"

namespace Edit {
class EditService;
class Scene;
}  // namespace Edit

namespace Media {
class AudioBuffer;
}  // namespace Media

namespace Render {

// The sound worker: a walk thread that mixes one frame of a scene at a time and an object thread that runs each
// object's sound task in posting order.
class RenderAudioWorker : public RenderWorkerBase {
 public:
  // A frame of a scene's sound that the walk thread fills while a consumer waits for it.
  class RenderingBuffer : public PreInputBuffer {
   public:
    RenderingBuffer();
    ~RenderingBuffer() override;
    // Waits until the buffer is filled or its task failed or was dropped; a failure is rethrown here.
    void wait();
    // Records the outcome (null: filled) and wakes the waiters; only the first outcome counts.
    void complete(std::exception_ptr failure);

    std::unique_ptr<Media::AudioBuffer> audioBuffer;
    Sync::Event event;
    std::exception_ptr error;

   private:
    friend class RenderAudioWorker;
    // Takes the walk if nobody has started it.
    std::function<void()> claim();

    std::mutex mutex_;
    bool completed_ = false;
    std::function<void()> job_;
    std::thread::id noSteal_;  // the audio object thread, which must not run the walk (it would wait for itself)
  };

  // (frame, the frame's samples): on the walk thread, the reference valid during the call only.
  using FrameCallback = std::function<void(int32_t frame, Media::AudioBuffer& buffer)>;
  // One second of a scene's sound, on the object thread.
  using BlockCallback = std::function<void(const std::shared_ptr<Media::AudioBuffer>& block)>;

  static constexpr uint32_t kObjectQueueLimit = 10;

  RenderAudioWorker();
  ~RenderAudioWorker() override;

  void requestRenderingAudio(RenderTaskType type, int32_t frame, FrameCallback callback);
  // Posts the frame's walk of the scene to the walk thread (key 3) and returns at once.
  std::shared_ptr<RenderingBuffer> createPreInputBuffer(const std::shared_ptr<Edit::Scene>& scene, int32_t frame);
  // Mixes block n (samples n * rate .. n * rate + rate - 1) of the scene's sound, frame by frame, on the calling
  // thread (which holds a read section); the callback gets it on the object thread.
  void createSceneAudioBlock(const std::shared_ptr<Edit::Scene>& scene, int64_t blockIndex, BlockCallback callback);
  // The walk: posts the frame's mixing to the object thread.
  void renderScene(const std::shared_ptr<Edit::Scene>& scene, int32_t frame, Media::AudioBuffer& audioBuffer);

  void flush();
  void stop();

  Worker::WorkerThread& getWalkThread() { return walkThread_; }
  Worker::WorkerThread& getObjectThread() { return objectThread_; }

 private:
  void renderAudioTask(int32_t frame, const FrameCallback& callback);

  System::ServiceRef<Edit::EditService> editService_;
  std::thread::id objectThreadId_;
  Worker::WorkerThread walkThread_{"RenderAudioWorker"};
  Worker::WorkerThread objectThread_{"RenderObjectWorkerAudio"};
};

}  // namespace Render
