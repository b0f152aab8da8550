#pragma once

#include "effect/anchor/AnchorPainter.h"
#include "platform/qt/DrawBrush.h"

namespace Media {
class RenderTarget;
}  // namespace Media

namespace Platform {
class StrokeStyle;
}  // namespace Platform

namespace Window {
class StyleBrushSet;
}  // namespace Window

namespace Component {

// The anchors' drawing on the preview pane's target, inside the pane's draw level. Points are surface pixels
// (the anchor drawing adds the pane's origin); brushes are the style's anchor colours by name.
class PreviewAnchorPainter : public Anchor::AnchorPainter {
 public:
  PreviewAnchorPainter(Media::RenderTarget& target, Window::StyleBrushSet& brushes, Platform::StrokeStyle* dashed);

  void drawLine(Anchor::Point a, Anchor::Point b, const Brush& brush, float width, bool dashed) override;
  void drawCircle(Anchor::Point centre, float radius, const Brush& brush, float width, bool dashed) override;
  void fillCircle(Anchor::Point centre, float radius, const Brush& brush) override;
  void drawRectangle(Anchor::Point topLeft, Anchor::Point bottomRight, const Brush& brush, float width,
                     bool dashed) override;
  void fillRectangle(Anchor::Point topLeft, Anchor::Point bottomRight, const Brush& brush) override;
  void drawPolygon(const Anchor::Point* points, size_t count, const Brush& brush, float width, bool dashed) override;
  void drawBitmap(const Anchor::AnchorItem& item, Anchor::Point topLeft, Anchor::Point bottomRight,
                  float opacity) override;

 private:
  Platform::DrawBrush& brushOf(const Brush& brush);
  Platform::StrokeStyle* styleOf(bool dashed) const { return dashed ? dashed_ : nullptr; }

  Media::RenderTarget& target_;
  Window::StyleBrushSet& brushes_;
  Platform::StrokeStyle* dashed_;
  // The brush of an item's own colour, recoloured for each use.
  Platform::SolidColorBrush colored_{System::ColorRGBA{}};
};

}  // namespace Component
