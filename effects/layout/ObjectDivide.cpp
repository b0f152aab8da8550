/*
 * Cuts an image into an across-by-down grid of pieces. Each piece is copied into a buffer of its
 * own, runs through the remaining filters and is output as its own object, placed where it sat in
 * the whole image. The object's index and count are scaled so each piece gets its own number.
 * Nothing is returned for the original image.
 */
#include "effects/layout/ObjectDivide.h"

#include <algorithm>
#include <cmath>

#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

ObjectDivide::ObjectDivide() : EffectBase(kName, kFilter, kVideo, kVideo, L"配置") {}

std::shared_ptr<EffectBase> ObjectDivide::createInstance() { return std::make_shared<ObjectDivide>(); }

EffectBase::ImageHolder& ObjectDivide::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                   ImageHolder&& input) {
  result = std::move(input);
  if (!result) return result;
  // Counts are rounded and never below 1.
  const int64_t nx = std::max<int64_t>(1, std::lround(across.getValue(context)));
  const int64_t ny = std::max<int64_t>(1, std::lround(down.getValue(context)));
  const int64_t w = result->width, h = result->height;
  const auto count = static_cast<int32_t>(nx * ny);
  context.objectIndex *= count;
  context.objectCount *= count;
  context.severalPieces = 1;
  for (int64_t j = 0; j < ny; ++j) {
    // Integer division spreads the remainder: w = 10 and nx = 3 give edges 0, 3, 6 and 10, so the
    // widths are 3, 3 and 4.
    const int64_t top = j * h / ny, bottom = (j + 1) * h / ny;
    for (int64_t i = 0; i < nx; ++i) {
      const int64_t left = i * w / nx, right = (i + 1) * w / nx;
      const int64_t pw = right - left, ph = bottom - top;
      // A grid finer than the image leaves some pieces empty: they keep their number and draw nothing.
      if (pw > 0 && ph > 0) {
        ImageHolder piece = std::make_unique<Media::ResourceBuffer>(static_cast<uint32_t>(pw),
                                                                    static_cast<uint32_t>(ph));
        {
          // The region copy runs on the device while the Direct3D service lock is held.
          auto lock = Media::Direct3DService::Get().lock();
          piece->copyRegion(*result, static_cast<uint32_t>(left), static_cast<uint32_t>(top),
                            static_cast<uint32_t>(pw), static_cast<uint32_t>(ph));
        }
        Render::VideoRenderContext pieceContext = context;
        // Moves the piece's centre to its place in the whole image: a width of 3 at left 0 in a
        // 10-wide image gives 0 + (3 - 10) / 2 = -3.5.
        pieceContext.transform.x += static_cast<float>(static_cast<double>(left) + static_cast<double>(pw - w) / 2.0);
        pieceContext.transform.y += static_cast<float>(static_cast<double>(top) + static_cast<double>(ph - h) / 2.0);
        // Runs the filters that follow this one on the piece.
        pieceContext.filterVideoAfter(piece, this, &context);
        if (piece) {
          pieceContext.outputVideo(piece);
          if (pieceContext.drawn) context.drawn = 1;
        }
      }
      // Advanced for empty pieces too, so the numbering stays fixed for the grid.
      ++context.objectIndex;
    }
  }
  // The object has been drawn piece by piece; the preview still handles it as a whole.
  context.collectOutputAnchors(static_cast<int32_t>(w), static_cast<int32_t>(h));
  result.reset();
  return result;
}

}  // namespace Effect
