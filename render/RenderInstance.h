#pragma once

#include "render/RenderService.h"
#include "system/Service.h"

namespace Render {

// The mix-in through which effects reach the render service; the held reference keeps it alive.
class RenderInstance {
 protected:
  RenderInstance() : renderService(*service_) {}
  RenderInstance(const RenderInstance&) : renderService(*service_) {}
  RenderInstance& operator=(const RenderInstance&) { return *this; }

 private:
  System::ServiceRef<RenderService> service_;

 protected:
  RenderService& renderService;
};

}  // namespace Render
