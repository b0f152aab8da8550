/*
 * Records Direct3D 11-style immediate-context calls into Vulkan command buffers. The set methods
 * only change bound state under a recursive mutex and mark the pipeline or the render targets as
 * changed. Draw and dispatch then commit that state just before their command: pipeline lookup,
 * packed-texture expansion, barriers through BarrierTracker, dynamic rendering and push
 * descriptors. Copies, clears and uploads end any open rendering, queue transfer barriers and
 * record into the same command buffer. Each submit signals the next value of one timeline
 * semaphore, and a batch stays in flight, holding the objects and upload chunks it uses, until
 * retire sees that value reached.
 */
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

#include "platform/gpu/BarrierTracker.h"
#include "platform/gpu/BlendState.h"
#include "platform/gpu/Buffer.h"
#include "platform/gpu/DeviceCore.h"
#include "platform/gpu/GpuShaders.h"
#include "platform/gpu/Handle.h"
#include "platform/gpu/PassTimer.h"
#include "platform/gpu/PipelineCache.h"
#include "platform/gpu/RasterizerState.h"
#include "platform/gpu/RenderTargetView.h"
#include "platform/gpu/SamplerState.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/ShaderNames.h"
#include "platform/gpu/ShaderResourceView.h"
#include "platform/gpu/SpirvModule.h"
#include "platform/gpu/TextureNative.h"
#include "platform/gpu/UnorderedAccessView.h"
#include "platform/gpu/UploadRing.h"
#include "platform/gpu/VulkanResult.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace Gpu {
namespace {

// One command buffer and what must outlive its execution; value is the timeline value its
// submission signals (0 while recording), and keep, chunks and timing are released or collected by
// retire once that value is reached.
struct Batch {
  VkCommandBuffer cmd = VK_NULL_HANDLE;
  uint64_t value = 0;
  std::vector<std::shared_ptr<const void>> keep;  // objects the commands use
  // Filled at submit with the ring chunks used since the previous submit.
  UploadRing::Chunks chunks;
  PassTimer::Record timing;
};

struct VertexBinding {
  std::shared_ptr<Buffer> buffer;
  uint32_t stride = 0;
  uint32_t offset = 0;
};

// One set per ShaderStage, held in State::stages and indexed by stageIndex.
struct StageBindings {
  std::shared_ptr<ShaderResourceView> srv[kShaderResourceSlots];
  std::shared_ptr<SamplerState> samplers[kSamplerSlots];
  std::shared_ptr<Buffer> cbs[kConstantBufferSlots];
};

// The enum's value is the index into the three-element shaders and stages arrays.
int stageIndex(ShaderStage s) { return static_cast<int>(s); }

// Row r of caller data rows rowPitch bytes apart into bytes of target. A pitch shorter than the row holds only
// pitch bytes of it: those are taken and the rest is zero, so the copy never reads past the caller's rows.
void copyRow(uint8_t* target, const void* data, uint32_t r, uint32_t rowPitch, uint32_t bytes) {
  // E.g. pitch 6 and bytes 8: row 2 reads bytes 12 to 17, and two zero bytes end the target row.
  uint32_t taken = std::min(rowPitch, bytes);
  std::memcpy(target, static_cast<const uint8_t*>(data) + size_t(r) * rowPitch, taken);
  std::memset(target + taken, 0, bytes - taken);
}

// The slots from start on that exist: start 14 and count 4 in 16 slots give 2; a start at or past
// the end gives 0, so the caller writes no slot.
uint32_t clampedCount(uint32_t start, uint32_t count, uint32_t slots) {
  return start >= slots ? 0 : std::min(count, slots - start);
}

// The image and track that a shader-resource view of the texture reads.
VkImage readImage(Texture2D& t) {
  Texture2D::Native& n = t.native();
  // A packed 4:2:2 texture is sampled through its expanded copy, which expandPacked fills; any
  // other texture is sampled through its own image.
  return n.format->emulation == Emulation::kPacked422 ? n.expanded : n.image;
}
ImageTrack& readTrack(Texture2D& t) {
  Texture2D::Native& n = t.native();
  return n.format->emulation == Emulation::kPacked422 ? n.expandedTrack : n.track;
}

// Integer formats take the floats truncated, with negatives raised to 0; an alpha-only emulated
// format keeps alpha in its first channel, so the fourth value goes there.
VkClearColorValue clearValue(const FormatInfo& f, const float v[4]) {
  VkClearColorValue c{};
  if (f.isInteger) {
    // E.g. 2.7 becomes 2, and -1 becomes 0.
    for (int i = 0; i < 4; ++i) c.uint32[i] = static_cast<uint32_t>(std::max(0.0f, v[i]));
  } else if (f.emulation == Emulation::kAlphaOnly) {
    c.float32[0] = v[3];
  } else {
    for (int i = 0; i < 4; ++i) c.float32[i] = v[i];
  }
  return c;
}

// Which stage's bindings a descriptor slot of a pipeline reads: vertex shaders' sit kVertexBindingOffset up.
struct SlotSource {
  ShaderStage stage;
  uint32_t local;  // the binding as the stage's shader was compiled with it
  VkPipelineStageFlags2 stageMask;
};
// E.g. binding kVertexBindingOffset + 3 of a graphics pipeline reads vertex slot 3; compute
// bindings are used as they are.
SlotSource slotSource(uint32_t binding, bool graphics) {
  if (!graphics) return {ShaderStage::kCompute, binding, VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT};
  if (binding >= kVertexBindingOffset) {
    return {ShaderStage::kVertex, binding - kVertexBindingOffset, VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT};
  }
  return {ShaderStage::kPixel, binding, VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT};
}

}  // namespace

// Fields change only under mutex; complete and waitSubmitted read just the device and the
// timeline, which stay fixed for the context's life.
struct Context::State {
  std::shared_ptr<DeviceCore> core;
  std::recursive_mutex mutex;
  VkCommandPool pool = VK_NULL_HANDLE;
  // Each submission signals submitted + 1; since the value only grows, value n reached means every
  // batch up to n has finished.
  VkSemaphore timeline = VK_NULL_HANDLE;
  // The value of the last successful submit; 0 before any.
  uint64_t submitted = 0;
  std::vector<VkCommandBuffer> freeCommandBuffers;
  // Submitted batches in value order; retire pops them only from the front.
  std::deque<Batch> inFlight;
  // The batch being recorded while recording is true.
  Batch current;
  bool recording = false;
  std::unique_ptr<UploadRing> ring;
  std::unique_ptr<PassTimer> timer;  // made when pass timing is first turned on
  bool timing = false;
  BarrierTracker barriers;
  // Within one command buffer, a buffer used again at the same version reuses its earlier ring
  // copy. The map is cleared at each begin, because the chunks holding earlier copies belong to
  // earlier batches.
  std::map<uint64_t, std::pair<uint64_t, UploadRing::Allocation>> uploads;  // buffer id -> (version, place)

  // Bound state.
  std::shared_ptr<Shader> shaders[3];
  Topology topology = kTopologyUndefined;
  VertexBinding vertexBuffers[kVertexBufferSlots];
  std::shared_ptr<BlendState> blend;
  // All ones, as Direct3D's default and as a null factor sets it.
  float blendFactor[4] = {1, 1, 1, 1};
  std::shared_ptr<RasterizerState> rasterizer;
  Viewport viewport;
  Rect scissor;
  std::shared_ptr<RenderTargetView> targets[kRenderTargetSlots];
  // Slots below targetCount become the pipeline's color attachments; a null view among them leaves
  // its attachment empty.
  uint32_t targetCount = 0;
  std::shared_ptr<UnorderedAccessView> pixelUavs[kUnorderedAccessSlots];
  std::shared_ptr<UnorderedAccessView> computeUavs[kUnorderedAccessSlots];
  StageBindings stages[3];

  // Defaults for what Direct3D gives when nothing is bound.
  std::shared_ptr<BlendState> defaultBlend;
  std::shared_ptr<RasterizerState> defaultRasterizer;
  std::shared_ptr<SamplerState> defaultSampler;
  std::shared_ptr<Shader> expandShader;

  // Recording state.
  bool rendering = false;
  uint32_t renderWidth = 0, renderHeight = 0;
  // Set when outputs change or a new command buffer begins; the next draw then opens a new
  // rendering scope.
  bool targetsChanged = true;
  // graphicsPipeline points at the device's pipeline cache entry and is looked up again at the
  // next draw while this is set.
  bool graphicsPipelineDirty = true;
  const Pipeline* graphicsPipeline = nullptr;
  // What is bound in current.cmd; begin resets both, since a new command buffer starts with
  // nothing bound.
  VkPipeline boundGraphics = VK_NULL_HANDLE;
  VkPipeline boundCompute = VK_NULL_HANDLE;

  VkDevice device() const { return core->device; }

  // Null objects are skipped; the rest stay alive until the batch retires.
  void keep(std::shared_ptr<const void> object) {
    if (object) current.keep.push_back(std::move(object));
  }

  // Opens a command buffer only when none is recording, first retiring finished batches so their
  // command buffers can be reused.
  void begin() {
    if (recording) return;
    retire();
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    // The pool is made with RESET_COMMAND_BUFFER_BIT, so vkBeginCommandBuffer resets a reused
    // buffer implicitly.
    if (!freeCommandBuffers.empty()) {
      cmd = freeCommandBuffers.back();
      freeCommandBuffers.pop_back();
    } else {
      VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
      info.commandPool = pool;
      info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
      info.commandBufferCount = 1;
      throwIfFailed(vkAllocateCommandBuffers(device(), &info, &cmd), "vkAllocateCommandBuffers", "Gpu::Context::begin");
    }
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    throwIfFailed(vkBeginCommandBuffer(cmd, &begin), "vkBeginCommandBuffer", "Gpu::Context::begin");
    current.cmd = cmd;
    recording = true;
    // Timing is chosen once per command buffer, here, so one buffer is timed whole or not at all.
    if (timing) timer->start(cmd, current.timing);
    // A fresh command buffer has no per-buffer upload copies, no bound pipelines and no rendering
    // scope.
    uploads.clear();
    boundGraphics = VK_NULL_HANDLE;
    boundCompute = VK_NULL_HANDLE;
    targetsChanged = true;
  }

  // The recording command buffer, opened on demand; recording paths fetch it through here or
  // through begin.
  VkCommandBuffer cmd() {
    begin();
    return current.cmd;
  }

  // The end of a timed command; nothing when the command buffer is not timed.
  void stamp(PassTimer::Kind kind, const std::shared_ptr<Shader>& shader = nullptr) {
    if (current.timing.active) timer->stamp(current.cmd, current.timing, kind, shader ? shader->name() : nullptr);
  }

  void endRendering() {
    if (!rendering) return;
    vkCmdEndRendering(current.cmd);
    rendering = false;
  }

  // Whether the GPU has finished a submission, by a wait of no time: a driver whose timelines are emulated (the
  // software one) moves them on only when they are waited for, not when their counter is read.
  bool complete(uint64_t value) const {
    // 0 names no submission; flush returns it before anything has been submitted.
    if (value == 0) return true;
    VkSemaphoreWaitInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    info.semaphoreCount = 1;
    info.pSemaphores = &timeline;
    info.pValues = &value;
    // A zero timeout gives VK_SUCCESS when the value is reached; VK_TIMEOUT, and any error as
    // well, read as not complete.
    return vkWaitSemaphores(core->device, &info, 0) == VK_SUCCESS;
  }

  // The semaphore value only grows, so a later batch is never complete before an earlier one, and
  // stopping at the first unfinished batch misses none.
  void retire() {
    while (!inFlight.empty() && complete(inFlight.front().value)) {
      Batch& b = inFlight.front();
      if (b.timing.active) timer->collect(b.timing);
      freeCommandBuffers.push_back(b.cmd);
      // The batch's upload chunks go back to the ring for reuse.
      ring->giveBack(std::move(b.chunks));
      inFlight.pop_front();
    }
  }

  // Ends and submits the recording command buffer, if any; the batch then waits in inFlight for
  // retire.
  void submit() {
    constexpr const char* place = "Gpu::Context::flush";
    if (!recording) return;
    endRendering();
    recording = false;
    throwIfFailed(vkEndCommandBuffer(current.cmd), "vkEndCommandBuffer", place);
    // The next timeline value; a failed submit leaves submitted unchanged, so the same value is
    // used again.
    uint64_t value = submitted + 1;
    VkCommandBufferSubmitInfo cb{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
    cb.commandBuffer = current.cmd;
    VkSemaphoreSubmitInfo signal{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO};
    signal.semaphore = timeline;
    signal.value = value;
    signal.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    VkSubmitInfo2 info{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
    info.commandBufferInfoCount = 1;
    info.pCommandBufferInfos = &cb;
    info.signalSemaphoreInfoCount = 1;
    info.pSignalSemaphoreInfos = &signal;
    VkResult r;
    {
      // The queue is shared through the device core, and vkQueueSubmit2 needs the queue externally
      // synchronised.
      std::lock_guard<std::mutex> queueLock(core->queueMutex);
      r = vkQueueSubmit2(core->queue, 1, &info, VK_NULL_HANDLE);
    }
    // The chunks used since the last submit belong to this batch whether or not the submit
    // succeeded.
    current.chunks = ring->takeUsed();
    if (r != VK_SUCCESS) {
      // Nothing of this batch will run; its objects and memory can go at once.
      vkResetCommandBuffer(current.cmd, 0);
      freeCommandBuffers.push_back(current.cmd);
      if (current.timing.active) timer->discard(current.timing);
      ring->giveBack(std::move(current.chunks));
      // current is emptied before the throw, so the next recording starts from an empty batch.
      current = Batch{};
      throwIfFailed(r, "vkQueueSubmit2", place);
    }
    // submitted advances only after a successful submit.
    submitted = value;
    current.value = value;
    inFlight.push_back(std::move(current));
    current = Batch{};
    retire();
  }

  // A value not yet submitted is still being recorded, so it is submitted first; otherwise the
  // wait could never end.
  void waitFor(uint64_t value) {
    if (value > submitted) submit();
    waitSubmitted(value);
    retire();
  }

  // Waits for a submitted value; needs no lock (the semaphore is only read).
  void waitSubmitted(uint64_t value) const {
    VkSemaphoreWaitInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    info.semaphoreCount = 1;
    info.pSemaphores = &timeline;
    info.pValues = &value;
    // UINT64_MAX waits without limit; an error such as device loss throws.
    throwIfFailed(vkWaitSemaphores(core->device, &info, UINT64_MAX), "vkWaitSemaphores", "Gpu::Context::wait");
  }

  // Copies a buffer's CPU contents into the ring once per version per command buffer. E.g. a
  // constant buffer at version 3 bound to two stages is copied once; a change to version 4 before
  // the next draw makes a second copy and leaves the first draw's data intact.
  UploadRing::Allocation upload(const Buffer& buffer, VkDeviceSize alignment) {
    auto found = uploads.find(buffer.id());
    if (found != uploads.end() && found->second.first == buffer.version()) return found->second.second;
    // The ring allocation lasts as long as the batch it is taken in.
    UploadRing::Allocation a = ring->allocate(buffer.desc().byteWidth, alignment);
    std::memcpy(a.data, buffer.data(), buffer.desc().byteWidth);
    uploads[buffer.id()] = {buffer.version(), a};
    return a;
  }

  // Unbinds the texture from every shader-resource slot (it is about to be written).
  void unbindInputs(const Texture2D* texture) {
    for (StageBindings& stage : stages) {
      for (auto& srv : stage.srv) {
        if (srv && srv->texture().get() == texture) srv.reset();
      }
    }
  }
  // Checks the render targets in use and both UAV sets; setShaderResources uses it to refuse an
  // input, as Direct3D does.
  bool boundForOutput(const Texture2D* texture) const {
    for (uint32_t i = 0; i < targetCount; ++i) {
      if (targets[i] && targets[i]->texture().get() == texture) return true;
    }
    for (const auto& u : pixelUavs) {
      if (u && u->texture().get() == texture) return true;
    }
    for (const auto& u : computeUavs) {
      if (u && u->texture().get() == texture) return true;
    }
    return false;
  }

  // Runs the expansion compute shader from the packed image into its R8G8B8A8 expanded image, and
  // only when a transfer write has marked it stale.
  void expandPacked(Texture2D& texture, const std::shared_ptr<const void>& owner) {
    Texture2D::Native& n = texture.native();
    if (!n.expandedStale) return;
    // A dispatch cannot be recorded inside a rendering scope.
    endRendering();
    VkCommandBuffer c = cmd();
    // The packed image is read as a sampled image and the expanded image written as storage; both
    // barriers are flushed before the dispatch.
    barriers.use(n.image, n.track, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT,
                 VK_ACCESS_2_SHADER_SAMPLED_READ_BIT, false);
    barriers.use(n.expanded, n.expandedTrack, VK_IMAGE_LAYOUT_GENERAL, VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT,
                 VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT, true);
    barriers.flush(c);
    // Only the first UAV slot has a format; the rest are zero.
    int formats[kUnorderedAccessSlots] = {Format::kR8G8B8A8Unorm};
    const Pipeline& p = core->pipelines->compute(*expandShader, formats);
    vkCmdBindPipeline(c, VK_PIPELINE_BIND_POINT_COMPUTE, p.pipeline);
    boundCompute = p.pipeline;
    // Pushed directly rather than from the bound state, since the expansion uses no caller
    // bindings.
    VkDescriptorImageInfo images[2] = {{VK_NULL_HANDLE, n.packedView, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
                                       {VK_NULL_HANDLE, n.expandedStorageView, VK_IMAGE_LAYOUT_GENERAL}};
    VkWriteDescriptorSet writes[2] = {{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET}, {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET}};
    writes[0].dstBinding = kTextureBindingBase;
    writes[0].descriptorCount = 1;
    writes[0].descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    writes[0].pImageInfo = &images[0];
    writes[1].dstBinding = kUnorderedAccessBindingBase;
    writes[1].descriptorCount = 1;
    writes[1].descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
    writes[1].pImageInfo = &images[1];
    core->cmdPushDescriptorSet(c, VK_PIPELINE_BIND_POINT_COMPUTE, p.layout, 0, 2, writes);
    // One workgroup per 8x8 block, rounded up: a 100x30 texture gives 13x4 groups.
    vkCmdDispatch(c, (texture.desc().width + 7) / 8, (texture.desc().height + 7) / 8, 1);
    stamp(PassTimer::kDispatch, expandShader);
    n.expandedStale = false;
    // owner keeps the texture alive until this batch retires.
    keep(owner);
    keep(expandShader);
  }

  // The descriptors of the pipeline's bindings from the bound state; what they name is kept for the submission.
  void pushDescriptors(VkPipelineBindPoint bindPoint, const Pipeline& p, bool graphics) {
    std::vector<VkWriteDescriptorSet> writes;
    std::vector<VkDescriptorImageInfo> images;
    std::vector<VkDescriptorBufferInfo> buffers;
    // Reserved to the slot count so that push_back never reallocates: each write keeps a pointer
    // to the last element pushed.
    images.reserve(p.slots->size());
    buffers.reserve(p.slots->size());
    // Constant-buffer copies start on the device's uniform offset alignment, at least 16 bytes.
    VkDeviceSize cbAlign = std::max<VkDeviceSize>(core->properties.limits.minUniformBufferOffsetAlignment, 16);
    for (const DescriptorSlot& slot : *p.slots) {
      auto [stage, local, stageMask] = slotSource(slot.binding, graphics);
      StageBindings& sb = stages[stageIndex(stage)];
      VkWriteDescriptorSet w{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
      w.dstBinding = slot.binding;
      w.descriptorCount = 1;
      w.descriptorType = slot.type;
      if (slot.type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE) {
        // An unbound shader-resource slot pushes a null image view.
        const auto& view = local < kSamplerBindingBase ? sb.srv[local] : nullptr;
        VkImageView handle = VK_NULL_HANDLE;
        if (view) {
          handle = fromHandle<VkImageView>(view->handle());
          keep(view);
        }
        images.push_back({VK_NULL_HANDLE, handle, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL});
        w.pImageInfo = &images.back();
      } else if (slot.type == VK_DESCRIPTOR_TYPE_SAMPLER) {
        // A binding outside the sampler range makes the unsigned difference exceed kSamplerSlots,
        // so it gets the default sampler, as an unbound slot does.
        uint32_t i = local - kSamplerBindingBase;
        const auto& sampler = i < kSamplerSlots && sb.samplers[i] ? sb.samplers[i] : defaultSampler;
        keep(sampler);
        images.push_back({fromHandle<VkSampler>(sampler->handle()), VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED});
        w.pImageInfo = &images.back();
      } else if (slot.type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER) {
        uint32_t i = local - kConstantBufferBindingBase;
        const auto& cb = i < kConstantBufferSlots ? sb.cbs[i] : nullptr;
        if (cb) {
          UploadRing::Allocation a = upload(*cb, cbAlign);
          buffers.push_back({a.buffer, a.offset, cb->desc().byteWidth});
        } else {
          // An unbound constant-buffer slot pushes a null buffer.
          buffers.push_back({VK_NULL_HANDLE, 0, VK_WHOLE_SIZE});
        }
        w.pBufferInfo = &buffers.back();
      } else {  // storage image
        uint32_t i = local - kUnorderedAccessBindingBase;
        // Graphics pipelines read the UAVs bound with the render targets; compute pipelines read
        // the compute UAVs.
        const auto& uav = i < kUnorderedAccessSlots ? (graphics ? pixelUavs[i] : computeUavs[i]) : nullptr;
        VkImageView handle = VK_NULL_HANDLE;
        if (uav) {
          handle = fromHandle<VkImageView>(uav->handle());
          keep(uav);
        }
        images.push_back({VK_NULL_HANDLE, handle, VK_IMAGE_LAYOUT_GENERAL});
        w.pImageInfo = &images.back();
      }
      writes.push_back(w);
    }
    // A pipeline with no bindings pushes nothing.
    if (!writes.empty()) {
      core->cmdPushDescriptorSet(current.cmd, bindPoint, p.layout, 0, static_cast<uint32_t>(writes.size()),
                                 writes.data());
    }
  }

  // Records the layout each bound image needs for the pipeline's use; returns true when a barrier is queued.
  bool trackShaderImages(const Pipeline& p, bool graphics) {
    bool needed = false;
    for (const DescriptorSlot& slot : *p.slots) {
      auto [stage, local, stageMask] = slotSource(slot.binding, graphics);
      // Shader resources are read as sampled images in the read-only layout, packed textures
      // through their expanded image.
      if (slot.type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE && local < kShaderResourceSlots) {
        const auto& view = stages[stageIndex(stage)].srv[local];
        if (!view) continue;
        Texture2D& t = *view->texture();
        needed |= barriers.use(readImage(t), readTrack(t), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, stageMask,
                               VK_ACCESS_2_SHADER_SAMPLED_READ_BIT, false);
      } else if (slot.type == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE) {
        uint32_t i = local - kUnorderedAccessBindingBase;
        const auto& uav = i < kUnorderedAccessSlots ? (graphics ? pixelUavs[i] : computeUavs[i]) : nullptr;
        if (!uav) continue;
        Texture2D::Native& n = uav->texture()->native();
        // A UAV counts as written at every use, so the next use of its image, including by the
        // following dispatch, waits for this one.
        needed |= barriers.use(n.image, n.track, VK_IMAGE_LAYOUT_GENERAL, stageMask,
                               VK_ACCESS_2_SHADER_STORAGE_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT, true);
      }
    }
    return needed;
  }

  // Brings every stale packed input of the stage up to date before the draw or dispatch that
  // samples it.
  void expandInputs(ShaderStage stage) {
    for (auto& view : stages[stageIndex(stage)].srv) {
      if (view && view->texture()->native().expandedStale) expandPacked(*view->texture(), view->texture());
    }
  }

  // Zero marks an empty slot in the pipeline key.
  void uavFormats(const std::shared_ptr<UnorderedAccessView>* uavs, int out[kUnorderedAccessSlots]) {
    for (uint32_t i = 0; i < kUnorderedAccessSlots; ++i) out[i] = uavs[i] ? uavs[i]->texture()->desc().format : 0;
  }

  // Prepares a draw. It expands packed inputs, finds the pipeline, queues barriers and opens
  // rendering when needed, then sets dynamic state, descriptors and vertex buffers. Expansions and
  // barriers must come before vkCmdBeginRendering, since neither is recorded inside a scope.
  void commitGraphics() {
    constexpr const char* place = "Gpu::Context::draw";
    const auto& vs = shaders[stageIndex(ShaderStage::kVertex)];
    const auto& ps = shaders[stageIndex(ShaderStage::kPixel)];
    // A pixel shader may be absent; a vertex shader may not.
    if (!vs) throw System::Exception::fromMessage(place, "no vertex shader bound.");
    begin();
    expandInputs(ShaderStage::kVertex);
    expandInputs(ShaderStage::kPixel);

    // The largest sample count among the bound targets, at least 1, goes into the pipeline key.
    uint32_t samples = 1;
    for (uint32_t i = 0; i < targetCount; ++i) {
      if (targets[i]) samples = std::max(samples, targets[i]->texture()->desc().sample.count);
    }
    // The pipeline is looked up only after something in its key has changed.
    if (graphicsPipelineDirty || !graphicsPipeline) {
      GraphicsPipelineDesc d;
      d.vs = vs.get();
      d.ps = ps.get();
      d.topology = topology;
      d.blend = (blend ? blend : defaultBlend)->desc();
      d.rasterizer = (rasterizer ? rasterizer : defaultRasterizer)->desc();
      d.targetCount = targetCount;
      for (uint32_t i = 0; i < targetCount; ++i) d.targetFormats[i] = targets[i] ? targets[i]->texture()->desc().format : 0;
      d.sampleCount = samples;
      uavFormats(pixelUavs, d.uavFormats);
      graphicsPipeline = &core->pipelines->graphics(d);
      graphicsPipelineDirty = false;
    }
    const Pipeline& p = *graphicsPipeline;

    bool needed = trackShaderImages(p, true);
    // Queued barriers are flushed only outside a rendering scope, so a draw that needs one ends
    // the current scope; changed outputs need a new scope as well.
    if (needed || targetsChanged) endRendering();
    if (!rendering) {
      // The render area is the smallest extent among the targets: 1920x1080 and 1280x720 targets
      // give 1280x720.
      renderWidth = UINT32_MAX;
      renderHeight = UINT32_MAX;
      for (uint32_t i = 0; i < targetCount; ++i) {
        if (!targets[i]) continue;
        Texture2D& t = *targets[i]->texture();
        // Targets are marked as written each time, so any later use of a target after this scope
        // gets a barrier.
        barriers.use(t.native().image, t.native().track, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                     VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                     VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT, true);
        renderWidth = std::min(renderWidth, t.desc().width);
        renderHeight = std::min(renderHeight, t.desc().height);
        keep(targets[i]);
      }
      // E.g. a 0,0 640x480 viewport gives 640x480, and an empty one gives 1x1.
      if (renderWidth == UINT32_MAX) {  // no render target: the viewport's extent
        renderWidth = static_cast<uint32_t>(std::max(1.0f, viewport.topLeftX + viewport.width));
        renderHeight = static_cast<uint32_t>(std::max(1.0f, viewport.topLeftY + viewport.height));
      }
      barriers.flush(current.cmd);
      VkRenderingAttachmentInfo attachments[kRenderTargetSlots]{};
      for (uint32_t i = 0; i < targetCount; ++i) {
        attachments[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        attachments[i].imageView = targets[i] ? fromHandle<VkImageView>(targets[i]->handle()) : VK_NULL_HANDLE;
        attachments[i].imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        // LOAD and STORE keep the contents across scopes, since one frame's draws may open
        // several.
        attachments[i].loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        attachments[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
      }
      VkRenderingInfo info{VK_STRUCTURE_TYPE_RENDERING_INFO};
      info.renderArea = {{0, 0}, {renderWidth, renderHeight}};
      info.layerCount = 1;
      info.colorAttachmentCount = targetCount;
      info.pColorAttachments = attachments;
      vkCmdBeginRendering(current.cmd, &info);
      rendering = true;
      targetsChanged = false;
    }
    VkCommandBuffer c = current.cmd;
    // Binding is skipped when the same pipeline is already bound in this command buffer.
    if (boundGraphics != p.pipeline) {
      vkCmdBindPipeline(c, VK_PIPELINE_BIND_POINT_GRAPHICS, p.pipeline);
      boundGraphics = p.pipeline;
    }
    keep(vs);
    keep(ps);
    // Direct3D's viewport has y down from the top; a negative height gives Vulkan the same orientation.
    Viewport v = viewport;
    // A viewport with no area stands for the whole render area.
    if (v.width <= 0 || v.height <= 0) v = {0, 0, float(renderWidth), float(renderHeight), 0, 1};
    // E.g. top 0 and height 480 give Vulkan y 480 and height -480.
    VkViewport vp{v.topLeftX, v.topLeftY + v.height, v.width, -v.height, v.minDepth, v.maxDepth};
    vkCmdSetViewport(c, 0, 1, &vp);
    VkRect2D sc{{0, 0}, {renderWidth, renderHeight}};
    // Without scissor enabled, the scissor is the whole render area.
    if ((rasterizer ? rasterizer : defaultRasterizer)->desc().scissorEnable) {
      // The rectangle is clamped into the render area and to a size of at least zero: left 50 and
      // right 20 give width 0.
      int32_t l = std::clamp<int32_t>(scissor.left, 0, int32_t(renderWidth));
      int32_t t = std::clamp<int32_t>(scissor.top, 0, int32_t(renderHeight));
      int32_t r = std::clamp<int32_t>(scissor.right, l, int32_t(renderWidth));
      int32_t b = std::clamp<int32_t>(scissor.bottom, t, int32_t(renderHeight));
      sc = {{l, t}, {uint32_t(r - l), uint32_t(b - t)}};
    }
    vkCmdSetScissor(c, 0, 1, &sc);
    vkCmdSetBlendConstants(c, blendFactor);
    pushDescriptors(VK_PIPELINE_BIND_POINT_GRAPHICS, p, true);

    // Only slots that the vertex shader's input layout reads are bound; an unused slot may stay
    // empty, but a used one must be bound.
    const std::vector<InputElement>& layout = vs->inputLayout();
    for (uint32_t slot = 0; slot < kVertexBufferSlots; ++slot) {
      bool used = std::any_of(layout.begin(), layout.end(), [&](auto& e) { return e.inputSlot == slot; });
      if (!used) continue;
      const VertexBinding& vb = vertexBuffers[slot];
      if (!vb.buffer) throw System::Exception::fromFormat(place, "vertex buffer not bound.", L"slot = %u", slot);
      // Vertex data is copied per version, as constant buffers are, at a 16-byte alignment; the
      // binding's offset is added to the copy's place.
      UploadRing::Allocation a = upload(*vb.buffer, 16);
      VkDeviceSize offset = a.offset + vb.offset;
      VkDeviceSize stride = vb.stride;
      // The stride comes from the binding here, not from the pipeline key.
      vkCmdBindVertexBuffers2(c, slot, 1, &a.buffer, &offset, nullptr, &stride);
    }
  }

  // Prepares a dispatch: it ends rendering, expands packed inputs, finds the compute pipeline for
  // the bound UAV formats, flushes its barriers and pushes descriptors.
  void commitCompute() {
    const auto& cs = shaders[stageIndex(ShaderStage::kCompute)];
    if (!cs) throw System::Exception::fromMessage("Gpu::Context::dispatch", "no compute shader bound.");
    begin();
    // A dispatch cannot be recorded inside a rendering scope.
    endRendering();
    expandInputs(ShaderStage::kCompute);
    int formats[kUnorderedAccessSlots];
    uavFormats(computeUavs, formats);
    // Compute pipelines are looked up at every dispatch, with no changed flag.
    const Pipeline& p = core->pipelines->compute(*cs, formats);
    trackShaderImages(p, false);
    barriers.flush(current.cmd);
    if (boundCompute != p.pipeline) {
      vkCmdBindPipeline(current.cmd, VK_PIPELINE_BIND_POINT_COMPUTE, p.pipeline);
      boundCompute = p.pipeline;
    }
    keep(cs);
    pushDescriptors(VK_PIPELINE_BIND_POINT_COMPUTE, p, false);
  }

  // Readies a texture for a transfer that reads or writes it; readAndWrite: one copy does both (a region copied
  // within the texture), for which Vulkan wants the general layout.
  void transfer(const std::shared_ptr<Texture2D>& t, bool write, bool readAndWrite = false) {
    Texture2D::Native& n = t->native();
    // With no image there is nothing to order; such a texture is then not kept either.
    if (n.image == VK_NULL_HANDLE) return;
    VkImageLayout layout = readAndWrite ? VK_IMAGE_LAYOUT_GENERAL
                           : write      ? VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL
                                        : VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    // E.g. a plain write asks for TRANSFER_WRITE in TRANSFER_DST_OPTIMAL; a copy within one
    // texture asks for both accesses in GENERAL.
    VkAccessFlags2 access = (write || readAndWrite ? VK_ACCESS_2_TRANSFER_WRITE_BIT : 0) |
                            (!write || readAndWrite ? VK_ACCESS_2_TRANSFER_READ_BIT : 0);
    write = write || readAndWrite;
    barriers.use(n.image, n.track, layout, VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, access, write);
    // A transfer write to a packed texture leaves its expanded copy out of date until the next
    // shader use expands it again.
    if (write && n.format->emulation == Emulation::kPacked422) n.expandedStale = true;
    keep(t);
  }

  // Copies rows of data into the ring and records the copy into the image region.
  void uploadRegion(const std::shared_ptr<Texture2D>& t, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                    const void* data, uint32_t rowPitch) {
    Texture2D::Native& n = t->native();
    // x and w are in stored texels: for packed 4:2:2, callers pass half the pixel width.
    uint32_t rowBytes = w * n.format->bytesPerTexel;
    // The copy starts on a multiple of the texel size and of at least 4 bytes: a 2-byte format
    // gets 4, an 8-byte one 8.
    UploadRing::Allocation a = ring->allocate(VkDeviceSize(rowBytes) * h, std::max<uint32_t>(n.format->bytesPerTexel, 4));
    for (uint32_t row = 0; row < h; ++row) {
      // Rows sit tight in the ring (bufferRowLength stays 0), whatever the caller's pitch.
      copyRow(static_cast<uint8_t*>(a.data) + size_t(row) * rowBytes, data, row, rowPitch, rowBytes);
    }
    VkCommandBuffer c = cmd();
    endRendering();
    transfer(t, true);
    barriers.flush(c);
    VkBufferImageCopy region{};
    region.bufferOffset = a.offset;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageOffset = {int32_t(x), int32_t(y), 0};
    region.imageExtent = {w, h, 1};
    vkCmdCopyBufferToImage(c, a.buffer, n.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    stamp(PassTimer::kUpload);
  }
};

// Creates the command pool, the timeline, the upload ring and the defaults for an unbound blend
// state, rasterizer and sampler, and loads the packed 4:2:2 expansion shader.
Context::Context(std::shared_ptr<DeviceCore> core) : s_(std::make_unique<State>()) {
  constexpr const char* place = "Gpu::Context::Context";
  s_->core = std::move(core);
  VkDevice device = s_->core->device;
  // One pool serves every thread: recording only happens under the context's mutex, which is the external
  // synchronisation Vulkan asks of a pool.
  VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  pool.queueFamilyIndex = s_->core->queueFamily;
  throwIfFailed(vkCreateCommandPool(device, &pool, nullptr, &s_->pool), "vkCreateCommandPool", place);
  VkSemaphoreTypeCreateInfo type{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
  // The timeline starts at 0, matching submitted.
  type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
  VkSemaphoreCreateInfo sem{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, &type};
  throwIfFailed(vkCreateSemaphore(device, &sem, nullptr, &s_->timeline), "vkCreateSemaphore", place);
  s_->ring = std::make_unique<UploadRing>(*s_->core);

  BlendDesc blend;
  s_->defaultBlend = std::make_shared<BlendState>(blend, s_->core->nextId());
  RasterizerDesc raster;
  s_->defaultRasterizer = std::make_shared<RasterizerState>(raster, s_->core->nextId());
  VkSamplerCreateInfo si{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
  si.magFilter = VK_FILTER_LINEAR;
  si.minFilter = VK_FILTER_LINEAR;
  si.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
  si.addressModeU = si.addressModeV = si.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  // No LOD clamp, so every mip level can be sampled.
  si.maxLod = VK_LOD_CLAMP_NONE;
  VkSampler sampler = VK_NULL_HANDLE;
  throwIfFailed(vkCreateSampler(device, &si, nullptr, &sampler), "vkCreateSampler", place);
  s_->defaultSampler = std::make_shared<SamplerState>(s_->core, SamplerDesc{}, s_->core->nextId(), toHandle(sampler));

  // Reflection runs before the semantic decorations are stripped, so it still reads them.
  SpirvModule module;
  module.parse(Shaders::ExpandPacked422_cs.data(), Shaders::ExpandPacked422_cs.size());
  ShaderReflection reflection = module.reflect();
  module.stripSemanticDecorations();
  s_->expandShader = std::make_shared<Shader>(s_->core, s_->core->nextId(), reflection, module.words(),
                                              std::vector<InputElement>{},
                                              ShaderNames::find(Shaders::ExpandPacked422_cs.data()));
}

// finish submits and waits; vkDeviceWaitIdle also covers the case where finish threw, before
// anything is destroyed.
Context::~Context() {
  try {
    finish();
  } catch (const std::exception&) {
    // logged by the builder; the context is going away regardless
  }
  vkDeviceWaitIdle(s_->core->device);
  // Dropping the batches releases the objects they kept; their command buffers go with the pool.
  s_->inFlight.clear();
  s_->ring.reset();
  s_->timer.reset();
  vkDestroySemaphore(s_->core->device, s_->timeline, nullptr);
  vkDestroyCommandPool(s_->core->device, s_->pool, nullptr);
}

// Recursive, so a public method holding the lock can call another (takePassTimes calls finish).
std::unique_lock<std::recursive_mutex> Context::lock() { return std::unique_lock<std::recursive_mutex>(s_->mutex); }

// The pixel UAVs are emptied too: the UAV range starts at count with no views.
void Context::setRenderTargets(uint32_t count, const std::shared_ptr<RenderTargetView>* views) {
  setRenderTargetsAndUnorderedAccessViews(count, views, count, 0, nullptr);
}

// Replaces every render target and pixel UAV at once; slots past count and outside the UAV range
// become empty.
void Context::setRenderTargetsAndUnorderedAccessViews(uint32_t count, const std::shared_ptr<RenderTargetView>* views,
                                                      uint32_t uavStart, uint32_t uavCount,
                                                      const std::shared_ptr<UnorderedAccessView>* uavs) {
  auto guard = lock();
  State& s = *s_;
  count = std::min(count, kRenderTargetSlots);
  bool changed = count != s.targetCount;
  for (uint32_t i = 0; i < kRenderTargetSlots; ++i) {
    std::shared_ptr<RenderTargetView> v = i < count && views ? views[i] : nullptr;
    if (v != s.targets[i]) changed = true;
    s.targets[i] = std::move(v);
  }
  s.targetCount = count;
  for (uint32_t i = 0; i < kUnorderedAccessSlots; ++i) {
    std::shared_ptr<UnorderedAccessView> u =
        i >= uavStart && i - uavStart < uavCount && uavs ? uavs[i - uavStart] : nullptr;
    if (u != s.pixelUavs[i]) changed = true;
    s.pixelUavs[i] = std::move(u);
  }
  // An unchanged binding leaves the inputs and the open rendering scope as they are.
  if (!changed) return;
  // Direct3D unbinds a resource from the input slots when it is bound for output.
  for (uint32_t i = 0; i < count; ++i) {
    if (s.targets[i]) s.unbindInputs(s.targets[i]->texture().get());
  }
  for (auto& u : s.pixelUavs) {
    if (u) s.unbindInputs(u->texture().get());
  }
  s.targetsChanged = true;
  s.graphicsPipelineDirty = true;
}

// The third argument is ignored. The factor is dynamic state set at each draw, so only a new state
// object marks the pipeline.
void Context::setBlendState(const std::shared_ptr<BlendState>& state, const float factor[4], uint32_t) {
  auto guard = lock();
  if (state != s_->blend) {
    s_->blend = state;
    s_->graphicsPipelineDirty = true;
  }
  const float ones[4] = {1, 1, 1, 1};
  std::memcpy(s_->blendFactor, factor ? factor : ones, sizeof(s_->blendFactor));
}

void Context::setRasterizerState(const std::shared_ptr<RasterizerState>& state) {
  auto guard = lock();
  if (state == s_->rasterizer) return;
  s_->rasterizer = state;
  s_->graphicsPipelineDirty = true;
}

// Viewport and scissor are dynamic state, set at each draw, so neither marks the pipeline.
void Context::setViewport(const Viewport& viewport) {
  auto guard = lock();
  s_->viewport = viewport;
}

void Context::setScissorRect(const Rect& rect) {
  auto guard = lock();
  s_->scissor = rect;
}

void Context::setPrimitiveTopology(Topology topology) {
  auto guard = lock();
  if (topology == s_->topology) return;
  s_->topology = topology;
  s_->graphicsPipelineDirty = true;
}

// Null arrays empty the slots; strides and offsets default to 0. Nothing is marked, since strides
// are set at each draw.
void Context::setVertexBuffers(uint32_t start, uint32_t count, const std::shared_ptr<Buffer>* buffers,
                               const uint32_t* strides, const uint32_t* offsets) {
  auto guard = lock();
  count = clampedCount(start, count, kVertexBufferSlots);
  for (uint32_t i = 0; i < count; ++i) {
    s_->vertexBuffers[start + i] = {buffers ? buffers[i] : nullptr, strides ? strides[i] : 0, offsets ? offsets[i] : 0};
  }
}

// A shader of another stage is refused with a warning and leaves the slot as it was; a compute
// shader change marks no graphics pipeline.
void Context::setShader(ShaderStage stage, const std::shared_ptr<Shader>& shader) {
  auto guard = lock();
  auto& slot = s_->shaders[stageIndex(stage)];
  if (shader == slot) return;
  if (shader && shader->stage() != stage) {
    System::Log::warn("Gpu::Context::setShader", "shader of another stage ignored");
    return;
  }
  slot = shader;
  if (stage != ShaderStage::kCompute) s_->graphicsPipelineDirty = true;
}

void Context::setShaderResources(ShaderStage stage, uint32_t start, uint32_t count,
                                 const std::shared_ptr<ShaderResourceView>* views) {
  auto guard = lock();
  count = clampedCount(start, count, kShaderResourceSlots);
  for (uint32_t i = 0; i < count; ++i) {
    std::shared_ptr<ShaderResourceView> v = views ? views[i] : nullptr;
    // Direct3D refuses an input that is bound for output.
    if (v && s_->boundForOutput(v->texture().get())) {
      System::Log::verbose("Gpu::Context::setShaderResources", "resource still bound for output; slot t%u set to null",
                           start + i);
      v.reset();
    }
    s_->stages[stageIndex(stage)].srv[start + i] = std::move(v);
  }
}

// A null array empties the slots; an empty slot samples with the default sampler.
void Context::setSamplers(ShaderStage stage, uint32_t start, uint32_t count,
                          const std::shared_ptr<SamplerState>* samplers) {
  auto guard = lock();
  count = clampedCount(start, count, kSamplerSlots);
  for (uint32_t i = 0; i < count; ++i) s_->stages[stageIndex(stage)].samplers[start + i] = samplers ? samplers[i] : nullptr;
}

void Context::setConstantBuffers(ShaderStage stage, uint32_t start, uint32_t count,
                                 const std::shared_ptr<Buffer>* buffers) {
  auto guard = lock();
  count = clampedCount(start, count, kConstantBufferSlots);
  for (uint32_t i = 0; i < count; ++i) s_->stages[stageIndex(stage)].cbs[start + i] = buffers ? buffers[i] : nullptr;
}

// Binding a UAV removes its texture from every shader-resource slot of every stage.
void Context::setComputeUnorderedAccessViews(uint32_t start, uint32_t count,
                                             const std::shared_ptr<UnorderedAccessView>* uavs) {
  auto guard = lock();
  count = clampedCount(start, count, kUnorderedAccessSlots);
  for (uint32_t i = 0; i < count; ++i) {
    std::shared_ptr<UnorderedAccessView> u = uavs ? uavs[i] : nullptr;
    if (u) s_->unbindInputs(u->texture().get());
    s_->computeUavs[start + i] = std::move(u);
  }
}

// Returns the bindings to their defaults; the blend factor, the scissor and the commands recorded
// so far stay.
void Context::clearState() {
  auto guard = lock();
  State& s = *s_;
  s.endRendering();
  for (auto& sh : s.shaders) sh.reset();
  for (auto& vb : s.vertexBuffers) vb = VertexBinding{};
  for (auto& st : s.stages) st = StageBindings{};
  for (auto& t : s.targets) t.reset();
  for (auto& u : s.pixelUavs) u.reset();
  for (auto& u : s.computeUavs) u.reset();
  s.targetCount = 0;
  s.blend.reset();
  s.rasterizer.reset();
  s.topology = kTopologyUndefined;
  s.viewport = Viewport{};
  s.targetsChanged = true;
  s.graphicsPipelineDirty = true;
}

// A copy of the bound part of Context::State, made by saveState and put back by restoreState.
struct Context::BoundState {
  std::shared_ptr<Shader> shaders[3];
  Topology topology;
  VertexBinding vertexBuffers[kVertexBufferSlots];
  std::shared_ptr<BlendState> blend;
  float blendFactor[4];
  std::shared_ptr<RasterizerState> rasterizer;
  Viewport viewport;
  Rect scissor;
  std::shared_ptr<RenderTargetView> targets[kRenderTargetSlots];
  uint32_t targetCount;
  std::shared_ptr<UnorderedAccessView> pixelUavs[kUnorderedAccessSlots];
  std::shared_ptr<UnorderedAccessView> computeUavs[kUnorderedAccessSlots];
  StageBindings stages[3];
};

// Copies shared pointers, so the saved shaders, views and buffers stay alive as long as the saved
// state does.
std::shared_ptr<Context::BoundState> Context::saveState() {
  auto guard = lock();
  const State& s = *s_;
  auto saved = std::make_shared<BoundState>();
  std::copy(std::begin(s.shaders), std::end(s.shaders), saved->shaders);
  saved->topology = s.topology;
  std::copy(std::begin(s.vertexBuffers), std::end(s.vertexBuffers), saved->vertexBuffers);
  saved->blend = s.blend;
  std::copy(std::begin(s.blendFactor), std::end(s.blendFactor), saved->blendFactor);
  saved->rasterizer = s.rasterizer;
  saved->viewport = s.viewport;
  saved->scissor = s.scissor;
  std::copy(std::begin(s.targets), std::end(s.targets), saved->targets);
  saved->targetCount = s.targetCount;
  std::copy(std::begin(s.pixelUavs), std::end(s.pixelUavs), saved->pixelUavs);
  std::copy(std::begin(s.computeUavs), std::end(s.computeUavs), saved->computeUavs);
  std::copy(std::begin(s.stages), std::end(s.stages), saved->stages);
  return saved;
}

void Context::restoreState(const BoundState& saved) {
  auto guard = lock();
  State& s = *s_;
  std::copy(std::begin(saved.shaders), std::end(saved.shaders), s.shaders);
  s.topology = saved.topology;
  std::copy(std::begin(saved.vertexBuffers), std::end(saved.vertexBuffers), s.vertexBuffers);
  s.blend = saved.blend;
  std::copy(std::begin(saved.blendFactor), std::end(saved.blendFactor), s.blendFactor);
  s.rasterizer = saved.rasterizer;
  s.viewport = saved.viewport;
  s.scissor = saved.scissor;
  // Rendering is begun again only when the outputs differ: each new begin loads and stores the targets.
  if (saved.targetCount != s.targetCount || !std::equal(std::begin(saved.targets), std::end(saved.targets), s.targets) ||
      !std::equal(std::begin(saved.pixelUavs), std::end(saved.pixelUavs), s.pixelUavs)) {
    s.targetsChanged = true;
  }
  std::copy(std::begin(saved.targets), std::end(saved.targets), s.targets);
  s.targetCount = saved.targetCount;
  std::copy(std::begin(saved.pixelUavs), std::end(saved.pixelUavs), s.pixelUavs);
  std::copy(std::begin(saved.computeUavs), std::end(saved.computeUavs), s.computeUavs);
  std::copy(std::begin(saved.stages), std::end(saved.stages), s.stages);
  // The pipeline is looked up again whatever was restored.
  s.graphicsPipelineDirty = true;
}

void Context::draw(uint32_t vertexCount, uint32_t startVertex) { drawInstanced(vertexCount, 1, startVertex, 0); }

void Context::drawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex,
                            uint32_t startInstance) {
  auto guard = lock();
  // commitGraphics has opened the command buffer, so current.cmd is valid here.
  s_->commitGraphics();
  vkCmdDraw(s_->current.cmd, vertexCount, instanceCount, startVertex, startInstance);
  const auto& ps = s_->shaders[stageIndex(ShaderStage::kPixel)];
  // The stamp is named after the pixel shader, or the vertex shader when there is none.
  s_->stamp(PassTimer::kDraw, ps ? ps : s_->shaders[stageIndex(ShaderStage::kVertex)]);
}

void Context::dispatch(uint32_t x, uint32_t y, uint32_t z) {
  auto guard = lock();
  s_->commitCompute();
  vkCmdDispatch(s_->current.cmd, x, y, z);
  s_->stamp(PassTimer::kDispatch, s_->shaders[stageIndex(ShaderStage::kCompute)]);
}

// Copies only when size, format and sample count match and the source is not a CPU-read texture;
// copySubresourceRegion then copies the whole source to 0,0.
void Context::copyResource(const std::shared_ptr<Texture2D>& dst, const std::shared_ptr<Texture2D>& src) {
  if (!dst || !src) return;
  const Texture2DDesc& d = dst->desc();
  const Texture2DDesc& s = src->desc();
  if (d.width != s.width || d.height != s.height || d.format != s.format || src->desc().cpuRead ||
      d.sample.count != s.sample.count) {
    System::Log::warn("Gpu::Context::copyResource", "textures differ in size, format or kind; nothing copied");
    return;
  }
  copySubresourceRegion(dst, 0, 0, src, nullptr);
}

// Copies a box of src to x, y of dst, clipped to both. A CPU-read destination receives the copy in
// its buffer, and map waits for it through pendingValue.
void Context::copySubresourceRegion(const std::shared_ptr<Texture2D>& dst, uint32_t x, uint32_t y,
                                    const std::shared_ptr<Texture2D>& src, const Box* box) {
  constexpr const char* place = "Gpu::Context::copySubresourceRegion";
  if (!dst || !src || src->desc().cpuRead) return;
  auto guard = lock();
  State& s = *s_;
  const Texture2DDesc& sd = src->desc();
  const Texture2DDesc& dd = dst->desc();
  Box b = box ? *box : Box{0, 0, 0, sd.width, sd.height, 1};
  // Compatibility is judged by texel size and sample count, not by the format itself.
  if (dst->native().format->bytesPerTexel != src->native().format->bytesPerTexel ||
      sd.sample.count != dd.sample.count) {
    System::Log::warn(place, "incompatible textures; nothing copied");
    return;
  }
  // Only the part inside both textures is copied.
  b.right = std::min(b.right, sd.width);
  b.bottom = std::min(b.bottom, sd.height);
  if (b.left >= b.right || b.top >= b.bottom || x >= dd.width || y >= dd.height) return;
  // E.g. a source box of 0 to 100 into a 64-wide destination at x 40 copies 24 columns.
  uint32_t w = std::min(b.right - b.left, dd.width - x);
  uint32_t h = std::min(b.bottom - b.top, dd.height - y);
  if (src->native().format->emulation == Emulation::kPacked422) {
    // Pairs of pixels are one stored texel.
    if (((b.left | x | w) & 1) != 0 && w != sd.width) {
      System::Log::warn(place, "packed 4:2:2 regions start and end on even columns; nothing copied");
      return;
    }
    b.left /= 2;
    x /= 2;
    // Columns become stored texels: a whole odd width of 5 pixels needs 3.
    w = (w + 1) / 2;
  }
  VkCommandBuffer c = s.cmd();
  s.endRendering();
  // A copy within one texture uses the general layout at both ends.
  const bool within = src == dst;
  s.transfer(src, false, within);
  // A CPU-read destination is written through its buffer, and the image copy path is skipped.
  if (dd.cpuRead) {
    s.barriers.flush(c);
    Texture2D::Native& dn = dst->native();
    VkBufferImageCopy region{};
    uint32_t bpp = dn.format->bytesPerTexel;
    // The buffer holds rowPitch bytes per row: rowPitch 256, 4-byte texels, x 3 and y 2 give
    // offset 524.
    region.bufferOffset = VkDeviceSize(y) * dn.rowPitch + VkDeviceSize(x) * bpp;
    // In texels: rowPitch 256 at 4 bytes gives 64.
    region.bufferRowLength = dn.rowPitch / bpp;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageOffset = {int32_t(b.left), int32_t(b.top), 0};
    region.imageExtent = {w, h, 1};
    vkCmdCopyImageToBuffer(c, src->native().image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, dn.buffer, 1, &region);
    s.stamp(PassTimer::kReadBack);
    // The CPU copy is ready once this command buffer finishes, which signals submitted + 1; map
    // waits for that value.
    dn.pendingValue = s.submitted + 1;
    s.keep(dst);
    return;
  }
  // For a copy within one texture, the source transfer already covers the write.
  if (!within) s.transfer(dst, true);
  s.barriers.flush(c);
  VkImageCopy region{};
  region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.dstSubresource = region.srcSubresource;
  region.srcOffset = {int32_t(b.left), int32_t(b.top), 0};
  region.dstOffset = {int32_t(x), int32_t(y), 0};
  region.extent = {w, h, 1};
  vkCmdCopyImage(c, src->native().image, within ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                 dst->native().image, within ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                 &region);
  s.stamp(PassTimer::kCopy);
}

// The destination must be single-sampled and match the source's size and format; a single-sampled
// source is copied instead of resolved.
void Context::resolveSubresource(const std::shared_ptr<Texture2D>& dst, const std::shared_ptr<Texture2D>& src) {
  if (!dst || !src) return;
  const Texture2DDesc& d = dst->desc();
  const Texture2DDesc& s = src->desc();
  if (d.width != s.width || d.height != s.height || d.format != s.format || d.sample.count != 1 || d.cpuRead) {
    System::Log::warn("Gpu::Context::resolveSubresource", "textures do not match; nothing resolved");
    return;
  }
  if (s.sample.count <= 1) {
    copyResource(dst, src);
    return;
  }
  auto guard = lock();
  VkCommandBuffer c = s_->cmd();
  s_->endRendering();
  s_->transfer(src, false);
  s_->transfer(dst, true);
  s_->barriers.flush(c);
  VkImageResolve region{};
  region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.dstSubresource = region.srcSubresource;
  // The whole texture, from the origin.
  region.extent = {d.width, d.height, 1};
  vkCmdResolveImage(c, src->native().image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, dst->native().image,
                    VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
  s_->stamp(PassTimer::kResolve);
}

// Clears mip 0, layer 0 of the view's texture with a transfer clear outside any rendering scope.
void Context::clearRenderTargetView(const std::shared_ptr<RenderTargetView>& view, const float color[4]) {
  if (!view) return;
  auto guard = lock();
  const auto& t = view->texture();
  VkCommandBuffer c = s_->cmd();
  s_->endRendering();
  s_->transfer(t, true);
  s_->barriers.flush(c);
  VkClearColorValue value = clearValue(*t->native().format, color);
  VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  vkCmdClearColorImage(c, t->native().image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &value, 1, &range);
  s_->stamp(PassTimer::kClear);
}

void Context::clearUnorderedAccessViewFloat(const std::shared_ptr<UnorderedAccessView>& view, const float values[4]) {
  if (!view) return;
  auto guard = lock();
  const auto& t = view->texture();
  VkCommandBuffer c = s_->cmd();
  s_->endRendering();
  s_->transfer(t, true);
  s_->barriers.flush(c);
  // An unordered-access clear writes the values to the channels as they are stored.
  const FormatInfo& f = *t->native().format;
  VkClearColorValue value = clearValue(f, values);
  // For alpha-only formats, the stored channel takes the first value rather than the alpha that
  // clearValue picked.
  if (f.emulation == Emulation::kAlphaOnly) value.float32[0] = values[0];
  VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  vkCmdClearColorImage(c, t->native().image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &value, 1, &range);
  s_->stamp(PassTimer::kClear);
}

// Does nothing for null data, CPU-read or multisampled textures, or a box that is empty after
// clipping to the texture.
void Context::updateSubresource(const std::shared_ptr<Texture2D>& texture, const Box* box, const void* data,
                                uint32_t rowPitch) {
  if (!texture || !data || texture->desc().cpuRead || texture->desc().sample.count > 1) return;
  auto guard = lock();
  const Texture2DDesc& d = texture->desc();
  Box b = box ? *box : Box{0, 0, 0, d.width, d.height, 1};
  b.right = std::min(b.right, d.width);
  b.bottom = std::min(b.bottom, d.height);
  if (b.left >= b.right || b.top >= b.bottom) return;
  uint32_t x = b.left, w = b.right - b.left;
  if (texture->native().format->emulation == Emulation::kPacked422) {
    // E.g. x 6 and w 5 become texel 3 and width 3.
    x /= 2;
    w = (w + 1) / 2;
  }
  s_->uploadRegion(texture, x, b.top, w, b.bottom - b.top, data, rowPitch);
}

// Replaces the CPU contents and bumps the version; draws already recorded keep their uploaded
// copy.
void Context::updateSubresource(const std::shared_ptr<Buffer>& buffer, const void* data) {
  if (!buffer || !data) return;
  auto guard = lock();
  buffer->update(data);
}

// Returns the timeline value at which the staging texture's copies are done, submitting when that
// value is still being recorded; 0 for a texture that is not CPU-read.
uint64_t Context::submitCopies(const std::shared_ptr<Texture2D>& staging) {
  if (!staging || !staging->desc().cpuRead) return 0;
  auto guard = lock();
  const uint64_t value = staging->native().pendingValue;
  if (value > s_->submitted) s_->submit();
  return value;
}

// Takes no lock: complete reads only the device and the timeline.
bool Context::isComplete(uint64_t submission) const { return s_->complete(submission); }

// Waits outside the lock, so other threads can record meanwhile; a failed submit or wait is
// reported as device removal.
Result Context::map(const std::shared_ptr<Texture2D>& staging, MappedSubresource* out) {
  if (!staging || !staging->desc().cpuRead || !out) return kInvalidArgument;
  Texture2D::Native& n = staging->native();
  try {
    const uint64_t value = submitCopies(staging);
    if (value > 0) s_->waitSubmitted(value);
  } catch (const std::exception&) {
    return kDeviceRemoved;
  }
  out->data = n.mapped;
  out->rowPitch = n.rowPitch;
  // Covers all rows: rowPitch 256 at height 4 gives 1024.
  out->depthPitch = n.rowPitch * staging->desc().height;
  return kOk;
}

// Nothing to undo: map only waited.
void Context::unmap(const std::shared_ptr<Texture2D>&) {}

// Hands out the CPU contents; writes through them count only after unmap bumps the version, since
// uploads are matched by version.
Result Context::map(const std::shared_ptr<Buffer>& buffer, MappedSubresource* out) {
  if (!buffer || !out) return kInvalidArgument;
  auto guard = lock();
  out->data = buffer->mutableData();
  out->rowPitch = buffer->desc().byteWidth;
  out->depthPitch = buffer->desc().byteWidth;
  return kOk;
}

void Context::unmap(const std::shared_ptr<Buffer>& buffer) {
  if (!buffer) return;
  auto guard = lock();
  buffer->touch();
}

// Returns the last submission's value, an earlier one when nothing was recording.
uint64_t Context::flush() {
  auto guard = lock();
  s_->submit();
  return s_->submitted;
}

// Waits without the lock. A value past everything submitted causes a submit and is then lowered to
// the last submission.
void Context::waitFor(uint64_t submission) {
  if (submission == 0) return;
  {
    auto guard = lock();
    if (submission > s_->submitted) s_->submit();
    submission = std::min(submission, s_->submitted);
  }
  s_->waitSubmitted(submission);
  auto guard = lock();
  s_->retire();
}

// Retires first, so finished batches' chunks are back in the ring before it is trimmed; returns
// the bytes the ring keeps.
uint64_t Context::trimUploads(uint64_t keep) {
  auto guard = lock();
  s_->retire();
  s_->ring->trim(keep);
  return s_->ring->keptBytes();
}

uint64_t Context::keptUploadBytes() {
  auto guard = lock();
  return s_->ring->keptBytes();
}

uint64_t Context::uploadedBytes() {
  auto guard = lock();
  return s_->ring->allocatedBytes();
}

// Counts the batches still running after retiring finished ones.
size_t Context::submissionsInFlight() {
  auto guard = lock();
  s_->retire();
  return s_->inFlight.size();
}

// Submits what is recorded, waits for the last submission and retires every batch.
void Context::finish() {
  auto guard = lock();
  s_->submit();
  if (s_->submitted > 0) s_->waitFor(s_->submitted);
}

// Fails only when timing is turned on without device support; turning it off keeps the timer for
// later use.
bool Context::setPassTiming(bool on) {
  auto guard = lock();
  if (on && !s_->timer) {
    if (!PassTimer::supported(*s_->core)) return false;
    s_->timer = std::make_unique<PassTimer>(*s_->core);
  }
  // Takes effect from the next command buffer: one is timed whole or not at all.
  s_->timing = on;
  return true;
}

// finish first, so that every timed command buffer has retired and its times have been collected.
std::vector<PassTime> Context::takePassTimes() {
  auto guard = lock();
  finish();
  return s_->timer ? s_->timer->take() : std::vector<PassTime>{};
}

// Gives a new texture its first contents: CPU-read textures are written in their mapped memory,
// and others get an upload or a zero clear.
void Context::initializeTexture(const std::shared_ptr<Texture2D>& texture, const SubresourceData* initial) {
  auto guard = lock();
  Texture2D::Native& n = texture->native();
  const Texture2DDesc& d = texture->desc();
  if (d.cpuRead) {
    // An overwritten CPU-read texture without data keeps its memory as it is.
    if (d.overwritten && !(initial && initial->data)) return;
    for (uint32_t row = 0; row < d.height; ++row) {
      uint8_t* target = static_cast<uint8_t*>(n.mapped) + size_t(row) * n.rowPitch;
      // With data, only a row's texel bytes are written and its padding is left; without data, the
      // whole pitch is zeroed.
      uint32_t bytes = n.storageWidth * n.format->bytesPerTexel;
      if (initial && initial->data) {
        copyRow(target, initial->data, row, initial->rowPitch, bytes);
      } else {
        std::memset(target, 0, n.rowPitch);
      }
    }
    return;
  }
  if (initial && initial->data) {
    // storageWidth is already in stored texels, so no halving is needed for packed textures.
    s_->uploadRegion(texture, 0, 0, n.storageWidth, d.height, initial->data, initial->rowPitch);
    return;
  }
  // New textures start out zero, as Direct3D's do, rather than with whatever the memory (or a texture of the pool)
  // held; one whose creator overwrites it whole needs no clear.
  if (d.overwritten) return;
  VkCommandBuffer c = s_->cmd();
  s_->endRendering();
  s_->transfer(texture, true);
  s_->barriers.flush(c);
  VkClearColorValue zero{};
  VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  vkCmdClearColorImage(c, n.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
  s_->stamp(PassTimer::kClear);
}

}  // namespace Gpu
