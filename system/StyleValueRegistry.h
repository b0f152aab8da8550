#pragma once

#include <functional>
#include <string>

#include "system/SettingService.h"

namespace Setting {

// The registry of style-bound values: globals that many windows read as plain values (layout sizes, the
// default font family), bound during static initialisation and filled by the settings service right after it
// has read the configuration files, in registration order. Until then an int is 0 and a text empty.
class StyleValueRegistry {
 public:
  static bool add(int& global, std::function<int(SettingService&)> read) {
    global = 0;
    return SettingService::bindStyleValue<int>(global, std::move(read));
  }
  static bool add(std::wstring& global, std::function<std::wstring(SettingService&)> read) {
    global.clear();
    return SettingService::bindStyleValue<std::wstring>(global, std::move(read));
  }
};

}  // namespace Setting
