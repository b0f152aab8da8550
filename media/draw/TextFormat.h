#pragma once

#include <memory>
#include <string>

#include "media/draw/ComResource.h"

namespace Platform {
class TrimmingSign;
}

namespace Resource {

// A shared text format with its line height, measured once, and its ellipsis trimming sign, made once.
class TextFormat : public Media::ComResource<Platform::TextFormat> {
 public:
  explicit TextFormat(Generator generator);
  ~TextFormat();

  // A format of the family at size pixels: normal weight, style and stretch, no wrapping.
  static std::shared_ptr<Platform::TextFormat> create(const std::wstring& family, float size);
  std::wstring getName();
  // The height of one line; a measured height of exactly 0 is measured again next time.
  float getHeight();
  const std::shared_ptr<Platform::TrimmingSign>& getTrimmingSign();

  float height = 0.0f;
  std::shared_ptr<Platform::TrimmingSign> trimmingSign;
};

}  // namespace Resource
