#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "render/PreInputBuffer.h"
#include "render/RenderWorkerBase.h"
#include "render/VideoRenderContext.h"
#include "system/Config.h"
#include "system/RenderTaskType.h"
#include "system/Service.h"
#include "system/WorkerThread.h"

namespace Anchor {
class AnchorList;
}  // namespace Anchor

namespace Edit {
class EditService;
class Object;
class Scene;
}  // namespace Edit

namespace Media {
class Direct3DService;
class ImageBuffer;
class PixelShader;
class RenderBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Render {

class ResourceCache;

// The picture worker: a walk thread that takes frame requests and walks a scene's layers, and an object thread
// that runs the drawing tasks the walk posts, strictly in posting order (the composition order of the frame).
class RenderVideoWorker : public RenderWorkerBase {
 public:
  // A pre-rendered frame: filled by tasks on the object thread and read by an object task posted later to the
  // same thread, so posting order makes it complete when it is read.
  class RenderingBuffer : public PreInputBuffer {
   public:
    RenderingBuffer();
    ~RenderingBuffer() override;
    std::unique_ptr<Media::RenderBuffer> renderBuffer;
  };

  // (frame, the frame's picture, the anchors): on the walk thread, the references valid during the call only.
  using FrameCallback = std::function<void(int32_t frame, Media::RenderBuffer& buffer, Anchor::AnchorList& anchors)>;
  // A scene's picture read back, on the object thread.
  using ImageCallback = std::function<void(const std::shared_ptr<Media::ImageBuffer>& image)>;

  // A walk's upper layer bound when it has none.
  static constexpr int32_t kAllLayers = 2147483647;
  // Added to a scene's key by pre-input walks, so that a scene may walk its own lower layers.
  static constexpr int32_t kPreInputKeyOffset = 1000000000;
  // The bound of the object thread's queue.
  static constexpr uint32_t kObjectQueueLimit = 10;

  RenderVideoWorker();
  ~RenderVideoWorker() override;

  // A request's failure, on a render thread: the exception of its walk, of one of its drawing tasks or of its
  // frame callback.
  using FailureCallback = std::function<void(int32_t frame, const std::exception_ptr& error)>;

  // Renders the current scene's frame on the walk thread. An interactive preview (type 1) first withdraws the
  // queued previews, so that the newest is rendered next; a preview that is already being drawn is finished and
  // delivered (a drag that asks faster than frames are drawn still sees frames, each drawn once).
  void requestRenderingFrame(RenderTaskType type, int32_t frame, FrameCallback callback);
  // The same with a failure callback: a request that fails reaches it instead of the frame callback, and its
  // error is not shown in the exception box (it is still logged).
  void requestRenderingFrame(RenderTaskType type, int32_t frame, FrameCallback callback, FailureCallback failure);
  // Withdraws the queued previews and stops a running preview walk at its next object (an edit that makes the
  // frame stale need not wait for it to finish).
  void withdrawPreviews();
  // Nested walk of a scene's frame on the calling walk thread (inside its read section); the callback gets the
  // picture read back, on the object thread.
  void renderSceneImage(const std::shared_ptr<Edit::Scene>& scene, int32_t frame, ImageCallback callback);
  // Nested walk of a scene's layers 0..lastLayer into a new buffer, complete before any object task posted
  // after the call runs.
  std::shared_ptr<RenderingBuffer> createPreInputBuffer(const std::shared_ptr<Edit::Scene>& scene, int32_t frame,
                                                        int32_t frameOffset, int32_t lastLayer);
  // The walk: posts the frame's drawing for layers 0..lastLayer to the object thread.
  void renderScene(const std::shared_ptr<Edit::Scene>& scene, int32_t frame, Media::RenderBuffer& renderBuffer,
                   ResourceCache* resourceCache, Anchor::AnchorList* anchorList, int32_t frameOffset,
                   int32_t lastLayer, int32_t keyOffset);

  // After a run of frames (an export, a playback), on the walk thread between requests: waits for the GPU, gives
  // back the frame buffer the last request did not draw into, and trims the texture pool and the upload memory
  // to what the last request asked for, so that what frames in flight side by side needed goes and one frame's
  // working set (the preview's next frame) stays.
  void releaseRunMemory();

  // Waits until the walk thread and then the object thread have run everything posted so far.
  void flush();
  // Ends both threads (the walk thread first); queued requests never run.
  void stop();

  // The previous object's picture (after its filters), which the previous-object source takes. Object thread only.
  // It may still be a planar picture: takers use takeKeptImage, which converts it.
  std::unique_ptr<Media::ResourceBuffer> keptImage;
  std::unique_ptr<Media::ResourceBuffer> takeKeptImage();

  // Settings of the "Render.video" group.
  float gridStep = 200.0f;
  int cameraGrid = 1;
  float cameraGridStep = 200.0f;
  float cameraGridRange = 10000.0f;
  int visibleClippingObject = 1;
  int cameraFreeView = 0;
  // The style colour "ClippingObjectMask", premultiplied.
  float clippingMaskColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // The limit of every request's resource cache ("TemporaryImageCacheSize", pixels).
  int64_t temporaryImageCacheSize = 0;

  // The anchors of interactive previews; cleared by each request.
  std::unique_ptr<Anchor::AnchorList> anchorList;

  Worker::WorkerThread& getWalkThread() { return walkThread_; }
  Worker::WorkerThread& getObjectThread() { return objectThread_; }
  // Stores a "Render.video" integer by key; false for a key the group does not have.
  bool setViewSetting(const char* key, int32_t value);

 private:
  class Walk;
  friend class Walk;

  void renderFrameTask(RenderTaskType type, int32_t frame, uint32_t generation, const FrameCallback& callback);
  // renderFrameTask with the request's errors (walk, drawing tasks, callback) handed to its failure callback.
  void renderFrameTask(RenderTaskType type, int32_t frame, uint32_t generation, const FrameCallback& callback,
                       const FailureCallback& failure);
  // Whether the running request is a preview withdrawn since it began.
  bool superseded() const;
  // The object thread's exception sink: keeps the first error of the request that asked for its failures.
  bool takeObjectFailure(const std::exception_ptr& error);
  // The end of a run of clipping objects (object thread): the frame keeps what was drawn since the copy only where
  // the clipping layer covers; interactive previews may show the clipping layer tinted.
  void composeClipping(Media::RenderBuffer& frame, Media::ResourceBuffer& frameCopy,
                       Media::RenderBuffer& intermediate, bool tint);

  System::Config config_{"Render.video"};
  System::Config::Float gridStep_{config_, "GridStep", &gridStep, 200.0f};
  System::Config::Int cameraGrid_{config_, "CameraGrid", &cameraGrid, 1};
  System::Config::Float cameraGridStep_{config_, "CameraGridStep", &cameraGridStep, 200.0f};
  System::Config::Float cameraGridRange_{config_, "CameraGridRange", &cameraGridRange, 10000.0f};
  System::Config::Int visibleClippingObject_{config_, "VisibleClippingObject", &visibleClippingObject, 1};
  System::Config::Int cameraFreeView_{config_, "CameraFreeView", &cameraFreeView, 0};
  System::Config::AutoSave autoSave_{config_};

  System::ServiceRef<Media::Direct3DService> direct3D_;
  System::ServiceRef<Edit::EditService> editService_;

  // The newest preview request's number: a preview replaced while it waited for the GPU draws nothing.
  std::atomic<uint32_t> previewGeneration_{0};
  // Counts withdrawPreviews calls: a running preview that began under another count stops.
  std::atomic<uint32_t> withdrawals_{0};
  // Whether the walk thread's request is a preview, and the withdrawal count it began under.
  std::atomic<bool> previewRunning_{false};
  std::atomic<uint32_t> runningWithdrawals_{0};
  // Where the object thread's errors go while a request with a failure callback runs (null otherwise).
  std::mutex failureMutex_;
  std::exception_ptr* failureSlot_ = nullptr;
  std::unique_ptr<Media::PixelShader> clippingShader_;  // made on the object thread at first use
  // The frames of the walk thread's requests, used in turn.
  static constexpr int kFrameBuffers = 2;
  std::unique_ptr<Media::RenderBuffer> frameBuffers_[kFrameBuffers];
  int nextFrameBuffer_ = 0;
  // The GPU's last submission when the previous request began (walk thread).
  uint64_t previousRequestStart_ = 0;
  // The texture and upload bytes the last request asked for, its callback included (walk thread).
  uint64_t lastRequestTextureBytes_ = 0;
  uint64_t lastRequestUploadBytes_ = 0;

  Worker::WorkerThread walkThread_{"RenderVideoWorker"};
  Worker::WorkerThread objectThread_{"RenderObjectWorkerVideo"};
};

}  // namespace Render
