#pragma once

#include <memory>
#include <string>

#include "platform/qt/TextLayout.h"

namespace Media {
class RenderTarget;
}
namespace Platform {
class DrawBrush;
class TrimmingSign;
}  // namespace Platform

namespace Control {

// One text laid out for a control: set with a format in a 65536 x 65536 box, measured with its width and height
// rounded up to whole pixels, and drawn clipped at a point of the control.
class ControlText {
 public:
  ControlText(Platform::TextFormat& format, const std::wstring& text);

  // Cuts the text at characters with the sign so that it fits max(maxWidth, 0) pixels; re-measures.
  void setTrimming(int maxWidth, const std::shared_ptr<Platform::TrimmingSign>& sign);
  // Draws with the box's top-left corner at (x, y) of the target's origin.
  void draw(Media::RenderTarget& target, int x, int y, Platform::DrawBrush* brush) const;

  int width = 0;
  int height = 0;
  Platform::TextMetrics metrics;
  std::shared_ptr<Platform::TextLayout> layout;

 private:
  void measure();
};

}  // namespace Control
