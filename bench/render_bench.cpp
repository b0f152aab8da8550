// Whole exports of three 1920x1080, 30 fps scenes through the output service, timed side by side in one run
// against the peer tools' null renders of the same scenes:
//  A  clipA with its sound; a 768x768 logo at the centre turning 0..359 degrees; a 96 px title at 80 % height.
//  B  A with clipB after a dissolve (frames 40 %..60 % of the length) and a blur over the base layer.
//  C  clipA under seven full-frame RGBA layers.
// Our figure is an export to the null output plug-in (kv_null_output.kvo2, next to this program), which takes
// every frame and sample and keeps none. The peers: melt with one thread per core, run as the reference script
// runs it (its scene files beside their media, a display name set, Qt offscreen), and the reference script's
// ffmpeg filter graph, both to a null output. For each side: frames per second, processor time per frame (every
// thread, the GPU driver's included) and peak memory, and for ours the movie pictures decoded per frame; then the
// peak memory of this whole program. After each export, a drag over the scene: a preview frame asked for every
// 16 ms for 3 s, each replacing the one before, the delivered ones read back as the preview does; its frames
// delivered, peak memory and movie pictures decoded per delivered frame. After each export and
// each drag, what the allocator holds (its heaps, in use and free, and the blocks mapped on their own). Once the
// timed export has ended (and the pools were given back what only frames in flight needed), what the program
// still holds: its resident memory, and the texture pool's, the upload memory's and the image cache's bytes.
// Then each scene is exported once more with GPU timestamps around every command (Gpu::Context's pass timing)
// for its GPU time by pass: per kind (clear, object draw, blur pass, conversion, read-back copy, ...) in
// milliseconds per frame and share, then the shaders that took the most. That export is not timed: the software
// driver finishes what it queued before each timestamp, which costs up to a third of a heavy scene's speed, so
// its milliseconds are larger than the timed export's but their shares hold. The drag is likewise run once more
// with the timestamps, its table per delivered frame: GPU work beyond an exported frame's is work the drag did
// for frames nobody was shown. --no-pass-times leaves both out.
//
//   render_bench [--frames N] [--work DIR] [--scripts DIR] [--scenes ABC] [--pixel-format F] [--image-cache MB]
//                [--no-peers] [--avi] [--no-pass-times] [--sampled-draws]
//     --frames   frames per scene (default 300, the whole clips)
//     --image-cache  the image cache's bound ("ImageCacheSize", default 768 MB as the setting's default)
//     --pixel-format  the working format ("PixelFormat": 10, the default, 16-bit float; 28 the faster 8-bit one)
//     --work     folder for the media and outputs (default: a new temporary folder)
//     --scripts  folder of the reference scripts (default $KV_BENCH_SCRIPTS, else ../shared/bench beside the
//                source tree)
//     --scenes   the scenes to run (default ABC)
//     --no-peers our exports alone (for profiling)
//     --avi      also export each scene once to the AVI writer and print its speed
//     --no-pass-times  no GPU time by pass
//     --sampled-draws  every object by the sampled object shader, one pass each (no exact draws, no layers drawn
//                together): the output stage's draws as they were, for comparison in one run
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "effects/blur/BokashiFilter.h"
#include "effects/media/AudioLoad.h"
#include "effects/media/ImageLoad.h"
#include "effects/media/MovieLoad.h"
#include "effects/output/BasicOutput.h"
#include "effects/text/TextInput.h"
#include "effects/transition/SceneChange.h"
#include "media/audio/XAudio2Service.h"
#include "media/decode/ImageService.h"
#include "media/draw/Direct2DService.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/FrameImage.h"
#include "media/gpu/RenderBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/av/AvSourceReader.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "plugin/input/InputService.h"
#include "plugin/output/AviFileSave.h"
#include "plugin/output/OutputService.h"
#include "render/RenderService.h"
#include "render/cache/CacheService.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/MessageLoop.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// What one side did: frames per second, processor milliseconds per frame and peak resident memory in MB; ours also
// the movie pictures decoded per frame.
struct Figures {
  double fps = 0;
  double cpuPerFrame = 0;
  double peakMb = 0;
  double decodedPerFrame = 0;
  double faultsPerFrame = 0;
};

// The page faults the process has taken (the first touch of memory fresh from the system).
long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A child program's run: whether it ended with status 0, its processor time and its peak memory.
struct ChildRun {
  bool ok = false;
  double cpuMilliseconds = 0;
  double peakMb = 0;
};

double milliseconds(const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

// A memory figure of a process's status ("VmHWM: %lf kB", "VmRSS: %lf kB") in MB; 0 when it cannot be read.
double statusMb(const char* format, const char* statusFile) {
  std::FILE* status = std::fopen(statusFile, "r");
  if (!status) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof(line), status)) {
    if (std::sscanf(line, format, &kb) == 1) break;
  }
  std::fclose(status);
  return kb / 1024.0;
}

// A process's peak resident memory in MB (since its start or the last resetPeakMemory); 0 when it cannot be read.
double peakMemoryMb(const char* statusFile = "/proc/self/status") { return statusMb("VmHWM: %lf kB", statusFile); }

// Runs a program on a fixed argument list (no shell), in folder when one is given, with the variables of extra
// added to the environment; its standard output when asked.
ChildRun run(const std::vector<std::string>& args, std::string* output = nullptr, bool quiet = false,
             const fs::path& folder = {}, const std::vector<std::string>& extra = {}) {
  ChildRun result;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  } else if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = extra;
  for (char** e = environ; *e; ++e) variables.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof(buffer))) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  if (spawned != 0) return result;
  int status = 0;
  rusage usage{};
  // The child's own peak is read from its status while it runs: the peak that wait4 reports starts from this
  // program's size, which the child shared until it started its program.
  const std::string statusFile = "/proc/" + std::to_string(pid) + "/status";
  for (;;) {
    const double peak = peakMemoryMb(statusFile.c_str());
    const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
    if (ended == pid) break;
    if (ended < 0) return result;
    result.peakMb = std::max(result.peakMb, peak);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (output) *output = text;
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  result.cpuMilliseconds = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
  return result;
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(':', start), list.size());
    const fs::path candidate = fs::path(list.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The user-interface loop the output service posts its end to: calls are queued and run by drain().
class BenchLoop : public System::MessageLoop {
 public:
  BenchLoop() { install(this); }
  ~BenchLoop() override { install(nullptr); }
  void addWaitHandle(int, std::function<void()>, Reset) override {}
  void removeWaitHandle(int) override {}
  int run() override { return 0; }
  void quit(int) override {}
  void waitDiscardingInput(const std::function<bool()>&, int, uintptr_t) override {}
  void drain() {
    std::deque<std::function<void()>> calls;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls.swap(calls_);
    }
    for (auto& call : calls) call();
  }

 protected:
  void post(std::function<void()> call) override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
  }
  bool onLoopThread() const override { return std::this_thread::get_id() == thread_; }

 private:
  std::thread::id thread_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
};

struct Services {
  Services() {
    System::Service<Setting::SettingService>::acquire();
    System::Service<Media::ImageService>::acquire();
    System::Service<Media::Direct2DService>::acquire();
    System::Service<Media::Direct3DService>::acquire();
    System::Service<Media::XAudio2Service>::acquire();
    System::Service<Resource::ResourceService>::acquire();
    System::Service<Event::EventService>::acquire();
    System::Service<Plugin::InputService>::acquire();
    System::Service<Cache::CacheService>::acquire();
    output = &System::Service<Plugin::OutputService>::acquire();
    registry = &System::Service<Effect::EffectService>::acquire();
    edit = &System::Service<Edit::EditService>::acquire();
    render = &System::Service<Render::RenderService>::acquire();
    edit->setCurrentScene(0);
  }
  ~Services() {
    render->stop();
    System::Service<Render::RenderService>::release();
    System::Service<Edit::EditService>::release();
    System::Service<Effect::EffectService>::release();
    System::Service<Plugin::OutputService>::release();
    System::Service<Cache::CacheService>::release();
    System::Service<Plugin::InputService>::release();
    System::Service<Event::EventService>::release();
    System::Service<Resource::ResourceService>::release();
    System::Service<Media::XAudio2Service>::release();
    System::Service<Media::Direct3DService>::release();
    System::Service<Media::Direct2DService>::release();
    System::Service<Media::ImageService>::release();
    System::Service<Setting::SettingService>::release();
  }
  Plugin::OutputService* output;
  Effect::EffectService* registry;
  Edit::EditService* edit;
  Render::RenderService* render;
};

// The scenes, built on the current scene with the edit model's objects.
class SceneBuilder {
 public:
  SceneBuilder(Services& services, const fs::path& media, int frames)
      : services_(services), media_(media), frames_(frames), scene_(*services.edit->currentScene) {}

  void begin() {
    scene_.clear();
    scene_.videoWidth = kWidth;
    scene_.videoHeight = kHeight;
    scene_.videoRate = 30;
    scene_.videoScale = 1;
    scene_.audioRate = 48000;
  }
  void end() {
    scene_.relayout();
    scene_.cursorFrame = 0;
  }

  // A movie object with its picture drawing; returns it so that filters can be added.
  std::shared_ptr<Edit::Object> movie(const char* file, int layer, int start, int last) {
    auto object = scene_.createObjectByName(Effect::MovieLoad::kName, layer, start, last);
    ensureDrawing(*object, L"映像再生");
    dynamic_cast<Effect::MovieLoad&>(*object->effects.front()).file.setFilePath(path(file));
    return object;
  }
  // The clip's sound as its own object.
  void sound(const char* file, int layer, int start, int last) {
    auto object = scene_.createObjectByName(Effect::AudioLoad::kName, layer, start, last);
    ensureDrawing(*object, L"音声再生");
    dynamic_cast<Effect::AudioLoad&>(*object->effects.front()).file.setFilePath(path(file));
  }
  std::shared_ptr<Edit::Object> image(const char* file, int layer) {
    auto object = scene_.createObjectByName(Effect::ImageLoad::kName, layer, 0, frames_ - 1);
    ensureDrawing(*object, L"標準描画");
    dynamic_cast<Effect::ImageLoad&>(*object->effects.front()).file.setFilePath(path(file));
    return object;
  }
  // The 512x512 logo at 768x768 in the centre, turning 0..359 degrees over the scene.
  void logo(int layer) {
    auto object = image("logo.png", layer);
    auto& drawing = dynamic_cast<Effect::BasicOutput&>(*object->effects.back());
    drawing.zoom.setValueAt(150, 0);
    drawing.rotationZ.setMovement(services_.registry->findMovement(L"直線移動").movement.get());
    drawing.rotationZ.resizeValues(2);
    drawing.rotationZ.setValueAt(0, 0);
    drawing.rotationZ.setValueAt(359, 1);
  }
  void title(int layer) {
    auto object = scene_.createObjectByName(Effect::TextInput::kName, layer, 0, frames_ - 1);
    auto& text = dynamic_cast<Effect::TextInput&>(*object->effects.front());
    text.text.text = L"Benchmark Title";
    text.font.value = text.font.options->findValue(L"DejaVu Sans");
    text.size.setValueAt(96, 0);
    text.decoration.value = 4;  // the thin outline: 3.6 px outside the glyphs at 96 px
    text.alignment.value = 4;   // centred
    dynamic_cast<Effect::BasicOutput&>(*object->effects.back()).y.setValueAt(kHeight * 0.3, 0);
  }
  void blur(Edit::Object& object) {
    // Filters follow the input and its drawing.
    auto filter = object.addEffect(Effect::BokashiFilter::kName, nullptr);
    dynamic_cast<Effect::BokashiFilter&>(*filter).range.setValueAt(30, 0);
  }
  void dissolve(int layer, int start, int last) {
    scene_.createObjectByName(Effect::SceneChange::kName, layer, start, last);
  }

 private:
  std::wstring path(const char* file) const { return System::utf8ToWide((media_ / file).string()); }
  void ensureDrawing(Edit::Object& object, const wchar_t* name) {
    if (object.effects.size() < 2) object.effects.push_back(services_.registry->createEffect(name));
  }

  Services& services_;
  fs::path media_;
  int frames_;
  Edit::Scene& scene_;
};

void buildScene(char which, Services& services, const fs::path& media, int frames) {
  SceneBuilder build(services, media, frames);
  build.begin();
  const int last = frames - 1;
  if (which == 'A') {
    build.movie("clipA.mp4", 0, 0, last);
    build.sound("clipA.mp4", 1, 0, last);
    build.logo(2);
    build.title(3);
  } else if (which == 'B') {
    // clipA up to the dissolve's start, clipB from there; the dissolve fades from A's last picture to B.
    const int start = frames * 2 / 5;
    const int length = std::max(1, frames / 5);
    build.blur(*build.movie("clipA.mp4", 0, 0, start - 1));
    build.blur(*build.movie("clipB.mp4", 0, start, last));
    build.dissolve(1, start, start + length - 1);
    build.sound("clipA.mp4", 2, 0, start + length - 1);
    build.sound("clipB.mp4", 3, start, last);
    build.logo(4);
    build.title(5);
  } else {
    build.movie("clipA.mp4", 0, 0, last);
    build.sound("clipA.mp4", 1, 0, last);
    for (int i = 1; i <= 7; ++i) build.image(("layer" + std::to_string(i) + ".png").c_str(), 1 + i);
  }
  build.end();
}

std::shared_ptr<Plugin::OutputPlugin> findPlugin(Services& services, const std::function<bool(Plugin::OutputPlugin&)>& match) {
  for (const auto& plugin : services.output->getPluginList())
    if (match(*plugin)) return plugin;
  return nullptr;
}

// Starts a new peak (the kernel's "clear_refs" value 5 resets the high-water mark to the current size).
void resetPeakMemory() {
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

// Exports the current scene with the plug-in; nothing when it failed.
std::optional<Figures> exportScene(Services& services, BenchLoop& loop, Plugin::OutputPlugin& plugin,
                                   const fs::path& file, int frames) {
  std::shared_ptr<Plugin::OutputFile> output = plugin.makeFile(System::utf8ToWide(file.string()));
  if (!output) return std::nullopt;
  resetPeakMemory();
  const uint64_t decoded = Platform::AvSourceReader::allDecodedPictures();
  const long faults = minorFaults();
  const double cpu = bench::cpuMilliseconds();
  const auto start = Clock::now();
  services.output->startExport(std::move(output));
  while (services.output->isRunning()) {
    loop.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double wall = seconds(start);
  if (services.output->lastOutcome() != Plugin::OutputService::Outcome::Completed) return std::nullopt;
  return Figures{frames / wall, (bench::cpuMilliseconds() - cpu) / frames, peakMemoryMb(),
                 double(Platform::AvSourceReader::allDecodedPictures() - decoded) / frames,
                 double(minorFaults() - faults) / frames};
}

// A drag with the preview following: a preview request every 16 ms (the newest replaces the older ones), the
// delivered frames read back. Frames delivered per second and the peak memory of the drag; the count of frames
// delivered when asked.
Figures dragPreview(Services& services, int frames, int* deliveredFrames = nullptr) {
  constexpr double kSeconds = 3.0;
  Render::RenderVideoWorker& worker = services.render->videoWorker;
  std::atomic<int> delivered{0};
  // The preview window's own copy of the frame: an 8-bit picture kept and refilled frame after frame.
  Media::FrameImage shown;
  resetPeakMemory();
  const uint64_t decoded = Platform::AvSourceReader::allDecodedPictures();
  const long faults = minorFaults();
  const double cpu = bench::cpuMilliseconds();
  const auto start = Clock::now();
  for (int i = 0; seconds(start) < kSeconds; ++i) {
    worker.requestRenderingFrame(Render::RenderTaskType::Preview, (i * 7) % frames,
                                 [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                   shown.setRenderBuffer(buffer);
                                   ++delivered;
                                 });
    std::this_thread::sleep_until(start + std::chrono::milliseconds(16 * (i + 1)));
  }
  worker.flush();
  const double wall = seconds(start);
  if (deliveredFrames) *deliveredFrames = delivered;
  const int count = std::max(delivered.load(), 1);
  return Figures{delivered / wall, (bench::cpuMilliseconds() - cpu) / count, peakMemoryMb(),
                 double(Platform::AvSourceReader::allDecodedPictures() - decoded) / count,
                 double(minorFaults() - faults) / count};
}

// The reference script's ffmpeg filter graph of the scene to a null output, limited to the frame count.
std::vector<std::string> ffmpegCommand(char which, const fs::path& media, const std::string& font, int frames) {
  const std::string logo =
      "loop=loop=-1:size=1:start=0,setpts=N/(30*TB),format=rgba,scale=768:768,rotate=a=t*PI/5:c=none:ow=hypot(iw\\,"
      "ih):oh=ow";
  const std::string title = "drawtext=fontfile=" + font +
                            ":text='Benchmark Title':fontsize=96:fontcolor=white:borderw=3:bordercolor=black:x=(w-"
                            "text_w)/2:y=h*0.8-text_h/2";
  auto in = [&](const std::string& name) { return (media / name).string(); };
  std::vector<std::string> args{"ffmpeg", "-hide_banner", "-nostats", "-nostdin", "-loglevel", "error", "-y"};
  std::string graph;
  std::vector<std::string> map;
  if (which == 'A') {
    args.insert(args.end(), {"-i", in("clipA.mp4"), "-i", in("logo.png")});
    graph = "[1:v]" + logo + "[lg];[0:v][lg]overlay=x=(W-w)/2:y=(H-h)/2:shortest=1," + title + ",format=yuv420p[v]";
    map = {"-map", "[v]", "-map", "0:a"};
  } else if (which == 'B') {
    args.insert(args.end(), {"-i", in("clipA.mp4"), "-i", in("clipB.mp4"), "-i", in("logo.png")});
    graph = "[0:v]trim=end_frame=180,setpts=PTS-STARTPTS[va];[1:v]trim=end_frame=180,setpts=PTS-STARTPTS[vb];[va][vb]"
            "xfade=transition=fade:duration=2:offset=4,gblur=sigma=10[base];[0:a]atrim=end=6,asetpts=PTS-STARTPTS[aa];"
            "[1:a]atrim=end=6,asetpts=PTS-STARTPTS[ab];[aa][ab]acrossfade=d=2[a];[2:v]" +
            logo + "[lg];[base][lg]overlay=x=(W-w)/2:y=(H-h)/2:shortest=1," + title + ",format=yuv420p[v]";
    map = {"-map", "[v]", "-map", "[a]"};
  } else {
    args.insert(args.end(), {"-i", in("clipA.mp4")});
    for (int i = 1; i <= 7; ++i) {
      args.insert(args.end(), {"-i", in("layer" + std::to_string(i) + ".png")});
      graph += "[" + std::to_string(i) + ":v]format=yuva420p,loop=loop=-1:size=1:start=0,setpts=N/(30*TB)[l" +
               std::to_string(i) + "];";
    }
    graph += "[0:v][l1]overlay=shortest=1[t1]";
    for (int i = 2; i <= 7; ++i)
      graph += ";[t" + std::to_string(i - 1) + "][l" + std::to_string(i) + "]overlay=shortest=1[t" + std::to_string(i) + "]";
    graph += ";[t7]format=yuv420p[v]";
    map = {"-map", "[v]", "-map", "0:a"};
  }
  args.insert(args.end(), {"-filter_complex", graph});
  args.insert(args.end(), map.begin(), map.end());
  args.insert(args.end(), {"-frames:v", std::to_string(frames), "-f", "null", "-"});
  return args;
}

// melt as the reference script runs it: with one thread per core (its faster setting on this machine), on the
// scene file beside the media (its paths are relative), with a display name for its Qt module, which then draws
// offscreen. The scene ends after the frame count.
std::optional<Figures> timeMelt(char which, const fs::path& work, int frames) {
  const std::string threads = "-" + std::to_string(std::max(1u, std::thread::hardware_concurrency()));
  const std::vector<std::string> command = {
      "melt", std::string("scene") + which + ".mlt", "out=" + std::to_string(frames - 1), "-consumer", "null",
      "real_time=" + threads, "terminate_on_pause=1", "mlt_image_format=yuv420p"};
  std::vector<std::string> variables = {"QT_QPA_PLATFORM=offscreen"};
  if (!std::getenv("DISPLAY")) variables.push_back("DISPLAY=:99");
  const auto start = Clock::now();
  const ChildRun result = run(command, nullptr, true, work, variables);
  if (!result.ok) return std::nullopt;
  return Figures{frames / seconds(start), result.cpuMilliseconds / frames, result.peakMb};
}

std::optional<Figures> timePeer(const std::vector<std::string>& command, int frames) {
  const auto start = Clock::now();
  const ChildRun result = run(command, nullptr, true);
  if (!result.ok) return std::nullopt;
  return Figures{frames / seconds(start), result.cpuMilliseconds / frames, result.peakMb};
}

// The kind of pass a timed command counts as: copies, clears and uploads by the command, draws and dispatches by
// the family of their shader (those of no family by their own name).
std::string passKind(const Gpu::PassTime& time) {
  if (time.kind == "read-back") return "read-back copy";
  if (time.kind != "draw" && time.kind != "dispatch") return time.kind;
  const auto starts = [&](const char* prefix) { return time.shader.rfind(prefix, 0) == 0; };
  if (starts("Object")) return "object draw";
  if (starts("BoxBlur")) return "blur pass";
  if (starts("YuvToRgb") || starts("YuvPlanesToRgb") || starts("RgbToYuv") || starts("ExpandPacked") ||
      starts("Premultiply")) {
    return "conversion";
  }
  return time.shader.empty() ? "run-time shader" : time.shader;
}

// GPU time per frame (exported or delivered) by kind of pass, then the commands (by shader) that took the most.
void printPassTimes(const std::vector<Gpu::PassTime>& times, int frames) {
  double total = 0;
  std::map<std::string, double> byKind;
  for (const Gpu::PassTime& t : times) {
    total += t.milliseconds;
    byKind[passKind(t)] += t.milliseconds;
  }
  if (total <= 0) return;
  std::vector<std::pair<std::string, double>> kinds(byKind.begin(), byKind.end());
  std::sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::printf("  GPU passes  %7.1f GPU-ms/frame:", total / frames);
  for (const auto& [kind, ms] : kinds) std::printf("  %s %.1f (%.0f %%)", kind.c_str(), ms / frames, 100 * ms / total);
  std::printf("\n");
  for (size_t i = 0; i < times.size() && i < 8; ++i) {
    const Gpu::PassTime& t = times[i];
    if (t.milliseconds < total * 0.01) break;
    std::printf("    %-28s %-9s %6.2f per frame  %7.2f ms/frame  %3.0f %%\n",
                t.shader.empty() ? "-" : t.shader.c_str(), t.kind.c_str(), double(t.count) / frames,
                t.milliseconds / frames, 100 * t.milliseconds / total);
  }
}

// What the program holds once an export has ended: resident memory and the pools' own counts, after the work the
// end queued (the pools' trim on the picture walk thread, the decoders' release on the image cache's loader).
std::string heldAfterExport(Services& services) {
  Cache::CacheService& caches = *System::Service<Cache::CacheService>::get();
  services.render->videoWorker.flush();
  caches.imageCache->store().loaderThread().flush();
  const Media::Direct3DService& d3d = *System::Service<Media::Direct3DService>::get();
  constexpr double kMb = 1 << 20;
  char text[200];
  std::snprintf(text, sizeof(text),
                "  held after the export %5.0f MB resident: texture pool %.0f MB, upload memory %.0f MB, image cache "
                "%.0f MB",
                statusMb("VmRSS: %lf kB", "/proc/self/status"), d3d.device->keptTextureBytes() / kMb, d3d.context->keptUploadBytes() / kMb,
                caches.imageCache->store().total() / kMb);
  return text;
}

// What the allocator holds now: its heaps (in use and free inside them) and the blocks mapped on their own. On the
// software driver GPU images are among them; free memory left inside the heaps is held but serves nothing.
std::string heapNow() {
  struct mallinfo2 m = mallinfo2();
  char text[160];
  constexpr double kMb = 1 << 20;
  std::snprintf(text, sizeof(text), "    allocator: heaps %.0f MB (%.0f MB in use, %.0f MB free), mapped apart %.0f MB",
                m.arena / kMb, m.uordblks / kMb, m.fordblks / kMb, m.hblkhd / kMb);
  return text;
}

std::string describe(const char* side, const std::optional<Figures>& figures) {
  char text[200];
  if (!figures) {
    std::snprintf(text, sizeof(text), "  %-9s n/a", side);
  } else {
    const int length = std::snprintf(text, sizeof(text), "  %-9s %6.1f fps  %7.1f CPU-ms/frame  %7.0f MB peak", side,
                                     figures->fps, figures->cpuPerFrame, figures->peakMb);
    if (figures->decodedPerFrame > 0)
      std::snprintf(text + length, sizeof(text) - length, "  %5.1f movie pictures decoded/frame  %6.0f page faults/frame",
                    figures->decodedPerFrame, figures->faultsPerFrame);
  }
  return text;
}

void usage() {
  std::fprintf(stderr,
               "usage: render_bench [--frames N] [--work DIR] [--scripts DIR] [--scenes ABC] [--pixel-format F] "
               "[--image-cache MB] [--no-peers] [--avi] [--no-pass-times] [--sampled-draws]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  fs::path work;
  const char* scriptsVariable = std::getenv("KV_BENCH_SCRIPTS");
  fs::path scripts = scriptsVariable && *scriptsVariable ? fs::path(scriptsVariable)
                                                         : fs::path(KV_SOURCE_DIR).parent_path() / "shared" / "bench";
  std::string scenes = "ABC";
  int pixelFormat = 10;
  int imageCacheMb = 768;
  bool avi = false;
  bool peers = true;
  bool passTimes = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (arg == "--work" && i + 1 < argc) {
      work = argv[++i];
    } else if (arg == "--scripts" && i + 1 < argc) {
      scripts = argv[++i];
    } else if (arg == "--scenes" && i + 1 < argc) {
      scenes = argv[++i];
    } else if (arg == "--pixel-format" && i + 1 < argc) {
      pixelFormat = std::atoi(argv[++i]);
    } else if (arg == "--image-cache" && i + 1 < argc) {
      imageCacheMb = std::atoi(argv[++i]);
    } else if (arg == "--no-peers") {
      peers = false;
    } else if (arg == "--avi") {
      avi = true;
    } else if (arg == "--no-pass-times") {
      passTimes = false;
    } else if (arg == "--sampled-draws") {
      Effect::OutputShaderEffect::alignedDrawing = false;
    } else {
      usage();
    }
  }
  if (frames < 10 || frames > 300) {
    std::fprintf(stderr, "render_bench: --frames must be 10 to 300 (the clips are 300 frames long)\n");
    return 2;
  }
  if (scenes.empty() || scenes.find_first_not_of("ABC") != std::string::npos) usage();
  if (!fs::exists(scripts / "make_media.sh")) {
    std::fprintf(stderr, "render_bench: no make_media.sh in %s (give the folder with --scripts)\n", scripts.c_str());
    return 2;
  }
  std::error_code error;
  if (work.empty()) {
    char pattern[] = "/tmp/kv_render_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
      std::perror("render_bench: mkdtemp");
      return 1;
    }
    work = pattern;
  }
  fs::create_directories(work, error);
  work = fs::absolute(work);
  const fs::path media = work / "media";
  if (!fs::exists(media / "layer7.png")) {
    std::printf("making the media in %s\n", media.c_str());
    std::fflush(stdout);
    if (!run({"sh", (scripts / "make_media.sh").string(), media.string()}, nullptr, true).ok) {
      std::fprintf(stderr, "render_bench: %s could not make the media\n", (scripts / "make_media.sh").c_str());
      return 1;
    }
  }
  // The peers' scene files name their media relative to themselves: they sit beside the media folder.
  for (char which : {'A', 'B', 'C'}) {
    const std::string name = std::string("scene") + which + ".mlt";
    fs::copy_file(scripts / name, work / name, fs::copy_options::overwrite_existing, error);
  }

  const fs::path data = work / "appdata";
  fs::create_directories(data / "Plugin", error);
  // The working format is a system setting: the data folder's "system.conf" overrides the installed one.
  if (std::FILE* settings = std::fopen((data / "system.conf").c_str(), "w")) {
    std::fprintf(settings, "[Config]\nPixelFormat=%d\n", pixelFormat);
    std::fclose(settings);
  }
  setenv("KORVANE2_APPDATA", data.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The null output plug-in is built next to this program; the output service loads it from %Plugin%.
  const fs::path self = fs::read_symlink("/proc/self/exe", error).parent_path();
  const fs::path nullPlugin = self / "kv_null_output.kvo2";
  const fs::path installed = System::wideToUtf8(System::FileName::getExpandedPath(L"%Plugin%"));
  fs::create_directories(installed, error);
  fs::copy_file(nullPlugin, installed / nullPlugin.filename(), fs::copy_options::overwrite_existing, error);
  if (error) {
    std::fprintf(stderr, "render_bench: %s: %s\n", nullPlugin.c_str(), error.message().c_str());
    return 1;
  }

  std::string font;
  run({"fc-match", "-f", "%{file}", "DejaVu Sans"}, &font);
  const bool haveMelt = peers && onPath("melt");
  const bool haveFfmpeg = peers && onPath("ffmpeg");
  if (peers && !haveMelt) std::printf("melt: not installed\n");

  BenchLoop loop;
  Effect::EffectCatalogue::install();
  Services services;
  auto nullOutput = findPlugin(services, [](Plugin::OutputPlugin& p) { return p.name == L"Null出力"; });
  auto aviOutput =
      findPlugin(services, [](Plugin::OutputPlugin& p) { return dynamic_cast<Plugin::AviFileSave*>(&p) != nullptr; });
  if (!nullOutput) {
    std::fprintf(stderr, "render_bench: the null output plug-in did not load from %s\n", installed.c_str());
    return 1;
  }
  // Set on every run: the setting is stored in the work folder's data and would otherwise carry over.
  System::Service<Cache::CacheService>::get()->imageCache->setCacheSize(imageCacheMb);
  std::printf("%d frames per scene, 1920x1080 30 fps, working format %d, image cache %d MB, %u cores, work folder %s\n",
              frames, System::Service<Media::Direct3DService>::get()->pixelFormat, imageCacheMb,
              std::thread::hardware_concurrency(), work.c_str());
  std::fflush(stdout);

  Gpu::Context& gpu = *System::Service<Media::Direct3DService>::get()->context;
  if (passTimes && !gpu.setPassTiming(true)) {
    std::printf("GPU pass times: the device has no timestamps\n");
    passTimes = false;
  }
  gpu.setPassTiming(false);

  int failures = 0;
  double runPeak = 0;
  for (char which : scenes) {
    buildScene(which, services, media, frames);
    const fs::path nullFile = work / (std::string("scene") + which + ".null");
    const std::optional<Figures> ours = exportScene(services, loop, *nullOutput, nullFile, frames);
    std::optional<Figures> melt, ffmpeg;
    if (haveMelt) melt = timeMelt(which, work, frames);
    if (haveFfmpeg) ffmpeg = timePeer(ffmpegCommand(which, media, font, frames), frames);
    if (!ours) {
      std::printf("scene %c: export failed\n", which);
      ++failures;
      continue;
    }
    runPeak = std::max(runPeak, ours->peakMb);
    std::string ratios;
    char text[96];
    if (ffmpeg) {
      std::snprintf(text, sizeof(text), "  %.2fx ffmpeg", ours->fps / ffmpeg->fps);
      ratios += text;
    }
    if (melt) {
      std::snprintf(text, sizeof(text), "  %.2fx melt", ours->fps / melt->fps);
      ratios += text;
    }
    std::printf("scene %c:%s\n%s\n", which, ratios.c_str(), describe("korvane2", ours).c_str());
    std::printf("%s\n", heapNow().c_str());
    std::printf("%s\n", heldAfterExport(services).c_str());
    if (peers) std::printf("%s\n%s\n", describe("ffmpeg", ffmpeg).c_str(), describe("melt", melt).c_str());
    if (passTimes) {
      gpu.setPassTiming(true);
      gpu.takePassTimes();  // what ran before this export
      const std::optional<Figures> timed = exportScene(services, loop, *nullOutput, nullFile, frames);
      const std::vector<Gpu::PassTime> exportTimes = gpu.takePassTimes();
      gpu.setPassTiming(false);
      if (timed) {
        runPeak = std::max(runPeak, timed->peakMb);
        std::printf("  with GPU timestamps %.1f fps:\n", timed->fps);
        printPassTimes(exportTimes, frames);
      }
    }
    const Figures drag = dragPreview(services, frames);
    runPeak = std::max(runPeak, drag.peakMb);
    std::printf("%s  (a drag: a preview asked for every 16 ms, frames delivered)\n", describe("preview", drag).c_str());
    std::printf("%s\n", heapNow().c_str());
    if (passTimes) {
      gpu.setPassTiming(true);
      gpu.takePassTimes();
      int delivered = 0;
      const Figures timed = dragPreview(services, frames, &delivered);
      const std::vector<Gpu::PassTime> dragTimes = gpu.takePassTimes();
      gpu.setPassTiming(false);
      std::printf("  drag with GPU timestamps %.1f fps (%d frames delivered), per delivered frame:\n", timed.fps,
                  delivered);
      if (delivered > 0) printPassTimes(dragTimes, delivered);
    }
    if (avi && aviOutput) {
      const fs::path file = work / (std::string("scene") + which + ".avi");
      const std::optional<Figures> written = exportScene(services, loop, *aviOutput, file, frames);
      if (written) {
        std::printf("%s\n", describe("AVI", written).c_str());
      } else {
        std::printf("  AVI export failed\n");
      }
      fs::remove(file, error);
    }
    std::fflush(stdout);
  }
  // Each export's peak starts afresh, so the largest of them is the run's.
  std::printf("korvane2 peak memory of the run: %.0f MB\n", runPeak);
  std::printf("render_bench: done\n");
  return failures == 0 ? 0 : 1;
}
