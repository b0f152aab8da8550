/*
 * Converts between CPU images and GPU images on the GPU, in both directions. Inbound, convert
 * picks a pixel pass from the source's DXGI format and sizes the destination through prepare. It
 * then uploads the image into a temporary source, padding short YUY2 rows first, and draws. YUV
 * sources also bind a transform and offset block built by inputConstant, while 4:2:0 pictures go
 * through YuvPlanes and the planar pass. Outbound, encode binds the outputConstant block and draws
 * the frame's RGB-to-YUV pass into a target, while the frame-to-image convert hands its work to
 * FrameReadBack. chooseMatrix picks BT.601 or BT.709 on each call, from the settings and the
 * picture's height.
 */
#include "media/gpu/ResourceConvert.h"

#include <algorithm>
#include <cstring>

#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/FrameReadBack.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/YuvPlanes.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "system/Exception.h"

namespace Media {
namespace {

// Every format error thrown through unsupported reports this place.
constexpr const char* kPlace = "Media::ResourceConvert::convert";

// The decode factors are kept without sign, and the rows built from them negate the two green
// ones. y, cb and cr are the encode rows, with weights in R, G, B order: y sums to 1 and cb and cr
// each sum to 0, so grey lands on neutral chroma.
struct Coefficients {
  double rFromCr, gFromCb, gFromCr, bFromCb;  // taken as positive numbers
  double y[3], cb[3], cr[3];
};
constexpr Coefficients kBt601 = {
    1.402, 0.344, 0.714, 1.772, {0.299, 0.587, 0.114}, {-0.169, -0.331, 0.5}, {0.5, -0.419, -0.081}};
constexpr Coefficients kBt709 = {
    1.5748, 0.1873, 0.4681, 1.8556, {0.2126, 0.7152, 0.0722}, {-0.1146, -0.3854, 0.5}, {0.5, -0.4542, -0.0458}};

// Any Matrix value other than kBt709 falls back to the BT.601 set.
const Coefficients& coefficients(ResourceConvert::Matrix m) { return m == ResourceConvert::kBt709 ? kBt709 : kBt601; }

// Writes one row of the 4x4 transform, narrowing each double to float for the constant block.
void setRow(ResourceConvert::Constant& c, int row, double a, double b, double d, double e) {
  c.transform[row][0] = static_cast<float>(a);
  c.transform[row][1] = static_cast<float>(b);
  c.transform[row][2] = static_cast<float>(d);
  c.transform[row][3] = static_cast<float>(e);
}

// It never returns, so callers can use it to leave a switch's default or a format check.
[[noreturn]] void unsupported(int from, int to) {
  throw System::Exception::fromFormat(kPlace, "unsupported convert format.", L"DXGI format %d -> %d", from, to);
}

// An odd-width YUY2 row holds its last pixel in a full pair (Y0 U Y1 V), and the GPU reads whole pairs. An image
// whose rows are too short for that gets a copy with the pair completed from the last pixel (and the previous
// pair's V), so nothing is read past a row.
const ImageBuffer* completePairs(const ImageBuffer& image, ImageBuffer& padded) {
  // Bytes needed for whole pairs. For width 5 that is 3 pairs, or 12 bytes, while a tight row
  // holds only 10.
  uint32_t pairBytes = (image.width + 1) / 2 * 4;
  // Only YUY2 (107) images whose pitch falls short of whole pairs are copied; every other image is
  // used as it is.
  if (image.format != 107 || image.pitch >= pairBytes) return &image;
  padded.format = 107;
  padded.allocate(image.width, uint32_t(image.height), 0);
  // Copies no more than the source's pitch, so no source row is read past its own bytes.
  uint32_t rowBytes = std::min(image.pitch, image.width * 2);
  for (uint32_t r = 0; r < uint32_t(image.height); ++r) {
    uint8_t* d = padded.row(r);
    std::memcpy(d, image.row(r), rowBytes);
    // With width 5, the last pixel's Y and U are bytes 8 and 9. Bytes 10 and 11 then get Y1 = Y0
    // and the V at byte 7, the V of the pair before.
    uint8_t* last = d + (image.width - 1) * 2;  // Y0 U of the incomplete pair
    last[2] = last[0];
    // A one-pixel-wide image has no earlier pair, so its V takes 128, the middle of the chroma
    // range.
    last[3] = image.width >= 3 ? last[-1] : 128;
  }
  return &padded;
}

}  // namespace

// Example with setting 0: 1080 lines give BT.709, 480 lines give BT.601, and exactly 720 counts as
// BT.709.
ResourceConvert::Matrix ResourceConvert::chooseMatrix(int setting, uint32_t height) {
  if (setting == 1) return kBt601;
  if (setting == 2) return kBt709;
  return height < 720 ? kBt601 : kBt709;
}

ResourceConvert::Constant ResourceConvert::inputConstant(int sourceFormat, Matrix matrix, bool fullRange) {
  const Coefficients& k = coefficients(matrix);
  // Zero-initialized, so the YC48 case keeps a zero offset.
  Constant c{};
  if (sourceFormat == 13) {
    // YC48 texels hold Y, Cb, Cr as the stored values / 32767; 4096 is full luma, +-2048 full chroma.
    double q = 32767.0 / 4096.0;
    // A YC48 luma of 4096 reads as 4096/32767, and q scales it to 1.0. A Cr of 2048 becomes 0.5,
    // which adds 1.402 x 0.5 = 0.701 to red under BT.601.
    setRow(c, 0, q, 0, k.rFromCr * q, 0);
    setRow(c, 1, q, -k.gFromCb * q, -k.gFromCr * q, 0);
    setRow(c, 2, q, k.bFromCb * q, 0, 0);
  } else {
    // YUY2 texels (and the samples of 4:2:0 planes) read (Cb, Y, Cr) in [0, 1]: studio range, luma 16 to 235 and
    // chroma 16 to 240; or the full range, both 0 to 255.
    double s = fullRange ? 1.0 : 255.0 / 219.0, r = fullRange ? 1.0 : 255.0 / 224.0;
    // Columns follow the texel's (Cb, Y, Cr) order, so luma sits in column 1 of every row. In
    // studio range, luma 235 minus the 16/255 offset is 219/255, and s = 255/219 lifts it to 1.0.
    // Chroma 240 minus 128 is 112/255, and r = 255/224 turns it into 0.5.
    setRow(c, 0, 0, s, k.rFromCr * r, 0);
    setRow(c, 1, -k.gFromCb * r, s, -k.gFromCr * r, 0);
    setRow(c, 2, k.bFromCb * r, s, 0, 0);
    // The offset entries line up with the texel's components: both chroma entries move 128 to
    // zero, and luma loses 16 only in studio range.
    c.offset[0] = static_cast<float>(-128.0 / 255.0);
    c.offset[1] = static_cast<float>(fullRange ? 0.0 : -16.0 / 255.0);
    c.offset[2] = static_cast<float>(-128.0 / 255.0);
  }
  // The fourth row passes the fourth component through unchanged.
  setRow(c, 3, 0, 0, 0, 1);
  return c;
}

ResourceConvert::Constant ResourceConvert::outputConstant(int format, Matrix matrix) {
  const Coefficients& k = coefficients(matrix);
  Constant c{};
  // Here the rows are the outputs Y, Cb, Cr, unlike the input block, whose columns follow the
  // texel.
  if (format == 13) {
    // With q = 4096/32767, white encodes to a luma of 4096/32767, the inverse of the YC48 decode
    // scale.
    double q = 4096.0 / 32767.0;
    setRow(c, 0, q * k.y[0], q * k.y[1], q * k.y[2], 0);
    setRow(c, 1, q * k.cb[0], q * k.cb[1], q * k.cb[2], 0);
    setRow(c, 2, q * k.cr[0], q * k.cr[1], q * k.cr[2], 0);
  } else {
    double sy = 219.0 / 255.0, sc = 224.0 / 255.0;
    // White (1, 1, 1) gives Y = 219/255 + 16/255 = 235/255. Because each cb and cr row sums to 0,
    // Cb and Cr come out as 128/255.
    setRow(c, 0, sy * k.y[0], sy * k.y[1], sy * k.y[2], 0);
    setRow(c, 1, sc * k.cb[0], sc * k.cb[1], sc * k.cb[2], 0);
    setRow(c, 2, sc * k.cr[0], sc * k.cr[1], sc * k.cr[2], 0);
    c.offset[0] = static_cast<float>(16.0 / 255.0);
    c.offset[1] = static_cast<float>(128.0 / 255.0);
    c.offset[2] = static_cast<float>(128.0 / 255.0);
  }
  setRow(c, 3, 0, 0, 0, 1);
  return c;
}

// Gives the destination the size (and a texture the pass overwrites whole) unless it has them.
static void prepare(ResourceBuffer& destination, uint32_t width, uint32_t height) {
  // A shared destination is rebuilt even when its size is right, so the pass never writes into the
  // keeper's texture. Releasing it is enough, with no copy, because the pass overwrites every
  // texel. A 0 x 0 destination ends with no texture.
  if (destination.width != width || destination.height != height || destination.isShared() ||
      (!destination.texture && (width != 0 || height != 0))) {
    destination.width = width;
    destination.height = height;
    destination.releaseTexture();
    if (width != 0 || height != 0) destination.createOverwrittenTexture();
  }
}

void ResourceConvert::convert(YuvPlanes& planes, ResourceBuffer& destination) {
  // Only the working formats are accepted, and this is checked before the destination is touched.
  if (destination.format != 10 && destination.format != Direct3D.pixelFormat)
    unsupported(ImageBuffer::kPlanar420, destination.format);
  prepare(destination, planes.width, planes.height);
  auto lock = Direct3D.lock();
  Gpu::Context& context = *Direct3D.context;
  // The planes are bound only across the draw; the unbind after it takes them off the context
  // again.
  planes.bind(context);
  Direct3D.bindPixelSampler0(samplerStateList->get(Shader::SamplerStateList::kLinearClamp));
  shaderList->pixelShader(Resource::ShaderList::kYuvPlanesToRgb).draw(destination, nullptr, nullptr);
  YuvPlanes::unbind(context);
}

void ResourceConvert::convert(const ImageBuffer& image, ResourceBuffer& destination) {
  // Sides are clamped, and a negative height becomes 0: a 20000 x -1 image gives a 16384 x 0
  // destination.
  uint32_t width = std::min(image.width, ResourceBuffer::kMaxSide);
  uint32_t height = std::min(uint32_t(std::max(image.height, 0)), ResourceBuffer::kMaxSide);
  // A 4:2:0 picture skips the upload path entirely and is drawn from its planes.
  if (image.format == ImageBuffer::kPlanar420) {
    YuvPlanes planes(image);
    convert(planes, destination);
    return;
  }
  // A YUY2 image (107) is read as texture format 69, the format uploadImage gives it.
  int sourceFormat = image.format == 107 ? 69 : image.format;
  // The working format is R16G16B16A16_FLOAT unless the settings chose another drawable one.
  if (destination.format != 10 && destination.format != Direct3D.pixelFormat)
    unsupported(sourceFormat, destination.format);
  prepare(destination, width, height);
  Resource::ShaderList& shaders = *shaderList;
  PixelShader* pass = nullptr;
  bool yuv = false;
  // 10 and 11 are copied as they are, 28 and 87 are premultiplied, 88 is made opaque, and YC48
  // (13) and YUY2 (69) are decoded with the block built below.
  switch (sourceFormat) {
    case 10:
    case 11:
      pass = &shaders.pixelShader(Resource::ShaderList::kCopy);
      break;
    case 28:
    case 87:
      pass = &shaders.pixelShader(Resource::ShaderList::kPremultiply);
      break;
    case 88:
      pass = &shaders.pixelShader(Resource::ShaderList::kOpaque);
      break;
    case 13:
    case 69:
      pass = &shaders.pixelShader(Resource::ShaderList::kYuvToRgb);
      yuv = true;
      break;
    default:
      unsupported(sourceFormat, destination.format);
  }

  // A 0 x 0 image fails in the temporary source's creation, as its direct upload does.
  ImageBuffer padded;
  // uploadImage gives the temporary source the image's own size and format. It and padded live
  // until the pass has drawn from them.
  ResourceBuffer source(0, 0);
  source.uploadImage(*completePairs(image, padded));
  auto lock = Direct3D.lock();
  std::shared_ptr<Gpu::Buffer> constants;
  if (yuv) {
    // The matrix follows the input setting and the image's height. Samples count as studio range,
    // since fullRange keeps its default of false.
    Constant block = inputConstant(sourceFormat, chooseMatrix(Direct3D.settings.inputMatrix(), image.height));
    ConstantBufferCommon::create(constants, &block, sizeof(block));
    // Slot 0 of the pixel stage is the b0 block the YUV pass reads.
    Direct3D.context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
  }
  pass->draw(destination, source, nullptr);
}

std::shared_ptr<ImageBuffer> ResourceConvert::convert(RenderBuffer& frame, int format) {
  // Both checks come before any read-back: the frame must be in a working format, and the target
  // must be YC48 (13) or YUY2 (107).
  if ((frame.format != 10 && frame.format != Direct3D.pixelFormat) || (format != 13 && format != 107)) {
    unsupported(frame.format, format);
  }
  return FrameReadBack(frame, format, false).image();
}

void ResourceConvert::encode(RenderBuffer& frame, RenderBuffer& target, int format) {
  if ((frame.format != 10 && frame.format != Direct3D.pixelFormat) || (format != 13 && format != 107)) {
    unsupported(frame.format, format);
  }
  auto lock = Direct3D.lock();
  // The output setting and the frame's height choose the matrix; with setting 0, a 1080-line frame
  // is encoded as BT.709.
  Constant block = outputConstant(format, chooseMatrix(Direct3D.settings.outputMatrix(), frame.height));
  std::shared_ptr<Gpu::Buffer> constants;
  ConstantBufferCommon::create(constants, &block, sizeof(block));
  Direct3D.context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
  // resolved holds the single-sample copy of a multisampled frame. Declared here, it outlives the
  // draw that samples it.
  std::unique_ptr<ResourceBuffer> resolved;
  shaderList->pixelShader(Resource::ShaderList::kRgbToYuv).draw(target, frame.singleSampleView(resolved), nullptr);
}

}  // namespace Media
