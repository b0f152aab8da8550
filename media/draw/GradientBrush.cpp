/*
 * Builds gradient brushes with one stop at 0 and one at 1, either from two colours or from a
 * comma-separated colour list read through StyleColor.
 */
#include "media/draw/GradientBrush.h"

#include "media/draw/StyleColor.h"
#include "platform/qt/DrawBrush.h"

namespace Resource {

// The render target is not used; the brush depends only on the two colours.
std::shared_ptr<Platform::LinearGradientBrush> GradientBrush::create(Media::RenderTarget&,
                                                                     const System::ColorRGBA& first,
                                                                     const System::ColorRGBA& second) {
  return std::make_shared<Platform::LinearGradientBrush>(
      std::vector<Platform::LinearGradientBrush::Stop>{{0.0f, first}, {1.0f, second}});
}

void GradientBrush::createStyleColor(Media::RenderTarget& owner, const char* key,
                                     std::shared_ptr<Platform::LinearGradientBrush>* out) {
  // Middle colours of the list are ignored, and a single-colour value gives the same colour at
  // both stops.
  std::vector<System::IniFile::VALUE> entries = StyleColor::value(key).split(",");
  *out = create(owner, StyleColor::colorOf(entries.front()), StyleColor::colorOf(entries.back()));
}

void GradientBrush::createStyleColorFade(Media::RenderTarget& owner, const char* key, float alpha,
                                         std::shared_ptr<Platform::LinearGradientBrush>* out) {
  std::vector<System::IniFile::VALUE> entries = StyleColor::value(key).split(",");
  const System::ColorRGBA last = StyleColor::colorOf(entries.back());
  // Only the copy's alpha changes, so the brush fades between two opacities of one colour; alpha 0
  // fades in from clear.
  System::ColorRGBA faded = last;
  faded.a = alpha;
  *out = create(owner, faded, last);
}

}  // namespace Resource
