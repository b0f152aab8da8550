// A native input plug-in for the tests ("kv_test_input_plugin.kvi2"). It serves "*.kvt" files: small text files
// of "key=value" lines that describe the media to make up and how to misbehave:
//   video=rgb32|rgb24|yuy2|rgb16|none  width=  height=  frames=  rate=  scale=
//   audio=pcm16|float|adpcm|none  channels=  samplerate=  samples=
//   crash=open|info|read_video|read_audio   fail=read_video   crashfrom=<sample> (reads from there on crash)
// Frame n's pixels: blue n, green x, red y (YUY2: every luma n). Sample i of channel c: (i % 1000) / 1000,
// negated on channel 1 (16-bit: times 32767).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
  int crashFrom = -1;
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
    if (key == "crashfrom") h->crashFrom = number;
  });
  if (!read) {
    delete h;
    return nullptr;
  }
  if (h->crash == "open") strandAndCrash(h);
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
  Media::WaveFormatEx& w = h->format;
  w.formatTag = h->audio == "float" ? 3 : h->audio == "adpcm" ? 2 : 1;
  w.channels = static_cast<uint16_t>(h->channels);
  w.samplesPerSec = static_cast<uint32_t>(h->sampleRate);
  w.bitsPerSample = h->audio == "float" ? 32 : 16;
  w.blockAlign = static_cast<uint16_t>(w.channels * w.bitsPerSample / 8);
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
    uint8_t* line = out + static_cast<size_t>(h->height - 1 - y) * row;  // bottom-up
    for (int x = 0; x < h->width; ++x) {
      uint8_t* p = line + x * bytes;
      p[0] = static_cast<uint8_t>(frame);
      p[1] = static_cast<uint8_t>(x);
      p[2] = static_cast<uint8_t>(y);
      if (bytes == 4) p[3] = 255;
    }
  }
  return row * h->height;
}

int32_t readAudio(void* handle, int32_t start, int32_t length, void* buffer) {
  auto* h = static_cast<Handle*>(handle);
  if (h->crash == "read_audio" || (h->crashFrom >= 0 && start >= h->crashFrom)) crashHere();
  int32_t count = 0;
  for (int32_t i = 0; i < length && start + i < h->samples; ++i, ++count) {
    const float value = static_cast<float>((start + i) % 1000) / 1000.0f;
    for (int c = 0; c < h->channels; ++c) {
      const float v = c == 1 ? -value : value;
      if (h->audio == "float") {
        static_cast<float*>(buffer)[i * h->channels + c] = v;
      } else {
        static_cast<int16_t*>(buffer)[i * h->channels + c] = static_cast<int16_t>(v * 32767.0f);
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
