#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Media {
class ImageBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Render {
class VideoRenderContext;
}  // namespace Render

namespace Effect {

class EffectItemMaskSelect;

// The picture of a mask choice item at a frame: a figure drawn at the asked size, an image file, a frame of a
// scene, or a named image of the frame's resource cache ("*" and its name). Used by the mask and displacement
// filters.
class MaskImage {
 public:
  // What the picture needs of the image cache, which installs it. Missing: image files are decoded by the image
  // service on each call and preloading does nothing; scenes give no picture.
  struct Hooks {
    std::function<std::shared_ptr<Media::ImageBuffer>(const std::wstring& path)> getImage;
    std::function<void(const std::wstring& path)> preloadImage;
    // A frame of a scene by its cache path ("*" and the scene id) at a time in seconds.
    std::function<std::shared_ptr<Media::ImageBuffer>(const std::wstring& path, double time)> getFrame;
    std::function<void(const std::wstring& path, double time)> preloadFrame;
  };
  static Hooks& hooks();

  // A new GPU image of the mask, or null when the item names nothing that can be drawn or loaded. A figure is
  // drawn filled in white at width x height; pictures keep their own size.
  static std::unique_ptr<Media::ResourceBuffer> get(const EffectItemMaskSelect& item,
                                                    Render::VideoRenderContext& context, uint32_t width,
                                                    uint32_t height);
  // Starts loading what get will need at this frame: an image file or a scene frame.
  static void preload(const EffectItemMaskSelect& item, Render::VideoRenderContext& context);

  // The time in seconds at which a scene mask is shown: the object's own time, or with the item's companion check
  // that time stretched so the object's length covers the mask scene's length.
  static double sceneTime(const EffectItemMaskSelect& item, const Render::VideoRenderContext& context);
};

}  // namespace Effect
