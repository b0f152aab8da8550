/*
 * Repeats an image across and down. Texture coordinates that wrap, offset by offsetX and offsetY
 * in image widths and heights, give the shift. Without the separate check, the repeats are drawn
 * into one image capped at the largest side the GPU buffer allows. With it, one shifted tile is
 * made. Each copy then runs through the remaining filters and is output as an object of its own,
 * after which the original image is dropped.
 */
#include "effects/layout/ImageLoop.h"

#include <algorithm>
#include <cmath>

#include "effects/BuiltInShader.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/VertexListQuadPosUv.h"
#include "render/VideoRenderContext.h"

namespace Effect {

ImageLoop::ImageLoop() : EffectBase(kName, kFilter, kVideo, kVideo, L"配置") {}

std::shared_ptr<EffectBase> ImageLoop::createInstance() { return std::make_shared<ImageLoop>(); }

std::unique_ptr<Media::ResourceBuffer> ImageLoop::tile(Media::ResourceBuffer& image, uint32_t width, uint32_t height,
                                                       float u, float v, float nu, float nv) {
  // A quad centred on the origin and the size of the target.
  auto quad = std::make_shared<Media::VertexListQuadPosUv>();
  const float w = static_cast<float>(width) / 2.0f, h = static_cast<float>(height) / 2.0f;
  quad->vertices = {{-w, -h, 0, u, v, 1, 0},
                    {w, -h, 0, u + nu, v, 1, 0},
                    {w, h, 0, u + nu, v + nv, 1, 0},
                    {-w, h, 0, u, v + nv, 1, 0}};
  auto target = std::make_unique<Media::ResourceBuffer>(width, height);
  DrawState state;
  // The wrap sampler is what repeats the image when the texture coordinates run past 1.
  state.sampler = samplerStateList->get(BuiltInShader::kWrapSampler);
  drawObjectToBuffer(state, *target, image, quad);
  return target;
}

EffectBase::ImageHolder& ImageLoop::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                ImageHolder&& input) {
  result = std::move(input);
  if (!result) return result;
  // Repeat counts are rounded and never below 1.
  const int64_t nx = std::max<int64_t>(1, std::lround(across.getValue(context)));
  const int64_t ny = std::max<int64_t>(1, std::lround(down.getValue(context)));
  const auto u = static_cast<float>(offsetX.getValue(context));
  const auto v = static_cast<float>(offsetY.getValue(context));
  const uint32_t w = result->width, h = result->height;

  if (!separate.value) {
    const auto width = static_cast<uint32_t>(std::min<int64_t>(nx * w, Media::ResourceBuffer::kMaxSide));
    const auto height = static_cast<uint32_t>(std::min<int64_t>(ny * h, Media::ResourceBuffer::kMaxSide));
    // The repeats that fit the largest image the GPU takes.
    const float nu = static_cast<float>(width) / static_cast<float>(w);
    const float nv = static_cast<float>(height) / static_cast<float>(h);
    result = tile(*result, width, height, u, v, nu, nv);
    return result;
  }

  // Every tile is the image shifted by the offset (the texture wraps): made once, drawn as its own object.
  std::unique_ptr<Media::ResourceBuffer> shifted = tile(*result, w, h, u, v, 1.0f, 1.0f);
  const auto count = static_cast<int32_t>(nx * ny);
  // Each tile takes its own object number, so the index and count are scaled by the number of
  // tiles.
  context.objectIndex *= count;
  context.objectCount *= count;
  context.severalPieces = 1;
  for (int64_t j = 0; j < ny; ++j) {
    for (int64_t i = 0; i < nx; ++i) {
      Render::VideoRenderContext piece = context;
      // Centres the grid on the object: with nx = 3 and w = 100, the tiles move by -100, 0 and
      // 100.
      piece.transform.x += static_cast<float>((static_cast<double>(i) - static_cast<double>(nx - 1) * 0.5) * w);
      piece.transform.y += static_cast<float>((static_cast<double>(j) - static_cast<double>(ny - 1) * 0.5) * h);
      ImageHolder image = shifted->clone();
      // Runs the filters that follow this one on the tile.
      piece.filterVideoAfter(image, this, &context);
      if (image) {
        piece.outputVideo(image);
        if (piece.drawn) context.drawn = 1;
      }
      ++context.objectIndex;
    }
  }
  // Anchors are collected for the whole grid, with each side clamped to INT32_MAX.
  context.collectOutputAnchors(static_cast<int32_t>(std::min<int64_t>(nx * w, INT32_MAX)),
                               static_cast<int32_t>(std::min<int64_t>(ny * h, INT32_MAX)));
  // The tiles have been output, so no image is returned for the object itself.
  result.reset();
  return result;
}

}  // namespace Effect
