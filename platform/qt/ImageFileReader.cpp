#include "platform/qt/ImageFileReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

#include "system/Exception.h"

namespace Platform {
namespace {

constexpr int32_t kInvalidData = static_cast<int32_t>(0x8007000D);
// Rows are converted a band of about this many bytes at a time.
constexpr size_t kBandBytes = size_t{1} << 20;
// The pictures decoded by every reader so far.
std::atomic<uint64_t> decodeCount{0};

// Converts the rows of a decoded picture into rows of pitch bytes in the target format, one band at a time, so
// that no full-size copy is made beside the output. The source may be the output itself.
bool convertRows(const QImage& source, QImage::Format target, uint8_t* out, size_t pitch) {
  const int w = source.width(), h = source.height();
  const size_t rowBytes = size_t(w) * 4;
  if (source.format() == target) {
    if (source.constBits() != out) {
      for (int y = 0; y < h; ++y) std::memcpy(out + size_t(y) * pitch, source.constScanLine(y), rowBytes);
    }
    return true;
  }
  const int band = int(std::max<size_t>(1, kBandBytes / std::max<size_t>(rowBytes, 1)));
  for (int y = 0; y < h; y += band) {
    const int n = std::min(band, h - y);
    QImage part(source.constScanLine(y), w, n, source.bytesPerLine(), source.format());
    if (source.colorCount() > 0) part.setColorTable(source.colorTable());
    const QImage converted = part.convertToFormat(target);
    if (converted.isNull()) return false;
    for (int r = 0; r < n; ++r) std::memcpy(out + size_t(y + r) * pitch, converted.constScanLine(r), rowBytes);
  }
  return true;
}

}  // namespace

struct ImageFileReader::State {
  QFile file;
  QImageReader reader;
  QImage image;          // the picture when it was decoded apart from the output
  QSize size;            // the first image's size, once known
  bool decoded = false;  // decoding was tried (into image or straight into an output)

  int32_t start() {
    // Qt refuses pictures above 256 MB by default; the largest allowed picture with 16-bit channels takes
    // kMaxSide x kMaxSide x 8 bytes = 2048 MB while it is decoded.
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(int((uint64_t{kMaxSide} * kMaxSide * 8) >> 20)); });
    reader.setDevice(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    if (!reader.canRead()) return kInvalidData;
    const QSize declared = reader.size();
    if (!declared.isEmpty()) size = declared;
    return 0;
  }

  // The size from the header, or from decoding the picture where the format does not state it.
  int32_t readSize() {
    if (!size.isEmpty()) return 0;
    if (decoded) return kInvalidData;
    decoded = true;
    if (!read(image)) return kInvalidData;
    size = image.size();
    return 0;
  }

  // Decodes the picture into the image (see copyPixels for the image's own rows), counted.
  bool read(QImage& into) {
    decodeCount.fetch_add(1, std::memory_order_relaxed);
    return reader.read(&into) && !into.isNull();
  }

  // The PNG and JPEG plug-ins decode into the image they are given when its size and format are the ones they
  // produce; for a 32-bit format the conversion can then run in place.
  bool decodesInPlace(QImage::Format format) {
    const QByteArray name = reader.format();
    return (name == "png" || name == "jpeg") && format != QImage::Format_Invalid &&
           QImage::toPixelFormat(format).bitsPerPixel() == 32;
  }
};

ImageFileReader::ImageFileReader() : state_(std::make_unique<State>()) {}
ImageFileReader::~ImageFileReader() = default;

int32_t ImageFileReader::open(const std::string& path) {
  state_ = std::make_unique<State>();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return System::Exception::hresultFromErrno(errno);
  if (!state_->file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return System::Exception::hresultFromErrno(EIO);
  }
  return state_->start();
}

int32_t ImageFileReader::openResource(const std::string& name) {
  state_ = std::make_unique<State>();
  state_->file.setFileName(QString::fromStdString(":/PNG/" + name + ".png"));
  if (!state_->file.open(QIODevice::ReadOnly)) return System::Exception::hresultFromWin32(2);
  state_->reader.setFormat("png");
  return state_->start();
}

bool ImageFileReader::hasResource(const std::string& name) {
  return QFile::exists(QString::fromStdString(":/PNG/" + name + ".png"));
}

bool ImageFileReader::readsFormat(const char* name) {
  return QImageReader::supportedImageFormats().contains(QByteArray(name));
}

int32_t ImageFileReader::decodeFrame() { return state_->readSize(); }

uint32_t ImageFileReader::width() const {
  if (state_->readSize() != 0) return 0;
  return static_cast<uint32_t>(state_->size.width());
}

uint32_t ImageFileReader::height() const {
  if (state_->readSize() != 0) return 0;
  return static_cast<uint32_t>(state_->size.height());
}

int32_t ImageFileReader::copyPixels(void* pixels, size_t pitch, size_t bufferSize, bool premultipliedBgra) {
  State& s = *state_;
  int32_t result = s.readSize();
  if (result != 0) return result;
  const int w = s.size.width(), h = s.size.height();
  const size_t rowBytes = size_t(w) * 4;
  if (uint32_t(w) > kMaxSide || uint32_t(h) > kMaxSide || pitch < rowBytes || pitch > size_t(INT_MAX) ||
      bufferSize < pitch * size_t(h - 1) + rowBytes)
    return System::Exception::kInvalidArgument;
  auto* out = static_cast<uint8_t*>(pixels);
  const QImage::Format target = premultipliedBgra ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGBA8888;
  if (s.image.isNull()) {
    if (s.decoded) return System::Exception::kFail;  // decoded once already
    s.decoded = true;
    const QImage::Format format = s.reader.imageFormat();
    if (s.decodesInPlace(format)) {
      QImage direct(out, w, h, qsizetype(pitch), format);
      if (!s.read(direct)) return kInvalidData;
      if (direct.constBits() == out && direct.size() == s.size && direct.format() == format) {
        const QImage rows(static_cast<const uchar*>(out), w, h, qsizetype(pitch), format);
        return convertRows(rows, target, out, pitch) ? 0 : System::Exception::kOutOfMemory;
      }
      s.image = std::move(direct);  // the plug-in made a picture of its own
    } else if (!s.read(s.image)) {
      return kInvalidData;
    }
  }
  if (s.image.size() != s.size) return kInvalidData;
  return convertRows(s.image, target, out, pitch) ? 0 : System::Exception::kOutOfMemory;
}

uint64_t ImageFileReader::decodedPictures() { return decodeCount.load(std::memory_order_relaxed); }

}  // namespace Platform
