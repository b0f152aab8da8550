#pragma once

#include <memory>
#include <string>

#include "system/Config.h"

namespace Platform {
class Font;
}

namespace Media {

// One registered font family of the font menus: its name, the face chosen for it and its menu settings, kept in
// the setting group "Font.<name>" of the main ini store (read when the entry is made, written back when it goes).
class FontDefine {
 public:
  // shown gives "hide" its default: 0 when shown, else 1.
  FontDefine(const char* group, const std::wstring& name, std::shared_ptr<const Platform::Font> font, int order,
             const std::wstring& label, bool shown);
  virtual ~FontDefine();
  FontDefine(const FontDefine&) = delete;
  FontDefine& operator=(const FontDefine&) = delete;

  virtual const std::wstring& getName() const { return name; }

  std::wstring label;  // the sub-menu showing the family; empty = top level
  int order = 0;       // position in the font menu, ascending
  int hide = 0;        // non-zero = not in the font menu
  std::wstring name;
  std::shared_ptr<const Platform::Font> font;

 private:
  std::string section_;
  System::Config config_;
  System::Config::String labelParameter_;
  System::Config::Int orderParameter_;
  System::Config::Int hideParameter_;
  System::Config::AutoSave autoSave_;
};

}  // namespace Media
