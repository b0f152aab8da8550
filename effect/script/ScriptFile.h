#pragma once

#include <memory>
#include <string>

namespace Plugin {
class ScriptPlugin;
}  // namespace Plugin

namespace Effect {

// The script of one section as its runs see it: the name (a script effect's display name or a script
// movement's), the information text of its header, the folder of its file, its text and its language.
struct ScriptFile {
  std::wstring name;
  std::wstring information;
  std::wstring folder;
  std::wstring path;  // the file the section came from
  std::string script;  // UTF-8, header and code
  std::shared_ptr<Plugin::ScriptPlugin> plugin;
};

}  // namespace Effect
