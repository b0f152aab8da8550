/*
 * Reads and writes picture files through the Qt-based reader and writer, and turns every failure
 * into a System::Exception that names a call and the method it came from. Loading opens a reader
 * and checks the declared size before allocating, then copies the pixels into a new ImageBuffer;
 * readHeader stops after the size check. Saving validates its arguments, encodes in memory and
 * writes through a FileReplacement. Each call builds its own reader, so calls share no state.
 */
#include "media/decode/ImageService.h"

#include <climits>

#include "media/gpu/ImageBuffer.h"
#include "platform/qt/ImageFileReader.h"
#include "system/Exception.h"
#include "system/FileReplacement.h"
#include "system/Text.h"

namespace Media {
namespace {

constexpr int32_t kFormatRgba = 28;
constexpr int32_t kFormatBgra = 87;
constexpr int32_t kNotSupported = static_cast<int32_t>(0x80070032);

// Any nonzero result counts as a failure, positive codes included.
bool failed(int32_t hr) { return hr != 0; }

// Finds the picture's size, from its header where the format states it. The size comes from the file: a few
// bytes can declare gigabytes of pixels, so nothing larger than a GPU image can hold is accepted.
void checkSize(Platform::ImageFileReader& reader, const char* place, const char* frameCall) {
  int32_t hr = reader.decodeFrame();
  if (failed(hr)) throw System::Exception::fromHResult(frameCall, place, hr);
  const uint32_t width = reader.width(), height = reader.height();
  constexpr uint32_t kMax = Platform::ImageFileReader::kMaxSide;
  if (width > kMax || height > kMax) {
    throw System::Exception::fromFormat(place, "image too large.", L"%u x %u pixels, at most %u x %u", width, height,
                                        kMax, kMax);
  }
}

// Opens the file and reads its header; a file that cannot be opened or holds no picture throws.
void openFile(Platform::ImageFileReader& reader, const std::wstring& path, const char* place) {
  int32_t hr = reader.open(System::wideToUtf8(path));
  if (failed(hr)) throw System::Exception::fromHResult("factory->CreateDecoderFromFilename", place, hr);
}

std::shared_ptr<ImageBuffer> decode(Platform::ImageFileReader& reader, int32_t format, const char* place,
                                    const char* frameCall, const char* copyCall) {
  checkSize(reader, place, frameCall);
  // The size was checked just before this, so a header that declares gigabytes never reaches the
  // allocation.
  auto image = ImageBuffer::create(format, reader.width(), reader.height());
  // The last argument is true only for BGRA, which is the format loadFromResource asks for.
  int32_t hr = reader.copyPixels(image->pixels.data, image->pitch, image->pixels.size, format == kFormatBgra);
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
  // temporary file and leaves what the path held before untouched.
  System::FileReplacement replacement(path);
  // If the temporary file cannot be created, this throws before anything is encoded.
  if (!replacement.create()) throw System::Exception::fromLastError("stream->InitializeFromFilename", place);

  if (!Platform::ImageFileWriter::canWrite(container))
    throw System::Exception::fromHResult("factory->CreateEncoder", place, kNotSupported);
  std::optional<float> quality;
  if (option) {
    // The negated range test also rejects NaN, because NaN fails both comparisons; any name other
    // than "ImageQuality" is refused.
    if (option->name != L"ImageQuality" || !(option->value >= 0.0f && option->value <= 1.0f))
      throw System::Exception::fromHResult("frame->Initialize", place, System::Exception::kInvalidArgument);
    quality = option->value;
  }
  // Capping width at INT_MAX / 4 (536870911) keeps width * 4 in the pitch check below from
  // wrapping, so a width of 600000000 is refused here.
  if (width == 0 || height == 0 || width > INT_MAX / 4 || height > INT_MAX)
    throw System::Exception::fromHResult("frame->SetSize", place, System::Exception::kInvalidArgument);
  // Each source pixel takes four bytes, so width 100 needs a pitch of at least 400.
  if (!pixels || pitch < width * 4)
    throw System::Exception::fromHResult("factory->CreateBitmapFromMemory", place, System::Exception::kInvalidArgument);
  std::vector<uint8_t> bytes =
      Platform::ImageFileWriter::encode(pixels, width, height, pitch, sourceFormat, container, quality);
  // An empty result counts as a failed encode and is reported before any byte reaches the
  // temporary file.
  if (bytes.empty()) throw System::Exception::fromHResult("frame->WriteSource", place, System::Exception::kFail);
  // Short-circuit evaluation means commit runs only after the bytes are written and synced; an
  // earlier failure leaves the target path untouched.
  if (!replacement.writeAll(bytes.data(), bytes.size()) || !replacement.sync() || !replacement.commit())
    throw System::Exception::fromLastError("encoder->Commit", place);
}

bool ImageService::readsFormat(const char* name) { return Platform::ImageFileReader::readsFormat(name); }

uint64_t ImageService::decodedPictures() { return Platform::ImageFileReader::decodedPictures(); }

ImageService::ImageHeader ImageService::readHeader(const std::wstring& path) {
  const char* place = "Media::ImageService::readHeader";
  Platform::ImageFileReader reader;
  openFile(reader, path, place);
  checkSize(reader, place, "decoder->GetFrame");
  // The format is fixed to the RGBA that loadFromFile produces, so no pixels need decoding to
  // report it.
  return {reader.width(), reader.height(), kFormatRgba};
}

std::shared_ptr<ImageBuffer> ImageService::loadFromFile(const std::wstring& path) {
  const char* place = "Media::ImageService::loadFromFile";
  Platform::ImageFileReader reader;
  openFile(reader, path, place);
  return decode(reader, kFormatRgba, place, "decoder->GetFrame", "converter->CopyPixels");
}

std::shared_ptr<ImageBuffer> ImageService::loadFromResource(const std::wstring& name) {
  const char* place = "Media::ImageService::loadFromResource";
  std::string key = System::wideToUtf8(name);
  // Checking first gives a missing resource its own error instead of a failed decoder open.
  if (!Platform::ImageFileReader::hasResource(key))
    throw System::Exception::fromHResult("FindResource", place, System::Exception::hresultFromWin32(1814));
  Platform::ImageFileReader reader;
  int32_t hr = reader.openResource(key);
  if (failed(hr)) throw System::Exception::fromHResult("factory->CreateDecoderFromStream", place, hr);
  return decode(reader, kFormatBgra, place, "decoder->GetFrame", "converter->Initialize");
}

// The id becomes its decimal text, so 101 looks up the name "101".
std::shared_ptr<ImageBuffer> ImageService::loadFromResource(int id) { return loadFromResource(std::to_wstring(id)); }

}  // namespace Media
