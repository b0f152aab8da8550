#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/Texture2D.h"

namespace Gpu {

// A view of a whole texture; the three view classes differ only in where they may be bound.
class View {
 public:
  View(std::shared_ptr<Texture2D> texture, uint64_t handle, uint64_t id);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  uint64_t handle() const { return handle_; }  // the VkImageView
  uint64_t id() const { return id_; }

 private:
  std::shared_ptr<Texture2D> texture_;
  uint64_t handle_;
  uint64_t id_;
};

}  // namespace Gpu
