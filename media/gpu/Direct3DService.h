#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/gpu/Direct3DSettings.h"
#include "media/gpu/VertexRecords.h"
#include "platform/gpu/Types.h"
#include "system/Config.h"

namespace Gpu {
class Device;
class Context;
class BlendState;
class RasterizerState;
class SamplerState;
class Buffer;
}  // namespace Gpu

namespace Media {

class GpuImageCache;
class RenderBuffer;
class ResourceBuffer;
class PixelShader;
class ComputeShader;
class VertexShader;
class VertexBufferCommon;

// The process-wide owner of the GPU: the device with its immediate context, the two working image formats, the
// "Direct3D" setting group and the bound-state cache. One instance (System::Service), reached through Get() or the
// mix-in Direct3DInstance.
class Direct3DService {
 public:
  Direct3DService();
  ~Direct3DService();
  Direct3DService(const Direct3DService&) = delete;
  Direct3DService& operator=(const Direct3DService&) = delete;

  static Direct3DService& Get();

  // Makes a sequence of binds and draws atomic against other threads that use the context.
  std::unique_lock<std::recursive_mutex> lock();

  void setRenderTarget(RenderBuffer& target);
  void setRenderTarget(ResourceBuffer& target);
  // The render-target view plus count unordered-access views from slot u1.
  void setRenderTargetAndUnorderedAccess(RenderBuffer& target, uint32_t count, ResourceBuffer* const* buffers);
  // A vertex as the 28-byte vertex lists hold it.
  using Vertex = Vertex28;
  // Sets the buffer's topology, binds it as vertex buffer 0 and draws all its vertices.
  void drawVertexBuffer(const VertexBufferCommon& buffer);
  // Draws three vertices as a strip from a temporary vertex buffer; shaders, states and targets are the caller's.
  void drawTriangleStrip(const Vertex vertices[3]);

  // The bound-state cache: a bind of what is already bound issues nothing. The cache is kept under the context
  // lock, like the context's own state.
  void bindVertexShader(const VertexShader* shader);
  void bindPixelShader(const PixelShader* shader);
  void bindComputeShader(const ComputeShader* shader);
  // A blend factor forces the bind even when the state is the cached one.
  void bindBlendState(const std::shared_ptr<Gpu::BlendState>& state, const float* blendFactor);
  void bindRasterizerState(const std::shared_ptr<Gpu::RasterizerState>& state);
  void bindPixelSampler0(const std::shared_ptr<Gpu::SamplerState>& sampler);
  // A shader object going away or being reloaded: the cache must not mistake a later object for it.
  void forgetBinding(const void* object);
  // Puts the context's bound state and this cache back as they were when it was made: a pass recorded while a
  // caller is part way through binding its own draw (the frame's waiting layers) leaves that draw as it was.
  // Made and ended under the context lock.
  class KeptBindings {
   public:
    explicit KeptBindings(Direct3DService& owner);
    ~KeptBindings();
    KeptBindings(const KeptBindings&) = delete;
    KeptBindings& operator=(const KeptBindings&) = delete;

   private:
    Direct3DService& owner_;
    std::shared_ptr<struct SavedBindings> saved_;
  };
  // Binds the cache has passed on to the context, and the pixel shader bound last (for checks of the cache and
  // of the draw paths).
  uint64_t contextBindCount() const { return contextBinds_; }
  const void* boundPixelShader() const { return boundPixel_; }

  std::shared_ptr<Gpu::Device> device;
  Gpu::Context* context = nullptr;
  // Still pictures converted once and kept on the GPU (ResourceBuffer::createFromKeptImage).
  std::unique_ptr<GpuImageCache> stillImages;
  int pixelFormat = 10;
  int maskFormat = 65;
  Gpu::SampleDesc frameSampleDesc{1, 0};
  Direct3DSettings settings;

 private:
  // The "Direct3D" group: loaded at construction, written back at destruction (the AutoSave goes first).
  System::Config config_{"Direct3D"};
  System::Config::Int multiSampleCount_{config_, "MultiSampleCount", &settings.multiSampleCount, 8};
  System::Config::Int maxAnisotropy_{config_, "MaxAnisotropy", &settings.maxAnisotropy, 16};
  System::Config::Int highDpiMode_{config_, "HighDpiMode", &settings.highDpiMode, 1};
  System::Config::Int inputYUVColorSpace_{config_, "InputYUVColorSpace", &settings.inputYUVColorSpace, 0};
  System::Config::Int outputYUVColorSpace_{config_, "OutputYUVColorSpace", &settings.outputYUVColorSpace, 0};
  System::Config::String adapter_{config_, "Adapter", &settings.adapter, L""};
  System::Config::AutoSave autoSave_{config_};

  const void* boundVertex_ = nullptr;
  const void* boundPixel_ = nullptr;
  const void* boundCompute_ = nullptr;
  const void* boundBlend_ = nullptr;
  const void* boundRasterizer_ = nullptr;
  const void* boundSampler0_ = nullptr;
  uint64_t contextBinds_ = 0;
};

}  // namespace Media
