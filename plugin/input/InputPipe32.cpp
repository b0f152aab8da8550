/*
 * Drives a legacy input plug-in through its 32-bit host: the constructor has the host load the
 * plug-in, and the destructor asks it to quit and then ends it. Every command runs inside a
 * ControlSection holding the process's client mutex, and the reads take that mutex before the
 * shared transfer buffer's mutex. open fills an InputPipe32File from the host's reply and vets it
 * with checkFormat; the file closes its host handle when it goes. Each method catches failures,
 * logs them and answers empty.
 */
#include "plugin/input/InputPipe32.h"

#include <cstring>
#include <limits>

#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/RawAudioBlockBuffer.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/cache/TransferBuffer.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Log.h"

namespace Plugin {
namespace {

constexpr const char* kOpenPlace = "Plugin::InputPipe32::open";

// Accepts sides from 1 up to the GPU's limit; a reply word above the int32 range arrives negative
// after its cast and is refused here.
bool validSide(int32_t side) { return side > 0 && side <= static_cast<int32_t>(Media::ResourceBuffer::kMaxSide); }

// What the editor can build from an open reply: the host's frames in one of the four formats it maps, sides the
// GPU holds, and sound that the planar conversion takes at a rate the editor serves.
void checkFormat(const InputFile& file) {
  if (file.flags & InputFile::kVideo) {
    const int32_t format = file.pixelFormat;
    if ((format != 88 && format != 87 && format != 107 && format != 13) || !validSide(file.width) ||
        !validSide(file.height) || file.rate == 0 || file.scale == 0)
      throw System::Exception::fromFormat(kOpenPlace, "invalid video format.", L"format=%d width=%d height=%d",
                                          format, file.width, file.height);
  }
  if (file.flags & InputFile::kAudio) {
    // Only these two layouts pass. The rate bound caps each second's buffer: 2 channels of 2 bytes
    // at 768000 samples a second is 3,072,000 bytes.
    const bool pcm = file.formatTag == Media::kWaveFormatPcm && file.bitsPerSample == 16;
    const bool ieee = file.formatTag == Media::kWaveFormatIeeeFloat && file.bitsPerSample == 32;
    if ((!pcm && !ieee) || (file.channels != 1 && file.channels != 2) || file.samplesPerSecond <= 0 ||
        file.samplesPerSecond > InputFile::kMaxSamplesPerSecond || file.sampleCount < 0)
      throw System::Exception::fromFormat(kOpenPlace, "invalid audio format.",
                                          L"tag=%d bits=%d channels=%d rate=%d", file.formatTag, file.bitsPerSample,
                                          file.channels, file.samplesPerSecond);
  }
}

}  // namespace

// The path is expanded before the host sees it; a load failure throws out of the constructor.
InputPipe32::InputPipe32(const std::wstring& fileName) : fileName(System::FileName::getExpandedPath(fileName)) {
  InputPipe32Process::ControlSection section(process);
  section.loadPlugin(*this, this->fileName);
}

InputPipe32::~InputPipe32() {
  {
    InputPipe32Process::ControlSection section(process);
    // Only a live host is asked to quit. The section's scope ends before terminate, so the client
    // mutex is released first.
    if (process.isAlive()) {
      try {
        section.quit();
      } catch (const std::exception&) {
        // The host is ended below either way.
      }
    }
  }
  process.terminate();
}

std::shared_ptr<InputFile> InputPipe32::open(const std::wstring& path) {
  // The file is made before the command so that openFile can write the reply straight into its
  // fields.
  auto file = std::make_shared<InputPipe32File>(&process);
  try {
    {
      InputPipe32Process::ControlSection section(process);
      file->handle = section.openFile(path, *file);
    }
    // Handle 0 means the plug-in declined the file; the file's destructor then sends no close.
    if (file->handle == 0) return {};
    // The file is open in the host from here: refusing it closes it there (the file's destructor).
    file->frameCount = std::max(file->frameCount, 0);
    checkFormat(*file);
    return file;
  } catch (const std::exception&) {
    System::Log::error("Exception", "file load failed.");
    return {};
  }
}

void InputPipe32::showSetting(void* ownerWindow) {
  try {
    InputPipe32Process::ControlSection section(process);
    if (!(flags & kSetting)) return;
    section.showConfig(reinterpret_cast<uintptr_t>(ownerWindow));
  } catch (const std::exception&) {
    System::Log::error("Exception", "show config failed.");
  }
}

InputPipe32::InputPipe32File::InputPipe32File(InputPipe32Process* process) : process(process) {}

InputPipe32::InputPipe32File::~InputPipe32File() {
  if (handle == 0) return;
  try {
    InputPipe32Process::ControlSection section(*process);
    section.closeFile(handle);
  } catch (const std::exception&) {
    System::Log::error("Exception", "file close failed.");
  }
}

std::shared_ptr<Media::ImageBuffer> InputPipe32::InputPipe32File::readVideo(int32_t frame) {
  // A file without video gives empty without asking the host.
  if (!(flags & kVideo)) return {};
  try {
    InputPipe32Process::ControlSection section(*process);
    Cache::BitmapTransferBuffer& buffer = Cache::inputBitmapBuffer();
    std::lock_guard<std::mutex> bufferLock(buffer.mutex);
    // The header is sized from the file's pixel format and sides; its biSizeImage sizes the shared
    // buffer and caps the host's reply.
    Media::ImageBuffer::getBitmapInfoHeader(buffer.header, pixelFormat, width, height);
    const uint32_t size = buffer.header.biSizeImage;
    buffer.data.allocMemory(size);
    const uint32_t count = section.readVideo(handle, frame, buffer.data.data, size);
    // A shorter block leaves the rest black, not an earlier frame's bytes.
    std::memset(static_cast<uint8_t*>(buffer.data.data) + count, 0, size - count);
    auto image = Media::ImageBuffer::create(pixelFormat, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    image->copyFromBitmap(buffer.header, buffer.data.data);
    return image;
  } catch (const std::exception&) {
    System::Log::error("Exception", "read video failed.");
    return {};
  }
}

std::shared_ptr<Media::AudioBlockBuffer> InputPipe32::InputPipe32File::readAudio(int32_t block) {
  if (!(flags & kAudio)) return {};
  try {
    InputPipe32Process::ControlSection section(*process);
    Cache::RawAudioBlockTransferBuffer& buffer = Cache::inputRawAudioBuffer();
    std::lock_guard<std::mutex> bufferLock(buffer.mutex);
    Media::RawAudioBlockBuffer& raw = buffer.raw;
    const uint32_t size = prepareAudioSecond(raw);
    // The host counts samples in 32 bits: seconds before the start or beyond that are silence.
    const int64_t start = static_cast<int64_t>(block) * samplesPerSecond;
    if (block >= 0 && start <= std::numeric_limits<int32_t>::max())
      section.readAudio(handle, static_cast<uint32_t>(start), static_cast<uint32_t>(samplesPerSecond),
                        raw.data.data, size);
    // No channel mask is passed: checkFormat admits only one or two channels, and these take the
    // first places in turn.
    return makeAudioBlock(raw);
  } catch (const std::exception&) {
    System::Log::error("Exception", "read audio failed.");
    return {};
  }
}

}  // namespace Plugin
