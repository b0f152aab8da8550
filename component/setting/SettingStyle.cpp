/*
 * Looks up an integer layout value by key in the setting service's style store, and throws a named
 * exception when the service is not available.
 */
#include "component/setting/SettingStyle.h"

#include "system/Exception.h"
#include "system/Service.h"
#include "system/SettingService.h"

namespace Component {

int32_t settingStyleValue(const char* key) {
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  if (settings == nullptr) {
    throw System::Exception::fromMessage("Component::settingStyleValue", "service not acquired.");
  }
  return settings->layout().getValue(key).toInt();
}

}  // namespace Component
