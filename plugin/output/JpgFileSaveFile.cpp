/*
 * Writes one JPEG from the frame at the scene's cursor, taken when the export began. The rendered
 * pixels go to the image service with the plug-in's quality scaled to a fraction.
 */
#include "plugin/output/JpgFileSaveFile.h"

#include "media/decode/ImageService.h"
#include "media/gpu/ImageBuffer.h"
#include "plugin/output/JpgFileSave.h"
#include "system/Service.h"

namespace Plugin {

JpgFileSaveFile::JpgFileSaveFile(const std::wstring& path, JpgFileSave& plugin)
    : OutputFile(path, false), plugin_(plugin) {}

bool JpgFileSaveFile::save() {
  std::shared_ptr<Media::ImageBuffer> image = getVideo(cursorFrame, 88, 0);
  if (!image) {
    setFailure(L"the frame produced no picture.");
    return false;
  }
  System::ServiceRef<Media::ImageService> images;
  // A quality of 90 becomes 0.9.
  const Media::ImageService::EncoderOption option{L"ImageQuality", static_cast<float>(plugin_.quality) / 100.0f};
  images->saveToFile(path, image->pixels.data, image->width, static_cast<uint32_t>(image->height), image->pitch,
                     Media::ImageService::PixelFormat::kBgr32, Media::ImageService::Container::kJpeg, option);
  return true;
}

}  // namespace Plugin
