#include "plugin/input/InputService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin/input/InputFile.h"
#include "plugin/input/InputPlugin.h"
#include "plugin/input/InputPluginList.h"
#include "support/BlockingThread.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"
#include "system/ErrorReport.h"
#include "system/FileName.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"

namespace {

using Plugin::InputFile;
using Plugin::InputPlugin;
using Plugin::InputService;

// Whether any log line holds the text.
bool logged(const kvtest::LogCapture& log, const std::string& text) {
  for (const auto& record : log.records())
    if (record.text.find(text) != std::string::npos) return true;
  return false;
}

const wchar_t kFakeFilter[] = L"FakeFile (*.fak)\0*.fak\0";

std::vector<std::wstring>& shownErrors() {
  static std::vector<std::wstring> errors;
  return errors;
}

// Where a plug-in's open waits until the test lets it go on; it counts the opens that reached it.
class Gate {
 public:
  void pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  void waitForArrivals(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return arrived_ >= count; });
  }
  int arrived() {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrived_;
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  bool open_ = false;
};

// A plug-in of the test's own for "*.fak" files: it opens the paths whose name holds its tag, as a movie of
// the given frames (and sound), and counts its files. With a gate its opens wait there; the first failFirst
// attempts fail.
class FakePlugin : public InputPlugin {
 public:
  FakePlugin(const wchar_t* name, std::wstring tag, int32_t frames = 10, bool audio = false, bool video = true)
      : InputPlugin(name, std::wstring(kFakeFilter, std::size(kFakeFilter)), L"", InputPlugin::kVideo | InputPlugin::kAudio),
        tag_(std::move(tag)),
        frames_(frames),
        audio_(audio),
        video_(video) {}

  class File : public InputFile {
   public:
    explicit File(std::atomic<int>& open) : open_(open) { ++open_; }
    ~File() override { --open_; }

   private:
    std::atomic<int>& open_;
  };

  std::shared_ptr<InputFile> open(const std::wstring& path) override {
    const int attempt = ++attempts;
    if (gate) gate->pass();
    if (attempt <= failFirst || path.find(tag_) == std::wstring::npos) return {};
    auto file = std::make_shared<File>(openFiles);
    if (video_) {
      file->flags |= InputFile::kVideo;
      file->frameCount = frames_;
      file->rate = 30;
      file->scale = 1;
    }
    if (audio_) {
      file->flags |= InputFile::kAudio;
      file->samplesPerSecond = 48000;
    }
    return file;
  }

  std::atomic<int> attempts{0};
  std::atomic<int> openFiles{0};
  Gate* gate = nullptr;
  int failFirst = 0;

 private:
  std::wstring tag_;
  int32_t frames_;
  bool audio_;
  bool video_;
};

class InputServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shownErrors().clear();
    System::ErrorReport::install(nullptr, [](const std::wstring& message) { shownErrors().push_back(message); });
  }
  void TearDown() override { System::ErrorReport::install(nullptr, nullptr); }

  template <class... Args>
  std::shared_ptr<FakePlugin> add(InputService& service, Args&&... args) {
    std::shared_ptr<FakePlugin> plugin;
    service.registerPlugin("FakePlugin", [&] {
      plugin = std::make_shared<FakePlugin>(std::forward<Args>(args)...);
      return plugin;
    });
    service.updateExtTypeList();
    return plugin;
  }

  System::ServiceRef<Setting::SettingService> settings;
};

TEST_F(InputServiceTest, BuiltInReadersServeTheirExtensionsThroughTheFilters) {
  System::ServiceRef<InputService> service;
  std::vector<std::wstring> names;
  for (const auto& plugin : service->getPluginList()) names.push_back(plugin->name);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"WIC image file reader", L"AVI/AVI2 File Reader",
                                              L"Media Foundation file reader"}));
  // Movies are offered for video, never stills or sound-only files; sound wherever a reader opens it.
  EXPECT_EQ(std::wstring(service->getVideoFilter()), L"VideoFile (*.avi;*.m2ts;*.mkv;*.mov;*.mp4;*.mpg;*.mts;*.ts;*.webm)");
  EXPECT_EQ(std::wstring(service->getAudioFilter()),
            L"AudioFile (*.avi;*.flac;*.m2ts;*.m4a;*.mkv;*.mov;*.mp3;*.mp4;*.mpg;*.mts;*.ogg;*.ts;*.wav;*.webm)");
  // Stills: what the image plug-ins of this system read (TIFF and WebP only where their plug-ins are there).
  std::vector<std::wstring> images = System::FileName::getFilterExtensions(service->getImageFilter());
  for (const wchar_t* optional : {L"tif", L"tiff", L"webp"}) std::erase(images, optional);
  EXPECT_EQ(images, (std::vector<std::wstring>{L"bmp", L"gif", L"jpeg", L"jpg", L"png"}));
  // Opening still takes any file a reader may hold: a sound file asked for as video is the reader's to refuse.
  EXPECT_TRUE(service->servesExtension(InputService::kVideo, L"wav"));
  EXPECT_TRUE(service->servesExtension(InputService::kVideo, L"mkv"));
  EXPECT_TRUE(InputService::imageFileFilter() == service->getImageFilter());
}

TEST_F(InputServiceTest, PluginsAreTriedByPriorityAndExtensionsFollowTheSettings) {
  kvtest::LogCapture log;
  System::ServiceRef<InputService> service;
  std::shared_ptr<FakePlugin> first = add(*service, L"First", L"first");
  std::shared_ptr<FakePlugin> second = add(*service, L"Second", L"second");
  EXPECT_EQ(first->priority, 3);
  EXPECT_EQ(second->priority, 4);
  // The first cannot open it: the next one does, and the file names the plug-in that opened it.
  std::shared_ptr<InputFile> file = service->openFile(L"/tmp/second.fak", InputService::kVideo);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->plugin, second);
  EXPECT_EQ(first->attempts.load(), 1);
  // A lower priority number goes first.
  first->priority = 9;
  service->updateExtTypeList();
  service->openFile(L"/tmp/second.fak", InputService::kVideo);
  EXPECT_EQ(first->attempts.load(), 1);
  EXPECT_EQ(second->attempts.load(), 2);

  // An unknown extension: "not supported file." in the log, and nothing from getInputFile.
  EXPECT_FALSE(service->getInputFile(L"/tmp/first.xyz", InputService::kVideo));
  EXPECT_TRUE(logged(log, "not supported file. in Plugin::InputService::openFile() [/tmp/first.xyz]"));
  EXPECT_FALSE(service->getInputFile(L"/tmp/nobody.fak", InputService::kVideo));
  EXPECT_TRUE(logged(log, "can not open file. in Plugin::InputService::openFile() [/tmp/nobody.fak]"));

  // "ext" lists exactly the extensions served; the filter's own list stores nothing; case and blanks count.
  first->setExtList(L"abc,def");
  EXPECT_EQ(first->ext, L"abc,def");
  first->setExtList(L"fak");
  EXPECT_EQ(first->ext, L"");
  first->setExtList(L"ABC, def");
  service->updateExtTypeList();
  EXPECT_FALSE(service->servesExtension(InputService::kVideo, L"abc"));
  EXPECT_FALSE(service->servesExtension(InputService::kVideo, L"def"));
  first->setExtList(L"abc,def");
  service->updateExtTypeList();
  EXPECT_TRUE(service->getInputFile(L"/tmp/first.abc", InputService::kVideo));
  EXPECT_TRUE(service->getInputFile(L"/tmp/first.def", InputService::kVideo));
  EXPECT_FALSE(service->getInputFile(L"/tmp/first.fak", InputService::kVideo));
}

TEST_F(InputServiceTest, OpenFilesAreKeptUpToTheLimitAndStillImagesAreNot) {
  System::ServiceRef<InputService> service;
  std::shared_ptr<FakePlugin> movies = add(*service, L"Movies", L"movie", 10, true);
  std::shared_ptr<FakePlugin> stills = add(*service, L"Stills", L"still", 1);
  std::shared_ptr<FakePlugin> sounds = add(*service, L"Sounds", L"sound", 0, true, false);

  // A movie with sound answers both media from one open file.
  std::shared_ptr<InputFile> video = service->getInputFile(L"/m/movie1.fak", InputService::kVideo);
  ASSERT_TRUE(video);
  EXPECT_EQ(service->getInputFile(L"/m/movie1.fak", InputService::kAudio), video);
  EXPECT_EQ(movies->attempts.load(), 1);
  EXPECT_EQ(service->cachedFileCount(), 1u);
  // A sound file asked for as video gives nothing; as audio it is kept.
  EXPECT_FALSE(service->getInputFile(L"/m/sound.fak", InputService::kVideo));
  EXPECT_TRUE(service->getInputFile(L"/m/sound.fak", InputService::kAudio));
  EXPECT_FALSE(service->getInputFile(L"/m/sound.fak", InputService::kVideo));
  EXPECT_EQ(service->cachedFileCount(), 2u);
  // A still image is opened for every request and never kept open.
  EXPECT_TRUE(service->getInputFile(L"/m/still.fak", InputService::kVideo));
  EXPECT_EQ(service->cachedFileCount(), 2u);
  EXPECT_EQ(stills->openFiles.load(), 0);

  // With one file allowed, a second movie closes the first once nobody holds it.
  video.reset();
  service->setFileHandleMax(1);
  EXPECT_EQ(service->cachedFileCount(), 1u);
  service->getInputFile(L"/m/movie2.fak", InputService::kVideo);
  EXPECT_EQ(service->cachedFileCount(), 1u);
  EXPECT_EQ(movies->openFiles.load(), 1);
  service->clearFileCache();
  EXPECT_EQ(movies->openFiles.load(), 0);
  EXPECT_EQ(sounds->openFiles.load(), 0);
}

// Rebuilding the maps (the input plug-in dialog, on the user-interface thread) while other threads open files:
// every open finds a consistent map.
TEST_F(InputServiceTest, RebuildingTheMapsWhileFilesOpenIsSafe) {
  System::ServiceRef<InputService> service;
  std::shared_ptr<FakePlugin> plugin = add(*service, L"Movies", L"movie", 10, true);
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> openers;
  for (int t = 0; t < 4; ++t) {
    openers.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        if (!service->getInputFile(L"/m/movie" + std::to_wstring((t * 300 + i) % 7) + L".fak", InputService::kVideo))
          ++failures;
      }
    });
  }
  Plugin::InputPluginList list(*service);
  for (int i = 0; i < 200; ++i) {
    for (Dialog::InputPluginSource::Plugin* entry : list.getPluginList()) entry->setPriority(i % 5);
    list.updateExtTypeList();
  }
  for (std::thread& opener : openers) opener.join();
  EXPECT_EQ(failures.load(), 0);
}

// A plug-in opens a file outside the cache's lock: while one open is held inside a plug-in, a real movie opens on
// another thread, and a second request for the held path waits for that open and takes its file.
TEST_F(InputServiceTest, AnOpenHeldInAPluginHoldsUpOnlyRequestsForItsPath) {
  kvtest::TempDir dir;
  const std::string movie = dir.file("clip.mp4");
  ASSERT_TRUE(
      kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=16x16:rate=30", "-t", "0.5", "-pix_fmt", "yuv420p", movie}));
  System::ServiceRef<InputService> service;
  std::shared_ptr<FakePlugin> plugin = add(*service, L"Held", L"held", 10, true);
  Gate gate;
  plugin->gate = &gate;
  std::shared_ptr<InputFile> first, second, other;
  kvtest::BlockingThread opener([&] { first = service->getInputFile(L"/m/held.fak", InputService::kVideo); });
  gate.waitForArrivals(1);
  // The cache's lock is free while the plug-in opens, so the movie opens on this thread meanwhile.
  const bool free = service->fileCacheMutex().try_lock();
  if (free) service->fileCacheMutex().unlock();
  EXPECT_TRUE(free) << "the open holds the cache's lock";
  if (free) other = service->getInputFile(System::utf8ToWide(movie), InputService::kVideo);
  EXPECT_FALSE(opener.done);

  kvtest::BlockingThread waiter([&] { second = service->getInputFile(L"/m/held.fak", InputService::kAudio); });
  waiter.waitUntilBlocked();
  EXPECT_FALSE(waiter.done);
  EXPECT_EQ(gate.arrived(), 1);

  gate.release();
  opener.join();
  waiter.join();
  ASSERT_TRUE(first);
  EXPECT_EQ(second, first);
  EXPECT_EQ(plugin->attempts.load(), 1);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->width, 16);
  EXPECT_EQ(service->cachedFileCount(), 2u);
}

// A request that waited for another thread's open of its path opens the file itself when that open kept nothing.
TEST_F(InputServiceTest, AWaiterOpensTheFileItselfWhenTheHeldOpenKeptNothing) {
  struct Case {
    const char* name;
    int failFirst;
    int32_t frames;
    bool clearMeanwhile;  // the cache is cleared while the open is held
    bool firstOpened;
    size_t kept;
  };
  const Case cases[] = {
      {"the open failed", 1, 10, false, false, 1},
      {"a still image is never kept", 0, 1, false, true, 0},
      {"the cache was cleared during the open", 0, 10, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    System::ServiceRef<InputService> service;
    std::shared_ptr<FakePlugin> plugin = add(*service, L"Held", L"held", c.frames);
    Gate gate;
    plugin->gate = &gate;
    plugin->failFirst = c.failFirst;
    std::shared_ptr<InputFile> first, second;
    kvtest::BlockingThread opener([&] { first = service->getInputFile(L"/m/held.fak", InputService::kVideo); });
    gate.waitForArrivals(1);
    kvtest::BlockingThread waiter([&] { second = service->getInputFile(L"/m/held.fak", InputService::kVideo); });
    waiter.waitUntilBlocked();
    EXPECT_EQ(gate.arrived(), 1);
    if (c.clearMeanwhile) service->clearFileCache();
    gate.release();
    opener.join();
    waiter.join();
    EXPECT_EQ(first != nullptr, c.firstOpened);
    EXPECT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(plugin->attempts.load(), 2);
    EXPECT_EQ(service->cachedFileCount(), c.kept);
  }
}

// The plug-in folder: a "*.kvi2" library is a native plug-in, a "*.kvi" one a legacy plug-in (served by the
// 32-bit host, which cannot load a 64-bit library: reported); a library that does not load is reported once and
// the rest still load.
TEST_F(InputServiceTest, PluginFolderRegistersNativeLibrariesAndReportsBrokenOnes) {
  kvtest::LogCapture log;
  ASSERT_TRUE(kvtest::installTestInputPlugin(L"test.kvi2"));
  ASSERT_TRUE(kvtest::installTestInputPlugin(L"legacy.kvi"));
  kvtest::writeFile(System::wideToUtf8(System::FileName::getExpandedPath(L"%Plugin%/broken.kvi2")), "not a library");
  System::ServiceRef<InputService> service;
  std::vector<std::wstring> names;
  for (const auto& plugin : service->getPluginList()) names.push_back(plugin->name);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[3], L"Test Input Plugin");
  EXPECT_EQ(service->getPluginList()[3]->priority, 3);
  ASSERT_EQ(shownErrors().size(), 2u);
  EXPECT_EQ(shownErrors()[0].find(L"failed to register input plugin. [Plugin::ExternalInputPlugin]"), 0u);
  EXPECT_EQ(shownErrors()[1].find(L"failed to register input plugin. [Plugin::InputPipe32]"), 0u);
  EXPECT_NE(shownErrors()[1].find(L"load plugin failed."), std::wstring::npos);
  EXPECT_TRUE(service->servesExtension(InputService::kVideo, L"kvt"));
}

}  // namespace
