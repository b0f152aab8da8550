#include "render/RenderVideoWorker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <utility>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/anchor/AnchorList.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemLayerRange.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/ShaderResourceView.h"
#include "platform/gpu/Texture2D.h"
#include "render/CameraControlState.h"
#include "render/GroupControlState.h"
#include "render/RenderShaders.h"
#include "render/ResourceCache.h"
#include "system/Log.h"
#include "system/SettingService.h"

namespace Render {

using Effect::EffectBase;

namespace {

constexpr uint32_t kMaxFrameSide = 16384;
constexpr int32_t kAllFollowingLayers = 1000000;

// The last layer a control object governs: its layer plus its range (0 meaning every following layer).
int32_t rangeEnd(const Edit::Object& object) {
  int32_t range = object.effects.front()->getLayerRange().value;
  if (range <= 0) range = kAllFollowingLayers;
  return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(object.layer) + range, kAllFollowingLayers * 2));
}

bool isBasicOutput(const EffectBase& effect) { return std::wcscmp(effect.name, L"基本出力") == 0; }

// The frame size of a scene as the GPU can hold it.
uint32_t frameSide(int32_t side) { return static_cast<uint32_t>(std::clamp<int32_t>(side, 1, kMaxFrameSide)); }

// Flushes the object thread when a walk is left by an exception, after dropping what it still queued: the
// queued tasks point at buffers that the unwinding frees.
class ObjectQueueGuard {
 public:
  explicit ObjectQueueGuard(Worker::WorkerThread& thread) : thread_(thread), exceptions_(std::uncaught_exceptions()) {}
  ~ObjectQueueGuard() {
    if (std::uncaught_exceptions() > exceptions_) drain(thread_);
  }
  static void drain(Worker::WorkerThread& thread) {
    thread.cancelTask(0);
    thread.flush();
  }

 private:
  Worker::WorkerThread& thread_;
  int exceptions_;
};

int64_t readImageCacheSize() {
  constexpr int kDefault = 33177600;
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  if (!settings) return kDefault;
  try {
    return std::max(settings->config().getValue("TemporaryImageCacheSize").toInt(kDefault), 0);
  } catch (const std::exception&) {
    return kDefault;  // the reader logged the malformed value
  }
}

void readClippingMask(float (&color)[4]) {
  std::array<float, 4> rgba = {0.0f, 0.0f, 0.0f, 0.5f};
  if (Setting::SettingService* settings = System::Service<Setting::SettingService>::get()) {
    try {
      rgba = settings->color().getValue("ClippingObjectMask").toRGBA();
    } catch (const std::exception&) {
      // logged by the reader; the built-in colour stays
    }
  }
  color[0] = rgba[0] * rgba[3];
  color[1] = rgba[1] * rgba[3];
  color[2] = rgba[2] * rgba[3];
  color[3] = rgba[3];
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// The state of one walk, on the walking thread's stack.

class RenderVideoWorker::Walk {
 public:
  Walk(RenderVideoWorker& worker, const std::shared_ptr<Edit::Scene>& scene, int32_t frame,
       Media::RenderBuffer& renderBuffer, ResourceCache* resourceCache, Anchor::AnchorList* anchorList,
       int32_t frameOffset, int32_t lastLayer, int32_t keyOffset, bool cancellable);

  // Posts the frame's tasks; false when a newer preview stopped it part way.
  bool run();

 private:
  struct CameraEntry {
    VideoRenderContext context;
    float depth;
  };
  struct GroupScope {
    std::shared_ptr<Edit::Object> object;
    int32_t lastLayer;
  };
  struct Clipping {
    std::shared_ptr<Media::RenderBuffer> intermediate;  // the clipping objects are drawn into it
    std::shared_ptr<Media::ResourceBuffer> frameCopy;    // the frame as the run's first clipping object found it
    int32_t endLayer = 0;
    bool pending() const { return intermediate != nullptr; }
  };

  void postFirstTask();
  void postFinalTask();
  void postObjectTask(VideoRenderContext& context, std::shared_ptr<void> keepAlive = {});
  void postControlTask(const std::shared_ptr<Edit::Object>& object);
  void flushCamera();
  void drawClipping(const std::shared_ptr<Edit::Object>& object);
  void flushClipping();
  void endClippingRun(const Edit::Object& object);

  RenderVideoWorker& worker_;
  Worker::WorkerThread& objects_;
  VideoRenderContext context_;
  int32_t lastLayer_;
  int32_t key_;
  bool cancellable_;
  std::vector<GroupScope> groups_;
  std::vector<CameraEntry> cameraList_;
  int32_t cameraEnd_ = 0;
  Clipping clipping_;
};

RenderVideoWorker::Walk::Walk(RenderVideoWorker& worker, const std::shared_ptr<Edit::Scene>& scene, int32_t frame,
                              Media::RenderBuffer& renderBuffer, ResourceCache* resourceCache,
                              Anchor::AnchorList* anchorList, int32_t frameOffset, int32_t lastLayer,
                              int32_t keyOffset, bool cancellable)
    : worker_(worker),
      objects_(worker.objectThread_),
      lastLayer_(lastLayer),
      key_(scene->id + keyOffset),
      cancellable_(cancellable) {
  context_.setSceneFrame(scene, frame);
  context_.frameExtension = frameOffset;
  context_.resourceCache = resourceCache;
  context_.renderBuffer = &renderBuffer;
  context_.anchorList = anchorList;
  context_.worker = &worker;
}

void RenderVideoWorker::Walk::postFirstTask() {
  Media::RenderBuffer* target = context_.renderBuffer;
  const uint32_t width = frameSide(context_.scene->videoWidth);
  const uint32_t height = frameSide(context_.scene->videoHeight);
  objects_.addTask(0, [target, width, height] {
    target->createTexture2D(width, height, true);  // cleared below
    // Put off until the frame is first used (a replaced preview's waiting layers go with it): a first object that
    // covers the frame with opaque pixels, a full-frame movie, makes the clear needless.
    target->clearLater();
  });
}

void RenderVideoWorker::Walk::postFinalTask() {
  RenderVideoWorker* worker = &worker_;
  objects_.addTask(0, [worker] { worker->keptImage.reset(); });
}

void RenderVideoWorker::Walk::postObjectTask(VideoRenderContext& context, std::shared_ptr<void> keepAlive) {
  context.collectFilterObjects(EffectBase::kVideo);
  context.addGroupControls();
  // On the walking thread, so that pre-input work (nested walks among it) is posted ahead of this object.
  context.preInputVideo();
  objects_.addTask(0, [copy = context, keepAlive = std::move(keepAlive), worker = &worker_,
                       cancellable = cancellable_]() mutable {
    if (cancellable && worker->superseded()) return;  // withdrawn: an edit made this frame stale
    copy.renderObject();
    // Each object's work goes to the GPU at once: the driver draws while the next object is prepared, and the
    // object's images are released when its batch is done instead of all at the end of the frame.
    worker->direct3D_->context->flush();
  });
  // Both belong to this object; the task's copy keeps them.
  context.objectList.reset();
  context.preInputBuffer.reset();
}

void RenderVideoWorker::Walk::postControlTask(const std::shared_ptr<Edit::Object>& object) {
  context_.setObject(object);
  EffectBase& control = *object->effects.front();
  control.preInputVideo(context_);
  RenderVideoWorker* worker = &worker_;
  objects_.addTask(0, [copy = context_, worker, cancellable = cancellable_]() mutable {
    if (cancellable && worker->superseded()) return;
    worker->keptImage.reset();
    EffectBase& effect = *copy.object->effects.front();
    effect.controlVideo(copy);
    if (copy.anchorList) {
      copy.drawn = 1;
      effect.collectAnchor(copy, 0, 0);
    }
  });
  context_.preInputBuffer.reset();
}

void RenderVideoWorker::Walk::flushCamera() {
  if (!context_.cameraControl) return;
  auto takesPart = [](const Edit::Object& object) {
    const EffectBase* output = object.effects.size() >= 2 ? object.effects[1].get() : nullptr;
    return object.camera && !object.clipping && output && !isBasicOutput(*output);
  };
  // The depths read the camera's (and groups') matrices, which their control tasks compute on the object thread:
  // those tasks must have run before two or more objects are sorted, or the order would depend on timing.
  if (std::count_if(cameraList_.begin(), cameraList_.end(),
                    [&](const CameraEntry& entry) { return takesPart(*entry.context.object); }) >= 2) {
    objects_.flush();
  }
  std::vector<CameraEntry*> inCamera;
  std::vector<CameraEntry*> others;
  for (CameraEntry& entry : cameraList_) {
    const Edit::Object& object = *entry.context.object;
    if (takesPart(object)) {
      EffectBase* output = object.effects[1].get();
      OutputView view;
      output->getOutputView(view, entry.context);
      const System::Matrix4 m = view.getObjectViewMatrix();
      float z = m.m[3][2];
      if (z > 0.0f) z = z / m.m[3][3];
      if (view.transform.alpha < 1.0f || view.transform.blendMode != 0) z -= 10000.0f;
      // A depth that is not a number (items gave NaN) sorts last instead of breaking the ordering.
      entry.depth = std::isnan(z) ? -INFINITY : z;
      inCamera.push_back(&entry);
    } else {
      entry.context.cameraControl.reset();
      others.push_back(&entry);
    }
  }
  std::stable_sort(inCamera.begin(), inCamera.end(),
                   [](const CameraEntry* a, const CameraEntry* b) { return a->depth > b->depth; });
  for (CameraEntry* entry : inCamera) postObjectTask(entry->context);
  postControlTask(context_.cameraControl);
  context_.cameraControl.reset();
  context_.firstCamera = 0;
  for (CameraEntry* entry : others) postObjectTask(entry->context);
  cameraList_.clear();
}

void RenderVideoWorker::Walk::drawClipping(const std::shared_ptr<Edit::Object>& object) {
  if (!clipping_.pending()) {
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    clipping_.frameCopy = std::make_shared<Media::ResourceBuffer>(0, 0);
    clipping_.intermediate = std::make_shared<Media::RenderBuffer>(d3d.maskFormat, Gpu::SampleDesc{1, 0});
    clipping_.endLayer = 0;
    objects_.addTask(0, [frame = context_.renderBuffer, copy = clipping_.frameCopy,
                         intermediate = clipping_.intermediate] {
      Media::Direct3DService& direct3D = Media::Direct3DService::Get();
      const uint32_t width = std::min(frame->width, kMaxFrameSide);
      const uint32_t height = std::min(frame->height, kMaxFrameSide);
      if (copy->width != width || copy->height != height || !copy->texture) {
        copy->releaseTexture();
        copy->width = width;
        copy->height = height;
        copy->createOverwrittenTexture();  // the frame is copied into it whole
      }
      frame->settle();  // copied through its texture
      if (frame->sampleDesc.count > 1) {
        direct3D.context->resolveSubresource(copy->texture, frame->texture);
      } else {
        direct3D.context->copyResource(copy->texture, frame->texture);
      }
      intermediate->createTexture2D(width, height, true);  // cleared right here
      const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      direct3D.context->clearRenderTargetView(intermediate->createRenderTargetView(), clear);
    });
  }
  VideoRenderContext copy = context_;
  copy.setObject(object);
  copy.renderBuffer = clipping_.intermediate.get();
  postObjectTask(copy, clipping_.intermediate);
  context_.firstClipping = 0;
}

void RenderVideoWorker::Walk::flushClipping() {
  if (!clipping_.pending()) return;
  RenderVideoWorker* worker = &worker_;
  const bool tint = context_.anchorList != nullptr && worker_.visibleClippingObject != 0;
  objects_.addTask(0, [worker, frame = context_.renderBuffer, record = clipping_, tint] {
    worker->composeClipping(*frame, *record.frameCopy, *record.intermediate, tint);
  });
  clipping_ = Clipping{};
}

void RenderVideoWorker::Walk::endClippingRun(const Edit::Object& object) {
  if (clipping_.pending() && clipping_.endLayer == 0) {
    clipping_.endLayer = object.controlObject ? rangeEnd(object) : object.layer;
  }
}

bool RenderVideoWorker::Walk::run() {
  postFirstTask();
  RenderSection section(worker_, key_);
  if (section.refused()) return true;
  Edit::Scene& scene = *context_.scene;
  const int32_t last = std::min(scene.lastLayer, lastLayer_);
  for (int32_t layer = 0; layer <= last; ++layer) {
    if (cancellable_ && worker_.superseded()) return false;
    std::shared_ptr<Edit::Object> object = scene.getLayerObject(layer, context_.frame, EffectBase::kVideo);
    if (!object) continue;
    context_.layer = layer;
    if (!groups_.empty()) {
      while (!groups_.empty() && groups_.back().lastLayer < layer) groups_.pop_back();
      context_.groupControl = groups_.empty() ? nullptr : groups_.back().object;
    }
    if (context_.cameraControl && cameraEnd_ < layer) flushCamera();
    if (clipping_.endLayer != 0 && clipping_.endLayer < layer) flushClipping();

    EffectBase& first = *object->effects.front();
    if (first.kind == EffectBase::kControl) {
      endClippingRun(*object);
      if (auto* group = dynamic_cast<GroupControlState*>(&first)) {
        group->enclosingLayer = context_.groupControl ? context_.groupControl->layer : -1;
        postControlTask(object);
        context_.groupControl = object;
        groups_.push_back({object, rangeEnd(*object)});
      } else if (dynamic_cast<CameraControlState*>(&first)) {
        flushCamera();
        postControlTask(object);
        context_.cameraControl = object;
        cameraEnd_ = rangeEnd(*object);
      } else {
        postControlTask(object);
      }
    } else if (first.kind == EffectBase::kSource && object->effects.size() >= 2 &&
               (object->effects[1]->media == EffectBase::kVideo ||
                object->effects[1]->media == EffectBase::kVideoAudio)) {
      if (object->clipping) {
        drawClipping(object);
      } else {
        endClippingRun(*object);
        context_.setObject(object);
        if (context_.cameraControl) {
          cameraList_.push_back({context_, 1.0e9f});
        } else {
          postObjectTask(context_);
        }
      }
    }
  }
  flushCamera();
  flushClipping();
  postFinalTask();
  return true;
}

// ---------------------------------------------------------------------------------------------------------------

RenderVideoWorker::RenderingBuffer::RenderingBuffer() = default;
RenderVideoWorker::RenderingBuffer::~RenderingBuffer() = default;

RenderVideoWorker::RenderVideoWorker()
    : temporaryImageCacheSize(readImageCacheSize()), anchorList(std::make_unique<Anchor::AnchorList>()) {
  config_.load();
  readClippingMask(clippingMaskColor);
  objectThread_.bound.setMax(kObjectQueueLimit);
  objectThread_.exceptionSink = [this](const std::exception_ptr& error) { return takeObjectFailure(error); };
}

RenderVideoWorker::~RenderVideoWorker() { stop(); }

void RenderVideoWorker::stop() {
  walkThread_.stop();
  objectThread_.stop();
}

void RenderVideoWorker::releaseRunMemory() {
  Gpu::Context& context = *direct3D_->context;
  // What finished work held comes back to the pools first.
  context.waitFor(context.flush());
  // The slot the next request takes is the one the last request did not draw into.
  frameBuffers_[nextFrameBuffer_].reset();
  direct3D_->device->trimTexturePool(lastRequestTextureBytes_);
  context.trimUploads(lastRequestUploadBytes_);
}

void RenderVideoWorker::flush() {
  walkThread_.flush();
  objectThread_.flush();
}

std::unique_ptr<Media::ResourceBuffer> RenderVideoWorker::takeKeptImage() {
  std::unique_ptr<Media::ResourceBuffer> image = std::move(keptImage);
  if (image) image->materialize();
  return image;
}

bool RenderVideoWorker::setViewSetting(const char* key, int32_t value) {
  if (std::strcmp(key, "CameraGrid") == 0) {
    cameraGrid = value;
  } else if (std::strcmp(key, "CameraFreeView") == 0) {
    cameraFreeView = value;
  } else if (std::strcmp(key, "VisibleClippingObject") == 0) {
    visibleClippingObject = value;
  } else {
    return false;
  }
  return true;
}

bool RenderVideoWorker::superseded() const {
  return previewRunning_.load(std::memory_order_relaxed) &&
         runningWithdrawals_.load(std::memory_order_relaxed) != withdrawals_.load(std::memory_order_relaxed);
}

void RenderVideoWorker::withdrawPreviews() {
  withdrawals_.fetch_add(1);
  walkThread_.cancelTask(static_cast<int32_t>(RenderTaskType::Preview));
}

void RenderVideoWorker::requestRenderingFrame(RenderTaskType type, int32_t frame, FrameCallback callback) {
  requestRenderingFrame(type, frame, std::move(callback), {});
}

void RenderVideoWorker::requestRenderingFrame(RenderTaskType type, int32_t frame, FrameCallback callback,
                                              FailureCallback failure) {
  uint32_t generation = 0;
  if (type == RenderTaskType::Preview) {
    // Numbers start at 1 and skip 0, which marks a request that is not a preview.
    generation = previewGeneration_.fetch_add(1) + 1;
    if (generation == 0) generation = previewGeneration_.fetch_add(1) + 1;
    walkThread_.cancelTask(static_cast<int32_t>(RenderTaskType::Preview));
  }
  walkThread_.addTask(static_cast<int32_t>(type), [this, type, frame, generation, callback = std::move(callback),
                                                   failure = std::move(failure)] {
    if (failure) {
      renderFrameTask(type, frame, generation, callback, failure);
    } else {
      renderFrameTask(type, frame, generation, callback);
    }
  });
}

bool RenderVideoWorker::takeObjectFailure(const std::exception_ptr& error) {
  std::lock_guard<std::mutex> lock(failureMutex_);
  if (!failureSlot_) return false;
  if (!*failureSlot_) *failureSlot_ = error;
  return true;
}

void RenderVideoWorker::renderFrameTask(RenderTaskType type, int32_t frame, uint32_t generation,
                                        const FrameCallback& callback, const FailureCallback& failure) {
  std::exception_ptr error;
  const auto arm = [this](std::exception_ptr* slot) {
    std::lock_guard<std::mutex> lock(failureMutex_);
    failureSlot_ = slot;
  };
  arm(&error);
  try {
    renderFrameTask(type, frame, generation, [&](int32_t rendered, Media::RenderBuffer& buffer, Anchor::AnchorList& anchors) {
      // The object thread has run the request's tasks by now: their errors are all in.
      arm(nullptr);
      if (!error) callback(rendered, buffer, anchors);
    });
  } catch (...) {
    // A walk left by an exception has drained the object thread first.
    arm(nullptr);
    if (!error) error = std::current_exception();
  }
  arm(nullptr);
  if (error) failure(frame, error);
}

void RenderVideoWorker::renderFrameTask(RenderTaskType type, int32_t frame, uint32_t generation,
                                        const FrameCallback& callback) {
  const auto started = std::chrono::steady_clock::now();
  // At most two requests' work is on the GPU: this one's and the one before. A preview withdrawn part way has
  // submitted work that nobody waits for, and requests asked for faster than the GPU draws would otherwise queue
  // that work, and the images it holds, without bound. The wait comes before the edit lock is taken.
  direct3D_->context->waitFor(std::exchange(previousRequestStart_, direct3D_->context->flush()));
  if (generation != 0 && generation != previewGeneration_.load()) return;  // replaced during the wait
  // Requests take turns on a few frame buffers: the callback's reference is valid during the call only, and what
  // it records (a read-back) may still be on the GPU when the next request starts, which then draws into another
  // buffer instead of waiting for that one. A buffer's texture is made again only when the scene's size changes.
  Gpu::Device& device = *direct3D_->device;
  const uint64_t texturesBefore = device.askedTextureBytes();
  const uint64_t uploadsBefore = direct3D_->context->uploadedBytes();
  std::unique_ptr<Media::RenderBuffer>& slot = frameBuffers_[nextFrameBuffer_];
  nextFrameBuffer_ = (nextFrameBuffer_ + 1) % kFrameBuffers;
  if (!slot || slot->format != direct3D_->pixelFormat || slot->sampleDesc.count != direct3D_->frameSampleDesc.count) {
    slot = std::make_unique<Media::RenderBuffer>();
  }
  Media::RenderBuffer& renderBuffer = *slot;
  ResourceCache resourceCache(temporaryImageCacheSize);
  anchorList->clear();
  runningWithdrawals_ = withdrawals_.load();
  previewRunning_ = generation != 0;
  struct Running {
    std::atomic<bool>& flag;
    ~Running() { flag = false; }
  } running{previewRunning_};
  bool completed;
  {
    Edit::ReadSection section = editService_->beginReadSection();
    clearActiveScenes();
    {
      ObjectQueueGuard guard(objectThread_);
      if (!section.scene) return;
      Walk walk(*this, section.scene, frame, renderBuffer, &resourceCache,
                type == RenderTaskType::Preview ? anchorList.get() : nullptr, 0, kAllLayers, 0,
                type == RenderTaskType::Preview);
      completed = walk.run();
      if (!completed) {
        // Withdrawn while it walked: what is still queued is dropped.
        ObjectQueueGuard::drain(objectThread_);
        keptImage.reset();
      } else {
        objectThread_.flush();
        // Withdrawn while its tasks ran: they skipped their drawing, and nobody waits for the frame.
        completed = !superseded();
      }
    }
    direct3D_->context->flush();
  }
  if (!completed) return;
  callback(frame, renderBuffer, *anchorList);
  lastRequestTextureBytes_ = device.askedTextureBytes() - texturesBefore;
  lastRequestUploadBytes_ = direct3D_->context->uploadedBytes() - uploadsBefore;
  const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  System::Log::verbose("Render::RenderVideoWorker::requestRenderingFrame::<lambda>", "rendered video frame [%d] %1.3lf ms",
                       frame, elapsed);
}

void RenderVideoWorker::renderScene(const std::shared_ptr<Edit::Scene>& scene, int32_t frame,
                                    Media::RenderBuffer& renderBuffer, ResourceCache* resourceCache,
                                    Anchor::AnchorList* anchors, int32_t frameOffset, int32_t lastLayer,
                                    int32_t keyOffset) {
  ObjectQueueGuard guard(objectThread_);
  Walk walk(*this, scene, frame, renderBuffer, resourceCache, anchors, frameOffset, lastLayer, keyOffset, false);
  walk.run();
}

void RenderVideoWorker::renderSceneImage(const std::shared_ptr<Edit::Scene>& scene, int32_t frame,
                                         ImageCallback callback) {
  auto renderBuffer = std::make_shared<Media::RenderBuffer>();
  auto resourceCache = std::make_shared<ResourceCache>(temporaryImageCacheSize);
  renderScene(scene, frame, *renderBuffer, resourceCache.get(), nullptr, 0, kAllLayers, 0);
  objectThread_.addTask(0, [renderBuffer, resourceCache, callback = std::move(callback)] {
    std::shared_ptr<Media::ImageBuffer> image = renderBuffer->readImageBuffer();
    callback(image);
  });
}

std::shared_ptr<RenderVideoWorker::RenderingBuffer> RenderVideoWorker::createPreInputBuffer(
    const std::shared_ptr<Edit::Scene>& scene, int32_t frame, int32_t frameOffset, int32_t lastLayer) {
  auto buffer = std::make_shared<RenderingBuffer>();
  buffer->renderBuffer = std::make_unique<Media::RenderBuffer>();
  auto resourceCache = std::make_shared<ResourceCache>(temporaryImageCacheSize);
  renderScene(scene, frame, *buffer->renderBuffer, resourceCache.get(), nullptr, frameOffset, lastLayer,
              kPreInputKeyOffset);
  // Holds the buffer and the cache until the walk's tasks have run.
  objectThread_.addTask(0, [buffer, resourceCache] {});
  return buffer;
}

void RenderVideoWorker::composeClipping(Media::RenderBuffer& frame, Media::ResourceBuffer& frameCopy,
                                        Media::RenderBuffer& intermediate, bool tint) {
  Media::Direct3DService& d3d = *direct3D_;
  System::ServiceRef<Resource::ResourceService> resources;
  if (!clippingShader_) {
    clippingShader_ = std::make_unique<Media::PixelShader>();
    clippingShader_->loadFromMemory(Shaders::ClippingComposition_ps.data(), Shaders::ClippingComposition_ps.size());
  }
  auto lock = d3d.lock();
  Gpu::Context& context = *d3d.context;
  d3d.setRenderTarget(frame);
  std::shared_ptr<Gpu::ShaderResourceView> views[2] = {frameCopy.createShaderResourceView(),
                                                       intermediate.createShaderResourceView()};
  context.setShaderResources(Gpu::ShaderStage::kPixel, 0, 2, views);
  clippingShader_->drawFunction(clippingShader_.get(),
                                resources->blendStates.get(Shader::BlendStateList::kDualSourceMix), nullptr);
  std::shared_ptr<Gpu::ShaderResourceView> none[2];
  context.setShaderResources(Gpu::ShaderStage::kPixel, 0, 2, none);
  context.setRenderTargets(0, nullptr);
  if (!tint) return;
  Resource::ShaderList& shaders = resources->shaders;
  Media::ConstantBufferCommon::update(shaders.constantBuffer, clippingMaskColor);
  context.setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &shaders.constantBuffer);
  d3d.setRenderTarget(frame);
  context.setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, &views[1]);
  Media::PixelShader& tintShader = shaders.pixelShader(Resource::ShaderList::kColorByAlpha);
  tintShader.drawFunction(&tintShader, resources->blendStates.get(Shader::BlendStateList::kPremultipliedOver),
                          nullptr);
  context.setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, none);
  context.setRenderTargets(0, nullptr);
}

}  // namespace Render
