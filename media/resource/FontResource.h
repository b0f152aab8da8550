#pragma once

#include "media/resource/ResourceService.h"
#include "media/resource/ResourceServiceRef.h"

namespace Resource {

// The mix-in through which windows and controls reach the nine shared text formats (ResourceService::kControl
// and the other indices).
class FontResource {
 protected:
  FontResource() : textFormats(service_->textFormats.data()) {}
  FontResource(const FontResource&) : textFormats(service_->textFormats.data()) {}
  FontResource& operator=(const FontResource&) { return *this; }

 private:
  ResourceServiceRef service_;

 protected:
  // The nine formats, by index: textFormats[ResourceService::kControl]->get().
  std::unique_ptr<TextFormat>* textFormats;
};

}  // namespace Resource
