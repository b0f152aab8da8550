#pragma once

#include <array>

#include "media/draw/ComResource.h"
#include "platform/qt/DrawBitmap.h"

namespace Media {
class RenderTarget;
}

namespace Window {

// The program's icon pictures (32 x 32, from its PNG resources), each made into a bitmap on first use and kept
// for the set's life. Owned by the window service.
class IconBitmapSet {
 public:
  enum Index {
    CameraGreen,     // 136
    CameraWhite,     // 138
    CameraGrey,      // 137
    ArrowUp,         // 133
    ArrowDown,       // 134
    CirclingArrows,  // 141
    Loudspeaker,     // 142
    MagnifierPlus,   // 149
    LockClosed,      // 144
    LockOpen,        // 145
    ScissorsFramed,  // 147
    ScissorsGrey,    // 148
    ChainLink,       // 152
    ChainLinkGrey,   // 153
    FilmStrip,       // 150
    Landscape,       // 151
    Gear,            // 154
    Sparkles,        // 155
    LetterT,         // 156
    Eyedropper,      // 157
    Clock,           // 159
    RgbCircles,      // 160
    Count,
  };
  static constexpr std::array<int, Count> kResourceIds = {136, 138, 137, 133, 134, 141, 142, 149, 144, 145, 147,
                                                          148, 152, 153, 150, 151, 154, 155, 156, 157, 159, 160};

  IconBitmapSet();
  IconBitmapSet(const IconBitmapSet&) = delete;
  IconBitmapSet& operator=(const IconBitmapSet&) = delete;

  Media::ComResource<Platform::DrawBitmap>& operator[](Index index) { return bitmaps_[index]; }
  // The bitmap, made on first use; raises the image service's errors for a missing or damaged resource.
  Platform::DrawBitmap* get(Index index) { return bitmaps_[index].get(); }

 private:
  std::array<Media::ComResource<Platform::DrawBitmap>, Count> bitmaps_;
};

}  // namespace Window
