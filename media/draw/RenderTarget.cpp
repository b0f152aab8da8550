/*
 * Draws on a platform surface in a control's coordinates. Controls share a root target, and that
 * root's drawLevel counts the open levels for all of them. DrawScope pairs beginDraw and endDraw
 * with a pushed clip and a moved origin, and restores both when it ends. Each draw call adds
 * origin to its coordinates. An end of drawing that fails in a scope destructor is parked on the
 * root until the next scope opens.
 */
#include "media/draw/RenderTarget.h"

#include <cwchar>

#include "platform/qt/DrawBitmap.h"
#include "platform/qt/DrawBrush.h"
#include "platform/qt/DrawSurface.h"
#include "platform/qt/PathGeometry.h"
#include "platform/qt/StrokeStyle.h"
#include "platform/qt/TextFormat.h"
#include "system/Exception.h"

namespace Media {

RenderTarget::RenderTarget(std::shared_ptr<Platform::DrawSurface> target, RenderTarget* root)
    : target(std::move(target)), root(root ? root : this) {
  // Here root is the parameter, so only a root gets a clip covering its surface; a control's
  // target starts with an empty clip and a (0, 0) origin until a scope sets them.
  if (!root && this->target) clip = {0, 0, this->target->width(), this->target->height()};
}

RenderTarget::~RenderTarget() = default;

void RenderTarget::beginDraw(RenderTarget& target) {
  RenderTarget& root = *target.root;
  // Only the step from 0 to 1 begins drawing; nested levels just count.
  if (root.drawLevel == 0) root.target->beginDraw();
  ++root.drawLevel;
}

void RenderTarget::endDraw(RenderTarget& target) {
  RenderTarget& root = *target.root;
  // An end without a matching begin is ignored, so the count never goes below zero.
  if (root.drawLevel <= 0) return;
  if (--root.drawLevel == 0) {
    if (int32_t hr = root.target->endDraw(); hr < 0)
      throw System::Exception::fromHResult("target->EndDraw", "Media::RenderTarget::endDraw", hr);
  }
}

void RenderTarget::throwDrawError() {
  // The stored error is cleared before it is rethrown, so each failure is raised once.
  std::exception_ptr error = root->drawError_;
  root->drawError_ = nullptr;
  if (error) std::rethrow_exception(error);
}

RenderTarget::DrawScope::DrawScope(RenderTarget& target, int left, int top, int right, int bottom, bool absolute)
    : level_(&target), target_(&target) {
  // A pending error is raised before the level opens, so a throwing constructor leaves no level or
  // clip to undo.
  target.throwDrawError();
  beginDraw(target);
  savedClip_ = target.clip;
  savedOrigin_ = target.origin;
  Rect next;
  if (absolute) {
    next = {left, top, right - left, bottom - top};
    // An absolute rectangle equal to the current clip only moves the origin; nothing is pushed, so
    // the destructor pops nothing.
    if (next == savedClip_) {
      target.origin = {left, top};
      return;
    }
  } else {
    // Relative positions count from the current clip, not from the origin. With the clip at (100,
    // 50), a scope (10, 20, 60, 80) gets a clip at (110, 70) sized 50 by 60.
    next = {target.clip.left + left, target.clip.top + top, right - left, bottom - top};
  }
  target.clip = next;
  target.origin = {next.left, next.top};
  // The clip is pushed without antialiasing, so its edges fall on whole pixels.
  target.target->pushAxisAlignedClip(
      {static_cast<float>(next.left), static_cast<float>(next.top), static_cast<float>(next.left + next.width),
       static_cast<float>(next.top + next.height)},
      Platform::AntialiasMode::Aliased);
  clipPushed_ = true;
}

RenderTarget::DrawScope::~DrawScope() {
  // The clip is popped first, then the clip and origin saved at construction come back.
  if (clipPushed_) target_->target->popAxisAlignedClip();
  target_->clip = savedClip_;
  target_->origin = savedOrigin_;
  try {
    endDraw(*level_);
  } catch (...) {
    // Logged by the exception builder; raised by the next scope of this root.
    level_->root->drawError_ = std::current_exception();
  }
}

void RenderTarget::drawText(const wchar_t* text, Platform::TextFormat* format, Platform::DrawBrush* brush, int x,
                            int y, int width, int height) {
  const float left = static_cast<float>(origin.x + x), top = static_cast<float>(origin.y + y);
  // A width or height of 0 stretches the box to the clip's right or bottom edge. With x 10, origin
  // x 100 and a clip spanning 100 to 300, the box runs from 110 to 300.
  const float right = width == 0 ? static_cast<float>(clip.left + clip.width) : left + width;
  const float bottom = height == 0 ? static_cast<float>(clip.top + clip.height) : top + height;
  // A null text is passed with length 0.
  target->drawText(text, text ? std::wcslen(text) : 0, *format, {left, top, right, bottom}, *brush, true);
}

void RenderTarget::drawRectangle(int left, int top, int right, int bottom, Platform::DrawBrush* brush,
                                 int strokeWidth, Platform::StrokeStyle* style) {
  // The half-pixel inset puts the outline on pixel centres inside the rectangle: (0, 0, 10, 10)
  // with stroke 1 is drawn along 0.5 and 9.5, covering pixels 0 through 9.
  target->drawRectangle({left + 0.5f + origin.x, top + 0.5f + origin.y, right - 0.5f + origin.x,
                         bottom - 0.5f + origin.y},
                        *brush, static_cast<float>(strokeWidth), style);
}

void RenderTarget::fillRectangle(int left, int top, int right, int bottom, Platform::DrawBrush* brush) {
  // Fills keep whole-pixel edges, so the rectangle covers from left up to right.
  target->fillRectangle({static_cast<float>(left + origin.x), static_cast<float>(top + origin.y),
                         static_cast<float>(right + origin.x), static_cast<float>(bottom + origin.y)},
                        *brush);
}

void RenderTarget::fillGradientRectangle(int left, int top, int right, int bottom,
                                         Platform::LinearGradientBrush* brush) {
  // The gradient runs left to right along the rectangle's middle line; the brush's end points are
  // overwritten on each call, so a brush shared between rectangles follows the last one filled.
  const float y = (top + bottom) / 2.0f + origin.y;
  brush->setStartPoint({static_cast<float>(left + origin.x), y});
  brush->setEndPoint({static_cast<float>(right + origin.x), y});
  fillRectangle(left, top, right, bottom, brush);
}

void RenderTarget::drawLine(int x1, int y1, int x2, int y2, Platform::DrawBrush* brush, int strokeWidth,
                            Platform::StrokeStyle* style) {
  // Both ends move to pixel centres, so a one-pixel horizontal line at y covers exactly row y.
  target->drawLine({x1 + 0.5f + origin.x, y1 + 0.5f + origin.y}, {x2 + 0.5f + origin.x, y2 + 0.5f + origin.y},
                   *brush, static_cast<float>(strokeWidth), style);
}

void RenderTarget::drawBitmap(Platform::DrawBitmap* bitmap, int left, int top, int right, int bottom,
                              float opacity) {
  // The bitmap is scaled to fill the rectangle with linear interpolation.
  target->drawBitmap(*bitmap,
                     {static_cast<float>(left + origin.x), static_cast<float>(top + origin.y),
                      static_cast<float>(right + origin.x), static_cast<float>(bottom + origin.y)},
                     opacity, Platform::InterpolationMode::Linear);
}

void RenderTarget::makePath(const Platform::DrawPoint* points, int count, const char* place,
                            std::shared_ptr<Platform::PathGeometry>* out) {
  if (int32_t hr = Direct2D.factory->createPathGeometry(out); hr < 0)
    throw System::Exception::fromHResult("Direct2D.factory->CreatePathGeometry", place, hr);
  std::shared_ptr<Platform::GeometrySink> slink;
  if (int32_t hr = (*out)->open(&slink); hr < 0) throw System::Exception::fromHResult("path->Open", place, hr);
  // A count of 0 or less leaves the geometry with no figure, though it is still closed.
  if (count > 0) {
    const float ox = static_cast<float>(origin.x), oy = static_cast<float>(origin.y);
    // Points are relative to the origin and are shifted here; endFigure(true) joins the last point
    // back to the first.
    slink->beginFigure({points[0].x + ox, points[0].y + oy}, true);
    for (int i = 1; i < count; ++i) slink->addLine({points[i].x + ox, points[i].y + oy});
    slink->endFigure(true);
  }
  if (int32_t hr = slink->close(); hr < 0) throw System::Exception::fromHResult("slink->Close", place, hr);
}

void RenderTarget::drawPath(const Platform::DrawPoint* points, int count, Platform::DrawBrush* brush,
                            float strokeWidth, Platform::StrokeStyle* style) {
  std::shared_ptr<Platform::PathGeometry> path;
  makePath(points, count, "Media::RenderTarget::drawPath", &path);
  target->drawGeometry(*path, *brush, strokeWidth, style);
}

void RenderTarget::drawEllipse(float centreX, float centreY, float radiusX, float radiusY, Platform::DrawBrush* brush,
                               float strokeWidth) {
  // Only the origin is added to the centre; it gets no half-pixel shift, unlike lines.
  target->drawEllipse({centreX + static_cast<float>(origin.x), centreY + static_cast<float>(origin.y)}, radiusX,
                      radiusY, *brush, strokeWidth);
}

void RenderTarget::fillPath(const Platform::DrawPoint points[3], Platform::DrawBrush* brush) {
  std::shared_ptr<Platform::PathGeometry> path;
  // Always reads exactly three points from the array.
  makePath(points, 3, "Media::RenderTarget::fillPath", &path);
  target->fillGeometry(*path, *brush);
}

}  // namespace Media
