#pragma once

#include <memory>

#include "system/Color.h"

namespace Platform {
class LinearGradientBrush;
}

namespace Media {
class RenderTarget;
}

namespace Resource {

// Two-stop linear gradient brushes, and those of the style file's "Color" section. The end points are set when
// a rectangle is filled (Media::RenderTarget::fillGradientRectangle).
class GradientBrush {
 public:
  static std::shared_ptr<Platform::LinearGradientBrush> create(Media::RenderTarget& target,
                                                               const System::ColorRGBA& first,
                                                               const System::ColorRGBA& second);
  // From the key's first colour to its last.
  static void createStyleColor(Media::RenderTarget& owner, const char* key,
                               std::shared_ptr<Platform::LinearGradientBrush>* out);
  // From the key's last colour with the given alpha to the same colour unchanged.
  static void createStyleColorFade(Media::RenderTarget& owner, const char* key, float alpha,
                                   std::shared_ptr<Platform::LinearGradientBrush>* out);
};

}  // namespace Resource
