/*
 * Default behaviour of every effect. Processing operations that a concrete class has to supply
 * throw "not implement." through one no-return helper, while optional hooks do nothing or return
 * false or null. The file also writes an effect's flags and items as an ini section body and reads
 * them back, reads legacy exchange sections with a name table from the effect settings, copies
 * item values between instances, and routes item edits and hovering to itemEvent.
 */
#include "effect/EffectBase.h"

#include <exception>

#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/EffectTranslate.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/Log.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"

namespace Effect {

// A null category is stored as the empty text, so menu code can read it without a null check.
EffectBase::EffectBase(const wchar_t* name, uint8_t kind, uint8_t media, uint8_t type, const wchar_t* category)
    : name(name), kind(kind), media(media), type(type), category(category != nullptr ? category : L"") {}

EffectBase::~EffectBase() = default;

// Because this never returns, the defaults below that return references need no return statement.
void EffectBase::notImplemented(const char* place) {
  throw System::Exception::fromMessage(place, "not implement.");
}

EffectBase::ImageHolder& EffectBase::inputVideo(ImageHolder& result, Render::VideoRenderContext& context) {
  notImplemented("Effect::EffectBase::inputVideo");
}

void EffectBase::preInputVideo(Render::VideoRenderContext& context) {}

void EffectBase::outputVideo(Render::VideoRenderContext& context, Media::RenderBuffer& frame, ImageHolder& image) {
  notImplemented("Effect::EffectBase::outputVideo");
}

void EffectBase::collectAnchor(Render::VideoRenderContext& context, int32_t width, int32_t height) {}

Render::OutputView& EffectBase::getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) {
  notImplemented("Effect::EffectBase::getOutputView");
}

EffectBase::ImageHolder& EffectBase::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                 ImageHolder&& input) {
  notImplemented("Effect::EffectBase::filterVideo");
}

void EffectBase::controlVideo(Render::VideoRenderContext& context) {}

EffectBase::SampleHolder& EffectBase::inputAudio(SampleHolder& result, Render::AudioRenderContext& context) {
  notImplemented("Effect::EffectBase::inputAudio");
}

void EffectBase::preInputAudio(Render::AudioRenderContext& context) {}

void EffectBase::outputAudio(Render::AudioRenderContext& context, Media::AudioBuffer& frame, SampleHolder& samples) {
  notImplemented("Effect::EffectBase::outputAudio");
}

EffectBase::SampleHolder& EffectBase::filterAudio(SampleHolder& result, Render::AudioRenderContext& context,
                                                  SampleHolder&& input) {
  notImplemented("Effect::EffectBase::filterAudio");
}

void EffectBase::controlAudio(Render::AudioRenderContext& context) {}

EffectDefine* EffectBase::getDefaultInputEffect() { return nullptr; }

// Translates the class name rather than returning it, so an effect shows its localised name
// without overriding this.
std::wstring EffectBase::getDisplayName() { return translateEffect(name); }

bool EffectBase::hasAudio(int32_t index) { return false; }

EffectItemLayerRange& EffectBase::getLayerRange() { notImplemented("Effect::EffectBase::getLayerRange"); }

bool EffectBase::anchorEvent(Anchor::AnchorEvent& event) { notImplemented("Effect::EffectBase::anchorEvent"); }

bool EffectBase::itemEvent(const EffectEvent& event) { return false; }

bool EffectBase::isSupportedFile(EffectItem& fileItem, const std::wstring& path) { return false; }

void EffectBase::updateItemVisible() {}

void EffectBase::setItemControlCallback(Component::EffectSetting& block) {}

void EffectBase::bindControlHover(Component::EffectSetting& block, const EffectItem& item) {
  const auto& setControlHover = EffectHooks::get().setControlHover;
  if (!setControlHover) return;
  // The event carries only its code, so a handler of the control-action event must not read
  // section, object, effect or data.
  setControlHover(block, item, [this] {
    EffectEvent event;
    event.code = EffectEvent::kControlAction;
    itemEvent(event);
  });
}

void EffectBase::createShareResource() {}

void EffectBase::shareResource(EffectBase* prototype) {}

void EffectBase::notifyItemEdit(Edit::UpdateSection* section, Edit::Object* object,
                                const std::shared_ptr<EffectBase>& self, EffectItem& item,
                                const EffectItem* previous) {
  // Items that do not ask for notification never reach itemEvent.
  if (!item.notifyOnChange) return;
  EffectEvent event;
  event.code = EffectEvent::kItemEdited;
  event.section = section;
  event.object = object;
  event.effect = self;
  event.data = &item;
  // Null when the caller did not pass the item's earlier state.
  event.previous = previous;
  itemEvent(event);
}

void EffectBase::setItemData(const EffectBase& source) {
  // Items are paired by index, so a count mismatch throws before any value is copied and the
  // target is never left half updated.
  if (source.items.size() != items.size()) {
    throw System::Exception::fromMessage("Effect::EffectBase::setItemData", "different number of items.");
  }
  for (size_t i = 0; i < items.size(); ++i) items[i]->copyValue(*source.items[i]);
}

void EffectBase::saveIniSectionParameter(System::File& file) const {
  // The whole body is composed first, so an item that cannot write itself leaves nothing half-written.
  std::string text = System::IniFile::Save::line("effect.name", System::wideToUtf8(name));
  // Flags are written only when set; the loader reads an absent key as 0, so a cleared flag
  // round-trips.
  if (disable) text += "effect.disable=1\r\n";
  if (hide) text += "display.hide=1\r\n";
  if (lock) text += "display.lock=1\r\n";
  for (const EffectItem* item : items) {
    text += System::IniFile::Save::line(System::wideToUtf8(item->label), item->toString());
  }
  file.write(text.data(), text.size());
}

void EffectBase::loadIniSectionParameter(const System::IniFile::SectionRef& section) {
  // All three flags are parsed before any is assigned, so a value that is not an integer throws
  // with the old flags kept.
  const bool newDisable = section.findValue("effect.disable").toInt(0) != 0;
  const bool newHide = section.findValue("display.hide").toInt(0) != 0;
  const bool newLock = section.findValue("display.lock").toInt(0) != 0;
  disable = newDisable;
  hide = newHide;
  lock = newLock;
  for (EffectItem* item : items) {
    const System::IniFile::VALUE* value = section.keys().find(System::wideToUtf8(item->label));
    // An item with no key keeps its current value, so older files missing newer items still load.
    if (value == nullptr) continue;
    try {
      item->fromString(value->text);
    } catch (const std::exception& e) {
      System::Log::warn("Effect::EffectBase::loadIniSectionParameter",
                        L"ini file effect parameter invalid. [%s] %s (%S)", name, item->label.c_str(), e.what());
    }
  }
}

void EffectBase::loadStoSectionParameter(const System::IniFile::SectionRef& section) {
  const auto warn = [this](const std::string& key) {
    System::Log::warn("Effect::EffectBase::loadStoSectionParameter", L"ini file effect parameter invalid. [%s](%s)",
                      name, System::utf8ToWide(key).c_str());
  };
  try {
    // Caught on its own so a bad "_disable" value is logged without stopping the items below.
    disable = section.findValue("_disable").toInt(0) != 0;
  } catch (const std::exception&) {
    warn("_disable");
  }
  // Walks the file's keys rather than the items: "_name" is the caller's, and a key matching no
  // label and no table entry is ignored silently.
  for (const auto& [key, value] : section.keys()) {
    if (key == "_name") continue;
    try {
      const std::wstring wideKey = System::utf8ToWide(key);
      EffectItem* target = nullptr;
      for (EffectItem* item : items) {
        if (item->label == wideKey) {
          target = item;
          break;
        }
      }
      // Exact label match first; only otherwise is the legacy name looked up in the translation
      // table.
      if (target == nullptr) target = findOldScriptItem(wideKey);
      if (target != nullptr) target->fromLegacyString(value.text, key, name, false);
    } catch (const std::exception&) {
      // A key whose text an item rejects is logged and the loop goes on with the next key.
      warn(key);
    }
  }
}

EffectItem* EffectBase::findOldScriptItem(const std::wstring& legacyName) const {
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  // Without the setting service no translation is possible, so legacy names then match nothing.
  if (settings == nullptr) return nullptr;
  // The table is chosen by the class name, not the translated display name; a line "old=new" in it
  // makes the legacy key "old" fill the item labelled "new".
  const System::IniFile::SectionRef table =
      settings->getEffectStore().getSection("OldScript." + System::wideToUtf8(name));
  const System::IniFile::VALUE* label = table.keys().find(System::wideToUtf8(legacyName));
  if (label == nullptr) return nullptr;
  const std::wstring wideLabel = System::utf8ToWide(label->text);
  // The mapped label must still match an item exactly, otherwise null is returned and the key is
  // skipped.
  for (EffectItem* item : items) {
    if (item->label == wideLabel) return item;
  }
  return nullptr;
}

}  // namespace Effect
