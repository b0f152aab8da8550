/*
 * Builds the style brush set. Each member gets a generator that, when it runs, reads its colour
 * key from the style's colour values and creates the brush on the main render target. The
 * constructor only stores generators, so a missing or malformed colour surfaces when a brush is
 * first made, not here. Five generator kinds cover every member: a plain solid or gradient from
 * the key, the key's colour at half opacity, one element of a colour list, and the last colour of
 * a list fading to transparent. Every generator holds a reference to the target, which must
 * outlive the set.
 */
#include "window/StyleBrushSet.h"

#include <algorithm>

#include "media/draw/ColorBrush.h"
#include "media/draw/GradientBrush.h"
#include "media/draw/StyleColor.h"

namespace Window {
namespace {

using Resource::StyleColor;

// The key is kept as a pointer, so it must stay valid as long as the set; every caller here passes
// a string literal.
StyleBrushSet::Solid::Generator solid(Media::RenderTarget& target, const char* key) {
  return [&target, key](std::shared_ptr<Platform::SolidColorBrush>* out) {
    Resource::ColorBrush::createStyleColor(target, key, out);
  };
}

// Takes the key's single colour and replaces only its alpha, so the brush is at 0.5 whatever
// opacity the style gave.
StyleBrushSet::Solid::Generator half(Media::RenderTarget& target, const char* key) {
  return [&target, key](std::shared_ptr<Platform::SolidColorBrush>* out) {
    System::ColorRGBA color = StyleColor::colorOf(StyleColor::value(key));
    color.a = 0.5f;
    *out = Resource::ColorBrush::create(target, color);
  };
}

// Element i of a list of colours, the last one when the list is shorter.
StyleBrushSet::Solid::Generator element(Media::RenderTarget& target, const char* key, size_t index) {
  // The index is clamped to the last entry: when FooterProgress lists one colour, both the back
  // (index 0) and the bar (index 1) get that colour.
  return [&target, key, index](std::shared_ptr<Platform::SolidColorBrush>* out) {
    std::vector<System::IniFile::VALUE> entries = StyleColor::value(key).split(",");
    *out = Resource::ColorBrush::create(target, StyleColor::colorOf(entries[std::min(index, entries.size() - 1)]));
  };
}

StyleBrushSet::Gradient::Generator gradient(Media::RenderTarget& target, const char* key) {
  return [&target, key](std::shared_ptr<Platform::LinearGradientBrush>* out) {
    Resource::GradientBrush::createStyleColor(target, key, out);
  };
}

StyleBrushSet::Gradient::Generator fade(Media::RenderTarget& target, const char* key) {
  return [&target, key](std::shared_ptr<Platform::LinearGradientBrush>* out) {
    std::vector<System::IniFile::VALUE> entries = StyleColor::value(key).split(",");
    // Only the last listed colour is used: for a list of two colours the gradient runs from the
    // second colour at its own opacity to the same colour at alpha 0, so the hue stays while it
    // fades.
    const System::ColorRGBA color = StyleColor::colorOf(entries.back());
    System::ColorRGBA clear = color;
    clear.a = 0.0f;
    *out = Resource::GradientBrush::create(target, color, clear);
  };
}

}  // namespace

// Several keys feed more than one member. Border gives border and borderHalf, FooterProgress gives
// two elements, and ObjectAudio gives both its gradient and its fade. ClippingObject is used only
// for its fade.
StyleBrushSet::StyleBrushSet(Media::RenderTarget& target)
    : background(solid(target, "Background")),
      windowBorder(solid(target, "WindowBorder")),
      windowSeparator(solid(target, "WindowSeparator")),
      grouping(solid(target, "Grouping")),
      groupingHover(solid(target, "GroupingHover")),
      groupingSelect(solid(target, "GroupingSelect")),
      border(solid(target, "Border")),
      borderFocus(solid(target, "BorderFocus")),
      borderSelect(solid(target, "BorderSelect")),
      borderHalf(half(target, "Border")),
      footer(solid(target, "Footer")),
      footerProgressBack(element(target, "FooterProgress", 0)),
      footerProgressBar(element(target, "FooterProgress", 1)),
      titleHeader(solid(target, "TitleHeader")),
      text(solid(target, "Text")),
      textDisable(solid(target, "TextDisable")),
      textSelect(solid(target, "TextSelect")),
      buttonBody(solid(target, "ButtonBody")),
      buttonBodyHover(solid(target, "ButtonBodyHover")),
      buttonBodyPress(solid(target, "ButtonBodyPress")),
      buttonBodyDisable(solid(target, "ButtonBodyDisable")),
      buttonBodySelect(solid(target, "ButtonBodySelect")),
      sliderCursor(solid(target, "SliderCursor")),
      trackBarRange(solid(target, "TrackBarRange")),
      zoomGauge(solid(target, "ZoomGauge")),
      zoomGaugeHover(solid(target, "ZoomGaugeHover")),
      zoomGaugeOff(solid(target, "ZoomGaugeOff")),
      zoomGaugeOffHover(solid(target, "ZoomGaugeOffHover")),
      layer(solid(target, "Layer")),
      layerHeader(solid(target, "LayerHeader")),
      layerHover(solid(target, "LayerHover")),
      layerDisable(solid(target, "LayerDisable")),
      layerRange(solid(target, "LayerRange")),
      layerRangeFrame(solid(target, "LayerRangeFrame")),
      objectVideo(gradient(target, "ObjectVideo")),
      objectVideoSelect(solid(target, "ObjectVideoSelect")),
      objectVideoFilter(gradient(target, "ObjectVideoFilter")),
      objectVideoFilterSelect(solid(target, "ObjectVideoFilterSelect")),
      objectAudio(gradient(target, "ObjectAudio")),
      objectAudioSelect(solid(target, "ObjectAudioSelect")),
      objectAudioFilter(gradient(target, "ObjectAudioFilter")),
      objectAudioFilterSelect(solid(target, "ObjectAudioFilterSelect")),
      objectControl(gradient(target, "ObjectControl")),
      objectControlSelect(solid(target, "ObjectControlSelect")),
      objectAudioFade(fade(target, "ObjectAudio")),
      clippingObjectFade(fade(target, "ClippingObject")),
      clippingObjectMask(solid(target, "ClippingObjectMask")),
      objectHover(solid(target, "ObjectHover")),
      objectSection(solid(target, "ObjectSection")),
      frameCursor(solid(target, "FrameCursor")),
      frameCursorWide(solid(target, "FrameCursorWide")),
      playerCursor(solid(target, "PlayerCursor")),
      guideLine(solid(target, "GuideLine")),
      anchor(solid(target, "Anchor")),
      anchorLine(solid(target, "AnchorLine")),
      anchorIn(solid(target, "AnchorIn")),
      anchorOut(solid(target, "AnchorOut")),
      anchorSelect(solid(target, "AnchorSelect")),
      anchorHover(solid(target, "AnchorHover")),
      anchorEdge(solid(target, "AnchorEdge")),
      handleX(solid(target, "HandleX")),
      handleY(solid(target, "HandleY")),
      handleZ(solid(target, "HandleZ")),
      handleXHover(solid(target, "HandleXHover")),
      handleYHover(solid(target, "HandleYHover")),
      handleZHover(solid(target, "HandleZHover")),
      outsideDisplay(solid(target, "OutsideDisplay")) {}

}  // namespace Window
