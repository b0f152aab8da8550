/*
 * Looks style colours up in the settings service's colour store and turns a stored value into a
 * ColorRGBA.
 */
#include "media/draw/StyleColor.h"

#include "system/Exception.h"
#include "system/Service.h"
#include "system/SettingService.h"

namespace Resource {

const System::IniFile::VALUE& StyleColor::value(const char* key) {
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  // An absent service throws instead of being dereferenced.
  if (!settings) throw System::Exception::fromMessage("Resource::StyleColor::value", "service not acquired.");
  return settings->color().getValue(key);
}

System::ColorRGBA StyleColor::colorOf(const System::IniFile::VALUE& value) {
  // Components keep toRGBA's order: red, green, blue, alpha.
  const std::array<float, 4> rgba = value.toRGBA();
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

}  // namespace Resource
