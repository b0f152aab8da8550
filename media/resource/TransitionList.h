#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "effect/EffectItemSelect.h"

namespace Media {
class ImageBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Resource {

class PathData;
class ResourceService;

// The wipe shapes of the wipe filter and the scene change: seven built-in ones drawn from path shapes or by the
// clipping effects, then every "%Transition%/*.png" whose darkness drives the wipe. createWipeMask draws the mask
// of one entry for a size, a progress and a softness: alpha 1 inside the revealed area, 0 outside.
class TransitionList {
 public:
  enum Mode : int32_t { kShape = 0, kClock = 1, kHorizontal = 2, kVertical = 3 };

  struct Transition {
    std::wstring name;
    const PathData* shape = nullptr;  // null for an image transition
    float scale = 1.0f;               // the shape's size at progress 1, as a multiple of the mask's size
    std::wstring image;               // the image file; empty for built-in entries
    int32_t mode = kShape;
  };

  explicit TransitionList(ResourceService& resources);
  TransitionList(const TransitionList&) = delete;
  TransitionList& operator=(const TransitionList&) = delete;

  // The mask of an entry in the working format, width x height, at progress 0 to 1 with softness pixels; with
  // square set the shape (or image) keeps its aspect. Null for a size of 0 or an image that cannot be read.
  // The clock and the straight wipes and a soft shape edge need the clipping and blur effects' prototypes
  // ("default effect not found" without them).
  std::unique_ptr<Media::ResourceBuffer> createWipeMask(const Transition& transition, uint32_t width,
                                                        uint32_t height, float progress, int softness,
                                                        bool square) const;

  std::vector<Transition> transitions;
  // Entry names by position, for the wipe filter's choice.
  Effect::EffectItemSelect::SharedList names;

 private:
  std::unique_ptr<Media::ResourceBuffer> createImageMask(const Transition& transition, uint32_t width,
                                                         uint32_t height, float progress, int softness,
                                                         bool square) const;
  std::shared_ptr<Media::ImageBuffer> loadImage(const std::wstring& path) const;

  ResourceService* resources_;
  // Transition images decoded once; a file that cannot be read is tried again next time.
  mutable std::mutex imageMutex_;
  mutable std::map<std::wstring, std::shared_ptr<Media::ImageBuffer>> images_;
};

}  // namespace Resource
