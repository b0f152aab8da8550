#include "platform/gpu/UploadRing.h"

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
  if (!used_.empty()) {
    Chunk& c = *used_.back();
    VkDeviceSize offset = (c.used + alignment - 1) / alignment * alignment;
    if (offset + size <= c.size) {
      c.used = offset + size;
      return {c.buffer, offset, c.data + offset};
    }
  }
  std::unique_ptr<Chunk> chunk;
  if (size <= chunkSize_ && !free_.empty()) {
    chunk = std::move(free_.back());
    free_.pop_back();
    chunk->used = 0;
  } else {
    chunk = std::make_unique<Chunk>();
    chunk->size = size > chunkSize_ ? size : chunkSize_;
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
  for (auto& c : chunks) {
    if (c->size > chunkSize_ || free_.size() >= 16) {
      destroy(*c);
    } else {
      free_.push_back(std::move(c));
    }
  }
}

}  // namespace Gpu
