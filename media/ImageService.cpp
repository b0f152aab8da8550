/*
 * Saves and loads pictures through the platform's image reader and writer. saveToFile checks its
 * arguments, encodes the whole picture in memory and writes it to a temporary file that is then
 * renamed over the target; scope guards close the descriptor and remove the temporary file on any
 * throw. The loaders open a reader on a file or a named resource and share decode, which makes an
 * image buffer of the requested format and copies the pixels into it. Each failure throws with the
 * place and a call name.
 */
#include "media/ImageService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "media/ImageBuffer.h"
#include "platform/qt/ImageFileReader.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/Text.h"

namespace Media {
namespace {

constexpr int32_t kFormatRgba = 28;
constexpr int32_t kFormatBgra = 87;
constexpr int32_t kNotSupported = static_cast<int32_t>(0x80070032);

// Any non-zero code counts as a failure, not only negative ones.
bool failed(int32_t hr) { return hr != 0; }

// Writes all bytes; false with errno set on failure.
bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size) {
    // A short write advances past what was written, and EINTR retries the same call.
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero-byte write sets EIO so that the caller's error report has a cause.
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::shared_ptr<ImageBuffer> decode(Platform::ImageFileReader& reader, int32_t format, const char* place,
                                    const char* frameCall, const char* copyCall) {
  int32_t hr = reader.decodeFrame();
  if (failed(hr)) throw System::Exception::fromHResult(frameCall, place, hr);
  auto image = ImageBuffer::create(format, reader.width(), reader.height());
  // The last argument is true only for kFormatBgra.
  hr = reader.copyPixels(image->pixels.data, image->pitch, image->pixels.size, format == kFormatBgra);
  if (failed(hr)) throw System::Exception::fromHResult(copyCall, place, hr);
  return image;
}

}  // namespace

ImageService::ImageService() = default;
ImageService::~ImageService() = default;

void ImageService::saveToFile(const std::wstring& path, const void* pixels, uint32_t width, uint32_t height,
                              uint32_t pitch, PixelFormat sourceFormat, Container container,
                              const std::optional<EncoderOption>& option) {
  const char* place = "Media::ImageService::saveToFile";
  // The picture goes to a temporary file beside the target, renamed over it once whole: a failure removes the
  // temporary file and leaves what the path held before untouched. A symbolic link is written through.
  std::string target = System::wideToUtf8(path);
  struct stat st {};
  // lstat looks at the link itself, so a symbolic link is noticed before it is followed.
  bool existing = lstat(target.c_str(), &st) == 0;
  if (existing && S_ISLNK(st.st_mode)) {
    // If realpath fails, target stays the link's own path.
    if (char* real = realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
    // From here existing and st describe the file the link reaches, whose mode is copied below.
    existing = stat(target.c_str(), &st) == 0;
  }
  static std::atomic<unsigned> counter{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // Example: target "a.png" in process 42 first tries "a.png.42.0.tmp". The atomic counter is
    // shared by all calls in the process, so concurrent saves pick different names.
    temporary = target + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp";
    // O_EXCL never opens an existing file: a name collision gives EEXIST and another attempt,
    // while any other error ends the loop at once.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) throw System::Exception::fromLastError("stream->InitializeFromFilename", place);
  std::wstring wideTemporary = System::utf8ToWide(temporary);
  // The guard removes the temporary file when the function leaves, unless its name is cleared
  // after the rename.
  System::File::deleteFile removeTemporary(wideTemporary.c_str());
  // Declared after removeTemporary, the Closer is destroyed first, so the descriptor is closed
  // before the file is deleted.
  struct Closer {
    int& fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{fd};
  // The replacement takes over the permission bits of the file it replaces.
  if (existing) fchmod(fd, st.st_mode & 07777);

  if (!Platform::ImageFileWriter::canWrite(container))
    throw System::Exception::fromHResult("factory->CreateEncoder", place, kNotSupported);
  std::optional<float> quality;
  if (option) {
    // Only the option named ImageQuality is accepted; the comparison also rejects NaN along with
    // values outside 0 to 1.
    if (option->name != L"ImageQuality" || !(option->value >= 0.0f && option->value <= 1.0f))
      throw System::Exception::fromHResult("frame->Initialize", place, System::Exception::kInvalidArgument);
    quality = option->value;
  }
  // Limiting width to INT_MAX / 4 keeps width * 4 in range for the pitch check below.
  if (width == 0 || height == 0 || width > INT_MAX / 4 || height > INT_MAX)
    throw System::Exception::fromHResult("frame->SetSize", place, System::Exception::kInvalidArgument);
  if (!pixels || pitch < width * 4)
    throw System::Exception::fromHResult("factory->CreateBitmapFromMemory", place, System::Exception::kInvalidArgument);
  std::vector<uint8_t> bytes =
      Platform::ImageFileWriter::encode(pixels, width, height, pitch, sourceFormat, container, quality);
  if (bytes.empty()) throw System::Exception::fromHResult("frame->WriteSource", place, System::Exception::kFail);
  // fsync puts the data on disk before the rename makes the target name point at it.
  if (!writeAll(fd, bytes.data(), bytes.size()) || fsync(fd) != 0)
    throw System::Exception::fromLastError("encoder->Commit", place);
  // fd is cleared first so that the Closer never closes it a second time, whether or not close
  // fails.
  int closing = fd;
  fd = -1;
  if (::close(closing) != 0) throw System::Exception::fromLastError("encoder->Commit", place);
  if (rename(temporary.c_str(), target.c_str()) != 0) throw System::Exception::fromLastError("encoder->Commit", place);
  // Clearing the name disarms the guard, because the file now lives under the target name.
  removeTemporary.name = nullptr;
}

std::shared_ptr<ImageBuffer> ImageService::loadFromFile(const std::wstring& path) {
  const char* place = "Media::ImageService::loadFromFile";
  Platform::ImageFileReader reader;
  int32_t hr = reader.open(System::wideToUtf8(path));
  if (failed(hr)) throw System::Exception::fromHResult("factory->CreateDecoderFromFilename", place, hr);
  return decode(reader, kFormatRgba, place, "decoder->GetFrame", "converter->CopyPixels");
}

std::shared_ptr<ImageBuffer> ImageService::loadFromResource(const std::wstring& name) {
  const char* place = "Media::ImageService::loadFromResource";
  std::string key = System::wideToUtf8(name);
  // A missing resource throws before any reader is made.
  if (!Platform::ImageFileReader::hasResource(key))
    throw System::Exception::fromHResult("FindResource", place, System::Exception::hresultFromWin32(1814));
  Platform::ImageFileReader reader;
  int32_t hr = reader.openResource(key);
  if (failed(hr)) throw System::Exception::fromHResult("factory->CreateDecoderFromStream", place, hr);
  return decode(reader, kFormatBgra, place, "decoder->GetFrame", "converter->Initialize");
}

// Numbered resources are looked up under their decimal string: 101 becomes L"101".
std::shared_ptr<ImageBuffer> ImageService::loadFromResource(int id) { return loadFromResource(std::to_wstring(id)); }

}  // namespace Media
