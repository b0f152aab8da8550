#pragma once

#include <functional>

namespace Effect {

class EffectService;

// The one registration table of the built-in effect classes, in catalogue order. The registry numbers its
// entries as it registers them and the number is each entry's default menu order, so a class of the table
// that is not built yet still takes its number and the others keep theirs.
class EffectCatalogue {
 public:
  // Classes 1 to 61, registered before the scripts.
  static void registerFirstEffects(EffectService& registry);
  // Classes 62 to 76, registered after the scripts.
  static void registerLastEffects(EffectService& registry);
  // The classes that script files become: custom objects, animation effects, camera effects and scene changes;
  // and the scripts' access to a camera control's camera ("camera_param").
  static void installScriptClasses();
  // Installs the script classes and the two steps (and the scripts' step between them) in the registry; before it is first acquired.
  static void install(std::function<void(EffectService&)> registerScripts = {});
};

}  // namespace Effect
