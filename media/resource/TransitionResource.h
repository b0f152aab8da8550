#pragma once

#include "media/resource/ResourceService.h"
#include "media/resource/ResourceServiceRef.h"

namespace Resource {

// The mix-in through which the wipes reach the transition list.
class TransitionResource {
 protected:
  TransitionResource() : transitionList(&service_->transitions) {}
  TransitionResource(const TransitionResource&) : transitionList(&service_->transitions) {}
  TransitionResource& operator=(const TransitionResource&) { return *this; }

 private:
  ResourceServiceRef service_;

 protected:
  TransitionList* transitionList;
};

}  // namespace Resource
