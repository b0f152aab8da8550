/*
 * Decides, for each use of an image, whether a barrier is needed, and queues at most one barrier
 * per image until flush records them all in one vkCmdPipelineBarrier2. The caller owns each
 * image's ImageTrack, and every use updates it, so the next barrier's source masks cover
 * everything done since the last one.
 */
#include "platform/gpu/BarrierTracker.h"

namespace Gpu {

bool BarrierTracker::use(VkImage image, ImageTrack& track, VkImageLayout layout, VkPipelineStageFlags2 stage,
                         VkAccessFlags2 access, bool write) {
  // Reads that follow reads in an unchanged layout only widen the track, so a later barrier waits
  // for all of them.
  if (track.layout == layout && !track.written && !write) {
    track.stages |= stage;
    track.access |= access;
    return false;
  }
  for (VkImageMemoryBarrier2& b : barriers_) {
    if (b.image == image) {  // a second use of the same image before the flush: widen the barrier
      b.dstStageMask |= stage;
      b.dstAccessMask |= access;
      track.stages |= stage;
      track.access |= access;
      track.written = track.written || write;
      return true;
    }
  }
  VkImageMemoryBarrier2 b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
  // With no access since the last barrier, TOP_OF_PIPE stands for an empty wait.
  b.srcStageMask = track.stages == VK_PIPELINE_STAGE_2_NONE ? VK_PIPELINE_STAGE_2_TOP_OF_PIPE_BIT : track.stages;
  // Only writes need making available; after reads alone the barrier orders execution and the
  // layout change.
  b.srcAccessMask = track.written ? track.access : VK_ACCESS_2_NONE;
  b.dstStageMask = stage;
  b.dstAccessMask = access;
  b.oldLayout = track.layout;
  b.newLayout = layout;
  b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  b.image = image;
  b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  barriers_.push_back(b);
  // From here on, the track describes only the accesses after this barrier.
  track = {layout, stage, access, write};
  return true;
}

// Does nothing when no barrier is queued; otherwise it empties the queue, so each barrier is
// recorded once.
void BarrierTracker::flush(VkCommandBuffer cmd) {
  if (barriers_.empty()) return;
  VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  dep.imageMemoryBarrierCount = static_cast<uint32_t>(barriers_.size());
  dep.pImageMemoryBarriers = barriers_.data();
  vkCmdPipelineBarrier2(cmd, &dep);
  barriers_.clear();
}

}  // namespace Gpu
