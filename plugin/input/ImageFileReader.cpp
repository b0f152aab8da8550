#include "plugin/input/ImageFileReader.h"

#include <optional>
#include <string>

#include "media/decode/ImageService.h"
#include "media/gpu/ImageBuffer.h"
#include "system/Service.h"

namespace Plugin {
namespace {

// The picture formats the file dialogs offer for this reader, with their names in the image service; only those
// the image service reads on this system are offered (TIFF and WebP need image plug-ins that may be missing).
struct Format {
  const wchar_t* label;
  const wchar_t* patterns;
  const char* name;
};
constexpr Format kFormats[] = {
    {L"PngFile", L"*.png", "png"}, {L"JpegFile", L"*.jpg;*.jpeg", "jpeg"}, {L"BmpFile", L"*.bmp", "bmp"},
    {L"GifFile", L"*.gif", "gif"}, {L"TiffFile", L"*.tif;*.tiff", "tiff"}, {L"WebpFile", L"*.webp", "webp"},
};

std::wstring readableFormats() {
  std::wstring filter;
  for (const Format& format : kFormats) {
    if (!Media::ImageService::readsFormat(format.name)) continue;
    filter += InputPlugin::filterEntry(format.label, format.patterns);
  }
  return filter + L'\0';
}

// What the image service's call gives for the file, or nothing when it throws (the exception wrote its ERROR
// line). The image service holds no state, so a reader without the running service uses one of its own.
template <class Result>
std::optional<Result> askImageService(Result (Media::ImageService::*call)(const std::wstring&),
                                      const std::wstring& path) {
  try {
    if (Media::ImageService* service = System::Service<Media::ImageService>::get()) return (service->*call)(path);
    Media::ImageService own;
    return (own.*call)(path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

ImageFileReader::ImageFileReader()
    : InputPlugin(L"WIC image file reader", readableFormats(), L"", kVideo | kImage) {}

std::shared_ptr<InputFile> ImageFileReader::open(const std::wstring& path) {
  // The header tells what the read will give: the picture is decoded once, when it is read.
  const std::optional<Media::ImageService::ImageHeader> header =
      askImageService(&Media::ImageService::readHeader, path);
  if (!header) return {};
  auto file = std::make_shared<InputImageFile>(path);
  file->flags = InputFile::kVideo;
  file->frameCount = 1;
  file->rate = 1;
  file->scale = 1;
  file->pixelFormat = header->format;
  file->width = static_cast<int32_t>(header->width);
  file->height = static_cast<int32_t>(header->height);
  return file;
}

ImageFileReader::InputImageFile::InputImageFile(std::wstring path) : path(std::move(path)) {}

std::shared_ptr<Media::ImageBuffer> ImageFileReader::InputImageFile::readVideo(int32_t frame) {
  return askImageService(&Media::ImageService::loadFromFile, path).value_or(nullptr);
}

}  // namespace Plugin
