/*
 * Render-target view: a View under its own type, inheriting View's constructors.
 */
#pragma once

#include "platform/gpu/View.h"

namespace Gpu {

class RenderTargetView : public View {
 public:
  using View::View;
};

}  // namespace Gpu
