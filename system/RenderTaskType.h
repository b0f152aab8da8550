#pragma once

#include <cstdint>

namespace Render {

// The kind of a render request; the render workers use it as their task key.
enum class RenderTaskType : int32_t {
  Object = 0,    // a per-object task
  Preview = 1,   // interactive preview
  Playback = 2,  // playback
  OneOff = 3,    // one-off render (file output, copies)
};

}  // namespace Render
