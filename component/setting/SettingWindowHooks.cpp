/*
 * Returns one shared hook set, built on first use as a function-local static.
 */
#include "component/setting/SettingWindowHooks.h"

namespace Component {

SettingWindowHooks& SettingWindowHooks::get() {
  static SettingWindowHooks hooks;
  return hooks;
}

}  // namespace Component
