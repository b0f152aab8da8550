/*
 * Makes solid brushes from colours. Style colours are read either by key or from the
 * comma-separated "FooterProgress" list.
 */
#include "media/draw/ColorBrush.h"

#include <algorithm>

#include "media/draw/StyleColor.h"
#include "platform/qt/DrawBrush.h"

namespace Resource {

std::shared_ptr<Platform::SolidColorBrush> ColorBrush::create(Media::RenderTarget&, const System::ColorRGBA& color) {
  return std::make_shared<Platform::SolidColorBrush>(color);
}

void ColorBrush::createStyleColor(Media::RenderTarget& owner, const char* key,
                                  std::shared_ptr<Platform::SolidColorBrush>* out) {
  *out = create(owner, StyleColor::colorOf(StyleColor::value(key)));
}

void ColorBrush::createStyleColorList(Media::RenderTarget& owner, int index,
                                      std::shared_ptr<Platform::SolidColorBrush>* out) {
  std::vector<System::IniFile::VALUE> entries = StyleColor::value("FooterProgress").split(",");
  // Negative indexes clamp to the first entry and indexes past the end to the last: with three
  // entries, -2 picks 0 and 7 picks 2.
  const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), entries.size() - 1);
  *out = create(owner, StyleColor::colorOf(entries[at]));
}

}  // namespace Resource
