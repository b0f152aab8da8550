#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "media/draw/FontDefine.h"

namespace Platform {
class Font;
class FontCollection;
class TextFactory;
}  // namespace Platform

namespace Media {

// Every installed font family under the name older programs know it by, with the menu settings of each, and
// the faces to draw with. Filled once at start; afterwards only read (render threads included).
class FontManager {
 public:
  FontManager();

  // Registers the system's families for the user's locale.
  void registerFont(const Platform::TextFactory& writeFactory);
  // Registers the families of a collection as seen from a locale ("ja-JP"; empty when none is known).
  void registerFont(std::shared_ptr<const Platform::FontCollection> collection, const std::wstring& localeName);
  // Every entry, sorted by name in natural order.
  std::vector<FontDefine*> getFontList() const;
  // Every entry, sorted by its "order" setting.
  std::vector<FontDefine*> getFontMenuList() const;
  // The face to draw a family with. A family that is not registered falls back to the style's default family,
  // then to the collection's first family.
  std::shared_ptr<const Platform::Font> getFont(const std::wstring& name, bool bold, bool italic) const;

  // The style value "DefaultFamily" of the style file's "Font" section ("Yu Gothic UI" until the settings
  // service has read it).
  static const std::wstring& defaultFamily();

  // The collection the entries were registered from; it outlives them (their faces belong to it).
  std::shared_ptr<const Platform::FontCollection> collection;
  std::unordered_map<std::wstring, std::unique_ptr<FontDefine>> entries;
  int32_t order = 0;
};

}  // namespace Media
