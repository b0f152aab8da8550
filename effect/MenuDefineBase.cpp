/*
 * Builds the settings section name "<group>.<name>" of a menu entry and binds its label, order and
 * hide values to that section.
 */
#include "effect/MenuDefineBase.h"

#include "system/Text.h"

namespace Menu {

MenuDefineBase::MenuDefineBase(const char* group, const std::wstring& name, int32_t defaultOrder,
                               const std::wstring& defaultLabel, bool shown)
    : groupName(std::string(group) + "." + System::wideToUtf8(name)),
      config(groupName.c_str()),
      labelParameter(config, "label", &label, defaultLabel),
      orderParameter(config, "order", &order, defaultOrder),
      hideParameter(config, "hide", &hide, shown ? 0 : 1),
      autoSave(config) {
  // Runs only after all three parameters are bound to their fields, so the load can fill label,
  // order and hide.
  config.load();
}

std::wstring MenuDefineBase::getDisplayName() { return getName(); }

}  // namespace Menu
