#pragma once

#include "media/gpu/Direct3DService.h"
#include "system/Service.h"

namespace Media {

// The mix-in through which drawing classes reach the Direct3D service: Direct3D refers to it, and the held
// reference keeps it alive as long as the object.
class Direct3DInstance {
 protected:
  Direct3DInstance() : Direct3D(*service_) {}
  Direct3DInstance(const Direct3DInstance&) : Direct3D(*service_) {}
  Direct3DInstance& operator=(const Direct3DInstance&) { return *this; }

 private:
  System::ServiceRef<Direct3DService> service_;

 protected:
  Direct3DService& Direct3D;
};

}  // namespace Media
