/*
 * Speaks the editor's side of the pipe protocol with the 32-bit host. A ControlSection holds the
 * process's control mutex while it lives, so one caller's commands and replies never interleave
 * with another's. processOutputFile sends the export header and then serves video, audio, abort
 * and progress requests until the end message. A pipe or protocol error abandons the host.
 */
#include "plugin/output/OutputPipe32Process.h"

#include <cstring>

#include "media/gpu/ImageBuffer.h"
#include "plugin/Pipe32Command.h"
#include "plugin/Pipe32Host.h"
#include "plugin/output/ExternalOutputFile.h"
#include "plugin/output/OutputPipe32File.h"
#include "plugin/output/OutputPlugin.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Text.h"

namespace Plugin {
namespace {

constexpr const char* kVideoPlace = "Plugin::OutputPipe32Process::ControlSection::getVideo";
constexpr const char* kAudioPlace = "Plugin::OutputPipe32Process::ControlSection::getAudio";
constexpr const char* kOutputPlace = "Plugin::OutputPipe32Process::ControlSection::processOutputFile";

}  // namespace

OutputPipe32Process::ControlSection::ControlSection(OutputPipe32Process& process)
    : process_(process), lock_(process.controlMutex) {}

void OutputPipe32Process::ControlSection::loadPlugin(OutputPlugin& plugin, const std::wstring& fileName) {
  constexpr const char* kPlace = "Plugin::OutputPipe32Process::ControlSection::loadPlugin";
  try {
    Pipe32Host::start(process_, L"%AppInstall%/pipe32kvo");
    const std::u16string name = Pipe32Host::pathText(fileName, kPlace);
    process_.writeInt(Pipe32::kLoadPlugin);
    process_.writeString(name);
    uint32_t flags = 0;
    // The reply fills the plug-in's name, filter and information directly. The flags arrive
    // unsigned and are stored as int32_t.
    Pipe32Host::readPluginDescription(process_, flags, plugin.name, plugin.fileFilter, plugin.information);
    plugin.capabilityFlags = static_cast<int32_t>(flags);
  } catch (const std::exception&) {
    // A failure in starting the host, converting the path or the exchange abandons the host and
    // becomes one load error that carries the file name.
    Pipe32Host::abandon(process_);
    throw System::Exception::fromFormat(kPlace, "load plugin failed.", L"%s", fileName.c_str());
  }
}

void OutputPipe32Process::ControlSection::quit() { process_.writeInt(Pipe32::kQuit); }

void OutputPipe32Process::ControlSection::showConfig(uint32_t ownerWindow, uintptr_t waitWindow) {
  try {
    Pipe32Host::exchangeSettingDialog(process_, ownerWindow, waitWindow);
  } catch (...) {
    // catch (...) also covers non-std exceptions. The exchange may have stopped mid-message, so
    // the host is abandoned before the exception is rethrown unchanged.
    Pipe32Host::abandon(process_);
    throw;
  }
}

bool OutputPipe32Process::ControlSection::processOutputFile(OutputPipe32File& file) {
  std::u16string path;
  try {
    path = Pipe32Host::pathText(file.path, kOutputPlace);
  } catch (const std::exception&) {
    // Refused before anything was sent: the host stays in step.
    System::Log::error("Exception", "output file failed.");
    return false;
  }
  try {
    // Counts frames 0 through lastFrame, so a lastFrame of 299 sends 300.
    const int32_t frames = file.lastFrame + 1;
    // The order is the protocol: command, path, width, height, rate, scale, frame count, audio
    // rate and sample count.
    process_.writeInt(Pipe32::kOutputFile);
    process_.writeString(path);
    process_.writeInt(static_cast<uint32_t>(file.width));
    process_.writeInt(static_cast<uint32_t>(file.height));
    process_.writeInt(static_cast<uint32_t>(file.videoRate));
    process_.writeInt(static_cast<uint32_t>(file.videoScale));
    process_.writeInt(static_cast<uint32_t>(frames));
    process_.writeInt(static_cast<uint32_t>(file.audioRate));
    process_.writeInt(static_cast<uint32_t>(
        ExternalOutputFile::audioSampleCount(file.audioRate, frames, file.videoRate, file.videoScale)));
    // Serves requests until kEnd, whose trailing value is the plug-in's result, where nonzero
    // means success.
    for (;;) {
      const uint32_t request = process_.readInt();
      switch (request) {
        case Pipe32::kEnd:
          return process_.readInt() != 0;
        case Pipe32::kGetVideo:
          getVideo(file);
          break;
        case Pipe32::kGetAudio:
          getAudio(file);
          break;
        case Pipe32::kIsAbort:
          // Abort is answered only on a poll, so the plug-in sees a cancel only when it asks for
          // one.
          process_.writeInt(file.abort ? 1 : 0);
          break;
        case Pipe32::kProgress: {
          const uint32_t done = process_.readInt();
          const uint32_t total = process_.readInt();
          // The counters are stored as sent, and updateProgress reads them on the user-interface
          // thread.
          file.progress.done = done;
          file.progress.total = total;
          break;
        }
        default:
          // An unknown request means the stream is out of step, so the catch below ends the
          // export.
          throw System::Exception::fromFormat(kOutputPlace, "invalid pipe command.", L"%u", request);
      }
    }
  } catch (const std::exception&) {
    Pipe32Host::abandon(process_);
    System::Log::error("Exception", "output file failed.");
    return false;
  }
}

void OutputPipe32Process::ControlSection::getVideo(OutputPipe32File& file) {
  OutputFile::BitmapBuffer& bitmap = OutputFile::bitmapBuffer();
  // The shared bitmap stays locked from reading the request until the reply's bytes are written.
  std::lock_guard<std::mutex> lock(bitmap.mutex);
  const int32_t frame = static_cast<int32_t>(process_.readInt());
  const int format = static_cast<int>(process_.readInt());
  // Producing the frame may fail; the answer always has the framing the host waits for.
  uint32_t size = 0;
  try {
    if (format == 0) throw System::Exception::fromMessage(kVideoPlace, "invalid video format.");
    // A code the editor has no bitmap form for is refused before anything is rendered.
    Media::ImageBuffer::getBitmapInfoHeader(bitmap.header, format, file.width, file.height);
    std::shared_ptr<Media::ImageBuffer> image = file.OutputFile::getVideo(frame, format, 1);
    if (!image) {
      // The scene's frame could not be made: whatever the plug-in writes now is not the scene.
      if (file.failure().empty())
        file.setFailure(L"the frame produced no picture. (frame = " + std::to_wstring(frame) + L")");
      throw System::Exception::fromMessage(kVideoPlace, "getVideo() failed.");
    }
    // The header is rebuilt from the image's own size, and the allocation and the copy follow it.
    Media::ImageBuffer::getBitmapInfoHeader(bitmap.header, format, static_cast<int32_t>(image->width), image->height);
    bitmap.data.allocMemory(bitmap.header.biSizeImage);
    image->copyToBitmap(bitmap.header, bitmap.data.data);
    size = bitmap.header.biSizeImage;
  } catch (const std::exception&) {
    // The size is reset too, so a failed frame leaves no earlier bitmap marked as filled.
    bitmap.data.size = 0;
    size = 0;
  }
  process_.writeInt(size);
  process_.writeBlock(bitmap.data.data, size);
}

void OutputPipe32Process::ControlSection::getAudio(OutputPipe32File& file) {
  OutputFile::RawAudioBufferHolder& audio = OutputFile::rawAudioBuffer();
  std::lock_guard<std::mutex> lock(audio.mutex);
  const int32_t start = static_cast<int32_t>(process_.readInt());
  const int32_t length = static_cast<int32_t>(process_.readInt());
  uint32_t samples = 0;
  uint32_t size = 0;
  try {
    // The host always gets 16-bit stereo PCM at 4 bytes per sample frame, so 1000 samples send
    // 4000 bytes.
    file.OutputFile::getAudio(audio.raw, start, length, Media::kWaveFormatPcm);
    samples = static_cast<uint32_t>(audio.raw.samples);
    size = samples * 4;
  } catch (const std::exception&) {
    // A failure answers zero samples and zero bytes instead of breaking the stream.
    audio.raw.samples = 0;
    audio.raw.data.size = 0;
    samples = 0;
    size = 0;
  }
  process_.writeInt(samples);
  process_.writeInt(size);
  process_.writeBlock(audio.raw.data.data, size);
}

}  // namespace Plugin
