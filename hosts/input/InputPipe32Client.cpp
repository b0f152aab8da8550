/*
 * The input host's file commands, built on HostClient. An open calls the plug-in's func_open and
 * func_info_get and replies with the file's video and audio description; close, frame reads and
 * sample reads pass the handle back to the plug-in and send buffer_ contents. Every plug-in call
 * is guarded; its exceptions are logged and answered as a failure or as zeroed data, so the
 * exchange stays in step, while pipe errors propagate. File handles cross the pipe as 32-bit
 * values through handleOf and valueOf.
 */
#include "hosts/input/InputPipe32Client.h"

#include <exception>
#include <string>

#include "plugin/Pipe32Command.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Text.h"

namespace Plugin {
namespace {

constexpr const char* kOpenPlace = "Plugin::InputPipe32Client::openFile";
constexpr const char* kClosePlace = "Plugin::InputPipe32Client::closeFile";
constexpr const char* kReadVideoPlace = "Plugin::InputPipe32Client::readVideo";
constexpr const char* kReadAudioPlace = "Plugin::InputPipe32Client::readAudio";

// Handles cross the pipe as the plug-in's 32-bit pointer values.
void* handleOf(uint32_t value) { return reinterpret_cast<void*>(static_cast<uintptr_t>(value)); }
// handleOf(valueOf(p)) returns p only where pointers are 32 bits wide, the width the interface is
// laid out for.
uint32_t valueOf(void* handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }

}  // namespace

// Example: flag_bits 0xB with a configuration function gives 1|2|0x10000|4 = 0x10007. Table bit 2
// is not passed on.
uint32_t PluginTableTraits<INPUT_PLUGIN_TABLE>::flagWord(const INPUT_PLUGIN_TABLE& table) {
  uint32_t flags = 0;
  if (table.flag_bits & 1) flags |= 1;
  if (table.flag_bits & 2) flags |= 2;
  if (table.flag_bits & 8) flags |= 0x10000;
  if (table.func_config) flags |= 4;
  return flags;
}

InputPipe32Client::InputPipe32Client(int readHandle, int writeHandle)
    : HostClient(readHandle, writeHandle, "Plugin::InputPipe32Client::processPipe",
                 "Plugin::InputPipe32Client::showConfig", "Plugin::InputPipe32Client::resizeBuffer") {}

uint32_t InputPipe32Client::formatCode(const LEGACY_BITMAPINFOHEADER& header) {
  switch (header.biCompression) {
    // Uncompressed frames are told apart by bit count; any other count is refused.
    case 0:
      if (header.biBitCount == 24) return kFormatBgr24;
      if (header.biBitCount == 32) return kFormatBgra32;
      return kFormatNone;
    case kLegacyFourCCYUY2: return kFormatYuy2;
    case kLegacyFourCCYC48: return kFormatYc48;
    default: return kFormatNone;
  }
}

void InputPipe32Client::processPipe() {
  // Codes not matched here return false and are left to serveCommands.
  serveCommands([this](uint32_t code) {
    switch (code) {
      case Pipe32::kOpenFile: openFile(); return true;
      case Pipe32::kCloseFile: closeFile(); return true;
      case Pipe32::kReadVideo: readVideo(); return true;
      case Pipe32::kReadAudio: readAudio(); return true;
      default: return false;
    }
  });
}

void InputPipe32Client::openFile() {
  std::u16string path16;
  pipe_.readString(path16);
  // The plug-in takes ANSI text, so the editor's UTF-16 path goes through wide text to the ANSI
  // code page.
  std::string path = System::wideToAnsi(System::utf16ToWide(path16));
  const INPUT_PLUGIN_TABLE& table = plugin_.table;

  INPUT_INFO info{};
  LEGACY_BITMAPINFOHEADER video{};
  LEGACY_WAVEFORMATEX audio{};
  void* handle = nullptr;
  uint32_t format = kFormatNone;
  bool opened = false;
  // The plug-in's calls and the reading of the formats it points to; nothing is written to the pipe here, so a
  // pipe error never lands in this trap.
  try {
    // Without func_open, handle stays null and the reply is a single 0.
    if (table.func_open)
      handle = invokePluginFunction("plugin.table.func_open", [&] { return table.func_open(path.c_str()); },
                                    kOpenPlace);
    if (handle && table.func_info_get) {
      bool valid = invokePluginFunction(
          "plugin.table.func_info_get",
          [&] {
            // The formats are copied inside the guard because they point into plug-in memory.
            if (table.func_info_get(handle, &info) == 0) return false;
            // Formats the plug-in announces but does not point to are a failed information call.
            if ((info.info_flags & 1) && !info.video_format) return false;
            if ((info.info_flags & 2) && !info.audio_format) return false;
            if (info.info_flags & 1) video = *info.video_format;
            if (info.info_flags & 2) audio = *info.audio_format;
            return true;
          },
          kOpenPlace);
      // An audio-only file skips the format check; format stays kFormatNone and is never sent,
      // since the video block is absent.
      if (valid && (info.info_flags & 1)) {
        format = formatCode(video);
        if (format == kFormatNone) {
          System::Log::error(kOpenPlace, "invalid format. format=%08x", video.biCompression);
          valid = false;
        }
      }
      // A handle with no func_info_get leaves opened false, so the handle is closed again below.
      opened = valid;
    }
  } catch (const std::exception& e) {
    System::Log::error("Exception", "%s", e.what());
    opened = false;
  }
  if (!opened) {
    if (handle) closeUnreported(handle);
    // The failure reply is one 0 word with nothing after it.
    pipe_.writeInt(0);
    return;
  }

  // The reply is: handle, flags, six video words when bit 0 is set, then a 64-bit sample count and
  // four audio words when bit 1 is set.
  pipe_.writeInt(valueOf(handle));
  pipe_.writeInt(static_cast<uint32_t>(info.info_flags));
  if (info.info_flags & 1) {
    pipe_.writeInt(static_cast<uint32_t>(info.frame_count));
    pipe_.writeInt(format);
    pipe_.writeInt(static_cast<uint32_t>(video.biWidth));
    pipe_.writeInt(static_cast<uint32_t>(video.biHeight));
    pipe_.writeInt(static_cast<uint32_t>(info.video_rate));
    pipe_.writeInt(static_cast<uint32_t>(info.video_scale));
  }
  if (info.info_flags & 2) {
    // Sign extension keeps a negative count negative in 64 bits.
    pipe_.writeInt64(static_cast<uint64_t>(static_cast<int64_t>(info.sample_count)));
    pipe_.writeInt(audio.wFormatTag);
    pipe_.writeInt(audio.wBitsPerSample);
    pipe_.writeInt(audio.nChannels);
    pipe_.writeInt(audio.nSamplesPerSec);
  }
}

void InputPipe32Client::closeUnreported(void* handle) {
  const INPUT_PLUGIN_TABLE& table = plugin_.table;
  if (!table.func_close) return;
  try {
    invokePluginFunction("plugin.table.func_close", [&] { return table.func_close(handle); }, kOpenPlace);
  } catch (const std::exception& e) {
    System::Log::error("Exception", "%s", e.what());
  }
}

void InputPipe32Client::closeFile() {
  // The handle is read before func_close is checked, so the request is consumed even when the
  // plug-in has no close function.
  void* handle = handleOf(pipe_.readInt());
  const INPUT_PLUGIN_TABLE& table = plugin_.table;
  if (!table.func_close) return;
  try {
    invokePluginFunction("plugin.table.func_close", [&] { return table.func_close(handle); }, kClosePlace);
  } catch (const std::exception& e) {
    System::Log::error("Exception", "%s", e.what());
  }
}

void InputPipe32Client::readVideo() {
  void* handle = handleOf(pipe_.readInt());
  int frame = static_cast<int>(pipe_.readInt());
  uint32_t size = pipe_.readInt();
  // The buffer is sized from the editor's byte count; the plug-in writes the frame into it.
  buffer_.reserve(size);
  const INPUT_PLUGIN_TABLE& table = plugin_.table;
  void* data = buffer_.data();
  try {
    if (table.func_read_video)
      invokePluginFunction("plugin.table.func_read_video", [&] { return table.func_read_video(handle, frame, data); },
                           kReadVideoPlace);
  } catch (const std::exception& e) {
    System::Log::error("Exception", "%s", e.what());
    // After a plug-in exception, the whole reply is zeroed rather than sending a partial frame.
    // Exactly size bytes always follow, so the editor's read stays in step.
    buffer_.zero(0, size);
  }
  pipe_.writeBlock(buffer_.data(), size);
}

void InputPipe32Client::readAudio() {
  void* handle = handleOf(pipe_.readInt());
  int start = static_cast<int>(pipe_.readInt());
  int length = static_cast<int>(pipe_.readInt());
  uint32_t size = pipe_.readInt();
  buffer_.reserve(size);
  // Unlike frames, the buffer is zeroed before the call, so samples the plug-in skips are sent as
  // silence.
  buffer_.zero(0, size);
  const INPUT_PLUGIN_TABLE& table = plugin_.table;
  void* data = buffer_.data();
  try {
    if (table.func_read_audio)
      invokePluginFunction("plugin.table.func_read_audio",
                           [&] { return table.func_read_audio(handle, start, length, data); }, kReadAudioPlace);
  } catch (const std::exception& e) {
    System::Log::error("Exception", "%s", e.what());
    buffer_.zero(0, size);
  }
  // Samples the plug-in did not deliver arrive as silence.
  pipe_.writeBlock(buffer_.data(), size);
}

}  // namespace Plugin
