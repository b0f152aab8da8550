#pragma once

#include <vulkan/vulkan.h>

#include <vector>

namespace Gpu {

// What the GPU last did with an image: its layout and the accesses since the last barrier.
struct ImageTrack {
  VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
  VkPipelineStageFlags2 stages = VK_PIPELINE_STAGE_2_NONE;
  VkAccessFlags2 access = VK_ACCESS_2_NONE;
  bool written = false;
};

// Collects the image barriers that Direct3D 11 inserts by itself: a change of layout, or any write after or before
// another access, waits for the earlier accesses; reads that follow reads in the same layout need none.
class BarrierTracker {
 public:
  // Notes a use; returns true when it needs a barrier (queued until flush).
  bool use(VkImage image, ImageTrack& track, VkImageLayout layout, VkPipelineStageFlags2 stage, VkAccessFlags2 access,
           bool write);
  bool pending() const { return !barriers_.empty(); }
  void flush(VkCommandBuffer cmd);

 private:
  std::vector<VkImageMemoryBarrier2> barriers_;
};

}  // namespace Gpu
