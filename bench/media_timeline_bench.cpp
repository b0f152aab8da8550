// Media on the timeline, two measurements in one run:
//  1. Decode and place: a 1920x1080 H.264 clip (10 s, 30 fps) as a movie object. Frames per second of
//     - the ffmpeg tool decoding it to nothing ("-f null -"), its own wall time;
//     - the input service's reader alone, frame 0 to the last in order (the playback order: no re-seek per frame);
//     - the movie object through the image cache and the render walk (pre-input on the walk thread, decode on the
//       cache's loader, upload and drawing into the frame), one frame request after the other.
//  2. Playback: a 1280x720, 30 fps scene of one movie with sound played through the preview player for 10 s, the
//     12 ms tick on a poll loop and the sound through SDL's dummy driver: frames shown, frames skipped and the
//     largest lateness of a shown frame.
// The clips are made once with the ffmpeg tool (KV_BENCH_MEDIA names a folder to keep them in; default /tmp).
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bench/BenchMedia.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "effects/media/MovieLoad.h"
#include "media/audio/XAudio2Service.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ImageBuffer.h"
#include "platform/gpu/Context.h"
#include "media/resource/ResourceService.h"
#include "plugin/input/InputFile.h"
#include "plugin/input/InputService.h"
#include "render/RenderService.h"
#include "render/cache/CacheService.h"
#include "render/player/PlayerService.h"
#include "system/EventService.h"
#include "system/MessageLoop.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The user-interface loop for the player: wait handles and posted calls, on this thread.
class PollLoop : public System::MessageLoop {
 public:
  PollLoop() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) { install(this); }
  ~PollLoop() override {
    install(nullptr);
    close(wake_);
  }
  void addWaitHandle(int handle, std::function<void()> callback, Reset reset) override {
    handles_[handle] = {std::move(callback), reset};
  }
  void removeWaitHandle(int handle) override { handles_.erase(handle); }
  int run() override {
    running_ = true;
    while (running_) {
      std::vector<pollfd> fds{{wake_, POLLIN, 0}};
      for (const auto& [fd, entry] : handles_) fds.push_back({fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), 100) <= 0) continue;
      uint64_t count;
      if (fds[0].revents & POLLIN) {
        (void)!read(wake_, &count, sizeof(count));
        std::deque<std::function<void()>> calls;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          calls.swap(calls_);
        }
        for (auto& call : calls) call();
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        auto found = handles_.find(fds[i].fd);
        if (found == handles_.end()) continue;
        if (found->second.reset == Reset::Counter) (void)!read(fds[i].fd, &count, sizeof(count));
        std::function<void()> callback = found->second.callback;
        callback();
      }
    }
    return 0;
  }
  void quit(int) override { running_ = false; }
  void waitDiscardingInput(const std::function<bool()>&, int, uintptr_t) override {}

 protected:
  void post(std::function<void()> call) override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof(one));
  }
  bool onLoopThread() const override { return true; }

 private:
  struct Entry {
    std::function<void()> callback;
    Reset reset;
  };
  int wake_;
  bool running_ = false;
  std::map<int, Entry> handles_;
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
};

struct Services {
  Services() {
    System::Service<Setting::SettingService>::acquire();
    System::Service<Media::Direct3DService>::acquire();
    System::Service<Media::XAudio2Service>::acquire();
    System::Service<Resource::ResourceService>::acquire();
    System::Service<Event::EventService>::acquire();
    input = &System::Service<Plugin::InputService>::acquire();
    System::Service<Cache::CacheService>::acquire();
    registry = &System::Service<Effect::EffectService>::acquire();
    edit = &System::Service<Edit::EditService>::acquire();
    render = &System::Service<Render::RenderService>::acquire();
    player = &System::Service<Render::PlayerService>::acquire();
    edit->setCurrentScene(0);
  }
  ~Services() {
    player->stop();
    render->stop();
    System::Service<Render::PlayerService>::release();
    System::Service<Render::RenderService>::release();
    System::Service<Edit::EditService>::release();
    System::Service<Effect::EffectService>::release();
    System::Service<Cache::CacheService>::release();
    System::Service<Plugin::InputService>::release();
    System::Service<Event::EventService>::release();
    System::Service<Resource::ResourceService>::release();
    System::Service<Media::XAudio2Service>::release();
    System::Service<Media::Direct3DService>::release();
    System::Service<Setting::SettingService>::release();
  }
  Plugin::InputService* input;
  Effect::EffectService* registry;
  Edit::EditService* edit;
  Render::RenderService* render;
  Render::PlayerService* player;
};

// The current scene with one movie object of the clip over the whole scene.
void makeScene(Services& services, const std::string& path, int width, int height, int frames) {
  Edit::Scene& scene = *services.edit->currentScene;
  scene.clear();
  scene.videoWidth = width;
  scene.videoHeight = height;
  scene.videoRate = 30;
  scene.videoScale = 1;
  scene.audioRate = 48000;
  std::shared_ptr<Edit::Object> object = scene.createObjectByName(Effect::MovieLoad::kName, 0, 0, frames - 1);
  object->effects.push_back(services.registry->createEffect(L"映像再生"));
  dynamic_cast<Effect::MovieLoad&>(*object->effects.front()).file.setFilePath(System::utf8ToWide(path));
  scene.relayout();
  scene.cursorFrame = 0;
}

void decodeAndPlace(Services& services) {
  const std::string path = bench::clip(1920, 1080);
  constexpr int kFrames = 300;
  std::printf("decode and place: %s, 1920x1080 H.264, %d frames\n", path.c_str(), kFrames);

  auto start = Clock::now();
  bench::runFfmpeg({"-i", path, "-an", "-f", "null", "-"});
  const double tool = kFrames / secondsSince(start);

  // The reader alone, in playback order (a fresh open, as the cache's loader has it).
  services.input->clearFileCache();
  std::shared_ptr<Plugin::InputFile> file = services.input->getInputFile(System::utf8ToWide(path), 1);
  if (!file || file->frameCount < kFrames) {
    std::fprintf(stderr, "the clip does not open\n");
    std::exit(1);
  }
  start = Clock::now();
  for (int n = 0; n < kFrames; ++n) {
    if (!file->readVideo(n)) std::abort();
  }
  const double reader = kFrames / secondsSince(start);
  file.reset();
  services.input->clearFileCache();
  if (Cache::CacheService* caches = Cache::CacheService::instance()) caches->discard();

  // Through the image cache and the walk.
  makeScene(services, path, 1920, 1080, kFrames);
  start = Clock::now();
  for (int n = 0; n < kFrames; ++n) {
    std::promise<void> done;
    services.render->videoWorker.requestRenderingFrame(Render::RenderTaskType::OneOff, n,
                                                       [&](int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                                         done.set_value();
                                                       });
    done.get_future().wait();
  }
  // A request is answered once its commands are recorded: the GPU's queue may still be drawing them.
  System::Service<Media::Direct3DService>::get()->context->finish();
  const double placed = kFrames / secondsSince(start);
  std::printf("%-44s %8.1f fps\n", "ffmpeg -i clip -f null - (its wall time)", tool);
  std::printf("%-44s %8.1f fps  (%.2fx the tool)\n", "input service reader, frames in order", reader, reader / tool);
  std::printf("%-44s %8.1f fps  (%.2fx the tool)\n", "movie object: cache + walk + GPU (finished)", placed,
              placed / tool);
}

void playback(Services& services) {
  const std::string path = bench::clip(1280, 720);
  constexpr int kFrames = 300;
  makeScene(services, path, 1280, 720, kFrames);
  Render::PlayerService& player = *services.player;
  Event::EventService& events = *System::Service<Event::EventService>::get();
  int listened = 0;
  events.renderFrameListeners.push_back([&](Render::RenderTaskType, int) { ++listened; });
  PollLoop loop;
  events.playStateListeners.push_back([&](bool playing) {
    if (!playing) loop.quit(0);
  });
  const auto start = Clock::now();
  player.play();
  loop.run();
  const double wall = secondsSince(start);
  const Render::PlayerService::Statistics statistics = player.statistics();
  std::printf("playback: %s, 1280x720 30 fps with sound, %d frames (%.1f s), buffer %d ms, SDL driver %s\n",
              path.c_str(), kFrames, kFrames / 30.0, player.bufferTime, std::getenv("SDL_AUDIODRIVER"));
  std::printf("  wall %.2f s, frames shown %llu (listener calls %d), frames skipped %llu, largest lateness %.1f ms\n",
              wall, static_cast<unsigned long long>(statistics.shown), listened,
              static_cast<unsigned long long>(statistics.skipped), statistics.maxLateness * 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "korvane2-timeline-bench";
  std::filesystem::create_directories(data);
  setenv("KORVANE2_APPDATA", data.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Effect::EffectCatalogue::install();
  Services services;
  const std::string what = argc > 1 ? argv[1] : "all";
  if (what == "all" || what == "decode") decodeAndPlace(services);
  if (what == "all" || what == "play") playback(services);
  return 0;
}
