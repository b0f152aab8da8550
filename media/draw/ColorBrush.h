#pragma once

#include <memory>
#include <string>

#include "system/Color.h"

namespace Platform {
class SolidColorBrush;
}

namespace Media {
class RenderTarget;
}

namespace Resource {

// Solid brushes, and those of the style file's "Color" section. Brushes here do not depend on the target they
// are made for; the target is taken so that callers say where the brush is used.
class ColorBrush {
 public:
  static std::shared_ptr<Platform::SolidColorBrush> create(Media::RenderTarget& target,
                                                           const System::ColorRGBA& color);
  // The colour of a key of "Color", delivered through out (the form of resource generators).
  static void createStyleColor(Media::RenderTarget& owner, const char* key,
                               std::shared_ptr<Platform::SolidColorBrush>* out);
  // Entry index of the list of "FooterProgress" (the last entry for an index past the end).
  static void createStyleColorList(Media::RenderTarget& owner, int index,
                                   std::shared_ptr<Platform::SolidColorBrush>* out);
};

}  // namespace Resource
