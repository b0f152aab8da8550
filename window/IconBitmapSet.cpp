/*
 * Gives each icon slot a generator that captures its resource id by value, so ArrowUp at index 3
 * loads resource 133. The generator decodes that resource through the image service, makes a
 * bitmap from its pixel rows and pitch, and throws on a negative result.
 */
#include "window/IconBitmapSet.h"

#include "media/gpu/ImageBuffer.h"
#include "media/decode/ImageService.h"
#include "system/Exception.h"
#include "system/Service.h"

namespace Window {

IconBitmapSet::IconBitmapSet() {
  for (size_t i = 0; i < bitmaps_.size(); ++i) {
    const int id = kResourceIds[i];
    bitmaps_[i].generator = [id](std::shared_ptr<Platform::DrawBitmap>* out) {
      System::ServiceRef<Media::ImageService> images;
      std::shared_ptr<Media::ImageBuffer> image = images->loadFromResource(id);
      if (int32_t hr = Platform::DrawBitmap::createFromPixels(static_cast<int>(image->width), image->height,
                                                              image->row(0), static_cast<int>(image->pitch), out);
          hr < 0)
        throw System::Exception::fromHResult("target->CreateBitmapFromWicBitmap",
                                             "Media::ImageService::loadFromResource", hr);
    };
  }
}

}  // namespace Window
