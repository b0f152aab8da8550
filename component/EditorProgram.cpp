#include "component/EditorProgram.h"

#include "component/ComponentStages.h"
#include "effect/script/ScriptLoader.h"
#include "effects/EffectCatalogue.h"
#include "window/Application.h"

namespace Component {

int runEditor(int argc, char** argv) {
  // Registered when the program makes the effect registry.
  Effect::EffectCatalogue::install(&Effect::ScriptLoader::loadScripts);
  Window::Application::setComponentStages(componentStages());
  return Window::Application::run(argc, argv);
}

}  // namespace Component
