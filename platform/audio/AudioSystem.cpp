#include "platform/audio/AudioSystem.h"

#include <SDL.h>

namespace Platform {

AudioSystem::~AudioSystem() { close(); }

bool AudioSystem::open() {
  if (open_) return true;
  // Each holder counts once with SDL, which keeps the subsystem up until the last one quits it.
  open_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  return open_;
}

void AudioSystem::close() {
  if (!open_) return;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

std::string AudioSystem::driverName() {
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "";
}

std::string AudioSystem::lastError() { return SDL_GetError(); }

}  // namespace Platform
