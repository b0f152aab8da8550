#pragma once

#include <cstdint>
#include <memory>

namespace Media {
class ResourceBuffer;
}  // namespace Media

namespace Render {
class VideoRenderContext;
}  // namespace Render

namespace Effect {

class EffectItemMaskSelect;

// The picture of a mask choice at a size: a figure drawn white and filled, a named buffer of the frame's
// resource cache, an image file, or a frame of another scene. Scene frames are rendered by a nested walk in
// the pre-input pass (preload) and handed to the object task in the context's pre-input buffer.
class MaskImage {
 public:
  // The frame a scene mask shows for the context's frame: the time since the object's start (scaled to the
  // mask scene's length when the effect's fit check is on) in the mask scene's frames; -1 for no scene.
  static int32_t sceneFrame(const EffectItemMaskSelect& mask, const Render::VideoRenderContext& context);
  // Starts what create needs later in the frame (the scene mask's nested walk).
  static void preload(const EffectItemMaskSelect& mask, Render::VideoRenderContext& context);
  // The mask's image, width x height for figures; null for none.
  static std::unique_ptr<Media::ResourceBuffer> create(const EffectItemMaskSelect& mask,
                                                       Render::VideoRenderContext& context, uint32_t width,
                                                       uint32_t height);
};

}  // namespace Effect
