#pragma once

namespace Render {

// A result that one thread fills and another consumes (a pre-rendered frame, a frame of a scene's sound); held by
// shared pointer. The concrete buffers say how the consumer knows it is complete.
class PreInputBuffer {
 public:
  virtual ~PreInputBuffer() = default;
};

}  // namespace Render
