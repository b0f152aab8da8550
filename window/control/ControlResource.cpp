/*
 * Builds the shared text formats lazily: each member gets a loader that runs on its first use.
 * Three read the font settings by key, and controlSmall is derived from control.
 */
#include "window/control/ControlResource.h"

#include <vector>

#include "media/draw/FontManager.h"
#include "platform/qt/TextFormat.h"
#include "system/Exception.h"
#include "system/SettingService.h"

namespace Control {
namespace {

std::shared_ptr<Platform::TextFormat> loadFormat(const char* key) {
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  // Without the settings service there is nothing to read, so this throws rather than picking a
  // default.
  if (!settings) throw System::Exception::fromMessage("Control::ControlResource::loadFormat", "service not acquired.");
  // The value is split at commas: the first part is the size and the second, if present, the
  // family. A value of "12" gives size 12 in the default family.
  std::vector<System::IniFile::VALUE> parts = settings->font().getValue(key).split(",");
  const float size = parts[0].toFloat();
  const std::wstring family = parts.size() >= 2 ? parts[1].toString() : Media::FontManager::defaultFamily();
  return Resource::TextFormat::create(family, size);
}

}  // namespace

ControlResource::ControlResource()
    : control([](std::shared_ptr<Platform::TextFormat>* out) { *out = loadFormat("Control"); }),
      controlSmall([this](std::shared_ptr<Platform::TextFormat>* out) {
        // controlSmall reads control first, so control is loaded before it, at 80 % of its size:
        // 15 becomes 12.
        Platform::TextFormat& base = *control.get();
        *out = Resource::TextFormat::create(base.familyName(), base.fontSize() * 0.8f);
      }),
      editControl([](std::shared_ptr<Platform::TextFormat>* out) { *out = loadFormat("EditControl"); }),
      textEdit([](std::shared_ptr<Platform::TextFormat>* out) { *out = loadFormat("TextEdit"); }) {}

}  // namespace Control
