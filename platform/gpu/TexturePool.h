#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "platform/gpu/Texture2D.h"
#include "platform/gpu/Types.h"

namespace Gpu {

class DeviceCore;

// Textures whose last reference went, kept for the next texture of the same description: a frame makes and drops
// the same full-frame images again and again, and fresh memory costs page faults (and, on the software driver, a
// fill) that reused memory does not. A texture comes back only when nothing refers to it any more, and work
// submitted with a texture holds a reference until the GPU has finished it, so a reused image is idle. Its
// contents are whatever its last user left; the device clears it again unless the new owner overwrites it whole.
// Bounded in bytes: the textures given back longest ago go first. A texture that no take has asked for through
// kStaleTakes takes since it came back goes too: a frame asks for a few dozen textures, so what the frames no
// longer ask for (another scene's sizes, a transition that ended, a filter turned off) is not held at the bound
// beside what they do. Kept objects hold no reference to the device core (which owns the pool), so the pool
// destroys them with the device handle it was made with.
class TexturePool {
 public:
  // A blurred 1080p movie with frames in flight needs about 150 MB of such images at once (the dissolve of two
  // of them more); below that, each frame gave back more than the pool kept and made it anew.
  static constexpr uint64_t kDefaultLimit = uint64_t{192} << 20;
  static constexpr uint64_t kStaleTakes = 128;

  explicit TexturePool(VkDevice device, uint64_t limit = kDefaultLimit);
  ~TexturePool();
  TexturePool(const TexturePool&) = delete;
  TexturePool& operator=(const TexturePool&) = delete;

  // A kept texture's Vulkan objects for the description (without a core), or null.
  std::unique_ptr<Texture2D::Native> take(const Texture2DDesc& desc);
  // Keeps the objects of a texture that is going, its core reference already dropped; what passes the limit is
  // destroyed.
  void giveBack(const Texture2DDesc& desc, std::unique_ptr<Texture2D::Native> native);
  // Counts a texture made anew because no kept one served, so that askedBytes counts every texture handed out.
  void countMade(uint64_t bytes);
  // Destroys kept textures until at most keep bytes are kept, those given back longest ago first: when a run of
  // frames ends (an export, a playback), what only frames in flight side by side needed goes.
  void trim(uint64_t keep);
  // Destroys everything kept; the device calls it before it goes.
  void clear();

  uint64_t keptBytes() const;
  uint64_t reused() const;
  // The bytes of every texture handed out so far, taken from the pool or made: the difference over a frame is
  // what that frame asked for.
  uint64_t askedBytes() const;

 private:
  struct Entry {
    Texture2DDesc desc;
    std::unique_ptr<Texture2D::Native> native;
    uint64_t keptAt;  // takes_ when it came back
  };
  static bool same(const Texture2DDesc& a, const Texture2DDesc& b);
  void destroy(std::list<Entry>& entries);

  VkDevice device_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently given back first
  uint64_t bytes_ = 0;
  uint64_t limit_;
  uint64_t reused_ = 0;
  uint64_t takes_ = 0;
  uint64_t asked_ = 0;
};

}  // namespace Gpu
