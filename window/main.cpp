#include "effects/EffectCatalogue.h"
#include "window/Application.h"

int main(int argc, char** argv) {
  // The built-in effect classes, registered when the program entry makes the effect registry.
  Effect::EffectCatalogue::install();
  return Window::Application::run(argc, argv);
}
