/*
 * The output host's export command. outputFile fills OUTPUT_INFO from the editor's request and
 * runs func_output. While it runs, the plug-in calls static callbacks that reach the client
 * through current_ and make nested requests on the same pipe (frames, samples, abort checks,
 * progress) before the final kEnd reply. A callback failure is stored in callbackError_, stops
 * later callbacks, and is rethrown after that reply. Abort checks and progress cost at most one
 * pipe exchange per 1024 ms step.
 */
#include "hosts/output/OutputPipe32Client.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "plugin/Pipe32Command.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Text.h"

namespace Plugin {
namespace {

constexpr const char* kOutputPlace = "Plugin::OutputPipe32Client::outputFile";
constexpr uint32_t kFormatBgr24 = 88;
constexpr uint32_t kFormatYuy2 = 107;
constexpr uint32_t kFormatYc48 = 13;

// The system tick count in steps of 1024 ms.
uint32_t tickStep() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
  // The milliseconds are cut to 32 bits and then divided by 1024, so 5000 ms gives step 4. The
  // step wraps with the count.
  return static_cast<uint32_t>(ms) >> 10;
}

// Bytes of one bottom-up frame of a format with rows padded to 4 bytes; 0 for no format.
uint64_t frameBytesOf(uint32_t code, int64_t width, int64_t height) {
  // An unknown code gives 0 bytes per pixel and so a 0-byte frame. For example, BGR24 at width 3
  // is 9 bytes, padded to 12 per row, so height 2 gives 24.
  int64_t bytesPerPixel = code == kFormatBgr24 ? 3 : code == kFormatYuy2 ? 2 : code == kFormatYc48 ? 6 : 0;
  if (width <= 0 || height <= 0) return 0;
  return static_cast<uint64_t>(height * ((width * bytesPerPixel + 3) / 4 * 4));
}

// Clamping keeps an oversized frame size from wrapping when it is compared with the reply's size.
uint32_t clampToU32(uint64_t value) { return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value); }

}  // namespace

// The plug-in's callbacks take no context argument, so the running export is found through this
// single pointer.
OutputPipe32Client* OutputPipe32Client::current_ = nullptr;

uint32_t PluginTableTraits<OUTPUT_PLUGIN_TABLE>::flagWord(const OUTPUT_PLUGIN_TABLE& table) {
  // Video and audio (3) are always set; 4 is added when there is a configuration dialog, as in the
  // input host's flag word.
  return table.func_config ? 7 : 3;
}

OutputPipe32Client::OutputPipe32Client(int readHandle, int writeHandle)
    : HostClient(readHandle, writeHandle, "Plugin::OutputPipe32Client::processPipe",
                 "Plugin::OutputPipe32Client::showConfig", "Plugin::OutputPipe32Client::resizeBuffer") {}

uint32_t OutputPipe32Client::formatCodeOf(uint32_t fourCC) {
  switch (fourCC) {
    // A fourCC of 0, which getVideo passes, means 24-bit BGR.
    case 0: return kFormatBgr24;
    case kLegacyFourCCYUY2: return kFormatYuy2;
    case kLegacyFourCCYC48: return kFormatYc48;
    default: return 0;
  }
}

void OutputPipe32Client::processPipe() {
  serveCommands([this](uint32_t code) {
    switch (code) {
      // These codes are accepted with nothing read and nothing replied.
      case Pipe32::kIgnored3:
      case Pipe32::kIgnored4: return true;
      case Pipe32::kOutputFile: outputFile(); return true;
      default: return false;
    }
  });
}

void OutputPipe32Client::outputFile() {
  std::u16string path16;
  pipe_.readString(path16);
  std::string path = System::wideToAnsi(System::utf16ToWide(path16));
  // The frame size is kept in members because requestVideo sizes its buffer from it during
  // callbacks.
  frameWidth_ = static_cast<int32_t>(pipe_.readInt());
  frameHeight_ = static_cast<int32_t>(pipe_.readInt());
  int32_t rate = static_cast<int32_t>(pipe_.readInt());
  int32_t scale = static_cast<int32_t>(pipe_.readInt());
  int32_t frames = static_cast<int32_t>(pipe_.readInt());
  int32_t audioRate = static_cast<int32_t>(pipe_.readInt());
  int32_t samples = static_cast<int32_t>(pipe_.readInt());

  OUTPUT_INFO info{};
  // The plug-in is always offered 16-bit stereo: 2 channels, 4 bytes per sample, matching the
  // division in requestAudio.
  info.info_flags = 3;
  info.frame_width = frameWidth_;
  info.frame_height = frameHeight_;
  info.video_rate = rate;
  info.video_scale = scale;
  info.frame_count = frames;
  // Example: 640×480 gives rows of 1920 bytes and 921600 bytes per frame.
  info.frame_bytes = static_cast<int32_t>(frameBytesOf(kFormatBgr24, frameWidth_, frameHeight_));
  info.audio_rate = audioRate;
  info.audio_channels = 2;
  info.sample_count = samples;
  info.sample_bytes = 4;
  // path outlives func_output because it is a local of this method.
  info.save_path = path.c_str();
  info.get_video = &getVideo;
  info.get_audio = &getAudio;
  info.is_abort = &isAbort;
  info.show_remaining_time = &showRemainingTime;
  info.callback_false = &callbackFalse;
  info.callback_true = &callbackTrue;
  info.get_video_ex = &getVideoEx;

  const OUTPUT_PLUGIN_TABLE& table = plugin_.table;
  // The error is cleared and current_ set before the call, so callbacks reach this client.
  // Clearing current_ afterwards makes late callbacks fail at once.
  callbackError_ = nullptr;
  current_ = this;
  int result = 0;
  try {
    if (table.func_output)
      result = invokePluginFunction("plugin.table.func_output", [&] { return table.func_output(&info); }, kOutputPlace);
  } catch (const std::exception& e) {
    System::Log::error("Exception", "%s", e.what());
    result = 0;
  }
  current_ = nullptr;

  std::exception_ptr error = callbackError_;
  callbackError_ = nullptr;
  if (error) {
    // A callback failure turns the result into 0 even when the plug-in reported success.
    result = 0;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      System::Log::error("Exception", "%s", e.what());
    }
  }
  // kEnd and the result close the nested exchange for the editor.
  pipe_.writeInt(Pipe32::kEnd);
  pipe_.writeInt(static_cast<uint32_t>(result));
  // A callback's pipe or allocation failure leaves the exchange in an unknown state: the host ends.
  if (error) std::rethrow_exception(error);
}

void* OutputPipe32Client::requestVideo(int frame, uint32_t code) {
  pipe_.writeInt(Pipe32::kGetVideo);
  pipe_.writeInt(static_cast<uint32_t>(frame));
  pipe_.writeInt(code);
  uint32_t size = pipe_.readInt();
  // Room for a whole frame of the form asked for whatever the answer, so a plug-in that reads a full frame never
  // reads past the buffer.
  uint32_t expected = std::max(size, clampToU32(frameBytesOf(code, frameWidth_, frameHeight_)));
  buffer_.reserve(expected);
  // count may be less than size when the editor sends a short block.
  uint32_t count = pipe_.readBlock(buffer_.data(), size);
  // No frame: a failure for the plug-in, never the bytes of an earlier frame.
  if (size == 0) return nullptr;
  // A short answer leaves no earlier bytes in the frame the plug-in reads.
  buffer_.zero(count, expected);
  return buffer_.data();
}

void* OutputPipe32Client::requestAudio(int start, int length, int* read) {
  pipe_.writeInt(Pipe32::kGetAudio);
  pipe_.writeInt(static_cast<uint32_t>(start));
  pipe_.writeInt(static_cast<uint32_t>(length));
  // The reply carries the sample count first, then the byte size.
  uint32_t samples = pipe_.readInt();
  uint32_t size = pipe_.readInt();
  buffer_.reserve(size);
  uint32_t count = pipe_.readBlock(buffer_.data(), size);
  buffer_.zero(count, size);
  // No more samples than the bytes hold (two 16-bit channels each).
  samples = std::min(samples, count / 4);
  if (read) *read = static_cast<int>(samples);
  return buffer_.data();
}

int OutputPipe32Client::askAbort() {
  uint32_t step = tickStep();
  // Within the same step no exchange happens and 0 (go on) is returned.
  if (step == abortStep_) return 0;
  abortStep_ = step;
  pipe_.writeInt(Pipe32::kIsAbort);
  return static_cast<int>(pipe_.readInt());
}

void OutputPipe32Client::reportProgress(int now, int total) {
  uint32_t step = tickStep();
  // A second report within one step is dropped without pipe traffic.
  if (step == progressStep_) return;
  progressStep_ = step;
  pipe_.writeInt(Pipe32::kProgress);
  pipe_.writeInt(static_cast<uint32_t>(now));
  pipe_.writeInt(static_cast<uint32_t>(total));
}

// The callbacks never let an exception into the plug-in's frames: the first failure is kept for outputFile and
// every callback after it fails at once (no frame, no samples, abort).
void* KV_LEGACY_CALL OutputPipe32Client::getVideo(int frame) { return getVideoEx(frame, 0); }

void* KV_LEGACY_CALL OutputPipe32Client::getVideoEx(int frame, uint32_t fourCC) {
  OutputPipe32Client* client = current_;
  if (!client || client->callbackError_) return nullptr;
  try {
    // An unknown fourCC maps to code 0, whose frame size is 0, so the buffer holds only what the
    // editor sends.
    return client->requestVideo(frame, formatCodeOf(fourCC));
  } catch (...) {
    client->callbackError_ = std::current_exception();
    return nullptr;
  }
}

void* KV_LEGACY_CALL OutputPipe32Client::getAudio(int start, int length, int* read) {
  OutputPipe32Client* client = current_;
  if (!client || client->callbackError_) {
    if (read) *read = 0;
    return nullptr;
  }
  try {
    return client->requestAudio(start, length, read);
  } catch (...) {
    client->callbackError_ = std::current_exception();
    if (read) *read = 0;
    return nullptr;
  }
}

int KV_LEGACY_CALL OutputPipe32Client::isAbort() {
  OutputPipe32Client* client = current_;
  // A returned 1 asks the plug-in to stop; this also happens outside an export or after an earlier
  // failure.
  if (!client || client->callbackError_) return 1;
  try {
    return client->askAbort();
  } catch (...) {
    client->callbackError_ = std::current_exception();
    return 1;
  }
}

int KV_LEGACY_CALL OutputPipe32Client::showRemainingTime(int now, int total) {
  OutputPipe32Client* client = current_;
  if (!client || client->callbackError_) return 1;
  try {
    client->reportProgress(now, total);
  } catch (...) {
    client->callbackError_ = std::current_exception();
  }
  // The result is 1 whether or not the report was sent.
  return 1;
}

// This callback always answers 0.
int KV_LEGACY_CALL OutputPipe32Client::callbackFalse() { return 0; }

int KV_LEGACY_CALL OutputPipe32Client::callbackTrue() { return 1; }

}  // namespace Plugin
