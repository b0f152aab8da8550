#include "component/ComponentStages.h"
#include "effect/script/ScriptLoader.h"
#include "effects/EffectCatalogue.h"
#include "effects/media/InputMovieEffect.h"
#include "window/Application.h"
#include "window/ToolTips.h"

int main(int argc, char** argv) {
  // The built-in effect classes and the script files, registered when the program entry makes the effect
  // registry.
  Effect::EffectCatalogue::install(&Effect::ScriptLoader::loadScripts);
  // The media sources' information tooltip is the window's shared tooltip.
  Effect::InputMovieEffect::toolTipHook() = [](const std::wstring& text) {
    Window::ToolTips::showAtCursor(text.c_str());
  };
  Window::Application::setComponentStages(Component::componentStages());
  return Window::Application::run(argc, argv);
}
