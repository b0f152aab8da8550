#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gpu/Types.h"

namespace Gpu {

class DeviceCore;
class Texture2D;
class ShaderResourceView;
class RenderTargetView;
class UnorderedAccessView;
class Buffer;
class Shader;
class BlendState;
class RasterizerState;
class SamplerState;

// The immediate context: the bound state (shadowed, so a bind that changes nothing costs nothing), and one
// command buffer recorded by whichever thread calls, submitted on flush or when the CPU needs a result.
//
// Each call takes the context's mutex, so threads may use the context in turn. A caller that binds and then
// draws holds lock() around the sequence, so another thread cannot rebind in between.
//
// What Direct3D 11 does implicitly is done here: image layouts are tracked and barriers inserted, constant and
// vertex buffers are versioned per draw, a resource bound for output is unbound from the input slots, and
// submitted work keeps its objects alive until the GPU has finished it (timeline semaphore).
class Context {
 public:
  explicit Context(std::shared_ptr<DeviceCore> core);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  std::unique_lock<std::recursive_mutex> lock();

  // Output merger: render targets and, from slot uavStart, the pixel shader's unordered-access views.
  void setRenderTargets(uint32_t count, const std::shared_ptr<RenderTargetView>* views);
  void setRenderTargetsAndUnorderedAccessViews(uint32_t count, const std::shared_ptr<RenderTargetView>* views,
                                               uint32_t uavStart, uint32_t uavCount,
                                               const std::shared_ptr<UnorderedAccessView>* uavs);
  void setBlendState(const std::shared_ptr<BlendState>& state, const float factor[4], uint32_t sampleMask);
  void setRasterizerState(const std::shared_ptr<RasterizerState>& state);
  void setViewport(const Viewport& viewport);
  void setScissorRect(const Rect& rect);

  void setPrimitiveTopology(Topology topology);
  void setVertexBuffers(uint32_t start, uint32_t count, const std::shared_ptr<Buffer>* buffers,
                        const uint32_t* strides, const uint32_t* offsets);
  void setShader(ShaderStage stage, const std::shared_ptr<Shader>& shader);
  void setShaderResources(ShaderStage stage, uint32_t start, uint32_t count,
                          const std::shared_ptr<ShaderResourceView>* views);
  void setSamplers(ShaderStage stage, uint32_t start, uint32_t count, const std::shared_ptr<SamplerState>* samplers);
  void setConstantBuffers(ShaderStage stage, uint32_t start, uint32_t count, const std::shared_ptr<Buffer>* buffers);
  void setComputeUnorderedAccessViews(uint32_t start, uint32_t count, const std::shared_ptr<UnorderedAccessView>* uavs);
  // Unbinds everything.
  void clearState();
  // The whole bound state (shaders, input assembly, states, viewport, scissor, targets, views, samplers and
  // constant buffers), taken and put back: a pass recorded in the middle of a caller's binding sequence leaves
  // the sequence as it found it.
  struct BoundState;
  std::shared_ptr<BoundState> saveState();
  void restoreState(const BoundState& state);

  void draw(uint32_t vertexCount, uint32_t startVertex);
  void drawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex, uint32_t startInstance);
  void dispatch(uint32_t x, uint32_t y, uint32_t z);

  // Whole-texture copy between textures of equal size and format (a staging destination receives the bytes).
  void copyResource(const std::shared_ptr<Texture2D>& dst, const std::shared_ptr<Texture2D>& src);
  // The source box (null: the whole texture) to (x, y); the part outside either texture is not copied.
  void copySubresourceRegion(const std::shared_ptr<Texture2D>& dst, uint32_t x, uint32_t y,
                             const std::shared_ptr<Texture2D>& src, const Box* box);
  void resolveSubresource(const std::shared_ptr<Texture2D>& dst, const std::shared_ptr<Texture2D>& src);
  void clearRenderTargetView(const std::shared_ptr<RenderTargetView>& view, const float color[4]);
  void clearUnorderedAccessViewFloat(const std::shared_ptr<UnorderedAccessView>& view, const float values[4]);
  // New texel data for a box (null: the whole texture); rowPitch bytes between source rows. A pitch shorter than
  // a row gives that row only its first rowPitch bytes, the rest zero: no row is read past its pitch.
  void updateSubresource(const std::shared_ptr<Texture2D>& texture, const Box* box, const void* data,
                         uint32_t rowPitch);
  // New contents for a whole buffer; draws recorded before keep the old contents.
  void updateSubresource(const std::shared_ptr<Buffer>& buffer, const void* data);

  // A staging texture: waits for the copies into it and gives its bytes (kInvalidArgument for other textures).
  // The wait does not hold the context: other threads record meanwhile.
  Result map(const std::shared_ptr<Texture2D>& staging, MappedSubresource* out);
  // The submission whose completion makes the copies into a staging texture readable (0: nothing pending); the
  // copies are submitted when they were only recorded.
  uint64_t submitCopies(const std::shared_ptr<Texture2D>& staging);
  // Whether the GPU has finished a submission; never waits, takes no lock.
  bool isComplete(uint64_t submission) const;
  void unmap(const std::shared_ptr<Texture2D>& staging);
  // A buffer (write-discard): the returned memory becomes the buffer's next version at unmap.
  Result map(const std::shared_ptr<Buffer>& buffer, MappedSubresource* out);
  void unmap(const std::shared_ptr<Buffer>& buffer);

  // Submits what was recorded; returns the number of the last submission (0: none yet).
  uint64_t flush();
  // Waits until the GPU has finished a submission (a number flush returned) and lets go of what the finished work
  // held. The wait does not hold the context: other threads record meanwhile.
  void waitFor(uint64_t submission);
  // Submissions handed to the GPU that it has not finished.
  size_t submissionsInFlight();
  // Submits and waits until the GPU has finished everything.
  void finish();
  // Lets go of what finished work held, then gives back the upload memory kept for reuse beyond keep bytes (what
  // no submission used for longest goes first; one chunk's worth stays). Returns the bytes kept.
  uint64_t trimUploads(uint64_t keep);
  // Upload memory kept for reuse (none of it in use).
  uint64_t keptUploadBytes();
  // The bytes of every upload so far (buffer versions and texture data): the difference over a frame is what
  // that frame uploaded.
  uint64_t uploadedBytes();

  // Pass timing, for benchmarks; off by default, and then nothing is recorded. On, every command buffer begun
  // from then on gets GPU timestamps around its draws, dispatches, copies, clears, uploads and resolves. False
  // when the device's queue has no timestamps (timing stays off).
  bool setPassTiming(bool on);
  // Waits for the GPU to finish everything, then gives the time of each kind of command and shader since the
  // last call, largest first (empty when timing was never on).
  std::vector<PassTime> takePassTimes();

  // Used by the device: fills a new texture with its initial data, or zero.
  void initializeTexture(const std::shared_ptr<Texture2D>& texture, const SubresourceData* initial);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace Gpu
