#include "plugin/input/ExternalInputPlugin.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/RawAudioBlockBuffer.h"
#include "media/decode/BitmapInfoHeader.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/cache/TransferBuffer.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/StructuredException.h"
#include "system/Text.h"

namespace Plugin {
namespace {

constexpr const char* kLoadPlace = "Plugin::ExternalInputPlugin::ExternalInputPlugin";
constexpr const char* kOpenPlace = "Plugin::ExternalInputPlugin::ExternalInputFile::open";
constexpr const char* kVideoPlace = "Plugin::ExternalInputPlugin::ExternalInputFile::readVideo";
constexpr const char* kAudioPlace = "Plugin::ExternalInputPlugin::ExternalInputFile::readAudio";
constexpr const char* kClosePlace = "Plugin::ExternalInputPlugin::ExternalInputFile::~ExternalInputFile";

// A NUL-ended UTF-16 text (a null pointer reads as empty).
std::wstring textOf(const char16_t* text) {
  if (text == nullptr) return {};
  size_t length = 0;
  while (text[length] != 0) ++length;
  return System::utf16ToWide(text, length);
}

// A filter: every pair with its NUL, up to the closing second NUL.
std::wstring filterOf(const char16_t* text) {
  if (text == nullptr) return std::wstring(1, L'\0');
  size_t length = 0;
  while (text[length] != 0 || text[length + 1] != 0) ++length;
  std::wstring filter = System::utf16ToWide(text, length + 1);
  filter.push_back(L'\0');
  return filter;
}

// The DXGI format of the frames a plug-in delivers, 0 for a header the editor does not take.
int32_t pixelFormatOf(const Media::BitmapInfoHeader& header) {
  using Media::fourCC;
  if (header.biCompression == 0) {
    if (header.biBitCount == 24) return 88;
    if (header.biBitCount == 32) return 87;
    return 0;
  }
  if (header.biCompression == fourCC('Y', 'U', 'Y', '2')) return 107;
  if (header.biCompression == fourCC('P', 'A', '6', '4')) return 11;
  if (header.biCompression == fourCC('H', 'F', '6', '4')) return 10;
  if (header.biCompression == fourCC('Y', 'C', '4', '8')) return 13;
  return 0;
}

// The bits of the container that holds each sample of a plug-in's sound (what InputFile::makeAudioBlock
// converts): integer PCM in containers of 1 to 8 bytes, each as its block align gives it (the bits' own bytes when
// it gives none, or less than the bits need), float of 32 or 64 bits; 0 for sound the editor cannot read, with
// the reason logged (the file goes without it). A second of it must be a block the editor holds.
int32_t containerBits(const Media::WaveFormatEx& format) {
  const uint32_t bits = format.bitsPerSample;
  const uint32_t channels = format.channels;
  uint32_t bytes = (bits + 7) / 8;
  if (channels != 0 && format.blockAlign % channels == 0 && format.blockAlign / channels > bytes)
    bytes = format.blockAlign / channels;
  const bool pcm = format.formatTag == Media::kWaveFormatPcm && bits != 0 && bytes <= 8;
  const bool ieee = format.formatTag == Media::kWaveFormatIeeeFloat && (bits == 32 || bits == 64) && bytes == bits / 8;
  if (channels == 0 || (!pcm && !ieee)) {
    System::Log::warn(kOpenPlace, "audio format not supported. tag=%d bit=%u ch=%u align=%u", format.formatTag, bits,
                      channels, format.blockAlign);
    return 0;
  }
  if (format.samplesPerSec == 0 || format.samplesPerSec > static_cast<uint32_t>(InputFile::kMaxSamplesPerSecond) ||
      uint64_t{channels} * bytes * format.samplesPerSec > UINT32_MAX) {
    System::Log::warn(kOpenPlace, "audio sampling rate not supported. rate=%u", format.samplesPerSec);
    return 0;
  }
  return static_cast<int32_t>(bytes * 8);
}

}  // namespace

ExternalInputPlugin::ExternalInputPlugin(const std::wstring& path) {
  System::Log::info(kLoadPlace, L"LoadLibrary: %s", path.c_str());
  module = dlopen(System::wideToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    throw System::Exception::fromFormat(kLoadPlace, "LoadLibrary() failed.", L"%hs", reason ? reason : "");
  }
  try {
    using GetTable = INPUT_PLUGIN_TABLE* (*)();
    auto getTable = reinterpret_cast<GetTable>(dlsym(module, "GetInputPluginTable"));
    if (getTable == nullptr)
      throw System::Exception::fromFormat(kLoadPlace, "GetProcAddress() failed.", L"%hs", "GetInputPluginTable");
    System::Exception::guardedCall("GetInputPluginTable", kLoadPlace, [&] {
      const INPUT_PLUGIN_TABLE* source = getTable();
      if (source == nullptr) return;
      std::memcpy(static_cast<void*>(&table), source, sizeof(table));
      name = textOf(table.pluginName);
      filter = filterOf(table.fileTypeFilter);
      information = textOf(table.aboutText);
    });
    // Every entry that the editor calls is checked here, once.
    const char* missing = table.func_open == nullptr         ? "func_open"
                          : table.func_close == nullptr      ? "func_close"
                          : table.func_info_get == nullptr   ? "func_info_get"
                          : table.func_read_video == nullptr && (table.capabilityFlags & INPUT_PLUGIN_TABLE::kReadsVideo)
                              ? "func_read_video"
                          : table.func_read_audio == nullptr && (table.capabilityFlags & INPUT_PLUGIN_TABLE::kReadsAudio)
                              ? "func_read_audio"
                              : nullptr;
    if (missing != nullptr)
      throw System::Exception::fromFormat(kLoadPlace, "invalid input plugin table.", L"table.%hs", missing);
    flags = 0;
    if (table.capabilityFlags & INPUT_PLUGIN_TABLE::kReadsVideo) flags |= kVideo;
    if (table.capabilityFlags & INPUT_PLUGIN_TABLE::kReadsAudio) flags |= kAudio;
    if (table.func_config != nullptr) flags |= kSetting;
  } catch (...) {
    dlclose(module);
    module = nullptr;
    throw;
  }
}

ExternalInputPlugin::~ExternalInputPlugin() {
  if (module != nullptr) dlclose(module);
}

std::shared_ptr<InputFile> ExternalInputPlugin::open(const std::wstring& path) {
  auto file = std::make_shared<ExternalInputFile>(&table);
  {
    std::lock_guard<std::mutex> lock(openMutex_);
    if (!file->open(path)) return {};
  }
  return file;
}

void ExternalInputPlugin::showSetting(void* ownerWindow) {
  if (table.func_config == nullptr) return;
  System::Exception::guardedCall("table.func_config", "Plugin::ExternalInputPlugin::showSetting",
                                 [&] { return table.func_config(ownerWindow, module); });
}

ExternalInputPlugin::ExternalInputFile::ExternalInputFile(const INPUT_PLUGIN_TABLE* table) : table(table) {}

ExternalInputPlugin::ExternalInputFile::~ExternalInputFile() {
  if (handle == nullptr) return;
  try {
    System::Exception::guardedCall("table.func_close", kClosePlace, [&] { return table->func_close(handle); });
  } catch (const std::exception&) {
    // A crash while closing cannot leave the destructor; its ERROR line is the report.
  }
}

bool ExternalInputPlugin::ExternalInputFile::open(const std::wstring& path) {
  const std::u16string path16 = System::wideToUtf16(path);
  handle = System::Exception::guardedCall("table.func_open", kOpenPlace,
                                          [&] { return table->func_open(path16.c_str()); });
  if (handle == nullptr) return false;
  INPUT_INFO info;
  std::memset(static_cast<void*>(&info), 0, sizeof(info));
  // The plug-in's header and format are copied inside the guard: a bad pointer there is the plug-in's crash.
  Media::BitmapInfoHeader video{};
  Media::WaveFormatEx audio{};
  const bool ok = System::Exception::guardedCall("table.func_info_get", kOpenPlace, [&] {
    if (!table->func_info_get(handle, &info)) return false;
    if ((info.infoFlags & 1) && info.videoFormat != nullptr) std::memcpy(&video, info.videoFormat, sizeof(video));
    if ((info.infoFlags & 2) && info.audioFormat != nullptr) std::memcpy(&audio, info.audioFormat, sizeof(audio));
    return true;
  });
  if (!ok) return false;
  if (info.infoFlags & 1) {
    if (info.videoFormat == nullptr || table->func_read_video == nullptr) return false;
    pixelFormat = pixelFormatOf(video);
    // Sides the GPU cannot hold are refused here rather than at every frame.
    if (pixelFormat == 0 || video.biWidth <= 0 || video.biHeight <= 0 ||
        video.biWidth > static_cast<int32_t>(Media::ResourceBuffer::kMaxSide) ||
        video.biHeight > static_cast<int32_t>(Media::ResourceBuffer::kMaxSide) || info.frameRate <= 0 ||
        info.frameScale <= 0)
      return false;
    flags |= kVideo;
    frameCount = std::max(info.frameCount, 0);
    rate = static_cast<uint32_t>(info.frameRate);
    scale = static_cast<uint32_t>(info.frameScale);
    width = video.biWidth;
    height = video.biHeight;
  }
  if (info.infoFlags & 2) {
    if (info.audioFormat == nullptr || table->func_read_audio == nullptr) return false;
    if (audio.formatTag != Media::kWaveFormatPcm && audio.formatTag != Media::kWaveFormatIeeeFloat) return false;
    // PCM or float that the editor still cannot read leaves the file with its pictures (the reason is logged).
    containerBits_ = containerBits(audio);
    if (containerBits_ == 0) return (flags & kVideo) != 0;
    flags |= kAudio;
    sampleCount = std::max(info.audioSampleCount, 0);
    formatTag = audio.formatTag;
    samplesPerSecond = static_cast<int32_t>(audio.samplesPerSec);
    bitsPerSample = audio.bitsPerSample;
    channels = audio.channels;
  }
  return true;
}

std::shared_ptr<Media::ImageBuffer> ExternalInputPlugin::ExternalInputFile::readVideo(int32_t frame) {
  std::unique_lock<std::mutex> fileLock(mutex, std::defer_lock);
  if (!(table->capabilityFlags & INPUT_PLUGIN_TABLE::kConcurrentReads)) fileLock.lock();
  Cache::BitmapTransferBuffer& buffer = Cache::inputBitmapBuffer();
  std::lock_guard<std::mutex> bufferLock(buffer.mutex);
  Media::ImageBuffer::getBitmapInfoHeader(buffer.header, pixelFormat, width, height);
  buffer.data.allocMemory(buffer.header.biSizeImage);
  // The read's result tells nothing (plug-ins return 0 on success as well), so what the plug-in writes is the
  // frame; what it leaves unwritten is black, never an earlier frame (perhaps of another file).
  Media::fillBlack(buffer.header, buffer.data.as<uint8_t>(), buffer.header.biSizeImage);
  System::Exception::guardedCall("table.func_read_video", kVideoPlace,
                                 [&] { return table->func_read_video(handle, frame, buffer.data.data); });
  auto image = Media::ImageBuffer::create(pixelFormat, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  image->copyFromBitmap(buffer.header, buffer.data.data);
  return image;
}

std::shared_ptr<Media::AudioBlockBuffer> ExternalInputPlugin::ExternalInputFile::readAudio(int32_t block) {
  std::unique_lock<std::mutex> fileLock(mutex, std::defer_lock);
  if (!(table->capabilityFlags & INPUT_PLUGIN_TABLE::kConcurrentReads)) fileLock.lock();
  Cache::RawAudioBlockTransferBuffer& buffer = Cache::inputRawAudioBuffer();
  std::lock_guard<std::mutex> bufferLock(buffer.mutex);
  Media::RawAudioBlockBuffer& raw = buffer.raw;
  prepareAudioSecond(raw, containerBits_);
  // The table counts samples in an int: seconds beyond it are silence.
  const int64_t start = static_cast<int64_t>(block) * samplesPerSecond;
  if (block >= 0 && start <= std::numeric_limits<int32_t>::max()) {
    System::Exception::guardedCall("table.func_read_audio", kAudioPlace, [&] {
      return table->func_read_audio(handle, static_cast<int32_t>(start), samplesPerSecond, raw.data.data);
    });
  }
  return makeAudioBlock(raw);
}

}  // namespace Plugin
