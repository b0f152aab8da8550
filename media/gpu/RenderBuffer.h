#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/gpu/Direct3DInstance.h"
#include "platform/gpu/Types.h"

namespace Gpu {
class Texture2D;
class ShaderResourceView;
class RenderTargetView;
class UnorderedAccessView;
}  // namespace Gpu

namespace Media {

class ImageBuffer;
class ResourceBuffer;
class YuvPlanes;

// The render target a frame (or a layer of one) is composed into: size, format and sample count, the three views,
// five work buffers of the 3-D output stage (u1..u5) and the light records, all made on first use.
class RenderBuffer : public Direct3DInstance {
 public:
  using LightRecord = std::array<uint8_t, 32>;

  // A frame buffer: the working format and the frame sample description.
  RenderBuffer();
  RenderBuffer(int format, Gpu::SampleDesc sample);
  ~RenderBuffer();

  // Nothing when the size is the current one; otherwise a new texture (views dropped), cleared unless its user
  // overwrites it whole before reading it.
  void createTexture2D(uint32_t width, uint32_t height, bool overwritten = false);
  const std::shared_ptr<Gpu::RenderTargetView>& createRenderTargetView();
  const std::shared_ptr<Gpu::ShaderResourceView>& createShaderResourceView();
  const std::shared_ptr<Gpu::UnorderedAccessView>& createUnorderedAccessView();

  ResourceBuffer& getWorkBufferDepthA();    // "depthBuffer", R32_FLOAT, 1e10
  ResourceBuffer& getWorkBufferColor();     // "transparentBuffer", own format, 0
  ResourceBuffer& getWorkBufferDepthB();    // "transparentDepthBuffer", R32_FLOAT, 1e10
  ResourceBuffer& getWorkBufferVectorA();   // "normalBuffer", RGBA16F, (0, 0, 0, -1)
  ResourceBuffer& getWorkBufferVectorB();   // "normalTransparentBuffer", RGBA16F, (0, 0, 0, -1)

  // The picture as a new GPU image in the working format: resolved when multisampled, else copied exactly or
  // drawn with alpha forced to 1.
  std::unique_ptr<ResourceBuffer> createResourceBuffer(bool exact);
  // The exact picture to read, without a copy where none is needed: with one sample in the working format, a
  // shared image of this buffer's texture (whatever writes into it makes it its own first; drawing into this
  // buffer afterwards changes what it shows), else createResourceBuffer(true).
  std::unique_ptr<ResourceBuffer> shareResourceBuffer();
  // The picture as a CPU image of the same size and format, with the read-back's row pitch.
  std::shared_ptr<ImageBuffer> readImageBuffer();
  // A format-28 buffer holding Y, Cb, Cr as a YUY2 image.
  std::shared_ptr<ImageBuffer> readImageBufferYUY2();
  // The picture as a CPU image in format (straight or premultiplied alpha for 28 and 87).
  std::shared_ptr<ImageBuffer> createImageBuffer(int format, bool straightAlpha);
  int getFormat() const { return format; }

  // The shader-resource view of a single-sample copy of the picture (this buffer's own when it has one sample).
  std::shared_ptr<Gpu::ShaderResourceView> singleSampleView(std::unique_ptr<ResourceBuffer>& holder);

  // Waiting layers. The commonest draw of a composition, an unchanging picture (one whose texture nobody writes,
  // such as a kept still picture) drawn "over" the frame on whole pixels at its own size, waits here and is drawn
  // together with the next ones in one pass of up to kLayerStack layers: one write and blend of the frame instead
  // of one per layer. They are drawn when the stack is full and before anything else uses this buffer: every view,
  // copy and read-back of it below draws them first, and so must a caller that takes `texture` itself (settle).
  // The pass keeps the caller's bindings (Direct3DService::KeptBindings). Single-sample buffers only.
  static constexpr size_t kLayerStack = 8;
  bool takesLayers() const { return sampleDesc.count == 1 && texture != nullptr; }
  // A layer whose texel (0, 0) lands on pixel (left, top); view holds the texture until it is drawn.
  void addLayer(std::shared_ptr<Gpu::ShaderResourceView> view, int32_t left, int32_t top, uint32_t layerWidth,
                uint32_t layerHeight);
  // Draws the waiting layers.
  void settle();
  // Forgets them (and a waiting movie picture under them): the picture is about to be overwritten whole.
  void dropLayers();
  size_t waitingLayers() const { return layers_.size(); }

  // A frame's first clear (to transparent black), put off: settle clears first, so whatever uses the buffer sees
  // it cleared, but a first draw that writes every pixel (replaceWaitingClear) makes the clear needless, and a
  // full-frame clear costs about what a full-frame draw does on the software driver. Forgets waiting layers and
  // a waiting movie picture.
  void clearLater();
  // For a draw that writes every pixel of the buffer, with blending off, as "over" the cleared buffer would give
  // it: true when the buffer was waiting for its first clear and nothing else, and the clear is then dropped.
  // False otherwise; the caller then draws as usual (over the cleared picture).
  bool replaceWaitingClear();
  bool clearWaiting() const { return clearWaiting_; }
  // A movie picture's planes laid exactly over the whole buffer as its first drawing, pixel p showing luma texel
  // p + (offsetX, offsetY): when the buffer waits for its first clear and nothing else, the clear is dropped and
  // the picture waits as the ground of the layers that follow, drawn with them (or alone) in one pass that writes
  // every pixel with blending off (LayerStackOnPlanes<n>_ps); true then. False otherwise: the caller draws it.
  bool setBasePlanes(std::shared_ptr<YuvPlanes> planes, int32_t offsetX, int32_t offsetY);
  bool basePlanesWaiting() const { return basePlanes_ != nullptr; }

  uint32_t width = 0;
  uint32_t height = 0;
  int format = 0;
  Gpu::SampleDesc sampleDesc{1, 0};
  std::shared_ptr<Gpu::Texture2D> texture;
  std::shared_ptr<Gpu::RenderTargetView> renderTargetView;
  std::shared_ptr<Gpu::ShaderResourceView> shaderResourceView;
  std::shared_ptr<Gpu::UnorderedAccessView> unorderedAccessView;
  std::unique_ptr<ResourceBuffer> workBuffers[5];
  std::vector<LightRecord> lights;

 private:
  void releaseTexture();
  ResourceBuffer& workBuffer(int index, int format, const float clear[4], bool throughUnorderedAccess);
  // A single-sample image in this buffer's format holding the resolved picture (multisampled buffers only).
  std::unique_ptr<ResourceBuffer> resolve();
  // Copies the single-sample picture into a staging texture and maps it; the caller unmaps it and gives it back.
  std::shared_ptr<Gpu::Texture2D> readBack(struct Gpu::MappedSubresource& mapped);
  void keepStaging(std::shared_ptr<Gpu::Texture2D> staging);

  struct Layer {
    std::shared_ptr<Gpu::ShaderResourceView> view;
    int32_t rect[4];  // left, top, right, bottom
  };
  std::vector<Layer> layers_;  // under the context lock
  bool clearWaiting_ = false;  // under the context lock
  std::shared_ptr<YuvPlanes> basePlanes_;  // under the context lock
  int32_t baseOffset_[2] = {0, 0};
  const std::shared_ptr<Gpu::RenderTargetView>& targetView();  // without settling

  // The staging texture of the last read-back, reused while the size stays: a frame read back every time it is
  // rendered would otherwise make, fill and free one full-frame texture each time. Taken out while in use, so
  // read-backs on two threads never share one.
  std::mutex stagingMutex_;
  std::shared_ptr<Gpu::Texture2D> staging_;
};

}  // namespace Media
