#pragma once

#include "media/draw/ComResource.h"
#include "platform/qt/DrawBrush.h"

namespace Media {
class RenderTarget;
}

namespace Window {

// The brushes of the style file's "Color" section, one per colour role, made on first use on the main window's
// target and kept for the set's life. A missing or malformed colour raises the ini store's colour error when the
// brush is first used. Owned by the window service; windows and controls reach it through their render-target
// base.
class StyleBrushSet {
 public:
  using Solid = Media::ComResource<Platform::SolidColorBrush>;
  using Gradient = Media::ComResource<Platform::LinearGradientBrush>;

  explicit StyleBrushSet(Media::RenderTarget& target);
  StyleBrushSet(const StyleBrushSet&) = delete;
  StyleBrushSet& operator=(const StyleBrushSet&) = delete;

  Solid background;
  Solid windowBorder;
  Solid windowSeparator;
  Solid grouping;
  Solid groupingHover;
  Solid groupingSelect;
  Solid border;
  Solid borderFocus;
  Solid borderSelect;
  // "Border" at half opacity
  Solid borderHalf;
  Solid footer;
  // "FooterProgress" first colour: the footer behind a progress message
  Solid footerProgressBack;
  // "FooterProgress" second colour: the progress bar
  Solid footerProgressBar;
  Solid titleHeader;
  Solid text;
  Solid textDisable;
  Solid textSelect;
  Solid buttonBody;
  Solid buttonBodyHover;
  Solid buttonBodyPress;
  Solid buttonBodyDisable;
  Solid buttonBodySelect;
  Solid sliderCursor;
  Solid trackBarRange;
  Solid zoomGauge;
  Solid zoomGaugeHover;
  Solid zoomGaugeOff;
  Solid zoomGaugeOffHover;
  Solid layer;
  Solid layerHeader;
  Solid layerHover;
  Solid layerDisable;
  Solid layerRange;
  Solid layerRangeFrame;
  // "ObjectVideo": first to last listed colour
  Gradient objectVideo;
  Solid objectVideoSelect;
  // "ObjectVideoFilter": first to last listed colour
  Gradient objectVideoFilter;
  Solid objectVideoFilterSelect;
  // "ObjectAudio": first to last listed colour
  Gradient objectAudio;
  Solid objectAudioSelect;
  // "ObjectAudioFilter": first to last listed colour
  Gradient objectAudioFilter;
  Solid objectAudioFilterSelect;
  // "ObjectControl": first to last listed colour
  Gradient objectControl;
  Solid objectControlSelect;
  // "ObjectAudio": its last colour fading to transparent
  Gradient objectAudioFade;
  // "ClippingObject": its last colour fading to transparent
  Gradient clippingObjectFade;
  Solid clippingObjectMask;
  Solid objectHover;
  Solid objectSection;
  Solid frameCursor;
  Solid frameCursorWide;
  Solid playerCursor;
  Solid guideLine;
  Solid anchor;
  Solid anchorLine;
  Solid anchorIn;
  Solid anchorOut;
  Solid anchorSelect;
  Solid anchorHover;
  Solid anchorEdge;
  Solid handleX;
  Solid handleY;
  Solid handleZ;
  Solid handleXHover;
  Solid handleYHover;
  Solid handleZHover;
  Solid outsideDisplay;
};

}  // namespace Window
