/*
 * A View type of its own, constructed exactly as View is.
 */
#pragma once

#include "platform/gpu/View.h"

namespace Gpu {

class UnorderedAccessView : public View {
 public:
  using View::View;
};

}  // namespace Gpu
