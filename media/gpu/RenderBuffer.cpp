/*
 * Holds a frame's render-target texture and makes its views, copies and CPU read-backs on demand,
 * while putting off work that can be merged. Layer draws and a movie picture wait in layers_ and
 * basePlanes_, and a first clear waits in clearWaiting_. settle turns all of them into at most one
 * clear and one pixel-shader pass. Each public view, copy and read-back calls settle before
 * touching the texture, while settle itself uses targetView so it does not re-enter. Read-backs
 * pass one reusable staging texture around under stagingMutex_.
 */
#include "media/gpu/RenderBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "media/gpu/BlendStateList.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/CpuAccessBuffer.h"
#include "media/gpu/FrameReadBack.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceConvert.h"
#include "media/gpu/YuvPlanes.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/RenderTargetView.h"
#include "platform/gpu/ShaderResourceView.h"
#include "platform/gpu/Texture2D.h"
#include "platform/gpu/UnorderedAccessView.h"
#include "system/Exception.h"

namespace Media {

// Takes the working pixel format and the frame sample description from the shared Direct3D
// instance.
RenderBuffer::RenderBuffer() : format(Direct3D.pixelFormat), sampleDesc(Direct3D.frameSampleDesc) {}

RenderBuffer::RenderBuffer(int f, Gpu::SampleDesc sample) : format(f), sampleDesc(sample) {}

RenderBuffer::~RenderBuffer() {
  releaseTexture();
  lights.clear();
  for (auto& w : workBuffers) w.reset();
}

// Views go before the texture they were made from. Waiting layers and a waiting movie picture are
// dropped undrawn, since they targeted the old texture.
void RenderBuffer::releaseTexture() {
  layers_.clear();
  basePlanes_.reset();
  unorderedAccessView.reset();
  shaderResourceView.reset();
  renderTargetView.reset();
  texture.reset();
}

void RenderBuffer::createTexture2D(uint32_t w, uint32_t h, bool overwritten) {
  // Only the size is compared. A second call at 1920 by 1080 keeps the texture and its contents,
  // and a change of format or sample count alone makes no new one.
  if (texture && w == width && h == height) return;
  width = w;
  height = h;
  releaseTexture();
  Gpu::Texture2DDesc desc;
  desc.width = w;
  desc.height = h;
  desc.format = format;
  desc.sample = sampleDesc;
  desc.overwritten = overwritten;
  desc.bindFlags = Gpu::kBindRenderTarget;
  // Multisampled textures get only the render-target binding, so their views for reading fail and
  // reads go through a resolve instead. Unordered access is added only in the working format.
  if (sampleDesc.count == 1) {
    desc.bindFlags |= Gpu::kBindShaderResource;
    if (format == Direct3D.pixelFormat) desc.bindFlags |= Gpu::kBindUnorderedAccess;
  }
  if (Gpu::Result r = Direct3D.device->createTexture2D(desc, nullptr, &texture); Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.device->CreateTexture2D", "Media::RenderBuffer::createTexture2D", r);
  }
}

void RenderBuffer::addLayer(std::shared_ptr<Gpu::ShaderResourceView> view, int32_t left, int32_t top,
                            uint32_t layerWidth, uint32_t layerHeight) {
  auto lock = Direct3D.lock();
  // A full stack of eight is drawn before the ninth layer is added, so layers_ never holds more
  // than kLayerStack entries. settle relies on this when it fills block.rects.
  if (layers_.size() >= kLayerStack) settle();
  // Far-off layers (beyond 2^30 pixels) are refused by the caller's placement, so the sums stay in range.
  layers_.push_back({std::move(view),
                     {left, top, left + static_cast<int32_t>(layerWidth), top + static_cast<int32_t>(layerHeight)}});
}

// The waiting clear is left as it is, so settle still clears before anything else is drawn.
void RenderBuffer::dropLayers() {
  auto lock = Direct3D.lock();
  layers_.clear();
  basePlanes_.reset();
}

void RenderBuffer::clearLater() {
  auto lock = Direct3D.lock();
  layers_.clear();
  basePlanes_.reset();
  clearWaiting_ = true;
}

bool RenderBuffer::replaceWaitingClear() {
  auto lock = Direct3D.lock();
  // A waiting movie picture has already set clearWaiting_ to false, so it also makes this return
  // false.
  if (!clearWaiting_ || !layers_.empty() || !texture || sampleDesc.count != 1) return false;
  clearWaiting_ = false;
  return true;
}

bool RenderBuffer::setBasePlanes(std::shared_ptr<YuvPlanes> planes, int32_t offsetX, int32_t offsetY) {
  auto lock = Direct3D.lock();
  // The planes are checked first so that a null picture never uses up the waiting clear.
  // replaceWaitingClear drops the clear only when it returns true. Its own lock is taken while
  // this one is held, as settle's is under addLayer.
  if (!planes || !takesLayers() || !replaceWaitingClear()) return false;
  basePlanes_ = std::move(planes);
  baseOffset_[0] = offsetX;
  baseOffset_[1] = offsetY;
  return true;
}

void RenderBuffer::settle() {
  auto lock = Direct3D.lock();
  std::vector<Layer> layers = std::move(layers_);
  // A moved-from vector is only valid but unspecified, so it is cleared to leave the stack
  // certainly empty.
  layers_.clear();
  const std::shared_ptr<YuvPlanes> base = std::move(basePlanes_);
  basePlanes_.reset();
  // The pass covers the layers' bounds within the buffer (all of it under a movie picture); pixel positions stay
  // the buffer's own.
  int32_t bounds[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  if (base) {
    bounds[0] = bounds[1] = 0;
    bounds[2] = static_cast<int32_t>(width);
    bounds[3] = static_cast<int32_t>(height);
  }
  // The count of layers is the shader's own (one per count), not a constant.
  struct {
    int32_t rects[kLayerStack][4];
    int32_t planes[4];
    float planesUv[4];
  } block{};
  // The block is uploaded whole as the shader's constant buffer, so its size and layer count must
  // match the shader list's.
  static_assert(sizeof(block) == Resource::ShaderList::kLayerStackConstantSize &&
                kLayerStack == Resource::ShaderList::kLayerStackMost);
  // Layers at t0 to t7, a movie picture's luma and chroma at t8 and t9.
  constexpr uint32_t kSlots = kLayerStack + 2;
  // Unused slots stay null and so bind nothing.
  std::shared_ptr<Gpu::ShaderResourceView> views[kSlots];
  for (size_t i = 0; i < layers.size(); ++i) {
    std::copy(std::begin(layers[i].rect), std::end(layers[i].rect), block.rects[i]);
    views[i] = layers[i].view;
    bounds[0] = std::min(bounds[0], layers[i].rect[0]);
    bounds[1] = std::min(bounds[1], layers[i].rect[1]);
    bounds[2] = std::max(bounds[2], layers[i].rect[2]);
    bounds[3] = std::max(bounds[3], layers[i].rect[3]);
  }
  if (base) {
    // Fills slots 8 and 9, which fits only while base->views holds at most two views.
    std::copy(std::begin(base->views), std::end(base->views), views + kLayerStack);
    block.planes[0] = baseOffset_[0];
    block.planes[1] = baseOffset_[1];
    // Pixel p's centre lies at luma texel p + offset + 0.5, its texture coordinate that over the picture's size.
    block.planesUv[0] = 1.0f / static_cast<float>(base->width);
    block.planesUv[1] = 1.0f / static_cast<float>(base->height);
    // Example: offset 4 on a picture 1920 wide gives planesUv[2] = 4.5 / 1920 and planesUv[0] = 1
    // / 1920. Pixel 0 samples at u = 4.5 / 1920, and each pixel further right adds 1 / 1920.
    block.planesUv[2] = (static_cast<float>(baseOffset_[0]) + 0.5f) / static_cast<float>(base->width);
    block.planesUv[3] = (static_cast<float>(baseOffset_[1]) + 0.5f) / static_cast<float>(base->height);
  }
  // Layers whose bounds cover the whole buffer write every pixel of it (transparent black where none lies, as
  // the clear would): over a waiting clear they are written with blending off and the clear is dropped. A movie
  // picture under them has taken the clear over already.
  const bool replaces = (base || clearWaiting_) && bounds[0] <= 0 && bounds[1] <= 0 &&
                        bounds[2] >= static_cast<int32_t>(width) && bounds[3] >= static_cast<int32_t>(height);
  // The clear is settled even when nothing else waits, so settle is also how a put-off clear takes
  // effect. When the layers will not write every pixel, it is cleared before they are drawn.
  if (clearWaiting_ && texture) {
    clearWaiting_ = false;
    if (!replaces) {
      const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      // targetView is used rather than createRenderTargetView, which would call settle again.
      Direct3D.context->clearRenderTargetView(targetView(), transparent);
    }
  }
  if (layers.empty() && !base) return;
  // Clamped to the buffer. A layer at left -50 and 100 wide gives bounds 0 to 50. A layer at left
  // 2000 on a 1920 buffer gives 2000 >= 1920, so nothing is drawn.
  bounds[0] = std::max(bounds[0], 0);
  bounds[1] = std::max(bounds[1], 0);
  bounds[2] = std::min(bounds[2], static_cast<int32_t>(width));
  bounds[3] = std::min(bounds[3], static_cast<int32_t>(height));
  if (bounds[0] >= bounds[2] || bounds[1] >= bounds[3]) return;

  System::ServiceRef<Resource::ResourceService> resources;
  Resource::ShaderList& shaders = resources->shaders;
  // kept holds the caller's bindings across the pass, as the header promises.
  Direct3DService::KeptBindings kept(Direct3D);
  Gpu::Context& c = *Direct3D.context;
  ConstantBufferCommon::update(shaders.layerStackConstants, &block);
  c.setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &shaders.layerStackConstants);
  // Only a movie picture needs its colour-conversion constants at slot 1 and a linear clamping
  // sampler.
  if (base) {
    c.setConstantBuffers(Gpu::ShaderStage::kPixel, 1, 1, &base->conversion);
    Direct3D.bindPixelSampler0(resources->samplerStates.get(Shader::SamplerStateList::kLinearClamp));
  }
  // This calls settle again, but by now the stacks are empty and the clear flag is off, so the
  // nested call returns at once.
  std::shared_ptr<Gpu::RenderTargetView> target = createRenderTargetView();
  c.setRenderTargets(1, &target);
  c.setShaderResources(Gpu::ShaderStage::kPixel, 0, kSlots, views);
  c.setViewport({float(bounds[0]), float(bounds[1]), float(bounds[2] - bounds[0]), float(bounds[3] - bounds[1]), 0, 1});
  Direct3D.bindRasterizerState(resources->rasterizerStates.get(Shader::RasterizerStateList::kSolid));
  // Blending is turned off only when the pass writes every pixel in place of a waiting clear.
  // Otherwise premultiplied "over" blending is used.
  Direct3D.bindBlendState(resources->blendStates.get(replaces ? Shader::BlendStateList::kReplace
                                                              : Shader::BlendStateList::kPremultipliedOver),
                          nullptr);
  Direct3D.bindVertexShader(&shaders.positionVertexShader);
  // The shader is chosen by layer count and by whether a picture lies under them. Three layers
  // over a picture use the three-layer variant on planes.
  Direct3D.bindPixelShader(&shaders.layerStack(static_cast<int>(layers.size()), base != nullptr));
  Direct3D.drawVertexBuffer(shaders.positionQuad);
  // Unbinds the layer views and this target, so none stays bound once the buffer or the layer
  // textures are used another way.
  std::shared_ptr<Gpu::ShaderResourceView> none[kSlots];
  c.setShaderResources(Gpu::ShaderStage::kPixel, 0, kSlots, none);
  c.setRenderTargets(0, nullptr);
}

const std::shared_ptr<Gpu::RenderTargetView>& RenderBuffer::createRenderTargetView() {
  settle();
  return targetView();
}

// Made lazily. A failed creation throws and leaves the view null, so the next call tries again.
const std::shared_ptr<Gpu::RenderTargetView>& RenderBuffer::targetView() {
  if (!renderTargetView) {
    if (Gpu::Result r = Direct3D.device->createRenderTargetView(texture, &renderTargetView); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.device->CreateRenderTargetView",
                                           "Media::RenderBuffer::createRenderTargetView", r);
    }
  }
  return renderTargetView;
}

// On a multisampled buffer this creation fails and throws, because its texture lacks the
// shader-resource binding. singleSampleView goes through a resolved copy instead.
const std::shared_ptr<Gpu::ShaderResourceView>& RenderBuffer::createShaderResourceView() {
  settle();
  if (!shaderResourceView) {
    if (Gpu::Result r = Direct3D.device->createShaderResourceView(texture, &shaderResourceView); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.device->CreateShaderResourceView",
                                           "Media::RenderBuffer::createShaderResourceView", r);
    }
  }
  return shaderResourceView;
}

// Only single-sample textures in the working format carry the unordered-access binding.
const std::shared_ptr<Gpu::UnorderedAccessView>& RenderBuffer::createUnorderedAccessView() {
  settle();
  if (!unorderedAccessView) {
    if (Gpu::Result r = Direct3D.device->createUnorderedAccessView(texture, &unorderedAccessView); Gpu::failed(r)) {
      throw System::Exception::fromHResult("Direct3D.device->CreateUnorderedAccessView",
                                           "Media::RenderBuffer::createUnorderedAccessView", r);
    }
  }
  return unorderedAccessView;
}

ResourceBuffer& RenderBuffer::workBuffer(int index, int f, const float clear[4], bool throughUnorderedAccess) {
  // A work buffer is made at the size current on its first request and kept from then on,
  // including across createTexture2D.
  if (!workBuffers[index]) {
    auto buffer = ResourceBuffer::create(width, height, f);
    if (throughUnorderedAccess) {
      // The unordered-access clear passes only clear[0], which serves the one-channel depth
      // formats. Other buffers are cleared through a render-target view with all four values.
      buffer->clear(clear[0]);
    } else {
      Direct3D.context->clearRenderTargetView(buffer->createRenderTargetView(), clear);
    }
    workBuffers[index] = std::move(buffer);
  }
  return *workBuffers[index];
}

ResourceBuffer& RenderBuffer::getWorkBufferDepthA() {
  const float far[4] = {1e10f, 1e10f, 1e10f, 1e10f};
  // Indices 0 to 4 are depth A, colour, depth B, vector A and vector B. The two depth buffers
  // start at 1e10.
  return workBuffer(0, Gpu::Format::kR32Float, far, true);
}
ResourceBuffer& RenderBuffer::getWorkBufferColor() {
  const float zero[4] = {0, 0, 0, 0};
  return workBuffer(1, format, zero, false);
}
ResourceBuffer& RenderBuffer::getWorkBufferDepthB() {
  const float far[4] = {1e10f, 1e10f, 1e10f, 1e10f};
  return workBuffer(2, Gpu::Format::kR32Float, far, true);
}
ResourceBuffer& RenderBuffer::getWorkBufferVectorA() {
  const float none[4] = {0, 0, 0, -1};
  // All four channels must be set, so the vector buffers are cleared through their render-target
  // view rather than the one-value unordered-access clear.
  return workBuffer(3, Gpu::Format::kR16G16B16A16Float, none, false);
}
ResourceBuffer& RenderBuffer::getWorkBufferVectorB() {
  const float none[4] = {0, 0, 0, -1};
  return workBuffer(4, Gpu::Format::kR16G16B16A16Float, none, false);
}

std::shared_ptr<Gpu::ShaderResourceView> RenderBuffer::singleSampleView(std::unique_ptr<ResourceBuffer>& holder) {
  if (sampleDesc.count == 1) return createShaderResourceView();
  // holder keeps the resolved copy alive, and with it the returned view. The caller must keep
  // holder for as long as it uses the view.
  holder = createResourceBuffer(true);
  return holder->createShaderResourceView();
}

std::unique_ptr<ResourceBuffer> RenderBuffer::resolve() {
  settle();
  // Kept in this buffer's own format, since resolveSubresource is given no target format. The
  // texture is created flagged as overwritten because the resolve writes every pixel.
  auto single = ResourceBuffer::createOverwritten(width, height, format);
  Direct3D.context->resolveSubresource(single->texture, texture);
  return single;
}

std::unique_ptr<ResourceBuffer> RenderBuffer::createResourceBuffer(bool exact) {
  auto lock = Direct3D.lock();
  settle();
  System::ServiceRef<Resource::ResourceService> resources;
  Resource::ShaderList& shaders = resources->shaders;
  // Every path below writes the whole image.
  auto result = ResourceBuffer::createOverwritten(width, height);
  // Four paths. A multisampled buffer in the working format resolves directly; in another format
  // it resolves and then draws with kCopy. A single-sample buffer copies exactly, or draws with
  // kCopy, or with kOpaque when exact is false.
  if (sampleDesc.count != 1) {
    if (format == result->format) {
      Direct3D.context->resolveSubresource(result->texture, texture);
    } else {
      // Resolve in this buffer's format, then draw into the working format.
      shaders.pixelShader(Resource::ShaderList::kCopy).draw(*result, *resolve(), nullptr);
    }
  } else if (exact && format == result->format) {
    Direct3D.context->copyResource(result->texture, texture);
  } else {
    PixelShader& shader = shaders.pixelShader(exact ? Resource::ShaderList::kCopy : Resource::ShaderList::kOpaque);
    shader.draw(*result, *this);
  }
  return result;
}

std::unique_ptr<ResourceBuffer> RenderBuffer::shareResourceBuffer() {
  auto lock = Direct3D.lock();
  // The texture is shared only with one sample, in the working format, and when it exists. The
  // returned buffer is flagged as shared, so it copies the texture before anything writes into it.
  if (sampleDesc.count != 1 || format != Direct3D.pixelFormat || !texture) return createResourceBuffer(true);
  return ResourceBuffer::createShared(format, texture, createShaderResourceView());
}

std::shared_ptr<Gpu::Texture2D> RenderBuffer::readBack(Gpu::MappedSubresource& mapped) {
  auto lock = Direct3D.lock();
  settle();
  // A multisampled texture cannot be copied to the CPU; its resolve can.
  std::unique_ptr<ResourceBuffer> resolved = sampleDesc.count != 1 ? resolve() : nullptr;
  std::shared_ptr<Gpu::Texture2D> staging;
  {
    std::lock_guard stagingLock(stagingMutex_);
    // Taking the staging texture out under the mutex means two concurrent read-backs never map the
    // same one. The second finds staging_ empty and makes its own.
    staging = std::move(staging_);
  }
  // Rebuilt whenever width, height or format differs from the last read-back's.
  if (!staging || staging->desc().width != width || staging->desc().height != height ||
      staging->desc().format != format) {
    staging = CpuAccessBuffer(width, height, format).texture;
  }
  Direct3D.context->copyResource(staging, resolved ? resolved->texture : texture);
  // When mapping fails the exception leaves staging unreturned, so the next read-back makes a new
  // one.
  if (Gpu::Result r = Direct3D.context->map(staging, &mapped); Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.context->Map", "Media::RenderBuffer::readImageBuffer", r);
  }
  return staging;
}

void RenderBuffer::keepStaging(std::shared_ptr<Gpu::Texture2D> staging) {
  std::lock_guard stagingLock(stagingMutex_);
  staging_ = std::move(staging);
}

std::shared_ptr<ImageBuffer> RenderBuffer::readImageBuffer() {
  Gpu::MappedSubresource mapped;
  std::shared_ptr<Gpu::Texture2D> staging = readBack(mapped);
  auto image = std::make_shared<ImageBuffer>();
  image->format = format;
  // Allocated with the mapped row pitch, so a single memcpy of pixels.size copies every row,
  // padding included.
  image->allocate(width, height, mapped.rowPitch);
  std::memcpy(image->pixels.data, mapped.data, image->pixels.size);
  Direct3D.context->unmap(staging);
  // Unmapped before it is returned, so the next read-back can copy into it again.
  keepStaging(std::move(staging));
  return image;
}

std::shared_ptr<ImageBuffer> RenderBuffer::readImageBufferYUY2() {
  Gpu::MappedSubresource mapped;
  std::shared_ptr<Gpu::Texture2D> staging = readBack(mapped);
  auto image = ImageBuffer::create(107, width, height);
  image->copyFromYUV444(mapped.data, width, height, mapped.rowPitch);
  Direct3D.context->unmap(staging);
  keepStaging(std::move(staging));
  return image;
}

std::shared_ptr<ImageBuffer> RenderBuffer::createImageBuffer(int requested, bool straightAlpha) {
  settle();
  // Two requested formats go through ResourceConvert and all others through FrameReadBack.
  // straightAlpha applies only on the FrameReadBack path.
  if (requested == 107 || requested == 13) return ResourceConvert().convert(*this, requested);
  return FrameReadBack(*this, requested, straightAlpha).image();
}

}  // namespace Media
