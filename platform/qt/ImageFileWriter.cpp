/*
 * Copies the caller's 32-bit pixel rows into a QImage whose Qt format matches the byte layout,
 * then encodes it with QImageWriter into an in-memory buffer and returns those bytes. formatName
 * gives the plug-in name that canWrite checks and that the writer is created with, so both always
 * agree on the container. lossy decides whether a quality setting is passed on. Every failed check
 * or failed write returns an empty vector rather than partial output.
 */
#include "platform/qt/ImageFileWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cmath>
#include <cstring>

namespace Platform {
namespace {

// The BGR layouts map to Qt's 32-bit word formats and the RGBA layouts to its byte-order formats.
// A value outside the switch gives Format_Invalid, which makes the QImage null so encode returns
// empty.
QImage::Format qtFormatOf(ImageFileWriter::PixelFormat format) {
  switch (format) {
    case ImageFileWriter::PixelFormat::kBgr32: return QImage::Format_RGB32;
    case ImageFileWriter::PixelFormat::kBgra32: return QImage::Format_ARGB32;
    case ImageFileWriter::PixelFormat::kPbgra32: return QImage::Format_ARGB32_Premultiplied;
    case ImageFileWriter::PixelFormat::kRgba32: return QImage::Format_RGBA8888;
    case ImageFileWriter::PixelFormat::kPrgba32: return QImage::Format_RGBA8888_Premultiplied;
  }
  return QImage::Format_Invalid;
}

bool lossy(ImageFileWriter::Container container) {
  return container == ImageFileWriter::Container::kJpeg || container == ImageFileWriter::Container::kWebp;
}

}  // namespace

const char* ImageFileWriter::formatName(Container container) {
  switch (container) {
    case Container::kPng: return "png";
    case Container::kJpeg: return "jpeg";
    case Container::kBmp: return "bmp";
    case Container::kTiff: return "tiff";
    case Container::kWebp: return "webp";
    case Container::kGif: return "gif";
  }
  return "";
}

bool ImageFileWriter::canWrite(Container container) {
  return QImageWriter::supportedImageFormats().contains(QByteArray(formatName(container)));
}

std::vector<uint8_t> ImageFileWriter::encode(const void* pixels, uint32_t width, uint32_t height, size_t pitch,
                                             PixelFormat format, Container container, std::optional<float> quality) {
  // Each source row must hold at least width * 4 bytes: a width of 100 needs a pitch of 400 or
  // more. Checking canWrite here avoids allocating the image for a container no plug-in writes.
  if (!pixels || width == 0 || height == 0 || pitch < size_t{width} * 4 || !canWrite(container)) return {};
  QImage image(static_cast<int>(width), static_cast<int>(height), qtFormatOf(format));
  if (image.isNull()) return {};
  const auto* source = static_cast<const uint8_t*>(pixels);
  for (uint32_t y = 0; y < height; ++y) {
    auto* row = image.scanLine(static_cast<int>(y));
    // Only width * 4 bytes are copied from each row, so padding past that in the source pitch is
    // dropped, whatever stride the QImage uses for its own scanlines.
    std::memcpy(row, source + y * pitch, size_t{width} * 4);
    // Qt takes the unused byte of its RGB32 layout to be 255.
    if (format == PixelFormat::kBgr32)
      for (uint32_t x = 0; x < width; ++x) row[x * 4 + 3] = 0xFF;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, formatName(container));
  if (lossy(container)) {
    // Quality is clamped to 0..1 and scaled to Qt's 0..100: 1.3 becomes 100, 0.857 becomes 86 and
    // an absent value becomes 90. PNG, BMP, TIFF and GIF never get a quality.
    float q = quality.value_or(0.9f);
    q = q < 0.0f ? 0.0f : q > 1.0f ? 1.0f : q;
    writer.setQuality(static_cast<int>(std::lround(q * 100.0f)));
  }
  if (!writer.write(image)) return {};
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace Platform
