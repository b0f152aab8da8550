#pragma once

#include <memory>
#include <string>

#include "plugin/input/InputFile.h"
#include "plugin/input/InputPlugin.h"

namespace Plugin {

// The built-in still-image reader ("WIC image file reader"): PNG, JPEG, BMP and GIF files through the image
// service. An opened file is one frame at rate 1, scale 1; every frame number decodes the file again (the image
// cache keeps the result, and the input service does not keep single-frame files open).
class ImageFileReader : public InputPlugin {
 public:
  class InputImageFile : public InputFile {
   public:
    explicit InputImageFile(std::wstring path);
    // The picture, whatever the frame number; empty when the file no longer decodes.
    std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame) override;

    std::wstring path;
  };

  ImageFileReader();
  // Empty when the file does not decode as a picture, so another plug-in may try it.
  std::shared_ptr<InputFile> open(const std::wstring& path) override;
};

}  // namespace Plugin
