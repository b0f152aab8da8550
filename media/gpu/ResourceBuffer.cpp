/*
 * Wraps one GPU image whose texture and views are made on demand, with each side clamped to
 * kMaxSide. A buffer can instead stand for another's texture (createShared, marked by shared_) or
 * for movie planes not yet converted (createFromPlanes, held in planes). The view makers and copy
 * methods materialize the image they read first. Each method here that writes into the texture
 * calls makeOwn first, so a shared texture is copied before it changes. releaseTexture drops the
 * views with the texture and resets shared_.
 */
#include "media/gpu/ResourceBuffer.h"

#include <algorithm>

#include "media/gpu/ImageBuffer.h"
#include "media/gpu/GpuImageCache.h"
#include "media/gpu/ResourceConvert.h"
#include "media/gpu/YuvPlanes.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/RenderTargetView.h"
#include "platform/gpu/ShaderResourceView.h"
#include "platform/gpu/Texture2D.h"
#include "platform/gpu/UnorderedAccessView.h"
#include "system/Exception.h"

namespace Media {

ResourceBuffer::ResourceBuffer(uint32_t w, uint32_t h) : ResourceBuffer(w, h, -1) {}

// A negative format means the working format. A texture is made at once when either side is
// nonzero, so 0 by 0 leaves it to a later call.
ResourceBuffer::ResourceBuffer(uint32_t w, uint32_t h, int f)
    : width(std::min(w, kMaxSide)), height(std::min(h, kMaxSide)), format(f) {
  if (format < 0) format = Direct3D.pixelFormat;
  if (width != 0 || height != 0) createTexture2D();
}

ResourceBuffer::~ResourceBuffer() { releaseTexture(); }

std::unique_ptr<ResourceBuffer> ResourceBuffer::create(uint32_t w, uint32_t h, int f) {
  return std::make_unique<ResourceBuffer>(w, h, f);
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::createFromImage(const ImageBuffer* image) {
  // A null image gives a null buffer, not an empty one.
  if (!image) return nullptr;
  auto buffer = std::make_unique<ResourceBuffer>(0, 0);
  // Only the 16-bit forms are taken as they are (premultiplied); 8-bit images hold straight alpha and are
  // premultiplied on the way in, also when the working format is 8-bit itself.
  const bool premultiplied = image->format == 10 || image->format == 11;
  // Uploaded as it is only when the image is premultiplied and already in the working format.
  // Every other case goes through ResourceConvert.
  if (premultiplied && image->format == buffer->Direct3D.pixelFormat) {
    buffer->uploadImage(*image);
  } else {
    ResourceConvert().convert(*image, *buffer);
  }
  return buffer;
}

void ResourceBuffer::uploadImage(const ImageBuffer& image) {
  width = image.width;
  height = static_cast<uint32_t>(image.height);
  format = image.format == 107 ? 69 : image.format;
  // The pixels are passed as initial data at the image's own pitch, so the texture is never
  // flagged as overwritten.
  createTexture2D(image.pixels.data, image.pitch);
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::createOverwritten(uint32_t w, uint32_t h, int f) {
  // Built empty and sized afterwards, so the texture is made with the overwritten flag rather than
  // by the constructor. The caller must write every pixel before reading.
  auto buffer = std::make_unique<ResourceBuffer>(0, 0, f);
  buffer->width = std::min(w, kMaxSide);
  buffer->height = std::min(h, kMaxSide);
  if (buffer->width != 0 || buffer->height != 0) buffer->createOverwrittenTexture();
  return buffer;
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::createShared(int f, std::shared_ptr<Gpu::Texture2D> sharedTexture,
                                                            std::shared_ptr<Gpu::ShaderResourceView> view) {
  auto buffer = std::make_unique<ResourceBuffer>(0, 0, f);
  // A null texture yields an empty buffer of format f with no size.
  if (!sharedTexture) return buffer;
  // The size comes from the texture itself. f is taken as given and not checked against it.
  buffer->width = sharedTexture->desc().width;
  buffer->height = sharedTexture->desc().height;
  buffer->texture = std::move(sharedTexture);
  buffer->shaderResourceView = std::move(view);
  buffer->shared_ = true;
  return buffer;
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::createFromPlanes(const ImageBuffer* image) {
  // Anything but a non-empty planar image falls back to createFromImage. Planar images get no
  // texture until materialize converts the planes.
  if (!image || image->format != ImageBuffer::kPlanar420 || image->width == 0 || image->height <= 0) {
    return createFromImage(image);
  }
  auto buffer = std::make_unique<ResourceBuffer>(0, 0);
  buffer->planes = std::make_shared<YuvPlanes>(*image);
  buffer->width = buffer->planes->width;
  buffer->height = buffer->planes->height;
  return buffer;
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::createFromKeptImage(const std::shared_ptr<const ImageBuffer>& image) {
  if (!image) return nullptr;
  return Direct3DService::Get().stillImages->get(image);
}

void ResourceBuffer::makeOwn() {
  if (!shared_) return;
  // kept holds the shared texture across releaseTexture, which drops this buffer's reference and
  // resets shared_. Without it the copy below would have no source.
  const std::shared_ptr<Gpu::Texture2D> kept = texture;
  releaseTexture();
  createOverwrittenTexture();
  Direct3D.context->copyResource(texture, kept);
}

void ResourceBuffer::materialize() {
  if (!planes) return;
  // planes is emptied before converting, so if the conversion reaches this buffer's view methods
  // their materialize call returns at once instead of recursing.
  const std::shared_ptr<YuvPlanes> source = std::move(planes);
  ResourceConvert().convert(*source, *this);
}

void ResourceBuffer::createTexture2D(const void* data, uint32_t rowPitch) { createTexture(data, rowPitch, false); }

void ResourceBuffer::createOverwrittenTexture() { createTexture(nullptr, 0, true); }

void ResourceBuffer::createTexture(const void* data, uint32_t rowPitch, bool overwritten) {
  releaseTexture();
  Gpu::Texture2DDesc desc;
  desc.width = width;
  desc.height = height;
  desc.format = format;
  // The overwritten flag applies only when no initial data is given.
  desc.overwritten = overwritten && !data;
  // Half float stays drawable in the 8-bit working format: the work images that hold values outside 0..1 (the
  // normals of lit drawing, signed colour differences) are half float in either format.
  bool drawable = format == Direct3D.pixelFormat || format == Direct3D.maskFormat ||
                  format == Gpu::Format::kR32Float || format == Gpu::Format::kR16G16B16A16Float;
  // Other formats get only the shader-resource binding. Asking them for a render-target or
  // unordered-access view then fails and throws.
  desc.bindFlags = drawable ? Gpu::kBindShaderResource | Gpu::kBindRenderTarget | Gpu::kBindUnorderedAccess
                            : Gpu::kBindShaderResource;
  Gpu::SubresourceData initial{data, rowPitch};
  if (Gpu::Result r = Direct3D.device->createTexture2D(desc, data ? &initial : nullptr, &texture); Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.device->CreateTexture2D", "Media::ResourceBuffer::createTexture2D",
                                         r);
  }
}

const std::shared_ptr<Gpu::ShaderResourceView>& ResourceBuffer::createShaderResourceView() {
  materialize();
  if (!shaderResourceView) {
    if (Gpu::Result r = Direct3D.device->createShaderResourceView(texture, &shaderResourceView); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.device->CreateShaderResourceView",
                                           "Media::ResourceBuffer::createShaderResourceView", r);
    }
  }
  return shaderResourceView;
}

const std::shared_ptr<Gpu::RenderTargetView>& ResourceBuffer::createRenderTargetView() {
  materialize();
  makeOwn();
  if (!renderTargetView) {
    if (Gpu::Result r = Direct3D.device->createRenderTargetView(texture, &renderTargetView); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.device->CreateRenderTargetView",
                                           "Media::ResourceBuffer::createRenderTargetView", r);
    }
  }
  return renderTargetView;
}

const std::shared_ptr<Gpu::UnorderedAccessView>& ResourceBuffer::createUnorderedAccessView() {
  materialize();
  makeOwn();
  if (!unorderedAccessView) {
    if (Gpu::Result r = Direct3D.device->createUnorderedAccessView(texture, &unorderedAccessView); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.device->CreateUnorderedAccessView",
                                           "Media::ResourceBuffer::createUnorderedAccessView", r);
    }
  }
  return unorderedAccessView;
}

void ResourceBuffer::releaseTexture() {
  unorderedAccessView.reset();
  renderTargetView.reset();
  shaderResourceView.reset();
  texture.reset();
  shared_ = false;
}

void ResourceBuffer::clear(float v) {
  makeOwn();
  const float values[4] = {v, v, v, v};
  // All four channels get v. This needs a format with the unordered-access binding; the call also
  // makes a shared texture this buffer's own first.
  Direct3D.context->clearUnorderedAccessViewFloat(createUnorderedAccessView(), values);
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::clone() {
  materialize();
  // The copy keeps this image's format, so it is exact for every format.
  if (!texture) return std::make_unique<ResourceBuffer>(width, height, format);
  auto copy = createOverwritten(width, height, format);
  Direct3D.context->copyResource(copy->texture, texture);
  return copy;
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::cloneCanvas(uint32_t canvasWidth, uint32_t canvasHeight, int x, int y) {
  materialize();
  auto canvas = std::make_unique<ResourceBuffer>(canvasWidth, canvasHeight);
  if (!canvas->texture) return canvas;
  const float transparent[4] = {0, 0, 0, 0};
  Direct3D.context->clearRenderTargetView(canvas->createRenderTargetView(), transparent);
  // 64-bit arithmetic keeps negating x and the sums in range. Canvas 100 by 100, x = -10, y = 20,
  // image 50 by 50: left 10, top 0, dstX 0, dstY 20, right 50, bottom 50. Columns 10 to 50 and
  // rows 0 to 50 land at (0, 20).
  int64_t left = std::max(-int64_t(x), int64_t(0)), top = std::max(-int64_t(y), int64_t(0));
  int64_t dstX = std::max(int64_t(x), int64_t(0)), dstY = std::max(int64_t(y), int64_t(0));
  int64_t right = std::min(left + int64_t(canvas->width) - dstX, int64_t(width));
  int64_t bottom = std::min(top + int64_t(canvas->height) - dstY, int64_t(height));
  if (dstX < canvas->width && dstY < canvas->height && right > left && bottom > top && texture) {
    Gpu::Box box{uint32_t(left), uint32_t(top), 0, uint32_t(right), uint32_t(bottom), 1};
    Direct3D.context->copySubresourceRegion(canvas->texture, uint32_t(dstX), uint32_t(dstY), texture, &box);
  }
  return canvas;
}

void ResourceBuffer::copyRegion(ResourceBuffer& source, uint32_t left, uint32_t top, uint32_t w, uint32_t h) {
  source.materialize();
  makeOwn();
  // The region lands at (0, 0) of this buffer. A region that overruns the source copies nothing;
  // the 64-bit sums stop a left near the uint32 limit from wrapping past the check.
  if (!texture || !source.texture || uint64_t(left) + w > source.width || uint64_t(top) + h > source.height) return;
  Gpu::Box box{left, top, 0, left + w, top + h, 1};
  Direct3D.context->copySubresourceRegion(texture, 0, 0, source.texture, &box);
}

}  // namespace Media
