// A legacy output plug-in for the host tests ("kv_test_legacy.kvo", a 32-bit library). func_output writes what
// it receives to the save path:
//   "info W H RATE SCALE FRAMES FRAME_BYTES AUDIO_RATE CHANNELS SAMPLES SAMPLE_BYTES\n"
//   per frame f: is_abort() first (non-zero: "end 1\n", the result 0); then the frame ("frame f SIZE\n" and
//     SIZE raw bytes, or "frame f null\n"); then show_remaining_time(f + 1, FRAMES);
//   audio in chunks of AUDIO_RATE samples: get_audio(start, length, &read) -> "audio START READ\n" and
//     READ * SAMPLE_BYTES raw bytes (null: "audio START null\n");
//   "end 0\n", the result 1.
// Modes by the save path's file name: "yuy2", "yc48", "rgba", "ex0" take the frames by get_video_ex with
// 'YUY2' (W*2*H bytes), 'YC48' (W*6*H), 'RGBA' and 0 (FRAME_BYTES); the default is get_video. "crash": a null
// write at the start. "slow": 50 ms per frame. "spin": before the frames, 1000 calls each of is_abort and
// show_remaining_time, then "spin ABORTS NOT_ONE\n" (calls that answered non-zero, calls that did not return 1).
// func_init writes the marker "<library path>.init" (or crashes when "<library path>.crashinit" exists); func_config writes "<library path>.config" holding
// "owner=<value>" and sleeps 300 ms. A copy whose file name contains "noconfig" has no func_config;
// one whose name contains "notable" returns no table.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "hosts/output/OutputPluginTable32.h"
#include "tests/programs/ProgramSupport.h"

namespace {

std::string libraryPath() { return libraryPath("kv_test_legacy.kvo"); }

void writeMarker(const char* suffix, const std::string& text) { writeMarker(libraryPath(), suffix, text); }

int KV_LEGACY_CALL initPlugin() {
  if (access((libraryPath() + ".crashinit").c_str(), F_OK) == 0) crashHere();
  writeMarker(".init", "init");
  return 1;
}

int KV_LEGACY_CALL output(OUTPUT_INFO* oi) {
  std::string path = oi->save_path;
  std::string name = path.substr(path.rfind('/') + 1);
  auto has = [&](const char* mode) { return name.find(mode) != std::string::npos; };
  if (has("crash")) crashHere();
  FILE* file = std::fopen(oi->save_path, "wb");
  if (!file) return 0;

  std::fprintf(file, "info %d %d %d %d %d %d %d %d %d %d\n", oi->frame_width, oi->frame_height, oi->video_rate,
               oi->video_scale, oi->frame_count, oi->frame_bytes, oi->audio_rate, oi->audio_channels, oi->sample_count,
               oi->sample_bytes);
  if (has("spin")) {
    int aborts = 0, notOne = 0;
    for (int i = 0; i < 1000; ++i) {
      if (oi->is_abort()) ++aborts;
      if (oi->show_remaining_time(i, 1000) != 1) ++notOne;
    }
    std::fprintf(file, "spin %d %d\n", aborts, notOne);
  }

  uint32_t fourCC = 0;
  int frameBytes = oi->frame_bytes;
  bool extended = true;
  if (has("yuy2")) {
    fourCC = kLegacyFourCCYUY2;
    frameBytes = oi->frame_width * 2 * oi->frame_height;
  } else if (has("yc48")) {
    fourCC = kLegacyFourCCYC48;
    frameBytes = oi->frame_width * 6 * oi->frame_height;
  } else if (has("rgba")) {
    fourCC = legacyFourCC('R', 'G', 'B', 'A');
  } else if (!has("ex0")) {
    extended = false;
  }

  for (int f = 0; f < oi->frame_count; ++f) {
    if (oi->is_abort()) {
      std::fputs("end 1\n", file);
      std::fclose(file);
      return 0;
    }
    void* frame = extended ? oi->get_video_ex(f, fourCC) : oi->get_video(f);
    if (frame) {
      std::fprintf(file, "frame %d %d\n", f, frameBytes);
      std::fwrite(frame, 1, static_cast<size_t>(frameBytes), file);
    } else {
      std::fprintf(file, "frame %d null\n", f);
    }
    oi->show_remaining_time(f + 1, oi->frame_count);
    if (has("slow")) usleep(50 * 1000);
  }

  for (int start = 0; oi->audio_rate > 0 && start < oi->sample_count; start += oi->audio_rate) {
    int length = oi->sample_count - start < oi->audio_rate ? oi->sample_count - start : oi->audio_rate;
    int read = -1;
    void* samples = oi->get_audio(start, length, &read);
    if (samples) {
      std::fprintf(file, "audio %d %d\n", start, read);
      std::fwrite(samples, 1, static_cast<size_t>(read) * static_cast<size_t>(oi->sample_bytes), file);
    } else {
      std::fprintf(file, "audio %d null\n", start);
    }
  }
  std::fputs("end 0\n", file);
  std::fclose(file);
  return 1;
}

int KV_LEGACY_CALL config(LEGACY_HWND owner, LEGACY_HINSTANCE) {
  std::string path = libraryPath();
  if (access((path + ".crashconfig").c_str(), F_OK) == 0) crashHere();
  writeMarker(".config", "owner=" + std::to_string(reinterpret_cast<uintptr_t>(owner)));
  usleep(300 * 1000);
  return 1;
}

OUTPUT_PLUGIN_TABLE table = {
    0,
    "KV Test Legacy Output",
    "Legacy test output (*.kvtout)\0*.kvtout\0",
    "Test output 1.0",
    &initPlugin,
    nullptr,
    &output,
    &config,
    {},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) OUTPUT_PLUGIN_TABLE* KV_LEGACY_CALL GetOutputPluginTable() {
  if (libraryPath().find("notable") != std::string::npos) return nullptr;
  if (libraryPath().find("noconfig") != std::string::npos) table.func_config = nullptr;
  return &table;
}
