#pragma once

#include <string>
#include <vector>

#include "component/editor/menu/MenuBase.h"

namespace Menu {

// "その他": the plug-in and script information lists and the version box. Its items are no keyboard commands.
class EtcMenu : public MenuBase {
 public:
  using MenuBase::MenuBase;
  void initialize() override;

  // The rows of the information lists: every input plug-in with an information text, then every output
  // plug-in, each with its kind; the scripts under the script folder with their kind.
  static std::vector<std::vector<std::wstring>> pluginRows();
  static std::vector<std::vector<std::wstring>> scriptRows();
  // The product's title, version and author.
  static std::wstring versionText();
};

}  // namespace Menu
