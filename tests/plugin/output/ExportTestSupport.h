#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/decode/ImageService.h"
#include "media/draw/Direct2DService.h"
#include "media/gpu/RenderBuffer.h"
#include "plugin/output/OutputService.h"
#include "render/RenderTestSupport.h"
#include "support/AcquiredServices.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"
#include "system/FileName.h"
#include "system/Text.h"
#include "window/WindowTest.h"

extern char** environ;

// The program's services in their order (window, output service, effect registry with the renderer's test
// effects, edit and render services) and a scene that the export tests write: frames of one colour each, a
// centred square of another, and a sound ramp whose sample k is (k + 1) / 32768 on the left and its negation
// on the right, so that every sample is exact in 16 bits and any shift between frames shows.
namespace kvtest::output {

using namespace kvtest::render;

inline constexpr int kWidth = 64;
inline constexpr int kHeight = 36;

// A picture source whose pre-input fails on the walk thread at one frame, so that the frame gets no picture.
inline constexpr wchar_t kFailing[] = L"テスト失敗";
class FailingSource : public TestEffect<kFailing, 1, 1, 1> {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<FailingSource>(); }
  void preInputVideo(Render::VideoRenderContext& context) override {
    if (context.frame == failFrame) throw std::runtime_error("the frame could not be rendered");
  }
  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext&) override { return result; }
  int32_t failFrame = -1;
};

inline void registerExportEffects(Effect::EffectService& registry) {
  registerTestEffects(registry);
  registry.registerEffect<FailingSource>();
}

// The frame's background colour, exact in 8 bits.
inline Rgba frameColor(int frame) {
  return {static_cast<float>((frame * 37 + 20) % 256) / 255.0f, static_cast<float>((frame * 91 + 60) % 256) / 255.0f,
          static_cast<float>((200 - frame * 13 + 256) % 256) / 255.0f, 1.0f};
}
// The ramp's left sample k of the scene.
inline int16_t rampSample(int64_t k) { return static_cast<int16_t>((k + 1) % 32768); }

// Runs a program (no shell) and returns its standard output; false status when it failed.
inline bool runTool(const std::vector<std::string>& args, std::string* output = nullptr) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof(buffer))) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  if (output) *output = text;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// "key=value" lines of ffprobe's default writer for the stream's entries.
inline std::string probe(const std::string& file, const std::string& stream, const std::string& entries) {
  std::string out;
  runTool({"ffprobe", "-v", "error", "-count_packets", "-select_streams", stream, "-show_entries", "stream=" + entries,
           "-of", "default=noprint_wrappers=1", file},
          &out);
  return out;
}

// The whole picture or sound of a file decoded by the ffmpeg tool: rgb24/rgba frames or s16le samples.
inline std::string decode(const std::string& file, const std::vector<std::string>& output, const std::string& dir,
                          const std::vector<std::string>& input = {}) {
  const std::string raw = dir + "/decoded.raw";
  std::vector<std::string> args = input;
  args.push_back("-i");
  args.push_back(file);
  args.insert(args.end(), output.begin(), output.end());
  args.push_back(raw);
  if (!kvtest::ffmpeg(args)) return {};
  std::string bytes = kvtest::readFile(raw);
  std::filesystem::remove(raw);
  return bytes;
}

class ExportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::QtApplication::ensureWidgets();
    loop_ = std::make_unique<Platform::QtMessageLoop>();
    System::File::removeFile(System::FileName::getExpandedPath(L"%AppData%/korvane2.ini"));
    Effect::EffectService::setCatalogue({&registerExportEffects, {}, {}});
    installPlugins();
    services.acquire<Setting::SettingService>();
    services.acquire<Media::ImageService>();
    services.acquire<Media::Direct2DService>();
    direct3D_ = &services.acquire<Media::Direct3DService>();
    services.acquire<Resource::ResourceService>();
    services.acquire<Event::EventService>();
    services.acquire<Window::WindowMouseService>();
    services.acquire<Window::WindowService>();
    output_ = &services.acquire<Plugin::OutputService>();
    services.acquire<Effect::EffectService>();
    edit_ = &services.acquire<Edit::EditService>();
    render_ = &services.acquire<Render::RenderService>();
    Journal::get().take();
    scene().videoWidth = kWidth;
    scene().videoHeight = kHeight;
    scene().videoRate = 30;
    scene().videoScale = 1;
    scene().audioRate = 48000;
  }

  void TearDown() override {
    ColorSource::onInput = nullptr;
    if (render_) render_->stop();
    services.releaseThrough<Event::EventService>();
    if (direct3D_) {
      direct3D_->context->finish();
      EXPECT_EQ(direct3D_->device->validationMessageCount(), 0);
    }
    services.releaseAll();
    loop_.reset();
  }

  // Copies native plug-ins into %Plugin% before the output service is made; none here.
  virtual void installPlugins() {}
  static void installPlugin(const std::string& library) {
    const std::wstring folder = System::FileName::getExpandedPath(L"%Plugin%");
    System::File::createDirectory(folder);
    std::filesystem::copy_file(kvtest::binDir() + "/" + library, System::wideToUtf8(folder) + "/" + library,
                               std::filesystem::copy_options::overwrite_existing);
  }

  Edit::Scene& scene() { return *edit_->currentScene; }
  static Window::WindowService& windows() { return *System::Service<Window::WindowService>::get(); }
  // Makes a frame fail to render (no picture reaches the export).
  void failFrame(int32_t frame) {
    auto object = scene().createObjectByName(kFailing, 5, frame, frame);
    dynamic_cast<FailingSource*>(object->effects.front().get())->failFrame = frame;
    scene().relayout();
  }
  Plugin::OutputService& output() { return *output_; }
  template <class T>
  T& plugin() {
    for (const auto& p : output_->getPluginList())
      if (auto* found = dynamic_cast<T*>(p.get())) return *found;
    throw std::runtime_error("no such plug-in");
  }

  // Frames 0..frames-1, each with its own background colour and a 16 x 8 square of the next frame's colour in
  // the middle; the sound ramp over the whole scene.
  void makeScene(int frames) {
    for (int i = 0; i < frames; ++i) {
      auto background = scene().createObjectByName(names::kColor, 0, i, i);
      auto* color = dynamic_cast<ColorSource*>(background->effects.front().get());
      color->width = kWidth;
      color->height = kHeight;
      color->color = frameColor(i);
      auto square = scene().createObjectByName(names::kColor, 1, i, i);
      dynamic_cast<ColorSource*>(square->effects.front().get())->color = frameColor(i + 1);
    }
    auto sound = scene().createObjectByName(names::kSound, 2, 0, frames - 1);
    auto* ramp = dynamic_cast<SoundSource*>(sound->effects.front().get());
    ramp->base = 1.0f / 32768.0f;
    ramp->step = 1.0f / 32768.0f;
    scene().relayout();
  }

  // The frame as the renderer gives it, as rgb24 rows top-down (format 88 read back, alpha dropped).
  std::string renderRgb(int frame) {
    std::promise<std::shared_ptr<Media::ImageBuffer>> done;
    render_->videoWorker.requestRenderingFrame(Render::RenderTaskType::OneOff, frame,
                                               [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                                 done.set_value(buffer.createImageBuffer(88, true));
                                               });
    std::shared_ptr<Media::ImageBuffer> image = done.get_future().get();
    std::string rgb;
    for (int y = 0; y < image->height; ++y) {
      const uint8_t* row = image->row(static_cast<uint32_t>(y));
      for (uint32_t x = 0; x < image->width; ++x) {
        rgb.push_back(static_cast<char>(row[x * 4 + 2]));
        rgb.push_back(static_cast<char>(row[x * 4 + 1]));
        rgb.push_back(static_cast<char>(row[x * 4]));
      }
    }
    return rgb;
  }

  // Lets the loop run (posted calls, timers) until the condition holds or the time is up.
  static bool waitFor(const std::function<bool()>& condition, int ms = 120000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Platform::WindowInput::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Starts the export of the file and waits until the service has ended it.
  // The file is kept in exporting before the export starts, so the render's threads may reach it there (the
  // service's running file is the main thread's).
  bool exportFile(const std::shared_ptr<Plugin::OutputFile>& file, int ms = 120000) {
    exporting = file;
    output_->startExport(file);
    return waitFor([this] { return !output_->isRunning(); }, ms);
  }
  std::string dataFolder() const { return System::wideToUtf8(System::FileName::getExpandedPath(L"%AppData%")); }

  kvtest::ScriptedPrompt prompt;
  kvtest::LogCapture log;
  std::shared_ptr<Plugin::OutputFile> exporting;
  Media::Direct3DService* direct3D_ = nullptr;
  Plugin::OutputService* output_ = nullptr;
  Edit::EditService* edit_ = nullptr;
  Render::RenderService* render_ = nullptr;
  // Declared after the log: services left by a set-up that stopped half-way go while it still captures.
  kvtest::AcquiredServices services;

 private:
  std::unique_ptr<Platform::QtMessageLoop> loop_;
};

}  // namespace kvtest::output
