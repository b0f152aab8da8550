#pragma once

#include <cstdint>
#include <vector>

namespace Platform {

class AudioVoice;

// The sound device (the mastering voice): SDL's default output opened for 32-bit float stereo at the device's
// own rate. SDL's audio thread calls it for every device period; it mixes the running voices into the period
// and writes silence where none plays. Needs an open AudioSystem.
class AudioOutput {
 public:
  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // False when no device opens (AudioSystem::lastError() says why).
  bool open();
  // Stops the device; voices still attached go silent and are detached.
  void close();
  bool isOpen() const { return device_ != 0; }
  int sampleRate() const { return sampleRate_; }
  int periodFrames() const { return periodFrames_; }

 private:
  friend class AudioVoice;
  static void callback(void* user, uint8_t* stream, int length);
  void lock();
  void unlock();

  uint32_t device_ = 0;
  int sampleRate_ = 0;
  int periodFrames_ = 0;
  std::vector<AudioVoice*> voices_;  // changed only under the device lock
};

}  // namespace Platform
