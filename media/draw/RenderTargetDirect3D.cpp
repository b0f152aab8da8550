/*
 * Lets 2-D drawing reach a GPU image through a CPU-side copy that exists only while a DrawScope is
 * open. The constructor decides once whether the image's format can be drawn into. The scope's
 * constructor enters the draw factory and calls setTarget, which builds a surface over one of
 * three things: a zeroed BGRA layer (over mode), pixels read back from the texture (in-place
 * mode), or a 1x1 scratch surface. ChangedArea, the surface's presenter, keeps the rectangle that
 * was presented. The scope's destructor calls clearTarget, which uploads only that rectangle and
 * then leaves the factory.
 */
#include "media/draw/RenderTargetDirect3D.h"

#include <cstring>

#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/CpuAccessBuffer.h"
#include "media/draw/Direct2DService.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Texture2D.h"
#include "platform/qt/PathGeometry.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace Media {

// Attached as the surface's presenter in setTarget. Each call replaces the rectangle, so only the
// last one presented is uploaded, and any stays false when nothing was presented.
struct RenderTargetDirect3D::ChangedArea : Platform::SurfacePresenter {
  bool any = false;
  int x = 0, y = 0, width = 0, height = 0;
  void present(int px, int py, int pw, int ph) override {
    any = true;
    x = px, y = py, width = pw, height = ph;
  }
};

namespace {

// The surface layout of a drawable image format, or false.
bool surfaceFormatOf(int format, Platform::SurfaceFormat* out, int* bytes) {
  // Gives the layout and the bytes per pixel: kR16G16B16A16Float, for example, gives Rgba16Float
  // and 8 bytes.
  switch (format) {
    case Gpu::Format::kR16G16B16A16Float:
      *out = Platform::SurfaceFormat::Rgba16Float, *bytes = 8;
      return true;
    case Gpu::Format::kR32G32B32A32Float:
      *out = Platform::SurfaceFormat::Rgba32Float, *bytes = 16;
      return true;
    case Gpu::Format::kR8G8B8A8Unorm:
      *out = Platform::SurfaceFormat::Rgba8, *bytes = 4;
      return true;
    case Gpu::Format::kB8G8R8A8Unorm:
      *out = Platform::SurfaceFormat::Bgra8, *bytes = 4;
      return true;
    case Gpu::Format::kA8Unorm:
      *out = Platform::SurfaceFormat::Alpha8, *bytes = 1;
      return true;
    default:
      return false;
  }
}

}  // namespace

// A buffer that still has no texture after materialize and makeOwn gets one only when both sides
// are above 0, so a 0-sized buffer reaches the throw.
RenderTargetDirect3D ResourceBuffer::getSurface() {
  materialize();
  makeOwn();
  if (!texture && width > 0 && height > 0) createTexture2D();
  if (!texture)
    throw System::Exception::fromHResult("buffer.As", "Media::ResourceBuffer::getSurface",
                                         static_cast<int32_t>(0x80004002));
  return RenderTargetDirect3D(*this);
}

// The image is drawn into only when its format is the service's pixel or mask format, it has a
// texture, and the format has a surface layout; otherwise every scope draws into scratch.
RenderTargetDirect3D::RenderTargetDirect3D(ResourceBuffer& image)
    : image_(&image), changed_(std::make_unique<ChangedArea>()) {
  Direct3DService& direct3D = Direct3DService::Get();
  const bool drawable = image.format == direct3D.pixelFormat || image.format == direct3D.maskFormat;
  bitmap_ = drawable && image.texture && surfaceFormatOf(image.format, &format_, &bytesPerPixel_);
}

RenderTargetDirect3D::~RenderTargetDirect3D() = default;

void RenderTargetDirect3D::setTarget(DrawScope::Mode mode) {
  const char* const place = "Media::RenderTargetDirect3D::DrawScope::DrawScope";
  // Cleared first, so a scope in which nothing is presented uploads nothing.
  changed_->any = false;
  over_ = false;
  if (!bitmap_) {
    // Drawing goes nowhere the image could see.
    Platform::DrawSurface::create(1, 1, &surface_);
    surface_->beginDraw();
    return;
  }
  const uint32_t width = image_->width, height = image_->height;
  if (mode == DrawScope::Mode::Over) {
    over_ = true;
    // The layer is 4-byte BGRA whatever the image's format, and the zero fill makes it fully
    // transparent.
    pitch_ = width * 4;
    pixels_.assign(static_cast<size_t>(pitch_) * height, 0);
    if (int32_t hr = Platform::DrawSurface::wrap(pixels_.data(), static_cast<int>(width), static_cast<int>(height),
                                                 static_cast<int>(pitch_), Platform::SurfaceFormat::Bgra8, &surface_);
        hr < 0)
      throw System::Exception::fromHResult("d2dContext->CreateBitmapFromDxgiSurface", place, hr);
    surface_->setPresenter(changed_.get());
    surface_->setAntialiasMode(Platform::AntialiasMode::PerPrimitive);
    surface_->beginDraw();
    return;
  }
  // Rows are padded to a multiple of 4 bytes: an 8-bit mask 5 pixels wide gives (5 + 3) & ~3 = 8.
  pitch_ = (width * bytesPerPixel_ + 3) & ~3u;
  pixels_.resize(static_cast<size_t>(pitch_) * height);
  {
    Direct3DService& direct3D = Direct3DService::Get();
    // The device lock is held across the copy, map and unmap, and released before the surface is
    // wrapped.
    auto lock = direct3D.lock();
    CpuAccessBuffer staging(width, height, image_->format);
    direct3D.context->copyResource(staging.texture, image_->texture);
    Gpu::MappedSubresource mapped;
    if (Gpu::Result r = direct3D.context->map(staging.texture, &mapped); Gpu::failed(r))
      throw System::Exception::fromHResult("Direct3D.context->Map", place, r);
    // Copied row by row because the mapped row pitch can differ from pitch_; only width *
    // bytesPerPixel_ bytes of each row are image data.
    for (uint32_t y = 0; y < height; ++y)
      std::memcpy(pixels_.data() + static_cast<size_t>(y) * pitch_,
                  static_cast<const uint8_t*>(mapped.data) + static_cast<size_t>(y) * mapped.rowPitch,
                  static_cast<size_t>(width) * bytesPerPixel_);
    direct3D.context->unmap(staging.texture);
  }
  if (int32_t hr = Platform::DrawSurface::wrap(pixels_.data(), static_cast<int>(width), static_cast<int>(height),
                                               static_cast<int>(pitch_), format_, &surface_);
      hr < 0)
    throw System::Exception::fromHResult("d2dContext->CreateBitmapFromDxgiSurface", place, hr);
  surface_->setPresenter(changed_.get());
  surface_->setAntialiasMode(Platform::AntialiasMode::PerPrimitive);
  surface_->setTextAntialiasMode(Platform::TextAntialiasMode::ClearType);
  surface_->beginDraw();
}

// A null surface_ means setTarget did not complete, so there is nothing to end or upload.
void RenderTargetDirect3D::clearTarget() {
  if (!surface_) return;
  surface_->endDraw();  // its result is of no use here
  // Moved out so that hasTarget is false from here on, even if the upload throws; the local keeps
  // the surface alive until return.
  std::shared_ptr<Platform::DrawSurface> surface = std::move(surface_);
  if (!bitmap_ || !changed_->any) return;
  // Right and bottom are exclusive: x 10, y 4, width 20, height 6 give left 10, right 30, top 4,
  // bottom 10.
  Gpu::Box box;
  box.left = static_cast<uint32_t>(changed_->x);
  box.top = static_cast<uint32_t>(changed_->y);
  box.right = box.left + static_cast<uint32_t>(changed_->width);
  box.bottom = box.top + static_cast<uint32_t>(changed_->height);
  if (over_) {
    // The layer's changed part, premultiplied BGRA, over the image: a full-frame pass that reads it at its place
    // and is transparent elsewhere.
    const uint8_t* first = pixels_.data() + static_cast<size_t>(box.top) * pitch_ + box.left * 4;
    // A texture exactly the size of the box, filled from the layer's rows starting at the box's
    // first pixel, with pitch_ as the stride.
    ResourceBuffer layer(box.right - box.left, box.bottom - box.top, Gpu::Format::kB8G8R8A8Unorm);
    layer.createTexture2D(first, pitch_);
    Resource::ResourceService& resources = Resource::ResourceService::Get();
    // Shifting by (-left, -top) lines layer pixel (0, 0) up with the box corner: with left 10,
    // image column 10 reads layer column 0.
    const int32_t offset[4] = {-static_cast<int32_t>(box.left), -static_cast<int32_t>(box.top), 0, 0};
    Direct3DService& direct3D = Direct3DService::Get();
    auto lock = direct3D.lock();
    ConstantBufferCommon::update(resources.shaders.constantBuffer, offset);
    resources.shaders.pixelShader(Resource::ShaderList::kOffsetCopy)
        .draw(*image_, layer, resources.shaders.constantBuffer,
              resources.blendStates.get(Shader::BlendStateList::kPremultipliedOver));
    return;
  }
  const uint8_t* first = pixels_.data() + static_cast<size_t>(box.top) * pitch_ + box.left * bytesPerPixel_;
  Direct3DService& direct3D = Direct3DService::Get();
  auto lock = direct3D.lock();
  // Only the box is written back: first is its top-left byte in pixels_, and pitch_ is the source
  // row stride.
  direct3D.context->updateSubresource(image_->texture, &box, first, pitch_);
}

void RenderTargetDirect3D::fillGeometry(const Platform::PathGeometry& geometry, Platform::DrawBrush& fill, float dx,
                                        float dy) {
  if (surface_) surface_->fillGeometry(geometry, fill, {dx, dy});
}

void RenderTargetDirect3D::drawGeometry(const Platform::PathGeometry& geometry, Platform::DrawBrush* fill, float dx,
                                        float dy, Platform::DrawBrush* stroke, float strokeWidth,
                                        Platform::StrokeStyle* style) {
  std::shared_ptr<Platform::TransformedGeometry> moved;
  Platform::DrawMatrix matrix;
  matrix.dx = dx;
  matrix.dy = dy;
  // The moved geometry is built before the scope check, so a factory failure throws even when
  // nothing would be drawn.
  if (int32_t hr = Direct2DService::Get().factory->createTransformedGeometry(geometry, matrix, &moved); hr < 0)
    throw System::Exception::fromHResult("Direct2DService::Get().factory->CreateTransformedGeometry",
                                         "Media::RenderTargetDirect3D::drawGeometry", hr);
  if (!surface_) return;
  // An outline needs both a stroke brush and a positive width; a null fill gives the outline
  // alone.
  if (stroke && strokeWidth > 0.0f) surface_->drawGeometry(*moved, *stroke, strokeWidth, style);
  if (fill) surface_->fillGeometry(*moved, *fill);
}

RenderTargetDirect3D::DrawScope::DrawScope(RenderTargetDirect3D& target, Mode mode) : target_(target) {
  Platform::DrawFactory& factory = *Direct2DService::Get().factory;
  // Entered before setTarget. If setTarget throws, the surface is dropped and the factory left
  // here, because the destructor will not run.
  factory.enter();
  try {
    target_.setTarget(mode);
  } catch (...) {
    target_.surface_.reset();
    factory.leave();
    throw;
  }
}

RenderTargetDirect3D::DrawScope::~DrawScope() {
  try {
    // Errors are logged or ignored so that the destructor never throws; the surface is reset and
    // the factory left in every case.
    target_.clearTarget();
  } catch (const std::exception& e) {
    System::Log::error("Media::RenderTargetDirect3D::DrawScope::~DrawScope", "%s", e.what());
  } catch (...) {
  }
  target_.surface_.reset();
  Direct2DService::Get().factory->leave();
}

}  // namespace Media
