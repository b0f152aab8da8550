/*
 * Keeps a bitmap's pixels in a Qt image of premultiplied ARGB32 format, which the drawing layer's
 * other sources reach through imageOf. The factories check the size, allocate the image and return
 * kDrawOutOfMemory when Qt hands back a null image. createFromPixels builds on create and then
 * copies the caller's rows in, and createScaled resamples into a separate bitmap. copyFromSurface
 * paints with the Source composition mode, so copied pixels replace the bitmap's own rather than
 * blending over them.
 */
#include "platform/qt/DrawBitmap.h"

#include <QImage>
#include <QPainter>
#include <cstring>

#include "platform/qt/DrawQt.h"
#include "platform/qt/DrawSurface.h"

namespace Platform {

// The header declares Data only by name, so Qt types appear only in the layer's own sources.
struct DrawBitmap::Data {
  QImage image;
};

namespace {

// Upper bound for each side, shared by create and createScaled through validSize.
constexpr int kMaxSize = 16384;

// Rejects zero, negative and oversize sides before any allocation, e.g. 0 x 10 or 16385 x 1.
bool validSize(int width, int height) { return width > 0 && height > 0 && width <= kMaxSize && height <= kMaxSize; }

}  // namespace

DrawBitmap::DrawBitmap() : data_(std::make_unique<Data>()) {}
DrawBitmap::~DrawBitmap() = default;

// Every failure after the null check leaves *out null. The image is filled transparent because a
// freshly constructed QImage holds uninitialised data.
int32_t DrawBitmap::create(int width, int height, std::shared_ptr<DrawBitmap>* out) {
  if (!out) return kDrawInvalidArgument;
  *out = nullptr;
  if (!validSize(width, height)) return kDrawInvalidArgument;
  // Built with new because the constructor is private, which make_shared cannot reach.
  std::shared_ptr<DrawBitmap> bitmap(new DrawBitmap());
  bitmap->data_->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  if (bitmap->data_->image.isNull()) return kDrawOutOfMemory;
  bitmap->data_->image.fill(Qt::transparent);
  *out = std::move(bitmap);
  return kDrawOk;
}

int32_t DrawBitmap::createFromPixels(int width, int height, const void* pixels, int pitch,
                                     std::shared_ptr<DrawBitmap>* out) {
  // A row must fit in the pitch, e.g. width 10 needs a pitch of at least 40; the sizes themselves
  // are checked by create.
  if (!pixels || pitch < width * 4) return kDrawInvalidArgument;
  int32_t hr = create(width, height, out);
  if (hr != kDrawOk) return hr;
  QImage& image = (*out)->data_->image;
  // Rows are copied one at a time because the caller's pitch and the image's bytesPerLine may
  // differ; only width * 4 bytes of each row are taken, so padding on either side is skipped.
  for (int y = 0; y < height; ++y)
    std::memcpy(image.scanLine(y), static_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitch,
                static_cast<size_t>(width) * 4);
  return kDrawOk;
}

int DrawBitmap::width() const { return data_->image.width(); }
int DrawBitmap::height() const { return data_->image.height(); }

int32_t DrawBitmap::copyFromSurface(int x, int y, const DrawSurface& source, int left, int top, int right,
                                    int bottom) {
  // An inverted rectangle fails, while an empty one (right == left) draws nothing.
  if (right < left || bottom < top) return kDrawInvalidArgument;
  QPainter painter(&data_->image);
  // Source mode replaces the destination pixels, alpha included, instead of blending the surface
  // over the bitmap.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(x, y), imageOf(source), QRect(left, top, right - left, bottom - top));
  return kDrawOk;
}

// out must have room for height rows, pitch bytes apart; each row receives width * 4 bytes.
void DrawBitmap::readPixels(void* out, int pitch) const {
  const QImage& image = data_->image;
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(static_cast<uint8_t*>(out) + static_cast<size_t>(y) * pitch, image.constScanLine(y),
                static_cast<size_t>(image.width()) * 4);
}

// bits() gives writable rows and detaches the image from any QImage that shares its data.
uint8_t* DrawBitmap::pixels() { return data_->image.bits(); }

int DrawBitmap::pitch() const { return static_cast<int>(data_->image.bytesPerLine()); }

int32_t DrawBitmap::createScaled(int width, int height, std::shared_ptr<DrawBitmap>* out) const {
  if (!out) return kDrawInvalidArgument;
  *out = nullptr;
  if (!validSize(width, height)) return kDrawInvalidArgument;
  std::shared_ptr<DrawBitmap> bitmap(new DrawBitmap());
  // IgnoreAspectRatio scales each axis on its own, e.g. 100 x 50 to 50 x 50 halves only the width;
  // SmoothTransformation filters while resampling.
  bitmap->data_->image = data_->image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (bitmap->data_->image.isNull()) return kDrawOutOfMemory;
  *out = std::move(bitmap);
  return kDrawOk;
}

// Gives the layer's other sources the Qt image behind a bitmap.
QImage& imageOf(DrawBitmap& bitmap) { return bitmap.data().image; }
const QImage& imageOf(const DrawBitmap& bitmap) { return bitmap.data().image; }

}  // namespace Platform
