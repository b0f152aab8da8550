#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace Platform {

class AudioOutput;

// A source voice: interleaved 32-bit float stereo at a rate of its own, resampled to the device's rate, playing
// the buffers submitted to it in order while it is started. Buffers are not copied: the caller keeps each one
// alive and unchanged until buffersQueued() no longer counts it. A buffer stops counting once the voice has
// taken its last byte.
class AudioVoice {
 public:
  AudioVoice() = default;
  ~AudioVoice();
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  // Attaches to an open output, stopped, with volume 1. False when the rate is not usable.
  bool create(AudioOutput& output, int sampleRate);
  void destroy();
  bool isCreated() const { return output_ != nullptr; }

  // The queued buffers keep their place; what the resampler already held at the old rate is dropped.
  bool setSampleRate(int sampleRate);
  int sampleRate() const { return sampleRate_; }
  void start();
  // Keeps the queue and the position inside it.
  void stop();
  bool isStarted() const;
  void setVolume(float volume);
  float volume() const;
  // bytes is a whole number of frames (8 bytes each).
  bool submit(const void* data, size_t bytes);
  // Drops every queued buffer, except the one being played while the voice is started.
  void flush();
  int buffersQueued() const;
  // Frames taken from the queue since creation.
  uint64_t framesPlayed() const;

 private:
  friend class AudioOutput;
  struct Buffer {
    const uint8_t* data;
    size_t bytes;
    size_t offset;
  };
  // On the audio thread, under the device lock: adds this voice's next frames into out.
  void mixInto(float* out, int frames);
  void detach();

  AudioOutput* output_ = nullptr;
  void* stream_ = nullptr;  // SDL_AudioStream from the voice's rate to the device's
  int sampleRate_ = 0;
  bool started_ = false;
  float volume_ = 1.0f;
  std::deque<Buffer> queue_;
  uint64_t framesPlayed_ = 0;
  std::vector<float> scratch_;
};

}  // namespace Platform
