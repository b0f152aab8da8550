#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Effect {

class EffectService;
class ScriptEffect;

// Finds the script files, splits files that hold several scripts, and registers each script as an effect
// (custom object ".obj2", animation effect ".anm2", camera effect ".cam2", scene change ".scn2") or a movement
// (".tra2"); the legacy ".obj" ... ".tra" files are read in the ANSI code page and run in Lua 5.1. Runs once
// while the registry is built (the catalogue's script step) and again when the user reloads the scripts.
class ScriptLoader {
 public:
  // A class that script sections of one file kind become: it makes an empty prototype.
  struct ScriptClass {
    std::function<std::shared_ptr<ScriptEffect>()> create;
    const std::type_info* type = nullptr;
  };
  struct Classes {
    ScriptClass input;
    ScriptClass filter;
    ScriptClass camera;
    ScriptClass sceneChange;
  };
  // Installed by the layer that owns the classes; a kind without a class is not registered.
  static void setClasses(Classes classes);
  // True when a class of every kind is installed.
  static bool hasClasses();
  template <class T>
  static ScriptClass classOf() {
    return {[] { return std::make_shared<T>(); }, &typeid(T)};
  }

  // One script of a file: its name and its text (UTF-8).
  struct Entry {
    std::wstring name;
    std::string text;
  };
  // Reads a whole file and splits it: multi-script files (and files whose name starts with "@") at every line
  // that starts with "@". A file that cannot be read throws.
  static std::vector<Entry> loadScriptFile(const std::wstring& path, bool legacy, bool multiScript);

  // The install folder's five files, then %Script%, then each of its sub-folders (one level).
  static void loadScripts(EffectService& registry);
  // The script files of %Script% (no sub-folder) or of one of its sub-folders.
  static void loadScriptFolder(EffectService& registry, const std::wstring* subFolder);
  // Registers the scripts of one file: new ones while the registry is built, new texts for known ones on a
  // reload. A file that cannot be read is logged and skipped.
  static void registerScriptEffect(EffectService& registry, const ScriptClass& scriptClass, const std::wstring& path,
                                   const std::wstring* subFolder, bool multiScript, bool legacy,
                                   const char* language);
  static void registerScriptMovement(EffectService& registry, const std::wstring& path, const std::wstring* subFolder,
                                     bool multiScript, bool legacy, const char* language);

  // The rows of the script-information list: script file path and group label, for the scripts under %Script%.
  struct FileRow {
    std::wstring path;
    std::wstring group;
  };
  static std::vector<FileRow> getScriptFileList(const EffectService& registry);
};

}  // namespace Effect
