/*
 * Wraps one effect prototype as a menu entry whose name, kind, media and type come from the
 * prototype, with the translated name as its display name. Menu commands (create an object, set an
 * effect) go through the installed edit hooks and throw "not implement." when none is installed.
 * The user's defaults for the class live in a per-class default file. getPrototype reads that file
 * into the prototype once, on first use. saveDefaultFile writes the file and clears the loaded
 * flag so the next getPrototype reads it back; resetDefaultFile deletes it and restores the
 * declared defaults.
 */
#include "effect/EffectDefine.h"

#include <cwchar>

#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/EffectTranslate.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"

namespace Effect {

// The base is built before the member, so it reads the prototype's name and category before the
// shared pointer is moved into the member.
EffectDefine::EffectDefine(std::shared_ptr<EffectBase> prototype, int32_t order)
    : EffectMenuDefine("Effect", prototype->name, order, prototype->category, true),
      prototype(std::move(prototype)) {}

std::wstring EffectDefine::getName() { return prototype->name; }

std::wstring EffectDefine::getDisplayName() { return translateEffect(prototype->name); }

uint8_t EffectDefine::getKind() { return prototype->kind; }

uint8_t EffectDefine::getMedia() { return prototype->media; }

uint8_t EffectDefine::getType() { return prototype->type; }

void EffectDefine::createObject(int32_t layer, int32_t frame) {
  const auto& command = EffectHooks::get().createObject;
  if (!command) throw System::Exception::fromMessage("Effect::EffectDefine::createObject", "not implement.");
  command(prototype->name, layer, frame);
}

void EffectDefine::setEffect(const std::shared_ptr<EffectBase>& reference, const std::shared_ptr<Edit::Object>& object,
                             bool replace) {
  const auto& command = EffectHooks::get().setEffect;
  if (!command) throw System::Exception::fromMessage("Effect::EffectDefine::setEffect", "not implement.");
  // The hook takes the object first; the prototype's name tells it which effect class to add.
  command(object, prototype->name, reference, replace);
}

// By the name's text: identical literals need not be merged into one, so a class's name may have two addresses.
bool EffectDefine::isSameEffect(const EffectBase& effect) { return std::wcscmp(effect.name, prototype->name) == 0; }

std::shared_ptr<EffectBase> EffectDefine::createEffect() {
  // createInstance gives an instance with the declared defaults, not the user's defaults held by
  // the prototype.
  std::shared_ptr<EffectBase> effect = prototype->createInstance();
  effect->shareResource(prototype.get());
  return effect;
}

const std::shared_ptr<EffectBase>& EffectDefine::getPrototype() {
  // Once loaded, later calls return the prototype as it is, even if the file changes, until
  // saveDefaultFile clears the flag.
  if (defaultsLoaded) return prototype;
  // Set before reading, so that a file that fails is not read again before the next save.
  defaultsLoaded = true;
  const std::wstring path = getDefaultFilePath();
  // With no file, the prototype keeps its declared defaults.
  if (System::File::exists(path)) {
    System::IniFile file;
    file.loadFile(path);
    // Only section "Effect" number 0 is read, the section that saveDefaultFile writes as
    // [Effect.0].
    prototype->loadIniSectionParameter(file.getSection("Effect", 0));
  }
  return prototype;
}

std::wstring EffectDefine::getDefaultFilePath() const {
  // The path is built from the prototype's name, not the translated one, so it does not depend on
  // the active language.
  return System::FileName::getExpandedPath(L"%Default%/" + std::wstring(prototype->name) + L".effect");
}

void EffectDefine::saveDefaultFile(const EffectBase& effect) {
  // An effect of another class, compared by name, is ignored, so its items never land in this
  // class's file.
  if (!isSameEffect(effect)) return;
  // Cleared so that the next getPrototype reads the file written here back into the prototype.
  defaultsLoaded = false;
  const std::wstring path = getDefaultFilePath();
  System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", path.c_str());
  // Composed whole before it replaces the file, as every ini file is: a failed save keeps the previous defaults.
  System::File file = System::File::createInMemory();
  // sizeof counts the terminating null, hence the minus one.
  static const char kHeader[] = "[Effect.0]\r\n";
  file.write(kHeader, sizeof(kHeader) - 1);
  effect.saveIniSectionParameter(file);
  // Rewound so that readToEnd returns everything written, from the header on.
  file.seek(0);
  const std::string bytes = file.readToEnd();
  System::File::replaceContents(path, bytes.data(), bytes.size());
}

void EffectDefine::resetDefaultFile(const EffectBase& effect) {
  if (!isSameEffect(effect)) return;
  System::File::removeFile(getDefaultFilePath());
  // A fresh instance holds the declared defaults; setItemData copies its items into the prototype.
  // With the file gone, a later read finds nothing to load.
  std::shared_ptr<EffectBase> fresh = prototype->createInstance();
  prototype->setItemData(*fresh);
}

}  // namespace Effect
