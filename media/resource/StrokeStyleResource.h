#pragma once

#include "media/resource/ResourceService.h"
#include "media/resource/ResourceServiceRef.h"

namespace Resource {

// The mix-in through which controls reach the shared stroke styles.
class StrokeStyleResource {
 protected:
  StrokeStyleResource() : strokeStyleList(&service_->strokeStyles) {}
  StrokeStyleResource(const StrokeStyleResource&) : strokeStyleList(&service_->strokeStyles) {}
  StrokeStyleResource& operator=(const StrokeStyleResource&) { return *this; }

 private:
  ResourceServiceRef service_;

 protected:
  StrokeStyleList* strokeStyleList;
};

}  // namespace Resource
