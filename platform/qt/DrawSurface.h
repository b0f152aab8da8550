#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/qt/DrawTypes.h"
#include "system/Color.h"

namespace Platform {

class DrawBitmap;
class DrawBrush;
class PathGeometry;
class StrokeStyle;
class SvgDocument;
class TextFormat;
class TextLayout;

enum class AntialiasMode { PerPrimitive = 0, Aliased = 1 };
enum class TextAntialiasMode { Default = 0, ClearType = 1, Grayscale = 2, Aliased = 3 };
enum class InterpolationMode { NearestNeighbor = 0, Linear = 1 };

// Pixel layouts a surface can draw into, all with premultiplied alpha: 8-bit B, G, R, A; 8-bit R, G, B, A;
// 16-bit float R, G, B, A; 32-bit float R, G, B, A; and 8-bit alpha alone.
enum class SurfaceFormat { Bgra8, Rgba8, Rgba16Float, Rgba32Float, Alpha8 };

// What a window supplies to show a surface: asked, at the end of a draw, to show the rectangle that changed.
class SurfacePresenter {
 public:
  virtual ~SurfacePresenter() = default;
  virtual void present(int x, int y, int width, int height) = 0;
};

// A drawing target with Qt's raster engine: premultiplied 32-bit BGRA pixels, either its own (a window's back
// buffer) or the caller's (the CPU copy of a GPU image). Drawing happens between beginDraw and endDraw, at any
// time; endDraw hands the rectangle that changed to the presenter. Draw calls outside a draw are ignored.
// Shapes follow the pixel rules of the system's drawing: pixel centres lie at +0.5, so an outline of width 1
// at x.5 covers exactly one pixel column. Used by one thread at a time.
class DrawSurface {
 public:
  struct Data;

  static int32_t create(int width, int height, std::shared_ptr<DrawSurface>* out);
  static int32_t wrap(void* pixels, int width, int height, int pitch, std::shared_ptr<DrawSurface>* out);
  static int32_t wrap(void* pixels, int width, int height, int pitch, SurfaceFormat format,
                      std::shared_ptr<DrawSurface>* out);
  ~DrawSurface();
  DrawSurface(const DrawSurface&) = delete;
  DrawSurface& operator=(const DrawSurface&) = delete;

  int width() const;
  int height() const;
  const uint8_t* pixels() const;
  int pitch() const;
  // The 0xAARRGGBB value (premultiplied, 8 bits a channel) of one pixel; 0 outside the surface.
  uint32_t pixel(int x, int y) const;

  // The presenter is not owned; null shows nothing.
  void setPresenter(SurfacePresenter* presenter);
  // Own surfaces only, never while drawing; the pixels that still fit are kept, the new ones are transparent.
  int32_t resize(int width, int height);

  void setAntialiasMode(AntialiasMode mode);
  void setTextAntialiasMode(TextAntialiasMode mode);

  void beginDraw();
  // kDrawWrongState when no draw was open, a draw was begun twice or clips were left pushed (they are popped).
  int32_t endDraw();
  bool isDrawing() const;

  void pushAxisAlignedClip(const DrawRect& rect, AntialiasMode mode);
  void popAxisAlignedClip();

  // Sets every pixel inside the clip to the colour.
  void clear(const System::ColorRGBA& color);
  void fillRectangle(const DrawRect& rect, const DrawBrush& brush);
  void drawRectangle(const DrawRect& rect, const DrawBrush& brush, float strokeWidth, const StrokeStyle* style);
  void drawLine(DrawPoint from, DrawPoint to, const DrawBrush& brush, float strokeWidth, const StrokeStyle* style);
  void drawEllipse(DrawPoint centre, float radiusX, float radiusY, const DrawBrush& brush, float strokeWidth);
  void drawGeometry(const PathGeometry& geometry, const DrawBrush& brush, float strokeWidth,
                    const StrokeStyle* style);
  void fillGeometry(const PathGeometry& geometry, const DrawBrush& brush);
  // The geometry filled moved by the offset.
  void fillGeometry(const PathGeometry& geometry, const DrawBrush& brush, DrawPoint offset);
  // The source rectangle of the bitmap (all of it when null) stretched into the destination.
  void drawBitmap(const DrawBitmap& bitmap, const DrawRect& destination, float opacity, InterpolationMode mode,
                  const DrawRect* source = nullptr);
  // Text set with the format in the box; clip keeps it inside the box.
  void drawText(const wchar_t* text, size_t length, const TextFormat& format, const DrawRect& box,
                const DrawBrush& brush, bool clip);
  void drawTextLayout(DrawPoint origin, const TextLayout& layout, const DrawBrush& brush, bool clip);
  // The document in the viewport (0, 0, width, height); false when the renderer could not draw it.
  bool drawSvgDocument(const SvgDocument& document, float width, float height);

  Data& data() const { return *data_; }

 private:
  DrawSurface();
  std::unique_ptr<Data> data_;
};

}  // namespace Platform
