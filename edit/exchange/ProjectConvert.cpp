/*
 * Reads a legacy exchange file into a scene. The header section sets the format, and each numbered
 * section becomes an object. A chained object that directly follows the previous kept object on
 * the same layer is merged into it as a new section point. Script-host effect names and track
 * values are rewritten through tables in the effect settings store. A failing object is logged and
 * skipped, and one error message is posted after the whole file has been read and laid out.
 */
#include "edit/exchange/ProjectConvert.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "edit/EffectManager.h"
#include "edit/GroupIndexMap.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/StringHelper.h"
#include "system/Text.h"
#include "system/TranslateService.h"

namespace Edit {
namespace {

// The effect settings' section of that name; empty without the settings service.
System::IniFile::SectionRef effectSettings(const std::string& name) {
  // Static, so the returned section's pointers outlive the call.
  static const std::string kNone;
  static const System::IniFile::KeyMap kEmpty;
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  // Without the settings service, every lookup reads an empty section.
  if (settings == nullptr) return System::IniFile::SectionRef(&kNone, &kEmpty);
  return settings->getEffectStore().getSection(name);
}

bool isScriptHost(const std::wstring& name) {
  // For these three names, convertEffectName looks up the real effect through a script name.
  return name == L"アニメーション効果" || name == L"カスタムオブジェクト" || name == L"カメラ効果";
}

template <class Function>
void forEachNumber(Object& object, Function function) {
  for (const auto& effect : object.effects) {
    for (Effect::EffectItem* item : effect->items) {
      // Only number items are visited; other item kinds are passed over.
      if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(item)) function(*number);
    }
  }
}

}  // namespace

void ProjectConvert::loadSceneFromSto(Scene& scene, const std::wstring& path) {
  static const char kPlace[] = "Edit::ProjectConvert::loadSceneFromSto";
  const std::wstring expanded = System::FileName::getExpandedPath(path);
  System::IniFile store;
  store.loadFile(expanded, false, true);
  const System::IniFile::SectionRef header = store.getSection("strata");
  // A file whose header section has no keys is rejected before the scene is touched.
  if (header.keys().empty()) throw System::Exception::fromMessage(kPlace, "strata section not found");
  scene.loadStoHeader(header, System::FileName::getTitle(expanded));

  GroupIndexMap groups;
  Object* previous = nullptr;
  bool failed = false;
  // Sections are read as 0, 1, 2, and so on until the first one without keys; a gap ends the
  // object list.
  for (int n = 0;; ++n) {
    const std::string name = std::to_string(n);
    const System::IniFile::SectionRef section = store.getSection(name);
    if (section.keys().empty()) break;
    try {
      const bool chained = section.findValue("chain").toInt(0) != 0;
      std::shared_ptr<Object> object = scene.loadObjectStoFile(scene, store, name, groups);
      // previous stays on the last object kept, so a run of chained objects merges into the first
      // of the run, whose end grows with each merge.
      if (chained && previous != nullptr && appendChainObject(*object, *previous)) {
        // The previous object now covers this one: it leaves its row at the relayout.
        scene.markObjectRow(*object, false, true);
        // Layer -1 marks the object as outside the scene, and it leaves its group so that the
        // group no longer lists it.
        object->layer = -1;
        object->leaveGroup();
      } else {
        previous = object.get();
      }
    } catch (const std::exception& e) {
      System::Log::warn(kPlace, "object [%s] skipped: %s", name.c_str(), e.what());
      failed = true;
    }
  }
  // A single relayout after all objects are loaded; the merged objects marked above leave their
  // rows here.
  scene.relayout();
  if (failed) {
    Event::EventService::postError(Translate::TranslateService::translate(
        Translate::TranslateService::Kind::Message, L"一部のオブジェクトの読み込みに失敗しました"));
  }
}

void ProjectConvert::loadEffectStoFile(Object& object, const System::IniFile& store, const std::string& section) {
  static const char kPlace[] = "Edit::Object::loadEffectStoFile";
  const System::IniFile::SectionRef keys = store.getSection(section);
  // camera defaults to on and overlay to off when the keys are absent.
  const bool camera = keys.findValue("camera").toInt(1) != 0;
  const int overlay = keys.findValue("overlay").toInt(0);
  object.camera = camera ? 1 : 0;
  int index = 0;
  // Effect bodies are indexed sub-sections of the object's section, read from index 0 until one
  // has no keys.
  for (;; ++index) {
    const System::IniFile::SectionRef body = store.getSection(section, index);
    if (body.keys().empty()) break;
    Effect::EffectDefine& define = object.effectService->findLegacyEffect(convertEffectName(body));
    // A non-overlay object whose first effect is a filter is refused unless that filter's media is
    // the camera.
    if (index == 0 && overlay == 0 && define.getKind() == Effect::EffectBase::kFilter &&
        define.getMedia() != Effect::EffectBase::kCamera) {
      throw System::Exception::fromMessage(kPlace, "filter object not support");
    }
    Effect::EffectBase& effect = *object.setEffectByDefine(define);
    effect.loadStoSectionParameter(body);
    // Each effect's section count is set to the object's offset count plus one.
    EffectManager::setSectionNum(effect, object.getOffsetCount() + 1);
  }
  // An object section with no effect bodies is an error.
  if (index == 0) throw System::Exception::fromMessage(kPlace, "no effect defined.");
}

bool ProjectConvert::appendChainObject(Object& object, Object& previous) {
  // Only an object on the same layer that starts on the frame after previous ends can merge;
  // previous 0..9 and object 10..19 qualify. The 64-bit sum keeps an end of INT32_MAX from
  // wrapping.
  if (previous.layer != object.layer || static_cast<int64_t>(previous.end) + 1 != object.start) return false;
  const int32_t oldEnd = previous.end;
  previous.end = object.end;
  // A one-frame object followed by a one-frame object has no room for a point between them.
  if (!previous.canCreateSection(object.start)) {
    previous.end = oldEnd;
    return false;
  }
  // Restored again so the point values below are read over previous's own range; next is read with
  // previous as reference, own with none.
  previous.end = oldEnd;
  const EffectManager::ValueMap next = EffectManager::getPointValues(object, object.getOffsetCount() + 1, &previous);
  const EffectManager::ValueMap own = EffectManager::getPointValues(previous, previous.getOffsetCount() + 1, nullptr);
  // Only now does previous take the object's end and gain a section at its start, with own as the
  // values at the new point.
  previous.end = object.end;
  previous.addSection(object.start, &own);
  const int32_t last = previous.getOffsetCount() + 1;
  // last is the index of the new final point, and every number item takes the chained object's
  // values there; with one offset after addSection, last is 2.
  forEachNumber(previous, [&](Effect::EffectItemNumber& item) { item.setPointValue(last, &next); });
  return true;
}

std::wstring ProjectConvert::convertEffectName(const System::IniFile::SectionRef& section) {
  const std::wstring name = section.getValue("_name").toString();
  // Names other than the script hosts pass unchanged.
  if (!isScriptHost(name)) return name;
  const std::wstring script = section.findValue("name").toString(std::wstring());
  // A script name in the section wins; otherwise the type key is looked up in the OldScript
  // section for that host in the effect settings.
  if (!script.empty()) return script;
  const std::string& type = section.getValue("type").text;
  return effectSettings("OldScript." + System::wideToUtf8(name)).getValue(type).toString();
}

std::string ProjectConvert::convertTrackValue(const std::string& text) {
  const std::vector<std::string> parts = System::split(text, ',');
  // Values with fewer than three comma fields are returned unchanged.
  if (parts.size() < 3) return text;
  const std::string& field = parts[2];
  size_t begin = 0;
  while (begin < field.size() && (field[begin] == ' ' || field[begin] == '\t')) ++begin;
  const size_t at = field.find('@', begin);
  // The third field holds a mode number, optionally followed by '@' and a movement name; leading
  // blanks and tabs are skipped.
  const int mode = System::toInt(field.substr(begin, at == std::string::npos ? std::string::npos : at - begin));
  const int index = mode & 15;
  const System::IniFile::SectionRef table = effectSettings("OldScript.trackmode");
  std::string movement;
  // A table entry for the index wins over the text after '@'; with neither, the movement is empty.
  if (const System::IniFile::VALUE* mapped = table.keys().find(std::to_string(index))) {
    movement = mapped->text;
  } else if (at != std::string::npos) {
    movement = field.substr(at + 1);
  }
  int flags = 0;
  if ((mode & 64) != 0) flags += 1;
  if ((mode & 32) != 0) flags += 2;
  // Flag 4 is added when the index equals the table's SingleSection value; the default -1 matches
  // no value of mode & 15.
  if (table.findValue("SingleSection").toInt(-1) == index) flags += 4;
  // Example: "1,2,33@x" with no table entry for 1 gives index 1, flags 2 (bit 32 set) and the
  // result "1,2,x,2".
  std::string result = parts[0] + "," + parts[1] + "," + movement + "," + std::to_string(flags);
  // A fourth field is kept after '|'; fields beyond the fourth are dropped.
  if (parts.size() > 3) result += "|" + parts[3];
  return result;
}

}  // namespace Edit
