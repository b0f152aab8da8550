#pragma once

#include <cstdint>
#include <string>

#include "system/Config.h"

namespace Menu {

// A named entry of a menu of effects, movements, presets, colours or fonts, with three user settings kept in
// the main ini store under "<group>.<name>": the menu label (the sub-menu that holds it), the order and the
// hidden state. The settings are read when the entry is made and written back when it is destroyed.
class MenuDefineBase {
 public:
  MenuDefineBase(const char* group, const std::wstring& name, int32_t defaultOrder, const std::wstring& defaultLabel,
                 bool shown);
  virtual ~MenuDefineBase() = default;
  MenuDefineBase(const MenuDefineBase&) = delete;
  MenuDefineBase& operator=(const MenuDefineBase&) = delete;

  // The entry's name.
  virtual std::wstring getName() = 0;
  // The name shown in menus; untranslated by default.
  virtual std::wstring getDisplayName();

  // "<group>.<name>" in UTF-8: the entry's section in the main ini store.
  const std::string groupName;
  std::wstring label;
  int32_t order = 0;
  int32_t hide = 0;

 private:
  // Declared after the fields they bind; the write-back goes first on destruction.
  System::Config config;
  System::Config::String labelParameter;
  System::Config::Int orderParameter;
  System::Config::Int hideParameter;
  System::Config::AutoSave autoSave;
};

}  // namespace Menu
