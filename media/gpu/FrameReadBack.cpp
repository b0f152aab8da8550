/*
 * Turns a rendered frame into a chosen pixel format on the GPU and brings it back to the CPU
 * without stalling the render thread. The constructor picks a conversion pass for the format and
 * alpha mode, then either copies the frame's texture as it stands or draws or encodes it into a
 * temporary target. It then records a copy into a CPU-readable staging texture and submits it.
 * Later, `ready` polls that submission, and `image`, `copyInto` and `copyToBitmap` map the staging
 * texture, copy its rows out and unmap it.
 */
#include "media/gpu/FrameReadBack.h"

#include <cstring>

#include "media/gpu/ImageBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceConvert.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Texture2D.h"
#include "system/Exception.h"

namespace Media {
namespace {

constexpr const char* kPlace = "Media::FrameReadBack::FrameReadBack";

// The pass that turns the frame into an 8-bit form.
int passOf8Bit(FrameReadBack::Alpha alpha) {
  // `kSaturated` has no case and falls to the default, so its premultiplied colour is copied
  // unchanged.
  switch (alpha) {
    case FrameReadBack::Alpha::kStraight: return Resource::ShaderList::kUnpremultiply;
    case FrameReadBack::Alpha::kClamped: return Resource::ShaderList::kPremultipliedClamp;
    default: return Resource::ShaderList::kCopy;
  }
}

// The pass that turns the frame into a format, or -1 for the YUV encodings.
int passOf(int format, FrameReadBack::Alpha alpha) {
  // 13 and 107 give -1 so the constructor runs the YUV encoder instead of a shader pass. 28 and 87
  // depend on the alpha mode. All other formats, such as 10 and 11, are copied.
  switch (format) {
    case 13:
    case 107: return -1;
    case 28:
    case 87: return passOf8Bit(alpha);
    case 88: return Resource::ShaderList::kOpaque;
    default: return Resource::ShaderList::kCopy;
  }
}

}  // namespace

// `false` maps to `kClamped`, so `kSaturated` is reachable only through the `Alpha` overload.
FrameReadBack::FrameReadBack(RenderBuffer& frame, int format, bool straightAlpha)
    : FrameReadBack(frame, format, straightAlpha ? Alpha::kStraight : Alpha::kClamped) {}

FrameReadBack::FrameReadBack(RenderBuffer& frame, int format, Alpha alpha)
    : format_(format), width_(frame.width), height_(frame.height) {
  // The lock is held for the whole constructor, so conversion, copy and submission are recorded as
  // one run on the shared context.
  auto lock = Direct3D.lock();
  Gpu::Context& context = *Direct3D.context;
  frame.settle();  // its texture is copied as it is below
  // The converted picture: a target the pass overwrites whole, from the device's pool.
  RenderBuffer converted(format == 107 ? 28 : format, {1, 0});
  std::shared_ptr<Gpu::Texture2D> source;
  const int pass = passOf(format, alpha);
  // The conversion is skipped only when the pass is a plain copy, the formats already match and
  // the frame is not multisampled. For example, format 10 from a single-sampled format-10 frame is
  // copied straight from `frame.texture`, and `converted` never gets a texture.
  if (pass == Resource::ShaderList::kCopy && format == frame.format && frame.sampleDesc.count == 1) {
    source = frame.texture;  // copied as it is
  } else {
    converted.createTexture2D(width_, height_, true);
    if (pass < 0) {
      ResourceConvert().encode(frame, converted, format);
    } else {
      std::unique_ptr<ResourceBuffer> holder;
      // `holder` lives until the end of this block, so whatever `singleSampleView` puts in it
      // outlasts the draw.
      shaderList->pixelShader(pass).draw(converted, frame.singleSampleView(holder), nullptr);
    }
    // This shared reference keeps the converted texture alive after `converted` goes out of scope
    // at the end of the constructor.
    source = converted.texture;
  }
  Gpu::Texture2DDesc desc;
  desc.width = width_;
  desc.height = height_;
  // The staging texture takes the converted target's format, so a 107 read-back is staged as 28.
  desc.format = converted.format;
  desc.bindFlags = 0;
  desc.cpuRead = true;
  desc.overwritten = true;
  if (Gpu::Result r = Direct3D.device->createTexture2D(desc, nullptr, &staging_); Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.device->CreateTexture2D", kPlace, r);
  }
  context.copyResource(staging_, source);
  // Submitted now, so the GPU starts on it while the caller goes on.
  submission_ = context.submitCopies(staging_);
}

FrameReadBack::~FrameReadBack() = default;

// Polls the submission recorded in the constructor and never blocks.
bool FrameReadBack::ready() const { return Direct3D.context->isComplete(submission_); }

// Every successful `map` must be followed by an `unmap` of `staging_`, as the three readers below
// do once they have copied the rows.
const uint8_t* FrameReadBack::map(uint32_t& pitch) {
  Gpu::MappedSubresource mapped;
  if (Gpu::Result r = Direct3D.context->map(staging_, &mapped); Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.context->Map", "Media::FrameReadBack::map", r);
  }
  pitch = mapped.rowPitch;
  return static_cast<const uint8_t*>(mapped.data);
}

std::shared_ptr<ImageBuffer> FrameReadBack::image() {
  auto image = std::make_shared<ImageBuffer>();
  copyInto(*image);
  return image;
}

void FrameReadBack::copyInto(ImageBuffer& image) {
  uint32_t pitch = 0;
  const uint8_t* data = map(pitch);
  image.format = format_;
  // A YUY2 image gets its own default pitch, because the staged rows hold 4 bytes a pixel and are
  // packed to 2.
  if (format_ == 107) {
    image.allocate(width_, height_, 0);
    image.copyFromYUV444(data, width_, height_, pitch);
  } else {
    // Other formats take the staging row pitch, so the whole `height` x `pitch` block is copied in
    // one `memcpy`.
    image.allocate(width_, height_, pitch);
    std::memcpy(image.pixels.data, data, image.pixels.size);
  }
  Direct3D.context->unmap(staging_);
}

void FrameReadBack::copyToBitmap(const BitmapInfoHeader& header, void* bits) {
  if (format_ == 107) {  // packed on the way
    image()->copyToBitmap(header, bits);
    return;
  }
  uint32_t pitch = 0;
  const uint8_t* data = map(pitch);
  ImageBuffer::copyToBitmap(format_, width_, static_cast<int32_t>(height_), data, pitch, header, bits);
  Direct3D.context->unmap(staging_);
}

}  // namespace Media
