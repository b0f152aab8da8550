/*
 * Reads the style value "Control" and builds the controls' font from it: the first comma-separated
 * part is the size, the optional second part the family.
 */
#include "media/draw/GdiFontList.h"

#include "media/draw/FontManager.h"
#include "platform/qt/ControlFont.h"
#include "system/Exception.h"
#include "system/Service.h"
#include "system/SettingService.h"

namespace Resource {

GdiFontList::GdiFontList() {
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  if (!settings) throw System::Exception::fromMessage("Resource::GdiFontList::GdiFontList", "service not acquired.");
  std::vector<System::IniFile::VALUE> parts = settings->font().getValue("Control").split(",");
  // A value "12.5" with no family gives size 12 with the default family, because the cast below
  // drops the fraction.
  const float size = parts[0].toFloat();
  const std::wstring family = parts.size() >= 2 ? parts[1].toString() : Media::FontManager::defaultFamily();
  // A character height, not a cell height; the fraction is dropped.
  font = std::make_unique<Platform::ControlFont>(family, static_cast<int>(size));
}

GdiFontList::~GdiFontList() = default;

}  // namespace Resource
