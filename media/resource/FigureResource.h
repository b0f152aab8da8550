#pragma once

#include "media/resource/ResourceService.h"
#include "media/resource/ResourceServiceRef.h"

namespace Resource {

// The mix-in through which figure items and effects reach the figure list.
class FigureResource {
 protected:
  FigureResource() : figureList(&service_->figures) {}
  FigureResource(const FigureResource&) : figureList(&service_->figures) {}
  FigureResource& operator=(const FigureResource&) { return *this; }

 private:
  ResourceServiceRef service_;

 protected:
  FigureList* figureList;
};

}  // namespace Resource
