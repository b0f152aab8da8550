#include "platform/audio/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/AudioVoice.h"

namespace Platform {

AudioOutput::~AudioOutput() { close(); }

bool AudioOutput::open() {
  if (device_) return true;
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = [](void* user, Uint8* stream, int length) { callback(user, stream, length); };
  want.userdata = this;
  // SDL converts format and channels to the device's; the rate is the device's own, so that voices resample once.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) return false;
  sampleRate_ = have.freq;
  periodFrames_ = have.samples;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::close() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);  // joins the audio thread: no callback runs after this
  device_ = 0;
  std::vector<AudioVoice*> voices;
  voices.swap(voices_);
  for (AudioVoice* voice : voices) voice->detach();
}

void AudioOutput::callback(void* user, uint8_t* stream, int length) {
  auto* self = static_cast<AudioOutput*>(user);
  std::memset(stream, 0, static_cast<size_t>(length));
  int frames = length / static_cast<int>(2 * sizeof(float));
  for (AudioVoice* voice : self->voices_) voice->mixInto(reinterpret_cast<float*>(stream), frames);
}

void AudioOutput::lock() {
  if (device_) SDL_LockAudioDevice(device_);
}

void AudioOutput::unlock() {
  if (device_) SDL_UnlockAudioDevice(device_);
}

}  // namespace Platform
