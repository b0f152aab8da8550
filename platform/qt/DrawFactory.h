#pragma once

#include <memory>
#include <mutex>

#include "platform/qt/PathGeometry.h"
#include "platform/qt/StrokeStyle.h"

namespace Platform {

// Makes the device-independent drawing objects (stroke styles and geometries) and holds the one lock under
// which threads draw into images that they share with the GPU layer.
class DrawFactory {
 public:
  DrawFactory();

  // Recursive, so that a drawing may nest another on the same thread.
  void enter() { lock_.lock(); }
  void leave() { lock_.unlock(); }

  int32_t createStrokeStyle(const StrokeStyleProperties& properties, const float* dashes, int dashCount,
                            std::shared_ptr<StrokeStyle>* out) const;
  int32_t createPathGeometry(std::shared_ptr<PathGeometry>* out) const;
  int32_t createTransformedGeometry(const PathGeometry& source, const DrawMatrix& matrix,
                                    std::shared_ptr<TransformedGeometry>* out) const;

 private:
  std::recursive_mutex lock_;
};

}  // namespace Platform
