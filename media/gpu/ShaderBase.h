#pragma once

#include <memory>

#include "media/gpu/Direct3DService.h"
#include "system/Service.h"

namespace Media {

// Base of the shader objects. Objects the service itself owns pass it in and hold no reference to it (a held
// reference would keep the service alive forever); all others hold one.
class ShaderBase {
 public:
  ShaderBase() : ref_(std::make_unique<System::ServiceRef<Direct3DService>>()), Direct3D(**ref_) {}
  explicit ShaderBase(Direct3DService& owner) : Direct3D(owner) {}
  virtual ~ShaderBase() { Direct3D.forgetBinding(this); }
  ShaderBase(const ShaderBase&) = delete;
  ShaderBase& operator=(const ShaderBase&) = delete;

 private:
  std::unique_ptr<System::ServiceRef<Direct3DService>> ref_;

 protected:
  Direct3DService& Direct3D;
};

}  // namespace Media
