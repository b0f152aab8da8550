/*
 * Exports the single frame at the edit cursor. It requests the frame in a premultiplied or opaque
 * format chosen by the plug-in's transparent setting, then passes the pixels and pitch to the
 * image service as a PNG.
 */
#include "plugin/output/PngFileSaveFile.h"

#include "media/decode/ImageService.h"
#include "media/gpu/ImageBuffer.h"
#include "plugin/output/PngFileSave.h"
#include "system/Service.h"

namespace Plugin {

PngFileSaveFile::PngFileSaveFile(const std::wstring& path, PngFileSave& plugin)
    : OutputFile(path, false), plugin_(plugin) {}

bool PngFileSaveFile::save() {
  // The setting is read once, so the requested pixel format and the encoder format always match.
  const bool transparent = plugin_.transparent != 0;
  // Premultiplied BGRA keeps the alpha; BGRX is opaque.
  std::shared_ptr<Media::ImageBuffer> image = getVideo(cursorFrame, transparent ? 87 : 88, 0);
  if (!image) {
    setFailure(L"the frame produced no picture.");
    return false;
  }
  System::ServiceRef<Media::ImageService> images;
  // The return value of saveToFile is not checked; a failure can reach the caller only as an
  // exception.
  images->saveToFile(path, image->pixels.data, image->width, static_cast<uint32_t>(image->height), image->pitch,
                     transparent ? Media::ImageService::PixelFormat::kPbgra32 : Media::ImageService::PixelFormat::kBgr32,
                     Media::ImageService::Container::kPng, std::nullopt);
  return true;
}

}  // namespace Plugin
