// A native input plug-in for the tests ("kv_test_input_plugin.kvi2"). It serves "*.kvt" files: small text files
// of "key=value" lines that describe the media to make up and how to misbehave:
//   video=rgb32|rgb24|yuy2|pa64|hf64|yc48|rgb16|none  width=  height=  frames=  rate=  scale=
//   audio=pcm8|pcm16|pcm24|pcm32|float|float64|adpcm|none  channels=  samplerate=  samples=
//   bits=<valid bits of each sample>  container=<bytes of each sample's container> (block align: channels times it)
//   levels=<per channel, comma-separated>
//   crash=open|info|read_video|read_audio   fail=read_video (writes no frame, returns 0)
//   crashfrom=<sample> (reads from there on crash)
//   result=<what func_read_video returns after writing the frame> (default: the bytes written)
//   hold=<named pipe> (open reads the pipe to its end before it goes on: the test holds the open there)
// Frame n's pixels: blue n, green x, red y (YUY2: every luma n; PA64, HF64, YC48: the first value n). Sample i of
// channel c: (i % 1000) / 1000 times the channel's level (default 1, and -1 on channel 1); integer PCM takes it
// times the largest value of its valid bits, truncated (8-bit: unsigned, 128 added), in the top bits of its
// container.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/input/InputPluginTable.h"
#include "tests/programs/ProgramSupport.h"

namespace {

struct Handle {
  std::string video = "rgb32";
  int width = 8;
  int height = 4;
  int frames = 10;
  int rate = 30;
  int scale = 1;
  std::string audio = "none";
  int channels = 2;
  int sampleRate = 1000;
  int samples = 2500;
  std::string crash;
  std::string fail;
  std::string hold;
  int crashFrom = -1;
  int bits = 0;       // 0: the format's own
  int container = 0;  // 0: the bits' own bytes
  std::vector<float> levels;
  bool customResult = false;
  int32_t result = 0;
  Media::BitmapInfoHeader header{};
  Media::WaveFormatEx format{};
  Handle* nextStranded = nullptr;
};

// A crash in open strands the handle made for it: listed here, with the library held loaded, it stays
// reachable, so the leak checker does not report it as a block of an unloaded module that no suppression could
// name. A plain list: a container's destructor would free it before the leak check at exit.
Handle* volatile stranded = nullptr;  // volatile: the stores before the crash are the point

void strandAndCrash(Handle* h) {
  h->nextStranded = stranded;
  stranded = h;
  dlopen(libraryPath("").c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  crashHere();
}

void* open(const char16_t* path) {
  auto* h = new Handle;
  const bool read = readSettings(utf16ToUtf8(path).c_str(), [h](const std::string& key, const std::string& value) {
    const int number = std::atoi(value.c_str());
    if (key == "video") h->video = value;
    if (key == "width") h->width = number;
    if (key == "height") h->height = number;
    if (key == "frames") h->frames = number;
    if (key == "rate") h->rate = number;
    if (key == "scale") h->scale = number;
    if (key == "audio") h->audio = value;
    if (key == "channels") h->channels = number;
    if (key == "samplerate") h->sampleRate = number;
    if (key == "samples") h->samples = number;
    if (key == "crash") h->crash = value;
    if (key == "fail") h->fail = value;
    if (key == "hold") h->hold = value;
    if (key == "crashfrom") h->crashFrom = number;
    if (key == "bits") h->bits = number;
    if (key == "container") h->container = number;
    if (key == "result") {
      h->customResult = true;
      h->result = number;
    }
    if (key == "levels") {
      for (size_t at = 0; at < value.size();) {
        h->levels.push_back(std::strtof(value.c_str() + at, nullptr));
        const size_t comma = value.find(',', at);
        at = comma == std::string::npos ? value.size() : comma + 1;
      }
    }
  });
  if (!read) {
    delete h;
    return nullptr;
  }
  if (h->crash == "open") strandAndCrash(h);
  if (!h->hold.empty()) {
    const int pipe = ::open(h->hold.c_str(), O_RDONLY);
    char byte = 0;
    while (pipe >= 0 && ::read(pipe, &byte, 1) > 0) {
    }
    if (pipe >= 0) ::close(pipe);
  }
  Media::BitmapInfoHeader& b = h->header;
  b.biSize = 40;
  b.biWidth = h->width;
  b.biHeight = h->height;
  b.biPlanes = 1;
  if (h->video == "rgb32") b.biBitCount = 32;
  if (h->video == "rgb24") b.biBitCount = 24;
  if (h->video == "rgb16") b.biBitCount = 16;
  if (h->video == "yuy2") {
    b.biBitCount = 16;
    b.biCompression = Media::fourCC('Y', 'U', 'Y', '2');
  }
  if (h->video == "pa64" || h->video == "hf64") {
    b.biBitCount = 64;
    b.biCompression = h->video == "pa64" ? Media::fourCC('P', 'A', '6', '4') : Media::fourCC('H', 'F', '6', '4');
  }
  if (h->video == "yc48") {
    b.biBitCount = 48;
    b.biCompression = Media::fourCC('Y', 'C', '4', '8');
  }
  Media::WaveFormatEx& w = h->format;
  const bool ieee = h->audio == "float" || h->audio == "float64";
  w.formatTag = ieee ? 3 : h->audio == "adpcm" ? 2 : 1;
  w.channels = static_cast<uint16_t>(h->channels);
  w.samplesPerSec = static_cast<uint32_t>(h->sampleRate);
  w.bitsPerSample = h->audio == "pcm8"      ? 8
                    : h->audio == "pcm24"   ? 24
                    : h->audio == "pcm32"   ? 32
                    : h->audio == "float"   ? 32
                    : h->audio == "float64" ? 64
                                            : 16;
  const int container = h->container != 0 ? h->container : (w.bitsPerSample + 7) / 8;
  if (h->bits != 0) w.bitsPerSample = static_cast<uint16_t>(h->bits);
  w.blockAlign = static_cast<uint16_t>(w.channels * container);
  w.avgBytesPerSec = w.samplesPerSec * w.blockAlign;
  return h;
}

bool close(void* handle) {
  delete static_cast<Handle*>(handle);
  return true;
}

bool infoGet(void* handle, INPUT_INFO* info) {
  auto* h = static_cast<Handle*>(handle);
  if (h->crash == "info") crashHere();
  if (h->video != "none") {
    info->infoFlags |= 1;
    info->frameRate = h->rate;
    info->frameScale = h->scale;
    info->frameCount = h->frames;
    info->videoFormat = &h->header;
    info->videoFormatSize = sizeof(h->header);
  }
  if (h->audio != "none") {
    info->infoFlags |= 2;
    info->audioSampleCount = h->samples;
    info->audioFormat = &h->format;
    info->audioFormatSize = sizeof(h->format);
  }
  return true;
}

int32_t readVideo(void* handle, int32_t frame, void* buffer) {
  auto* h = static_cast<Handle*>(handle);
  if (h->crash == "read_video") crashHere();
  if (h->fail == "read_video") return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  const int bytes = h->header.biBitCount / 8;
  const int row = (h->width * bytes + 3) & ~3;
  for (int y = 0; y < h->height; ++y) {
    if (h->video == "yuy2") {
      uint8_t* line = out + static_cast<size_t>(y) * row;  // YUY2 rows run top-down
      for (int x = 0; x < h->width; ++x) {
        line[x * 2] = static_cast<uint8_t>(frame);
        line[x * 2 + 1] = 128;
      }
      continue;
    }
    if (h->header.biCompression != 0) {
      uint8_t* line = out + static_cast<size_t>(y) * row;  // so do the 48- and 64-bit ones
      std::memset(line, 0, static_cast<size_t>(row));
      for (int x = 0; x < h->width; ++x) line[x * bytes] = static_cast<uint8_t>(frame);
      continue;
    }
    uint8_t* line = out + static_cast<size_t>(h->height - 1 - y) * row;  // bottom-up
    for (int x = 0; x < h->width; ++x) {
      uint8_t* p = line + x * bytes;
      p[0] = static_cast<uint8_t>(frame);
      p[1] = static_cast<uint8_t>(x);
      p[2] = static_cast<uint8_t>(y);
      if (bytes == 4) p[3] = 255;
    }
  }
  return h->customResult ? h->result : row * h->height;
}

int32_t readAudio(void* handle, int32_t start, int32_t length, void* buffer) {
  auto* h = static_cast<Handle*>(handle);
  if (h->crash == "read_audio" || (h->crashFrom >= 0 && start >= h->crashFrom)) crashHere();
  const int bytes = h->channels > 0 ? h->format.blockAlign / h->channels : 0;
  const int bits = h->format.bitsPerSample;
  int32_t count = 0;
  for (int32_t i = 0; i < length && start + i < h->samples; ++i, ++count) {
    const float value = static_cast<float>((start + i) % 1000) / 1000.0f;
    for (int c = 0; c < h->channels; ++c) {
      const float level = static_cast<size_t>(c) < h->levels.size() ? h->levels[static_cast<size_t>(c)]
                          : c == 1                                   ? -1.0f
                                                                     : 1.0f;
      const double v = static_cast<double>(value * level);
      uint8_t* out = static_cast<uint8_t*>(buffer) + (static_cast<size_t>(i) * h->channels + c) * bytes;
      if (h->audio == "float") {
        const float f = static_cast<float>(v);
        std::memcpy(out, &f, 4);
      } else if (h->audio == "float64") {
        std::memcpy(out, &v, 8);
      } else if (bytes == 1) {
        out[0] = static_cast<uint8_t>(128 + static_cast<int>(v * 127));
      } else {
        // Little-endian integer of the container's width, the sample in its top bits.
        const int64_t n = static_cast<int64_t>(v * static_cast<double>((int64_t{1} << (bits - 1)) - 1));
        const uint64_t stored = static_cast<uint64_t>(n) << std::max(bytes * 8 - bits, 0);
        for (int b = 0; b < bytes; ++b) out[b] = static_cast<uint8_t>(stored >> (8 * b));
      }
    }
  }
  return count;
}

const char16_t kName[] = u"Test Input Plugin";
const char16_t kFilter[] = u"TestFile (*.kvt)\0*.kvt\0";
const char16_t kAbout[] = u"made up media for the tests";

INPUT_PLUGIN_TABLE table = {
    INPUT_PLUGIN_TABLE::kReadsVideo | INPUT_PLUGIN_TABLE::kReadsAudio,
    0,
    kName,
    kFilter,
    kAbout,
    &open,
    &close,
    &infoGet,
    &readVideo,
    &readAudio,
    nullptr,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) INPUT_PLUGIN_TABLE* GetInputPluginTable() { return &table; }
