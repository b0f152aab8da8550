#pragma once

#include <memory>
#include <string>

#include "plugin/input/InputFile.h"
#include "plugin/input/InputPlugin.h"

namespace Plugin {

// The built-in still-image reader ("WIC image file reader"): PNG, JPEG, BMP and GIF files through the image
// service. Opening reads the file's header alone; an opened file is one frame at rate 1, scale 1, and every frame
// number decodes the file again (the image cache keeps the result, and the input service does not keep
// single-frame files open).
class ImageFileReader : public InputPlugin {
 public:
  class InputImageFile : public InputFile {
   public:
    explicit InputImageFile(std::wstring path);
    // The picture, whatever the frame number; empty (with an ERROR line) when the file does not decode, such as a
    // picture whose header reads but whose pixels are damaged.
    std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame) override;

    std::wstring path;
  };

  ImageFileReader();
  // Empty when the file is no picture, its header does not read or it is too large for a GPU image, so another
  // plug-in may try it. The pixels are not decoded here.
  std::shared_ptr<InputFile> open(const std::wstring& path) override;
};

}  // namespace Plugin
