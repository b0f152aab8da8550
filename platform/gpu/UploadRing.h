#pragma once

#include <vulkan/vulkan.h>

#include <memory>
#include <vector>

#include "platform/gpu/Types.h"

namespace Gpu {

class DeviceCore;

// Host-visible memory for what the CPU hands to the GPU: constant and vertex buffer versions and texture uploads.
// Space is taken linearly from chunks; each submission takes the chunks it used and gives them back when the GPU
// has finished with it. Chunks are kept for reuse up to a bound, also those made for an upload larger than a
// chunk (a whole picture), so that a picture uploaded every frame reuses memory instead of faulting in new pages.
// A kept chunk that no submission has used through the last kStaleReturns returns goes: a still picture uploaded
// once holds no picture-sized chunk for the rest of the session.
class UploadRing {
 public:
  struct Allocation {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceSize offset = 0;
    void* data = nullptr;
  };
  struct Chunk {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint8_t* data = nullptr;
    VkDeviceSize size = 0;
    VkDeviceSize used = 0;
    uint64_t returnedAt = 0;  // the ring's return count when it came back
  };
  using Chunks = std::vector<std::unique_ptr<Chunk>>;

  static constexpr VkDeviceSize kKeptBytes = VkDeviceSize{64} << 20;
  static constexpr uint64_t kStaleReturns = 64;

  explicit UploadRing(DeviceCore& core, VkDeviceSize chunkSize = 1 << 20);
  ~UploadRing();

  // Throws System::Exception (fromHResult) when memory runs out.
  Allocation allocate(VkDeviceSize size, VkDeviceSize alignment);
  // The chunks of the submission being closed.
  Chunks takeUsed();
  // Chunks of a finished submission come back for reuse.
  void giveBack(Chunks chunks);
  // Destroys kept chunks, those no submission used for longest first, until at most keep bytes (or one chunk's
  // size, which any submission takes, if that is more) are kept.
  void trim(VkDeviceSize keep);
  VkDeviceSize keptBytes() const { return freeBytes_; }
  // The bytes of every allocation so far: the difference over a frame is what that frame uploaded.
  uint64_t allocatedBytes() const { return allocated_; }

 private:
  void destroy(Chunk& chunk);
  DeviceCore& core_;
  VkDeviceSize chunkSize_;
  Chunks used_;
  Chunks free_;
  VkDeviceSize freeBytes_ = 0;
  uint64_t returns_ = 0;
  uint64_t allocated_ = 0;
};

}  // namespace Gpu
