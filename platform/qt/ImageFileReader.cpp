#include "platform/qt/ImageFileReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "system/Exception.h"

namespace Platform {
namespace {

constexpr int32_t kInvalidData = static_cast<int32_t>(0x8007000D);

}  // namespace

struct ImageFileReader::State {
  QFile file;
  QImageReader reader;
  QImage image;
  bool decoded = false;

  int32_t start() {
    // Qt refuses pictures above 256 MB by default; an image buffer holds up to 4 GB.
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(4095); });
    reader.setDevice(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    if (!reader.canRead()) return kInvalidData;
    return 0;
  }

  int32_t decode() {
    if (decoded) return 0;
    if (!reader.read(&image) || image.isNull()) return kInvalidData;
    decoded = true;
    return 0;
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

int32_t ImageFileReader::decodeFrame() { return state_->decode(); }

uint32_t ImageFileReader::width() const {
  if (state_->decode() != 0) return 0;
  return static_cast<uint32_t>(state_->image.width());
}

uint32_t ImageFileReader::height() const {
  if (state_->decode() != 0) return 0;
  return static_cast<uint32_t>(state_->image.height());
}

int32_t ImageFileReader::copyPixels(void* pixels, size_t pitch, size_t bufferSize, bool premultipliedBgra) {
  int32_t result = state_->decode();
  if (result != 0) return result;
  QImage converted =
      state_->image.convertToFormat(premultipliedBgra ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGBA8888);
  if (converted.isNull()) return System::Exception::kOutOfMemory;
  size_t rowBytes = static_cast<size_t>(converted.width()) * 4;
  size_t rows = static_cast<size_t>(converted.height());
  if (pitch < rowBytes || (rows && bufferSize < pitch * (rows - 1) + rowBytes))
    return System::Exception::kInvalidArgument;
  auto* out = static_cast<uint8_t*>(pixels);
  for (size_t y = 0; y < rows; ++y)
    std::memcpy(out + y * pitch, converted.constScanLine(static_cast<int>(y)), rowBytes);
  return 0;
}

}  // namespace Platform
