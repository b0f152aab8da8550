#include "plugin/input/ImageFileReader.h"

#include <iterator>

#include "media/decode/ImageService.h"
#include "media/gpu/ImageBuffer.h"
#include "system/Service.h"

namespace Plugin {
namespace {

const wchar_t kFilter[] =
    L"PngFile (*.png)\0*.png\0JpegFile (*.jpg)\0*.jpg\0BmpFile (*.bmp)\0*.bmp\0GifFile (*.gif)\0*.gif\0";

// The picture of the file, or empty; the image service holds no state, so a reader without the running service
// uses one of its own.
std::shared_ptr<Media::ImageBuffer> decode(const std::wstring& path) {
  try {
    if (Media::ImageService* service = System::Service<Media::ImageService>::get()) return service->loadFromFile(path);
    Media::ImageService own;
    return own.loadFromFile(path);
  } catch (const std::exception&) {
    return {};  // the exception wrote its ERROR line
  }
}

}  // namespace

ImageFileReader::ImageFileReader()
    : InputPlugin(L"WIC image file reader", std::wstring(kFilter, std::size(kFilter)), L"", kVideo | kImage) {}

std::shared_ptr<InputFile> ImageFileReader::open(const std::wstring& path) {
  std::shared_ptr<Media::ImageBuffer> image = decode(path);
  if (!image) return {};
  auto file = std::make_shared<InputImageFile>(path);
  file->flags = InputFile::kVideo;
  file->frameCount = 1;
  file->rate = 1;
  file->scale = 1;
  file->pixelFormat = image->format;
  file->width = static_cast<int32_t>(image->width);
  file->height = image->height;
  return file;
}

ImageFileReader::InputImageFile::InputImageFile(std::wstring path) : path(std::move(path)) {}

std::shared_ptr<Media::ImageBuffer> ImageFileReader::InputImageFile::readVideo(int32_t frame) { return decode(path); }

}  // namespace Plugin
