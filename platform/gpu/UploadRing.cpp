#include "platform/gpu/UploadRing.h"

#include <algorithm>

#include "platform/gpu/DeviceCore.h"
#include "system/Exception.h"

namespace Gpu {

UploadRing::UploadRing(DeviceCore& core, VkDeviceSize chunkSize) : core_(core), chunkSize_(chunkSize) {}

UploadRing::~UploadRing() {
  for (auto& c : used_) destroy(*c);
  for (auto& c : free_) destroy(*c);
}

void UploadRing::destroy(Chunk& chunk) {
  vkDestroyBuffer(core_.device, chunk.buffer, nullptr);
  vkFreeMemory(core_.device, chunk.memory, nullptr);
}

UploadRing::Allocation UploadRing::allocate(VkDeviceSize size, VkDeviceSize alignment) {
  if (size == 0) size = 4;
  allocated_ += size;
  if (!used_.empty()) {
    Chunk& c = *used_.back();
    VkDeviceSize offset = (c.used + alignment - 1) / alignment * alignment;
    if (offset + size <= c.size) {
      c.used = offset + size;
      return {c.buffer, offset, c.data + offset};
    }
  }
  // The smallest kept chunk that holds the allocation, else a new one (large uploads get a chunk of their size,
  // rounded up so that pictures of nearly equal sizes share chunks).
  std::unique_ptr<Chunk> chunk;
  auto best = free_.end();
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if ((*it)->size >= size && (best == free_.end() || (*it)->size < (*best)->size)) best = it;
  }
  if (best != free_.end()) {
    chunk = std::move(*best);
    free_.erase(best);
    freeBytes_ -= chunk->size;
  } else {
    chunk = std::make_unique<Chunk>();
    chunk->size = size > chunkSize_ ? (size + chunkSize_ - 1) / chunkSize_ * chunkSize_ : chunkSize_;
    void* mapped = nullptr;
    Result r = core_.createBuffer(chunk->size,
                                  VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT |
                                      VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                                  true, &chunk->buffer, &chunk->memory, &mapped);
    if (failed(r)) throw System::Exception::fromHResult("vkCreateBuffer", "Gpu::UploadRing::allocate", r);
    chunk->data = static_cast<uint8_t*>(mapped);
  }
  chunk->used = size;
  Allocation a{chunk->buffer, 0, chunk->data};
  used_.push_back(std::move(chunk));
  return a;
}

UploadRing::Chunks UploadRing::takeUsed() {
  Chunks out = std::move(used_);
  used_.clear();
  return out;
}

void UploadRing::giveBack(Chunks chunks) {
  ++returns_;
  for (auto& c : chunks) {
    c->returnedAt = returns_;
    free_.push_back(std::move(c));
    freeBytes_ += free_.back()->size;
  }
  for (auto it = free_.begin(); it != free_.end();) {
    if (returns_ - (*it)->returnedAt <= kStaleReturns) {
      ++it;
      continue;
    }
    freeBytes_ -= (*it)->size;
    destroy(**it);
    it = free_.erase(it);
  }
  // Over the bound the largest kept chunks go first: small ones serve the constant and vertex versions.
  while (freeBytes_ > kKeptBytes) {
    auto largest = std::max_element(free_.begin(), free_.end(),
                                     [](const auto& a, const auto& b) { return a->size < b->size; });
    freeBytes_ -= (*largest)->size;
    destroy(**largest);
    free_.erase(largest);
  }
}

void UploadRing::trim(VkDeviceSize keep) {
  keep = std::max(keep, chunkSize_);
  // Kept chunks stand in the order they came back: the front ones have waited longest.
  size_t gone = 0;
  while (gone < free_.size() && freeBytes_ > keep) {
    freeBytes_ -= free_[gone]->size;
    destroy(*free_[gone]);
    ++gone;
  }
  free_.erase(free_.begin(), free_.begin() + static_cast<std::ptrdiff_t>(gone));
}

}  // namespace Gpu
