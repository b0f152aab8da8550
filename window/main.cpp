#include "effect/script/ScriptLoader.h"
#include "effects/EffectCatalogue.h"
#include "window/Application.h"

int main(int argc, char** argv) {
  // The built-in effect classes and the script files, registered when the program entry makes the effect
  // registry.
  Effect::EffectCatalogue::install(&Effect::ScriptLoader::loadScripts);
  return Window::Application::run(argc, argv);
}
