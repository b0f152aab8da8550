#pragma once

#include <cstdint>
#include <exception>
#include <memory>

#include "media/draw/Direct2DInstance.h"
#include "platform/qt/DrawTypes.h"

namespace Platform {
class DrawSurface;
class DrawBrush;
class DrawBitmap;
class LinearGradientBrush;
class StrokeStyle;
class TextFormat;
}  // namespace Platform

namespace Media {

// The drawing surface of a custom-drawn window or control: the surface shared by all controls of a window, an
// origin that lets each control draw in its own coordinates, a clip rectangle, and nested draw levels of which
// only the outermost begins and ends drawing (its end presents what changed). Integer positions become pixel
// centres (+0.5) for lines and outlines and stay as they are for fills, text boxes and bitmaps, so one-pixel
// lines are crisp. User-interface thread only.
class RenderTarget : public Direct2DInstance {
 public:
  struct Rect {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
  };
  struct Point {
    int32_t x = 0, y = 0;
  };

  // Opens a draw level on a target and narrows its clip and origin to a rectangle, relative to the target's clip
  // or absolute; the destructor restores them and closes the level.
  class DrawScope {
   public:
    DrawScope(RenderTarget& target, int left, int top, int right, int bottom, bool absolute = false);
    ~DrawScope();
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;

   private:
    RenderTarget* level_;
    RenderTarget* target_;
    Rect savedClip_;
    Point savedOrigin_;
    bool clipPushed_ = false;
  };

  // A control's target drawing on a root's surface; a null root makes the target its own root, with the clip
  // covering the surface.
  RenderTarget(std::shared_ptr<Platform::DrawSurface> target, RenderTarget* root);
  virtual ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Opens one draw level on the root (the outermost begins drawing).
  static void beginDraw(RenderTarget& target);
  // Closes one draw level on the root; the outermost ends drawing and presents the change. An end that fails
  // raises "target->EndDraw" after the level count went down, so the next level begins a new draw.
  static void endDraw(RenderTarget& target);
  // An end of drawing that failed inside a scope's destructor (where nothing may be thrown) is kept here and
  // raised by the next scope opened on the same root, or by this call.
  void throwDrawError();

  void drawText(const wchar_t* text, Platform::TextFormat* format, Platform::DrawBrush* brush, int x, int y,
                int width, int height);
  void drawRectangle(int left, int top, int right, int bottom, Platform::DrawBrush* brush, int strokeWidth,
                     Platform::StrokeStyle* style);
  void fillRectangle(int left, int top, int right, int bottom, Platform::DrawBrush* brush);
  void fillGradientRectangle(int left, int top, int right, int bottom, Platform::LinearGradientBrush* brush);
  void drawLine(int x1, int y1, int x2, int y2, Platform::DrawBrush* brush, int strokeWidth,
                Platform::StrokeStyle* style);
  void drawBitmap(Platform::DrawBitmap* bitmap, int left, int top, int right, int bottom, float opacity);
  // A closed outline through the points.
  void drawPath(const Platform::DrawPoint* points, int count, Platform::DrawBrush* brush, float strokeWidth,
                Platform::StrokeStyle* style);
  // An ellipse outline around a centre relative to the origin.
  void drawEllipse(float centreX, float centreY, float radiusX, float radiusY, Platform::DrawBrush* brush,
                   float strokeWidth);
  // A filled triangle.
  void fillPath(const Platform::DrawPoint points[3], Platform::DrawBrush* brush);

  Rect clip;
  Point origin;
  int32_t drawLevel = 0;
  std::shared_ptr<Platform::DrawSurface> target;
  RenderTarget* root;

 private:
  void makePath(const Platform::DrawPoint* points, int count, const char* place,
                std::shared_ptr<class Platform::PathGeometry>* out);
  std::exception_ptr drawError_;
};

}  // namespace Media
