#pragma once

#include <memory>

namespace Platform {
class ControlFont;
}

namespace Resource {

// The one font of the toolkit's own controls, from the style value "Control" of the "Font" section: a size,
// optionally "," and a family (the style's default family without one).
class GdiFontList {
 public:
  GdiFontList();
  ~GdiFontList();
  GdiFontList(const GdiFontList&) = delete;
  GdiFontList& operator=(const GdiFontList&) = delete;

  std::unique_ptr<Platform::ControlFont> font;
};

}  // namespace Resource
