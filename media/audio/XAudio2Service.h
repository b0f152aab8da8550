#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "system/AlignedBuffer.h"

namespace Platform {
class AudioSystem;
class AudioOutput;
class AudioVoice;
}  // namespace Platform

namespace Media {

// The preview sound: a process-wide service (System::Service) that creates nothing until playback first
// starts, then opens the sound engine (SDL audio), the device (mastering voice) and one source voice of float
// stereo at the scene's rate. The player keeps the voice fed with one block per rendered frame. Without a
// working device the player runs silent. Used on the user-interface thread only.
class XAudio2Service {
 public:
  // Submitted blocks of interleaved float stereo, oldest first; a block is freed only once the voice no longer
  // counts it.
  std::deque<std::unique_ptr<System::AlignedBuffer>> queue;
  uint32_t queuedBytes = 0;
  std::unique_ptr<Platform::AudioSystem> engine;
  std::unique_ptr<Platform::AudioOutput> masteringVoice;
  std::unique_ptr<Platform::AudioVoice> sourceVoice;
  uint32_t sampleRate = 0;
  bool playing = false;

  XAudio2Service();
  ~XAudio2Service();
  XAudio2Service(const XAudio2Service&) = delete;
  XAudio2Service& operator=(const XAudio2Service&) = delete;

  // Makes the voices for the rate (or changes the source rate of the existing voice). Never throws: a failure
  // logs "audio player initialize failed." and leaves no voices.
  void createPlayer(uint32_t rate);
  void play();
  void stop();
  // Percent, clamped to 0..100.
  void setVolume(int volume);
  // Takes the block over and queues it on the voice.
  void submitBuffer(std::unique_ptr<System::AlignedBuffer> block);
  // Frees the blocks the voice has finished with.
  void releasePlayedBuffers();
  // Drops the voice's pending blocks and frees the queue.
  void clearBuffer();
  void clearQueue();
  // Stops and destroys the voices; the engine stays.
  void releasePlayer();

 private:
  void initialize();
  void destroyVoices();
};

}  // namespace Media
