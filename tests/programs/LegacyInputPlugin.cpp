// A legacy input plug-in for the host tests ("kv_test_legacy.kvi", a 32-bit library). It serves "*.kvtl"
// files: text files of "key=value" lines describing the media to make up and how to misbehave:
//   video=rgb24|rgb32|yuy2|yc48|rgb16|none  width=  height=  frames=  rate=  scale=
//   audio=pcm16|none  channels=  samplerate=  samples=
//   crash=open|info|read_video|read_audio   fail=open|info
// Defaults: video=rgb24 width=8 height=4 frames=10 rate=30 scale=1 audio=none channels=2 samplerate=1000
// samples=2500.
// Frame n (24/32-bit bottom-up rows, BGR(A)): blue n, green x, red y (y counted from the top), alpha 255;
// YUY2: every luma n, chroma 128; YC48: every pixel y=n, cb=cr=0 (16-bit each). Sample i of channel c (16-bit
// PCM, interleaved): (i % 1000) * 32767 / 1000, negated on channel 1.
// Markers beside the library (its own path + suffix): ".handles" holds the number of open handles after every
// open and close; ".config" gets "owner=<value>" from func_config (which then sleeps 300 ms, or crashes when
// ".crashconfig" exists); ".exit" is written by func_exit. A copy whose file name contains "noconfig" has no
// func_config; one whose name contains "notable" returns no table.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hosts/input/InputPluginTable32.h"
#include "tests/programs/ProgramSupport.h"

namespace {

struct File {
  std::string video = "rgb24";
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
  LEGACY_BITMAPINFOHEADER header{};
  LEGACY_WAVEFORMATEX format{};
};

int openHandles = 0;

std::string libraryPath() { return libraryPath("kv_test_legacy.kvi"); }

void writeMarker(const char* suffix, const std::string& text) { writeMarker(libraryPath(), suffix, text); }

void countHandles(int change) {
  openHandles += change;
  writeMarker(".handles", std::to_string(openHandles));
}

int KV_LEGACY_CALL exitPlugin() {
  writeMarker(".exit", "exit");
  return 1;
}

void* KV_LEGACY_CALL openFile(const char* path) {
  auto* f = new File;
  const bool read = readSettings(path, [f](const std::string& key, const std::string& value) {
    int number = std::atoi(value.c_str());
    if (key == "video") f->video = value;
    if (key == "width") f->width = number;
    if (key == "height") f->height = number;
    if (key == "frames") f->frames = number;
    if (key == "rate") f->rate = number;
    if (key == "scale") f->scale = number;
    if (key == "audio") f->audio = value;
    if (key == "channels") f->channels = number;
    if (key == "samplerate") f->sampleRate = number;
    if (key == "samples") f->samples = number;
    if (key == "crash") f->crash = value;
    if (key == "fail") f->fail = value;
  });
  if (!read) {
    delete f;
    return nullptr;
  }
  if (f->crash == "open") crashHere();
  if (f->fail == "open") {
    delete f;
    return nullptr;
  }
  LEGACY_BITMAPINFOHEADER& b = f->header;
  b.biSize = sizeof(b);
  b.biWidth = f->width;
  b.biHeight = f->height;
  b.biPlanes = 1;
  b.biBitCount = f->video == "rgb32" ? 32 : f->video == "yuy2" || f->video == "rgb16" ? 16 : f->video == "yc48" ? 48 : 24;
  if (f->video == "yuy2") b.biCompression = kLegacyFourCCYUY2;
  if (f->video == "yc48") b.biCompression = kLegacyFourCCYC48;
  LEGACY_WAVEFORMATEX& w = f->format;
  w.wFormatTag = 1;
  w.nChannels = static_cast<uint16_t>(f->channels);
  w.nSamplesPerSec = static_cast<uint32_t>(f->sampleRate);
  w.wBitsPerSample = 16;
  w.nBlockAlign = static_cast<uint16_t>(w.nChannels * 2);
  w.nAvgBytesPerSec = w.nSamplesPerSec * w.nBlockAlign;
  countHandles(+1);
  return f;
}

int KV_LEGACY_CALL closeFile(void* handle) {
  delete static_cast<File*>(handle);
  countHandles(-1);
  return 1;
}

int KV_LEGACY_CALL infoGet(void* handle, INPUT_INFO* info) {
  auto* f = static_cast<File*>(handle);
  if (f->crash == "info") crashHere();
  if (f->fail == "info") return 0;
  if (f->video != "none") {
    info->info_flags |= 1;
    info->video_rate = f->rate;
    info->video_scale = f->scale;
    info->frame_count = f->frames;
    info->video_format = &f->header;
  }
  if (f->audio != "none") {
    info->info_flags |= 2;
    info->sample_count = f->samples;
    info->audio_format = &f->format;
  }
  return 1;
}

int KV_LEGACY_CALL readVideo(void* handle, int frame, void* buffer) {
  auto* f = static_cast<File*>(handle);
  if (f->crash == "read_video") crashHere();
  auto* out = static_cast<uint8_t*>(buffer);
  int bytes = f->header.biBitCount / 8;
  int row = (f->width * bytes + 3) & ~3;
  for (int r = 0; r < f->height; ++r) {
    uint8_t* line = out + static_cast<size_t>(r) * row;
    int y = f->height - 1 - r;  // bottom-up rows
    for (int x = 0; x < f->width; ++x) {
      if (f->video == "yuy2") {
        line[x * 2] = static_cast<uint8_t>(frame);
        line[x * 2 + 1] = 128;
      } else if (f->video == "yc48") {
        int16_t pixel[3] = {static_cast<int16_t>(frame), 0, 0};
        std::memcpy(line + x * 6, pixel, sizeof(pixel));
      } else {
        uint8_t* p = line + x * bytes;
        p[0] = static_cast<uint8_t>(frame);
        p[1] = static_cast<uint8_t>(x);
        p[2] = static_cast<uint8_t>(y);
        if (bytes == 4) p[3] = 255;
      }
    }
  }
  return row * f->height;
}

int KV_LEGACY_CALL readAudio(void* handle, int start, int length, void* buffer) {
  auto* f = static_cast<File*>(handle);
  if (f->crash == "read_audio") crashHere();
  int count = f->samples - start < length ? f->samples - start : length;
  if (count < 0) count = 0;
  auto* out = static_cast<int16_t*>(buffer);
  for (int i = 0; i < count; ++i) {
    int sample = start + i;
    auto value = static_cast<int16_t>((sample % 1000) * 32767 / 1000);
    for (int c = 0; c < f->channels; ++c) out[i * f->channels + c] = c == 1 ? static_cast<int16_t>(-value) : value;
  }
  return count;
}

int KV_LEGACY_CALL config(LEGACY_HWND owner, LEGACY_HINSTANCE) {
  std::string path = libraryPath();
  if (access((path + ".crashconfig").c_str(), F_OK) == 0) crashHere();
  writeMarker(".config", "owner=" + std::to_string(reinterpret_cast<uintptr_t>(owner)));
  usleep(300 * 1000);
  return 1;
}

INPUT_PLUGIN_TABLE table = {
    1 | 2 | 8,
    "KV Test Legacy Input",
    "Legacy test media (*.kvtl)\0*.kvtl\0All files (*.*)\0*.*\0",
    // "Test input テスト" with the Japanese in the ANSI code page.
    "Test input \x83\x65\x83\x58\x83\x67",
    nullptr,
    &exitPlugin,
    &openFile,
    &closeFile,
    &infoGet,
    &readVideo,
    &readAudio,
    nullptr,
    &config,
    {},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) INPUT_PLUGIN_TABLE* KV_LEGACY_CALL GetInputPluginTable() {
  if (libraryPath().find("notable") != std::string::npos) return nullptr;
  if (libraryPath().find("noconfig") != std::string::npos) table.func_config = nullptr;
  return &table;
}
