/*
 * Implements the source voice that the output's callback mixes. Each voice owns an SDL audio
 * stream that resamples from its own rate to the device's, plus a queue of buffers the caller
 * owns. Calls from the caller's side change this state only under the device lock. mixInto runs on
 * the audio thread under that same lock; it feeds the stream from the queue and adds the output,
 * scaled by volume, into the period. create must come before the other calls, and destroy or the
 * output's close ends the voice.
 */
#include "platform/audio/AudioVoice.h"

#include <SDL.h>

#include <algorithm>

#include "platform/audio/AudioOutput.h"

namespace Platform {
namespace {

// One stereo frame of floats is 8 bytes; submit rejects sizes that are not a multiple of it, such
// as 12 bytes.
constexpr int kFrameBytes = 2 * sizeof(float);
// The most that is handed to the resampler at once, so that a long buffer is not converted in one period.
constexpr size_t kFeedBytes = 4096 * kFrameBytes;

SDL_AudioStream* streamOf(void* stream) { return static_cast<SDL_AudioStream*>(stream); }

}  // namespace

AudioVoice::~AudioVoice() { destroy(); }

bool AudioVoice::create(AudioOutput& output, int sampleRate) {
  // Leaving any previous output first means a voice is never listed on two outputs.
  destroy();
  if (!output.isOpen() || sampleRate <= 0) return false;
  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, 2, sampleRate, AUDIO_F32SYS, 2, output.sampleRate());
  if (!stream) return false;
  stream_ = stream;
  sampleRate_ = sampleRate;
  started_ = false;
  volume_ = 1.0f;
  framesPlayed_ = 0;
  // Scratch holds interleaved samples for at least one device period, and never fewer than 256
  // frames, so mixInto usually fetches a period in one piece.
  scratch_.assign(static_cast<size_t>(std::max(output.periodFrames(), 256)) * 2, 0.0f);
  output.lock();
  output.voices_.push_back(this);
  output_ = &output;
  output.unlock();
  return true;
}

void AudioVoice::destroy() {
  if (output_) {
    AudioOutput* output = output_;
    output->lock();
    output->voices_.erase(std::remove(output->voices_.begin(), output->voices_.end(), this), output->voices_.end());
    output->unlock();
  }
  detach();
}

void AudioVoice::detach() {
  // The output's close also calls this after emptying its own list, so it must not touch the
  // output.
  output_ = nullptr;
  if (stream_) SDL_FreeAudioStream(streamOf(stream_));
  stream_ = nullptr;
  queue_.clear();
  started_ = false;
}

bool AudioVoice::setSampleRate(int sampleRate) {
  if (!output_ || sampleRate <= 0) return false;
  // The new stream is built before the lock is taken, and the old one is freed after the lock is
  // released. The callback therefore never sees a freed stream and is held up only for the swap.
  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, 2, sampleRate, AUDIO_F32SYS, 2, output_->sampleRate());
  if (!stream) return false;
  output_->lock();
  SDL_AudioStream* old = streamOf(stream_);
  stream_ = stream;
  sampleRate_ = sampleRate;
  output_->unlock();
  SDL_FreeAudioStream(old);
  return true;
}

void AudioVoice::start() {
  if (!output_) return;
  output_->lock();
  started_ = true;
  output_->unlock();
}

void AudioVoice::stop() {
  if (!output_) return;
  output_->lock();
  started_ = false;
  output_->unlock();
}

bool AudioVoice::isStarted() const { return started_; }

void AudioVoice::setVolume(float volume) {
  if (!output_) return;
  output_->lock();
  volume_ = volume;
  output_->unlock();
}

float AudioVoice::volume() const { return volume_; }

bool AudioVoice::submit(const void* data, size_t bytes) {
  if (!output_ || (bytes && !data) || bytes % kFrameBytes) return false;
  output_->lock();
  queue_.push_back(Buffer{static_cast<const uint8_t*>(data), bytes, 0});
  output_->unlock();
  return true;
}

void AudioVoice::flush() {
  if (!output_) return;
  output_->lock();
  // The front buffer is kept only when the voice is started and has partly taken it, since the
  // callback is reading it. The resampler's held samples are cleared only while the voice is
  // stopped.
  bool keepFront = started_ && !queue_.empty() && queue_.front().offset > 0;
  if (keepFront) {
    queue_.erase(queue_.begin() + 1, queue_.end());
  } else {
    queue_.clear();
    if (!started_) SDL_AudioStreamClear(streamOf(stream_));
  }
  output_->unlock();
}

int AudioVoice::buffersQueued() const {
  if (!output_) return 0;
  output_->lock();
  int count = static_cast<int>(queue_.size());
  output_->unlock();
  return count;
}

uint64_t AudioVoice::framesPlayed() const {
  if (!output_) return 0;
  output_->lock();
  uint64_t frames = framesPlayed_;
  output_->unlock();
  return frames;
}

void AudioVoice::mixInto(float* out, int frames) {
  if (!started_ || !stream_) return;
  SDL_AudioStream* stream = streamOf(stream_);
  const int needBytes = frames * kFrameBytes;
  // Feeds the resampler until it can cover the period or the queue runs out; an empty buffer gives
  // chunk 0 and is simply popped.
  while (SDL_AudioStreamAvailable(stream) < needBytes && !queue_.empty()) {
    Buffer& buffer = queue_.front();
    size_t chunk = std::min(buffer.bytes - buffer.offset, kFeedBytes);
    if (chunk && SDL_AudioStreamPut(stream, buffer.data + buffer.offset, static_cast<int>(chunk)) != 0) break;
    buffer.offset += chunk;
    // Frames are counted when handed to the resampler, not when heard.
    framesPlayed_ += chunk / kFrameBytes;
    if (buffer.offset >= buffer.bytes) queue_.pop_front();
  }
  const int scratchFrames = static_cast<int>(scratch_.size() / 2);
  int done = 0;
  while (done < frames) {
    int wanted = std::min(frames - done, scratchFrames);
    int got = SDL_AudioStreamGet(stream, scratch_.data(), wanted * kFrameBytes);
    if (got <= 0) break;
    int gotFrames = got / kFrameBytes;
    float* target = out + static_cast<size_t>(done) * 2;
    // Samples are added, not copied, because the callback zeroed the period and other voices mix
    // into it too.
    for (int i = 0; i < gotFrames * 2; ++i) target[i] += scratch_[static_cast<size_t>(i)] * volume_;
    done += gotFrames;
    // A short read means the stream ran dry; the rest of the period keeps its silence or the other
    // voices' samples.
    if (gotFrames < wanted) break;
  }
}

}  // namespace Platform
