#pragma once

#include <memory>

#include "media/draw/ComResource.h"

namespace Platform {
class TrimmingSign;
struct TextMetrics;
}  // namespace Platform

namespace Resource {

// A text laid out with a text format, in a box of 65536 x 65536 pixels until its caller narrows it.
class TextLayout : public Media::ComResource<Platform::TextLayout> {
 public:
  // length 0: the text up to its terminating zero.
  static std::shared_ptr<Platform::TextLayout> create(Platform::TextFormat& format, const wchar_t* text,
                                                      size_t length = 0);
  Platform::TextMetrics getMetrics();
  // Trims at characters with the sign; the maximum width becomes max(width, 0).
  void setTrimming(int maxWidth, const std::shared_ptr<Platform::TrimmingSign>& sign);
};

}  // namespace Resource
