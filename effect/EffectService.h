#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "effect/AliasDefine.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "effect/preset/MovementParamsManager.h"
#include "effect/preset/PaletteManager.h"

namespace Effect {

// The process-wide registry of effects, movements and aliases: it creates effects by display name, lists the
// entries for the menus and holds one prototype per effect class. One counter numbers every registration;
// the number is the entry's default menu order.
//
// Start-up registers, in order: the 8 movements, the catalogue's first effect classes, the scripts, the
// catalogue's last effect classes, the aliases ("object", then "effect"), the movement-parameter presets and the
// palettes. The layers that provide effect
// classes and scripts install their steps with setCatalogue before the service is first acquired.
class EffectService {
 public:
  struct Catalogue {
    std::function<void(EffectService&)> registerFirstEffects;
    std::function<void(EffectService&)> registerScripts;
    std::function<void(EffectService&)> registerLastEffects;
  };
  static void setCatalogue(Catalogue catalogue);
  // True when every step of the catalogue is installed.
  static bool hasCatalogue();
  // The running registry, or null.
  static EffectService* instance();

  EffectService();
  ~EffectService();
  EffectService(const EffectService&) = delete;
  EffectService& operator=(const EffectService&) = delete;

  // Registers a class through its default constructor. A failure (a duplicate display name, an exception from
  // the constructor or from createShareResource) is shown in the error box and answers empty; start-up goes on.
  template <class T>
  std::shared_ptr<T> registerEffect() {
    try {
      auto prototype = std::make_shared<T>();
      const int32_t index = takeRegistrationIndex();
      if (!insertEffect(prototype, index)) return {};
      return prototype;
    } catch (const std::exception& e) {
      reportFailure("Failed to register effect. [%s]\n\n%s", typeid(T), e.what());
      return {};
    }
  }

  template <class T>
  std::shared_ptr<T> registerMovement() {
    try {
      auto movement = std::make_shared<T>();
      const int32_t index = takeRegistrationIndex();
      if (!insertMovement(movement, index)) return {};
      return movement;
    } catch (const std::exception& e) {
      reportFailure("Failed to register movement. [%s]\n\n%s", typeid(T), e.what());
      return {};
    }
  }

  // Registers a prototype the caller makes (one per script section, each with its own display name). Failures
  // are shown as registerEffect shows them, the class named by `type`; the answer is then empty.
  std::shared_ptr<EffectBase> registerPrototype(const std::function<std::shared_ptr<EffectBase>()>& make,
                                                const std::type_info& type);
  std::shared_ptr<MovementBase> registerMovementPrototype(
      const std::function<std::shared_ptr<MovementBase>()>& make, const std::type_info& type);
  // The entry of a registered name, or null.
  EffectDefine* lookupEffect(const std::wstring& name) const;
  MovementDefine* lookupMovement(const std::wstring& name) const;
  // Every registered effect class and movement, in no particular order.
  void forEachEffect(const std::function<void(EffectDefine& entry)>& visit) const;
  void forEachMovement(const std::function<void(MovementDefine& entry)>& visit) const;

  // Registers every alias file of one kind ("object" 100, "effect" 101) in %Alias%, in name order.
  void registerAlias(const std::wstring& kind, uint8_t code);
  // Deletes every alias entry (each writes its menu settings back).
  void clearAliases();
  // Sets the menu label of the first alias of that name; nothing when there is none.
  void setAliasLabel(const std::wstring& name, const std::wstring& label);

  // Lookups. findEffect, findLegacyEffect, findMovement and getDefaultEffect throw for an unknown name.
  EffectDefine& findEffect(const std::wstring& name) const;
  // An empty pointer when the name is not registered.
  std::shared_ptr<EffectBase> createEffect(const std::wstring& name) const;
  // A legacy effect name: registered as it is, or mapped by the effect settings' section "OldScript".
  EffectDefine& findLegacyEffect(const std::wstring& name) const;
  MovementDefine& findMovement(const std::wstring& name) const;

  // The registered prototype of a built-in class, by its display name.
  template <class T>
  std::shared_ptr<T> getDefaultEffect(const std::wstring& name) const {
    auto found = effects.find(name);
    std::shared_ptr<T> prototype;
    if (found != effects.end()) prototype = std::dynamic_pointer_cast<T>(found->second->peekPrototype());
    if (!prototype) throwDefaultEffectNotFound(typeid(T));
    return prototype;
  }

  // Menu lists, sorted by menu order. Kind filter: 0 all; 200 objects (sources, controls, object aliases and
  // effects that name a default source); 201 filters and effect aliases; else that kind. Media and type
  // filters: 0 all; else the entry's code, where 3 also takes 1 and 2, and entries of 3 pass anything but 4.
  std::vector<EffectMenuDefine*> getEffectList(uint8_t kind, uint8_t media, uint8_t type) const;
  // The media and type filter rule of the lists: whether an entry's code suits a requested one.
  static bool passesCode(uint8_t filter, uint8_t code);
  // The distinct non-empty labels of effects and aliases, in menu order: the order of the category sub-menus.
  std::vector<std::wstring> getEffectLabelList() const;
  // The movements offered in menus, handed to the editor, then sorted.
  std::vector<MovementDefine*> getMovementList(
      const std::function<void(std::vector<MovementDefine*>&)>& editor = {}) const;

  // The output effect that pairs with a source effect, by the source's media.
  EffectDefine& getOutputEffect(EffectDefine& source) const;
  // Whether a dropped file can become an object.
  bool isDroppableFile(const std::wstring& path) const;
  // The display name of the source effect for a file, or null.
  const wchar_t* getInputEffectName(const std::wstring& path) const;

  // The movement every new numeric item starts with, and the play-range movement of media clips; null when
  // they failed to register.
  const MovementBase* getNoMoveMovement() const { return noMove; }
  const MovementBase* getMovieRangeMovement() const { return movieRange; }
  // False while the constructor runs.
  bool isInitialized() const { return initialized; }
  // The next registration index; every registration takes one, whether or not it succeeds.
  int32_t takeRegistrationIndex() { return counter++; }

  const std::vector<std::unique_ptr<AliasDefine>>& getAliases() const { return aliases; }

  // The movement-parameter presets, and the palettes with their preset colours.
  MovementParamsManager movementParamsManager;
  PaletteManager paletteManager;

 private:
  bool insertEffect(const std::shared_ptr<EffectBase>& prototype, int32_t index);
  bool insertMovement(const std::shared_ptr<MovementBase>& movement, int32_t index);
  void reportFailure(const char* format, const std::type_info& type, const char* what);
  [[noreturn]] static void throwDefaultEffectNotFound(const std::type_info& type);
  void registerMovements();

  template <class Map>
  static Map makeMap() {
    Map map(8);
    map.max_load_factor(1.0f);
    return map;
  }

  int32_t counter = 0;
  bool initialized = false;
  std::unordered_map<std::wstring, std::unique_ptr<EffectDefine>> effects;
  std::unordered_map<std::wstring, std::unique_ptr<MovementDefine>> movements;
  std::vector<std::unique_ptr<AliasDefine>> aliases;
  const MovementBase* noMove = nullptr;
  const MovementBase* movieRange = nullptr;
};

}  // namespace Effect
