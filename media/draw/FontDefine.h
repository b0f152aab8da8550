#pragma once

#include <memory>
#include <string>

#include "effect/MenuDefineBase.h"

namespace Platform {
class Font;
}

namespace Media {

// One registered font family of the font menus: its name and the face chosen for it, with the menu settings of
// the group "Font.<name>".
class FontDefine : public Menu::MenuDefineBase {
 public:
  // shown gives "hide" its default: 0 when shown, else 1.
  FontDefine(const char* group, const std::wstring& name, std::shared_ptr<const Platform::Font> font, int order,
             const std::wstring& label, bool shown);
  ~FontDefine() override;

  std::wstring getName() override { return name; }

  std::wstring name;
  std::shared_ptr<const Platform::Font> font;
};

}  // namespace Media
