/*
 * Wraps a platform text layout with whole-pixel sizes. The constructor lays out and measures the
 * text, and setTrimming changes the layout in place and re-measures it. draw places the text
 * relative to the target's origin.
 */
#include "window/control/ControlText.h"

#include <cmath>

#include "media/draw/RenderTarget.h"
#include "media/draw/TextLayout.h"
#include "platform/qt/DrawSurface.h"

namespace Control {

ControlText::ControlText(Platform::TextFormat& format, const std::wstring& text)
    : layout(Resource::TextLayout::create(format, text.c_str(), text.size())) {
  measure();
}

void ControlText::measure() {
  // A temporary Resource::TextLayout shares the layout so that its metrics and trimming helpers
  // can be used on it.
  Resource::TextLayout holder;
  holder.resource = layout;
  metrics = holder.getMetrics();
  // Sizes are rounded up, so a text 10.2 pixels wide reserves 11.
  width = static_cast<int>(std::ceil(metrics.width));
  height = static_cast<int>(std::ceil(metrics.height));
}

void ControlText::setTrimming(int maxWidth, const std::shared_ptr<Platform::TrimmingSign>& sign) {
  Resource::TextLayout holder;
  holder.resource = layout;
  holder.setTrimming(maxWidth, sign);
  measure();
}

void ControlText::draw(Media::RenderTarget& target, int x, int y, Platform::DrawBrush* brush) const {
  target.target->drawTextLayout({static_cast<float>(target.origin.x + x), static_cast<float>(target.origin.y + y)},
                                *layout, *brush, true);
}

}  // namespace Control
