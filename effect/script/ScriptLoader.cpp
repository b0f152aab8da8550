/*
 * Reads script files from the install folder and from %Script% and one level of its sub-folders,
 * splits each file into named entries, and hands each entry to the registry as an effect or
 * movement prototype. On a later run, once the registry is initialized, it only replaces the text
 * of known entries that came from the same file. The installed classes, kept in one function-local
 * table, decide which effect kinds are registered at all. getScriptFileList reads the registered
 * prototypes back to list the files under %Script%.
 */
#include "effect/script/ScriptLoader.h"

#include <algorithm>
#include <cwctype>

#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "effect/script/ScriptEffect.h"
#include "effect/script/ScriptFileParser.h"
#include "effect/script/ScriptMovement.h"
#include "system/Config.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Text.h"
#include "system/TranslateService.h"

namespace Effect {
namespace {

// One table per process, written by setClasses and read by every loader function, so it has to be
// installed before loadScripts runs.
ScriptLoader::Classes& installedClasses() {
  static ScriptLoader::Classes value;
  return value;
}

// Whether the main ini store keeps menu settings the user saved for an entry ("<group>.<name>").
bool hasSavedSettings(const char* group, const std::wstring& name) {
  System::IniFile* store = System::Config::mainStore();
  // The section name is the group, a dot, then the entry name in UTF-8: for example "Effect.Blur".
  // No store means no saved settings.
  return store != nullptr && store->hasSection(std::string(group) + "." + System::wideToUtf8(name));
}

std::wstring fileTitle(const std::wstring& path) { return System::FileName::getTitle(path); }

// Reads a file and logs the failure; false when it cannot be read.
bool readEntries(const std::wstring& path, bool legacy, bool multiScript, std::vector<ScriptLoader::Entry>& entries) {
  try {
    entries = ScriptLoader::loadScriptFile(path, legacy, multiScript);
    return true;
  } catch (const std::exception& e) {
    System::Log::warn("Effect::EffectService::loadScripts", L"failed to load script file [%s]\n%s", path.c_str(),
                      System::utf8ToWide(std::string(e.what())).c_str());
    return false;
  }
}

bool startsWithFolder(const std::wstring& path, const std::wstring& folder) {
  if (folder.empty() || path.size() < folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    // The comparison is a case-insensitive prefix match, one wide character at a time. It only
    // requires path to begin with folder's characters.
    if (std::towlower(path[i]) != std::towlower(folder[i])) return false;
  }
  return true;
}

}  // namespace

void ScriptLoader::setClasses(Classes classes) { installedClasses() = std::move(classes); }

bool ScriptLoader::hasClasses() {
  const Classes& c = installedClasses();
  // Only the factories are checked here; a class whose type is null still counts as installed.
  return c.input.create && c.filter.create && c.camera.create && c.sceneChange.create;
}

std::vector<ScriptLoader::Entry> ScriptLoader::loadScriptFile(const std::wstring& path, bool legacy,
                                                              bool multiScript) {
  System::File file(path, 0);
  std::string text = file.readToEnd();
  // Legacy files hold ANSI code-page text; they go through wide characters to reach the UTF-8 that
  // every later step expects.
  if (legacy) text = System::wideToUtf8(System::ansiToWide(text));
  const std::wstring title = fileTitle(path);
  std::vector<Entry> entries;
  // A title starting with "@" makes the file split even when the caller did not ask for
  // multi-script handling.
  const bool atFile = !title.empty() && title[0] == L'@';
  if (!multiScript && !atFile) {
    // A plain file becomes a single entry named by the file title, holding the whole text.
    entries.push_back({title, std::move(text)});
    return entries;
  }
  // Cut at every line whose first character is "@"; what comes before the first such line belongs to none.
  size_t pos = 0;
  Entry* current = nullptr;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    size_t next = end == std::string::npos
                      ? text.size()
                      : end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    // A marker line's text after "@", trimmed, names the next entry. For an "@"-titled file read
    // as single-script, the title is appended: a file titled "@Pack" with the line "@Star" gives
    // "Star@Pack".
    if (text[pos] == '@') {
      const std::string name = ScriptFileParser::trim(
          text.substr(pos + 1, (end == std::string::npos ? text.size() : end) - pos - 1));
      std::wstring scriptName = System::utf8ToWide(name);
      if (atFile && !multiScript) scriptName += title;
      entries.push_back({std::move(scriptName), std::string()});
      current = &entries.back();
    } else if (current != nullptr) {
      // Lines are appended together with their own line endings, so an entry's text keeps the
      // file's line structure up to the next marker.
      current->text.append(text, pos, next - pos);
    }
    pos = next;
  }
  return entries;
}

void ScriptLoader::loadScripts(EffectService& registry) {
  const Classes& classes = installedClasses();
  // The install files hold several scripts each: they are registered with multiScript true, not
  // legacy, and with no default language.
  const struct {
    const wchar_t* path;
    const ScriptClass* scriptClass;
  } installFiles[] = {
      {L"%AppInstall%/script.obj2", &classes.input},
      {L"%AppInstall%/script.anm2", &classes.filter},
      {L"%AppInstall%/script.cam2", &classes.camera},
      {L"%AppInstall%/script.scn2", &classes.sceneChange},
  };
  for (const auto& file : installFiles) {
    const std::wstring path = System::FileName::getExpandedPath(file.path);
    if (System::File::exists(path)) registerScriptEffect(registry, *file.scriptClass, path, nullptr, true, false, nullptr);
  }
  const std::wstring movements = System::FileName::getExpandedPath(L"%AppInstall%/script.tra2");
  if (System::File::exists(movements)) registerScriptMovement(registry, movements, nullptr, true, false, nullptr);
  // The root %Script% folder is loaded before its sub-folders. Each sub-folder's name reaches
  // registration and can become the menu label.
  loadScriptFolder(registry, nullptr);
  for (const System::File::FileInfo& folder : System::File::findDirectories(L"%Script%/*")) {
    loadScriptFolder(registry, &folder.path);
  }
}

void ScriptLoader::loadScriptFolder(EffectService& registry, const std::wstring* subFolder) {
  const Classes& classes = installedClasses();
  const std::wstring folder = subFolder ? L"%Script%/" + *subFolder + L"/" : std::wstring(L"%Script%/");
  const struct {
    const wchar_t* extension;
    const ScriptClass* scriptClass;  // null: movements
  } kinds[] = {
      {L"obj", &classes.input}, {L"anm", &classes.filter}, {L"cam", &classes.camera},
      {L"scn", &classes.sceneChange}, {L"tra", nullptr},
  };
  // Every new-format kind is loaded first, then every legacy kind. Legacy files get "lua" as the
  // default language key, used when their header names none.
  for (const bool legacy : {false, true}) {
    for (const auto& kind : kinds) {
      const std::wstring pattern = folder + L"*." + kind.extension + (legacy ? L"" : L"2");
      const char* language = legacy ? "lua" : nullptr;
      for (const System::File::FileInfo& file : System::FileName::findFiles(pattern)) {
        if (kind.scriptClass != nullptr) {
          registerScriptEffect(registry, *kind.scriptClass, file.path, subFolder, false, legacy, language);
        } else {
          registerScriptMovement(registry, file.path, subFolder, false, legacy, language);
        }
      }
    }
  }
}

void ScriptLoader::registerScriptEffect(EffectService& registry, const ScriptClass& scriptClass,
                                        const std::wstring& path, const std::wstring* subFolder, bool multiScript,
                                        bool legacy, const char* language) {
  // A kind whose factory or type is missing is skipped without a log.
  if (!scriptClass.create || scriptClass.type == nullptr) return;
  std::vector<Entry> entries;
  if (!readEntries(path, legacy, multiScript, entries)) return;
  const std::wstring folder = System::FileName::getDirectory(path);
  for (Entry& entry : entries) {
    // Before initialization each entry becomes a new prototype; afterwards only known entries get
    // new text, and new names are ignored.
    if (!registry.isInitialized()) {
      const bool saved = hasSavedSettings("Effect", entry.name);
      std::wstring headerLabel;
      bool labelled = false;
      // The factory moves entry.text into the section and fills headerLabel and labelled, which
      // are only meaningful if the factory ran. A null result skips the entry without touching any
      // label.
      std::shared_ptr<EffectBase> prototype = registry.registerPrototype(
          [&]() -> std::shared_ptr<EffectBase> {
            std::shared_ptr<ScriptEffect> script = scriptClass.create();
            script->setSectionName(entry.name);
            script->getResource()->path = path;
            std::wstring label;
            script->setScriptSection(entry.name, std::move(entry.text), folder, &label, language);
            labelled = !label.empty();
            headerLabel = std::move(label);
            return script;
          },
          *scriptClass.type);
      if (!prototype) continue;
      EffectDefine* define = registry.lookupEffect(entry.name);
      // A prototype that was registered but cannot be found by its entry name is treated as an
      // error and aborts the whole load.
      if (define == nullptr) {
        throw System::Exception::fromFormat("Effect::EffectService::registerScriptEffect", "not found script effect.",
                                            L"%s", entry.name.c_str());
      }
      // Labels the user saved win; otherwise a "--label" header directive wins over the sub-folder
      // name.
      if (!saved) {
        if (subFolder != nullptr) define->label = *subFolder;
        if (labelled) define->label = headerLabel;
      }
    } else if (EffectDefine* define = registry.lookupEffect(entry.name)) {
      // Only from the file the script came from: a second file of the same name was refused at start-up.
      auto* script = dynamic_cast<ScriptEffect*>(define->peekPrototype().get());
      // The path comparison keeps a reload of one file from overwriting a same-named script that
      // came from another file.
      if (script != nullptr && script->getResource()->path == path) script->replaceScriptText(std::move(entry.text));
    }
  }
}

void ScriptLoader::registerScriptMovement(EffectService& registry, const std::wstring& path,
                                          const std::wstring* subFolder, bool multiScript, bool legacy,
                                          const char* language) {
  std::vector<Entry> entries;
  if (!readEntries(path, legacy, multiScript, entries)) return;
  const std::wstring folder = System::FileName::getDirectory(path);
  for (Entry& entry : entries) {
    if (!registry.isInitialized()) {
      const bool saved = hasSavedSettings("Movement", entry.name);
      std::wstring headerLabel;
      // Movements follow the same build-or-reload split as effects, but are always created as
      // ScriptMovement, and the header label alone decides the label.
      std::shared_ptr<MovementBase> movement = registry.registerMovementPrototype(
          [&]() -> std::shared_ptr<MovementBase> {
            auto script = std::make_shared<ScriptMovement>(entry.name, std::move(entry.text), folder, path);
            script->makeScriptParams(&headerLabel, language);
            return script;
          },
          typeid(ScriptMovement));
      if (!movement) continue;
      MovementDefine* define = registry.lookupMovement(entry.name);
      if (define == nullptr) {
        throw System::Exception::fromFormat("Effect::EffectService::registerScriptMovement",
                                            "not found script movement.", L"%s", entry.name.c_str());
      }
      if (!saved) {
        if (subFolder != nullptr) define->label = *subFolder;
        if (!headerLabel.empty()) define->label = headerLabel;
      }
    } else if (MovementDefine* define = registry.lookupMovement(entry.name)) {
      // On a reload, only a movement loaded from this same path gets the new text.
      auto* script = dynamic_cast<ScriptMovement*>(define->movement.get());
      if (script != nullptr && script->getScriptFile().path == path) script->replaceScriptText(std::move(entry.text));
    }
  }
}

std::vector<ScriptLoader::FileRow> ScriptLoader::getScriptFileList(const EffectService& registry) {
  const Classes& classes = installedClasses();
  // The expanded %Script% path is compared as a prefix, so prototypes from the install files are
  // left out of the list.
  const std::wstring folder = System::FileName::getExpandedPath(L"%Script%");
  std::vector<FileRow> rows;
  const auto groupLabel = [](const wchar_t* label) {
    return std::wstring(Translate::TranslateService::translate(Translate::TranslateService::Kind::Dialog, label));
  };
  const struct {
    const ScriptClass* scriptClass;
    const wchar_t* label;
  } listed[] = {
      {&classes.filter, L"フィルタ効果"},
      {&classes.input, L"オブジェクト"},
      {&classes.camera, L"カメラ効果"},
  };
  for (const auto& kind : listed) {
    // Groups come in this fixed order: filter, object, camera. Scene changes are not listed, and a
    // kind without a type is skipped.
    if (kind.scriptClass->type == nullptr) continue;
    std::vector<FileRow> found;
    registry.forEachEffect([&](EffectDefine& entry) {
      const EffectBase* prototype = entry.peekPrototype().get();
      // typeid matches the exact class, so a prototype of a derived class does not join this
      // kind's group.
      if (prototype == nullptr || typeid(*prototype) != *kind.scriptClass->type) return;
      const auto* script = dynamic_cast<const ScriptEffect*>(prototype);
      if (script && script->getResource() && startsWithFolder(script->getResource()->path, folder)) {
        found.push_back({script->getResource()->path, groupLabel(kind.label)});
      }
    });
    // Within a group, rows are sorted by path with std::wstring ordering, which compares code
    // units case-sensitively.
    std::sort(found.begin(), found.end(), [](const FileRow& a, const FileRow& b) { return a.path < b.path; });
    rows.insert(rows.end(), found.begin(), found.end());
  }
  std::vector<FileRow> movements;
  // Movements form the last group and are also filtered by the %Script% prefix and sorted by path.
  registry.forEachMovement([&](MovementDefine& entry) {
    const auto* script = dynamic_cast<const ScriptMovement*>(entry.movement.get());
    if (script && startsWithFolder(script->getScriptFile().path, folder)) {
      movements.push_back({script->getScriptFile().path, groupLabel(L"トラックバー")});
    }
  });
  std::sort(movements.begin(), movements.end(), [](const FileRow& a, const FileRow& b) { return a.path < b.path; });
  rows.insert(rows.end(), movements.begin(), movements.end());
  return rows;
}

}  // namespace Effect
