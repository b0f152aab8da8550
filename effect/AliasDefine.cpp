/*
 * Menu entry for one saved alias file: the name and kind give both the menu key and the path
 * "%Alias%/<name>.<kind>", which each operation builds afresh. Media and type are read lazily from
 * the effect named in the file's first effect section, looked up through the effect service.
 * Creating an object or adding the alias's effects goes to the hooks registered in EffectHooks,
 * and throws "not implement." while no hook is set.
 */
#include "effect/AliasDefine.h"

#include <exception>

#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/IniFile.h"

namespace Effect {

// The menu key passed on is the kind text, a dot and the name, so kind "object" and name "Intro"
// give "object.Intro".
AliasDefine::AliasDefine(const std::wstring& name, const std::wstring& kind, uint8_t code, int32_t order)
    : EffectMenuDefine("Effect", kind + L"." + name, order, L"", true), name(name), kind(kind), code(code) {}

std::wstring AliasDefine::getName() { return name; }

std::wstring AliasDefine::getDisplayName() { return name; }

// Returns the numeric code given to the constructor, not the kind text.
uint8_t AliasDefine::getKind() { return code; }

uint8_t AliasDefine::getMedia() {
  if (media == 0) readMediaType();
  return media;
}

uint8_t AliasDefine::getType() {
  if (type == 0) readMediaType();
  return type;
}

// Both fields are set together from one lookup; a file without "Effect.0", or no running effect
// service, leaves both at 0 so the next query reads the file again.
void AliasDefine::readMediaType() {
  try {
    System::IniFile file;
    file.loadFile(getFilePath());
    if (!file.hasSection("Effect.0")) return;
    const std::wstring effectName = file.getSection("Effect", 0).getValue("effect.name").toString();
    EffectService* service = EffectService::instance();
    if (service == nullptr) return;
    EffectDefine& effect = service->findEffect(effectName);
    media = effect.getMedia();
    type = effect.getType();
  } catch (const std::exception&) {
    // An unreadable alias keeps media and type 0, which only unfiltered menus accept; it is read again later.
  }
}

void AliasDefine::createObject(int32_t layer, int32_t frame) {
  const auto& command = EffectHooks::get().loadObject;
  // With no hook registered, no object is created and the caller gets the exception.
  if (!command) throw System::Exception::fromMessage("Effect::AliasDefine::createObject", "not implement.");
  command(getFilePath(), layer, frame);
}

void AliasDefine::setEffect(const std::shared_ptr<EffectBase>& reference, const std::shared_ptr<Edit::Object>& object,
                            bool replace) {
  const auto& command = EffectHooks::get().loadEffect;
  if (!command) throw System::Exception::fromMessage("Effect::AliasDefine::setEffect", "not implement.");
  command(object, getFilePath(), reference, replace);
}

std::wstring AliasDefine::getFilePath() const {
  return System::FileName::getExpandedPath(L"%Alias%/" + name + L"." + kind);
}

}  // namespace Effect
