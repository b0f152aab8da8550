/*
 * Keeps the registry of effects, movements and aliases that menus and loaders look up by name.
 * Construction fills it in a fixed order: built-in movements, then whichever of the three
 * catalogue steps are set, then aliases found as files, then stored movement parameters and
 * palettes. The new service becomes the one that instance() returns. Registration wraps each
 * prototype's construction so that a throw or a duplicate name is reported and skipped. Lookups
 * come in two kinds: lookup and create give null or empty on a miss, while find throws. Menu lists
 * merge effects with aliases and sort them by order.
 */
#include "effect/EffectService.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "effect/EffectHooks.h"
#include "effect/InterpolationMove.h"
#include "effect/InterpolationSpeed.h"
#include "effect/LinearMove.h"
#include "effect/LinearSpeed.h"
#include "effect/MovieRange.h"
#include "effect/NoMove.h"
#include "effect/RandomMove.h"
#include "effect/TeleportationMove.h"
#include "system/ErrorReport.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"

namespace Effect {
namespace {

// The service that instance() returns; set by each constructor and cleared only by the destructor
// of that same service.
EffectService* current = nullptr;

EffectService::Catalogue& catalogue() {
  // A function-local static, so setCatalogue can run before any service exists without depending
  // on the order of static initialisation.
  static EffectService::Catalogue value;
  return value;
}

// The class name as the run-time type information spells it, demangled.
std::string typeNameOf(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates with malloc, hence std::free. When status is not 0, the mangled name
  // is used as it is.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
  std::free(demangled);
  return name;
}

}  // namespace

bool EffectService::passesCode(uint8_t filter, uint8_t code) {
  // A filter of 0 accepts every code, and an equal code always passes. Filter 3 also accepts codes
  // 1 and 2, and code 3 passes every filter except 4. For example, filter 1 with code 3 passes,
  // filter 4 with code 3 fails, and filter 2 with code 1 fails.
  if (filter == 0 || filter == code) return true;
  if ((code == 1 || code == 2) && filter == 3) return true;
  return code == 3 && filter != 4;
}

void EffectService::setCatalogue(Catalogue value) { catalogue() = std::move(value); }

bool EffectService::hasCatalogue() {
  const Catalogue& steps = catalogue();
  // True only when all three steps are set; the constructor still runs whichever of them are set,
  // in this order.
  return steps.registerFirstEffects && steps.registerScripts && steps.registerLastEffects;
}

EffectService* EffectService::instance() { return current; }

EffectService::EffectService()
    : effects(makeMap<decltype(effects)>()), movements(makeMap<decltype(movements)>()) {
  // current is set before registration so that code run by the catalogue steps can reach the
  // service through instance().
  current = this;
  registerMovements();
  const Catalogue& steps = catalogue();
  if (steps.registerFirstEffects) steps.registerFirstEffects(*this);
  if (steps.registerScripts) steps.registerScripts(*this);
  if (steps.registerLastEffects) steps.registerLastEffects(*this);
  // Cleared before the two file scans so that each alias kind is listed once.
  aliases.clear();
  registerAlias(L"object", AliasDefine::kObject);
  registerAlias(L"effect", AliasDefine::kEffect);
  // Parameters and palettes load after every movement and effect has been registered.
  movementParamsManager.loadMovementParams();
  paletteManager.loadPalettes();
  initialized = true;
}

EffectService::~EffectService() {
  // Entries write their menu settings back as they are destroyed; effects go before the movements that
  // their prototypes' items point to.
  paletteManager.presetColors.clear();
  paletteManager.palettes.clear();
  movementParamsManager.params.clear();
  aliases.clear();
  effects.clear();
  movements.clear();
  // Clears the global only while it still points here, so destroying an older service after a
  // newer one has been built leaves the newer one reachable.
  if (current == this) current = nullptr;
}

void EffectService::registerMovements() {
  registerMovement<NoMove>();
  registerMovement<MovieRange>();
  registerMovement<LinearMove>();
  registerMovement<LinearSpeed>();
  registerMovement<InterpolationMove>();
  registerMovement<InterpolationSpeed>();
  registerMovement<RandomMove>();
  registerMovement<TeleportationMove>();
  // noMove and movieRange are left unchanged when those two movements failed to register under
  // these names.
  auto found = movements.find(L"移動無し");
  if (found != movements.end()) noMove = found->second->movement.get();
  found = movements.find(L"再生範囲");
  if (found != movements.end()) movieRange = found->second->movement.get();
}

bool EffectService::insertEffect(const std::shared_ptr<EffectBase>& prototype, int32_t index) {
  // A duplicate is reported and rejected before createShareResource runs, so the first prototype
  // registered under a name is the one kept.
  if (effects.count(prototype->name) != 0) {
    System::ErrorReport::showError(System::format(L"Failed to register effect. [%s]\n\n%s", prototype->name,
                             L"Duplicate effects with the same key exist."));
    return false;
  }
  prototype->createShareResource();
  effects.emplace(prototype->name, std::make_unique<EffectDefine>(prototype, index));
  System::Log::info("Effect::EffectService::registerEffect", L"register effect [%s]", prototype->name);
  return true;
}

bool EffectService::insertMovement(const std::shared_ptr<MovementBase>& movement, int32_t index) {
  if (movements.count(movement->name) != 0) {
    System::ErrorReport::showError(System::format(L"Failed to register movement. [%s]\n\n%s", movement->name,
                             L"Duplicate movements with the same key exist."));
    return false;
  }
  movements.emplace(movement->name, std::make_unique<MovementDefine>(movement, index));
  System::Log::info("Effect::EffectService::registerMovement", L"register movement [%s]", movement->name);
  return true;
}

std::shared_ptr<EffectBase> EffectService::registerPrototype(
    const std::function<std::shared_ptr<EffectBase>()>& make, const std::type_info& type) {
  try {
    std::shared_ptr<EffectBase> prototype = make();
    // The index is taken only after make succeeds, so a throwing constructor uses no index; a
    // duplicate still uses one.
    const int32_t index = takeRegistrationIndex();
    if (!insertEffect(prototype, index)) return {};
    return prototype;
  } catch (const std::exception& e) {
    reportFailure("Failed to register effect. [%s]\n\n%s", type, e.what());
    return {};
  }
}

std::shared_ptr<MovementBase> EffectService::registerMovementPrototype(
    const std::function<std::shared_ptr<MovementBase>()>& make, const std::type_info& type) {
  try {
    std::shared_ptr<MovementBase> movement = make();
    const int32_t index = takeRegistrationIndex();
    if (!insertMovement(movement, index)) return {};
    return movement;
  } catch (const std::exception& e) {
    reportFailure("Failed to register movement. [%s]\n\n%s", type, e.what());
    return {};
  }
}

EffectDefine* EffectService::lookupEffect(const std::wstring& name) const {
  auto found = effects.find(name);
  // A miss gives nullptr rather than throwing, unlike findEffect.
  return found == effects.end() ? nullptr : found->second.get();
}

MovementDefine* EffectService::lookupMovement(const std::wstring& name) const {
  auto found = movements.find(name);
  return found == movements.end() ? nullptr : found->second.get();
}

void EffectService::forEachEffect(const std::function<void(EffectDefine& entry)>& visit) const {
  for (const auto& [name, entry] : effects) visit(*entry);
}

void EffectService::forEachMovement(const std::function<void(MovementDefine& entry)>& visit) const {
  for (const auto& [name, entry] : movements) visit(*entry);
}

void EffectService::reportFailure(const char* format, const std::type_info& type, const char* what) {
  // The format gets the demangled type name and the exception text, in that order, as its two
  // string arguments.
  System::ErrorReport::showError(System::utf8ToWide(System::format(format, typeNameOf(type).c_str(), what)));
}

void EffectService::throwDefaultEffectNotFound(const std::type_info& type) {
  throw System::Exception::fromMessage("Effect::EffectService::getDefaultEffect", "default effect not found",
                                       typeNameOf(type).c_str());
}

void EffectService::registerAlias(const std::wstring& kind, uint8_t code) {
  // The listing comes sorted by name; the alias name is the file name up to its last full stop.
  for (const System::File::FileInfo& file : System::FileName::findFiles(L"%Alias%/*." + kind)) {
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is kept; a name
    // with no full stop is kept whole as well.
    std::wstring name = file.path.substr(file.path.rfind(L'/') + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    // Each alias takes the next registration index, so aliases keep the listing order among
    // themselves and come after every registered effect.
    aliases.push_back(std::make_unique<AliasDefine>(name, kind, code, takeRegistrationIndex()));
    System::Log::info("Effect::EffectService::registerAlias", L"register alias [%s]", name.c_str());
  }
}

void EffectService::clearAliases() { aliases.clear(); }

void EffectService::setAliasLabel(const std::wstring& name, const std::wstring& label) {
  // Only the first alias with that name gets the label; an unknown name does nothing.
  for (const auto& alias : aliases) {
    if (alias->name == name) {
      alias->label = label;
      return;
    }
  }
}

EffectDefine& EffectService::findEffect(const std::wstring& name) const {
  auto found = effects.find(name);
  if (found == effects.end()) {
    throw System::Exception::fromFormat("Effect::EffectService::findEffect", "not found effect.", L"%s",
                                        name.c_str());
  }
  return *found->second;
}

std::shared_ptr<EffectBase> EffectService::createEffect(const std::wstring& name) const {
  auto found = effects.find(name);
  if (found == effects.end()) return {};
  return found->second->createEffect();
}

EffectDefine& EffectService::findLegacyEffect(const std::wstring& name) const {
  // A registered name wins. Otherwise the OldScript section of the effect settings can map an old
  // name to a current one. With no settings service or no mapping, the name is searched as given,
  // which throws when it is absent.
  if (effects.count(name) != 0) return findEffect(name);
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  std::string mapped;
  if (settings != nullptr) {
    mapped = settings->getEffectStore().getSection("OldScript").findValue(System::wideToUtf8(name)).text;
  }
  return findEffect(mapped.empty() ? name : System::utf8ToWide(mapped));
}

MovementDefine& EffectService::findMovement(const std::wstring& name) const {
  auto found = movements.find(name);
  if (found == movements.end()) {
    throw System::Exception::fromFormat("Effect::EffectService::findMovement", "not found movement.", L"%s",
                                        name.c_str());
  }
  return *found->second;
}

std::vector<EffectMenuDefine*> EffectService::getEffectList(uint8_t kind, uint8_t media, uint8_t type) const {
  // Kind 0 accepts every entry. Kind 200 accepts codes 1 and 4, object aliases, and effects whose
  // prototype has a default input effect. Kind 201 accepts code 3 and effect aliases. Any other
  // kind must equal the entry's code. Aliases pass nullptr, so under 200 only their code counts.
  const auto passesKind = [kind](EffectMenuDefine& entry, const EffectDefine* effect) {
    const uint8_t code = entry.getKind();
    if (kind == 0) return true;
    if (kind == 200) {
      if (code == 1 || code == 4 || code == AliasDefine::kObject) return true;
      return effect != nullptr && effect->peekPrototype()->getDefaultInputEffect() != nullptr;
    }
    if (kind == 201) return code == 3 || code == AliasDefine::kEffect;
    return code == kind;
  };
  std::vector<EffectMenuDefine*> list;
  const auto consider = [&](EffectMenuDefine& entry, const EffectDefine* effect) {
    if (passesKind(entry, effect) && passesCode(media, entry.getMedia()) && passesCode(type, entry.getType())) {
      list.push_back(&entry);
    }
  };
  for (const auto& [name, effect] : effects) consider(*effect, effect.get());
  for (const auto& alias : aliases) consider(*alias, nullptr);
  // std::sort is not stable, so entries with equal order can come out in any sequence.
  std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->order < b->order; });
  return list;
}

std::vector<std::wstring> EffectService::getEffectLabelList() const {
  std::vector<EffectMenuDefine*> all;
  for (const auto& [name, effect] : effects) all.push_back(effect.get());
  for (const auto& alias : aliases) all.push_back(alias.get());
  std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->order < b->order; });
  std::vector<std::wstring> labels;
  for (EffectMenuDefine* entry : all) {
    // Entries without a label are skipped, and each label appears once, at the place of its
    // lowest-ordered entry.
    if (entry->label.empty()) continue;
    if (std::find(labels.begin(), labels.end(), entry->label) == labels.end()) labels.push_back(entry->label);
  }
  return labels;
}

std::vector<MovementDefine*> EffectService::getMovementList(
    const std::function<void(std::vector<MovementDefine*>&)>& editor) const {
  std::vector<MovementDefine*> list;
  for (const auto& [name, entry] : movements) {
    // Only movements with inMenu set are offered. The editor may add or remove entries, and the
    // sort runs after it, so any reordering by the editor does not last.
    if (entry->movement->inMenu) list.push_back(entry.get());
  }
  if (editor) editor(list);
  std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->order < b->order; });
  return list;
}

EffectDefine& EffectService::getOutputEffect(EffectDefine& source) const {
  // The media decides which output effect is used, and a video source with one particular name
  // gets a different output. An unknown media throws, and findEffect throws when the chosen name
  // is not registered.
  switch (source.getMedia()) {
    case EffectBase::kVideo:
      return findEffect(source.getName() == L"フレームバッファ" ? L"基本出力" : L"標準描画");
    case EffectBase::kAudio:
      return findEffect(L"音声再生");
    case EffectBase::kVideoAudio:
      return findEffect(L"映像再生");
    default:
      throw System::Exception::fromMessage("Effect::EffectService::getOutputEffect", "invalid input effect type.");
  }
}

bool EffectService::isDroppableFile(const std::wstring& path) const {
  const std::wstring extension = System::FileName::getExtension(path);
  // An svg file is accepted by its extension alone. Any other file needs a hook that is set and
  // claims the extension as video or audio; an unset hook counts as no.
  if (extension == L"svg") return true;
  const EffectHooks& hooks = EffectHooks::get();
  return (hooks.isVideoExtension && hooks.isVideoExtension(extension)) ||
         (hooks.isAudioExtension && hooks.isAudioExtension(extension));
}

const wchar_t* EffectService::getInputEffectName(const std::wstring& path) const {
  const EffectHooks& hooks = EffectHooks::get();
  // For svg, the fixed shape name is returned only when the svg hook accepts the file. Otherwise
  // the file is opened like any other path and its streams decide.
  if (System::FileName::getExtension(path) == L"svg" && hooks.canLoadSvg && hooks.canLoadSvg(path)) {
    return L"図形";
  }
  if (!hooks.openMedia) return nullptr;
  const std::optional<EffectHooks::MediaInfo> media = hooks.openMedia(path);
  if (!media) return nullptr;
  // Video is checked before audio. A video with fewer than two frames gets the first name rather
  // than the second, and a file with neither stream gives nullptr.
  if (media->video) return media->frameCount < 2 ? L"画像ファイル" : L"動画ファイル";
  if (media->audio) return L"音声ファイル";
  return nullptr;
}

}  // namespace Effect
