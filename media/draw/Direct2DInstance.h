#pragma once

#include "media/draw/Direct2DService.h"
#include "system/Service.h"

namespace Media {

// The mix-in through which drawing classes reach the 2-D drawing service: Direct2D refers to it, and the held
// reference keeps it alive as long as the object.
class Direct2DInstance {
 protected:
  Direct2DInstance() : Direct2D(*service_) {}
  Direct2DInstance(const Direct2DInstance&) : Direct2D(*service_) {}
  Direct2DInstance& operator=(const Direct2DInstance&) { return *this; }

 private:
  System::ServiceRef<Direct2DService> service_;

 protected:
  Direct2DService& Direct2D;
};

}  // namespace Media
