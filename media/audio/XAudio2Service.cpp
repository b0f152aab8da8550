/*
 * Drives the preview sound's engine, output device and single source voice, and owns the blocks
 * queued on that voice. createPlayer opens the engine on first use and then builds the output and
 * a voice at the requested rate, or only retunes an existing voice; any failure tears the voices
 * down and is swallowed. submitBuffer moves each block into the queue before handing its bytes to
 * the voice. releasePlayedBuffers later frees, from the front, the blocks the voice no longer
 * reports as queued. Teardown runs stop, clearBuffer and destroyVoices in that order, so blocks
 * are released only after the voice is flushed.
 */
#include "media/audio/XAudio2Service.h"

#include <algorithm>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioVoice.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace Media {
namespace {

constexpr int32_t kFail = System::Exception::kFail;

// Logs the platform audio layer's last error text at info level, just before the caller throws.
void logDeviceError(const char* place) { System::Log::info(place, "%s", Platform::AudioSystem::lastError().c_str()); }

}  // namespace

XAudio2Service::XAudio2Service() = default;

XAudio2Service::~XAudio2Service() {
  // Stopping and flushing may throw; the catch lets the voices, engine and queue still be
  // released.
  try {
    stop();
    clearBuffer();
  } catch (const std::exception&) {
    // Logged by the exception's builder; shutdown goes on.
  }
  destroyVoices();
  engine.reset();
  clearQueue();
}

void XAudio2Service::initialize() {
  auto system = std::make_unique<Platform::AudioSystem>();
  if (!system->open()) {
    logDeviceError("Media::XAudio2Service::initialize");
    throw System::Exception::fromHResult("XAudio2Create", "Media::XAudio2Service::initialize", kFail);
  }
  engine = std::move(system);
}

void XAudio2Service::createPlayer(uint32_t rate) {
  try {
    if (!engine) initialize();
    // An existing voice is kept and only its rate changes; a rate the voice refuses throws, and
    // the catch below then releases the player.
    if (sourceVoice) {
      if (rate != sampleRate) {
        if (!sourceVoice->setSampleRate(static_cast<int>(rate)))
          throw System::Exception::fromHResult("sourceVoice->SetSourceSampleRate",
                                               "Media::XAudio2Service::createPlayer",
                                               System::Exception::kInvalidArgument);
        sampleRate = rate;
      }
      return;
    }
    // Reached with a mastering voice but no source voice: the old voices are torn down before new
    // ones are built.
    if (masteringVoice) {
      stop();
      clearBuffer();
      destroyVoices();
    }
    auto output = std::make_unique<Platform::AudioOutput>();
    if (!output->open()) {
      logDeviceError("Media::XAudio2Service::createPlayer");
      throw System::Exception::fromHResult("xaudio2->CreateMasteringVoice", "Media::XAudio2Service::createPlayer",
                                           kFail);
    }
    masteringVoice = std::move(output);
    auto voice = std::make_unique<Platform::AudioVoice>();
    if (!voice->create(*masteringVoice, static_cast<int>(rate)))
      throw System::Exception::fromHResult("xaudio2->CreateSourceVoice", "Media::XAudio2Service::createPlayer",
                                           System::Exception::kInvalidArgument);
    sourceVoice = std::move(voice);
    sampleRate = rate;
  } catch (const std::exception&) {
    System::Log::warn("Media::XAudio2Service::createPlayer", "audio player initialize failed.");
    try {
      releasePlayer();
    } catch (const std::exception&) {
    }
  }
}

void XAudio2Service::play() {
  if (!sourceVoice || playing) return;
  playing = true;
  System::Log::info("Media::XAudio2Service::play", "start audio player");
  sourceVoice->start();
}

void XAudio2Service::stop() {
  if (!sourceVoice || !playing) return;
  playing = false;
  System::Log::info("Media::XAudio2Service::stop", "stop audio player");
  sourceVoice->stop();
}

void XAudio2Service::setVolume(int volume) {
  if (!sourceVoice) return;
  // Example: volume 150 clamps to 100 and gives gain 1.0, while 37 gives 0.37.
  sourceVoice->setVolume(static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f);
}

void XAudio2Service::releasePlayedBuffers() {
  // The voice's queued count covers the newest blocks, so any extra blocks at the front are
  // finished; with no voice, every block is freed.
  size_t held = sourceVoice ? static_cast<size_t>(sourceVoice->buffersQueued()) : 0;
  while (queue.size() > held) {
    queuedBytes -= queue.front()->size;
    queue.pop_front();
  }
}

void XAudio2Service::submitBuffer(std::unique_ptr<System::AlignedBuffer> block) {
  if (!sourceVoice || !block) return;
  releasePlayedBuffers();
  uint32_t bytes = block->size;
  // The block is queued before it is submitted, so its memory stays owned while the voice reads
  // it.
  queue.push_back(std::move(block));
  queuedBytes += bytes;
  if (!sourceVoice->submit(queue.back()->data, bytes)) {
    // The voice does not count a refused block: kept in the queue, it would make releasePlayedBuffers free a
    // block that is still playing.
    queue.pop_back();
    queuedBytes -= bytes;
    throw System::Exception::fromHResult("sourceVoice->SubmitSourceBuffer", "Media::XAudio2Service::submitBuffer",
                                         System::Exception::kInvalidArgument);
  }
}

void XAudio2Service::clearBuffer() {
  size_t held = 0;
  if (sourceVoice) {
    sourceVoice->flush();
    // A started voice keeps the block it is playing; that block must outlive its use.
    held = static_cast<size_t>(sourceVoice->buffersQueued());
  }
  if (held == 0) {
    clearQueue();
    queuedBytes = 0;
    return;
  }
  // Keeps the oldest blocks, the ones the voice still reports, and recounts queuedBytes from them.
  queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(std::min(held, queue.size())), queue.end());
  queuedBytes = 0;
  for (const auto& block : queue) queuedBytes += block->size;
}

// Swapping with an empty deque releases both the blocks and the deque's own storage, which clear
// alone need not do.
void XAudio2Service::clearQueue() { std::deque<std::unique_ptr<System::AlignedBuffer>>().swap(queue); }

void XAudio2Service::releasePlayer() {
  stop();
  clearBuffer();
  destroyVoices();
}

void XAudio2Service::destroyVoices() {
  if (sourceVoice) sourceVoice->destroy();
  sourceVoice.reset();
  if (masteringVoice) masteringVoice->close();
  masteringVoice.reset();
}

}  // namespace Media
