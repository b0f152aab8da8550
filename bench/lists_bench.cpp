// The user interface while the media explorer opens a folder of 100000 files and while several threads log
// 100000 lines in about a second: how long opening takes to return, how long the listing takes to fill, and the
// longest pass of the user-interface loop meanwhile, and the longest time a call posted to the loop waited (what a
// person would feel as a stall).
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "component/editor/ExplorerComponent.h"
#include "component/editor/LogComponent.h"
#include "edit/EditService.h"
#include "edit/UndoService.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "media/draw/Direct2DService.h"
#include "media/gpu/Direct3DService.h"
#include "media/resource/ResourceService.h"
#include "platform/qt/ExplorerBrowser.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/WindowInput.h"
#include "system/EventService.h"
#include "system/Log.h"
#include "system/MessageLoop.h"
#include "system/Logger.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds of processor time a thread has used.
double cpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// What the user-interface loop did until done() or the time was up: the longest pass (one call of the loop's
// processing, which goes on for up to 50 ms while events keep coming) and the longest wait of a call posted from
// another thread every 2 ms, which is how long input would have waited: in time, and in the loop thread's own
// processor time (the part that the other programs sharing the machine do not add).
struct LoopPasses {
  double longest = 0.0;
  double longestWait = 0.0;
  double longestBusy = 0.0;
};

template <class Done>
LoopPasses runLoop(Done done, double limitMs) {
  LoopPasses passes;
  struct Waits {
    std::mutex mutex;
    double longest = 0.0;
    double busy = 0.0;
  };
  auto waits = std::make_shared<Waits>();
  clockid_t loopClock{};
  pthread_getcpuclockid(pthread_self(), &loopClock);
  std::atomic<bool> stop{false};
  std::thread probe([&stop, waits, loopClock] {
    while (!stop) {
      const auto posted = Clock::now();
      const double cpu = cpuMs(loopClock);
      System::MessageLoop::postCall([waits, posted, cpu, loopClock] {
        const double wait = msSince(posted), busy = cpuMs(loopClock) - cpu;
        std::lock_guard<std::mutex> lock(waits->mutex);
        waits->longest = std::max(waits->longest, wait);
        waits->busy = std::max(waits->busy, busy);
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const auto start = Clock::now();
  while (!done() && msSince(start) < limitMs) {
    const auto pass = Clock::now();
    Platform::WindowInput::processEvents();
    passes.longest = std::max(passes.longest, msSince(pass));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stop = true;
  probe.join();
  Platform::WindowInput::processEvents();
  std::lock_guard<std::mutex> lock(waits->mutex);
  passes.longestWait = waits->longest;
  passes.longestBusy = waits->busy;
  return passes;
}

void explorer(const std::filesystem::path& folder, int files) {
  std::filesystem::create_directories(folder);
  for (int i = 0; i < files; ++i) std::ofstream(folder / ("clip" + std::to_string(i) + ".wav"));
  Component::ExplorerComponent window(0);
  if (window.isHidden()) window.toggleVisible();
  Window::WindowService::require().relayout();
  const auto start = Clock::now();
  window.folderView.navigate(System::utf8ToWide(folder.string()));
  const double returned = msSince(start);
  Platform::ExplorerBrowser& browser = *window.folderView.browser();
  const LoopPasses passes = runLoop([&] { return browser.listedCount() >= static_cast<size_t>(files); }, 120000.0);
  std::printf(
      "explorer: %d files, navigate returned in %.1f ms, listed in %.1f ms (%zu rows), longest loop pass %.1f ms, "
      "longest wait of a posted call %.1f ms (%.1f ms of the loop's own work)\n",
      files, returned, msSince(start), browser.listedCount(), passes.longest, passes.longestWait, passes.longestBusy);
  std::filesystem::remove_all(folder);
}

void log(int threads, int lines) {
  System::Log::Logger& logger = System::Service<System::Log::Logger>::acquire();
  {
    std::lock_guard<std::mutex> lock(logger.mutex());
    logger.viewLogLevel = System::Log::kVerbose;
    logger.fileLogLevel = 0;
    logger.debuggerLogLevel = 0;
  }
  auto* window = &System::Service<Component::LogComponent>::acquire();
  window->toggleVisible();
  const auto start = Clock::now();
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t) {
    writers.emplace_back([t, threads, lines] {
      const auto begin = Clock::now();
      const int mine = lines / threads;
      for (int i = 0; i < mine; ++i) {
        System::Log::info("bench", "thread %d line %d", t, i);
        // About a second for all of them.
        if (i % 100 == 0) std::this_thread::sleep_until(begin + std::chrono::microseconds(1000000LL * i / mine));
      }
    });
  }
  bool joined = false;
  std::thread joiner([&] {
    for (auto& writer : writers) writer.join();
    joined = true;
  });
  const LoopPasses passes = runLoop([&] { return joined; }, 60000.0);
  joiner.join();
  const double logged = msSince(start);
  runLoop([&] { return window->view.lastCount == logger.getViewChangeCount(); }, 2000.0);
  std::printf(
      "log: %d lines from %d threads in %.1f ms, longest loop pass %.1f ms, longest wait of a posted call %.1f ms "
      "(%.1f ms of the loop's own work), %d lines buffered\n",
      lines, threads, logged, passes.longest, passes.longestWait, passes.longestBusy, window->view.totalLines);
  System::Service<Component::LogComponent>::release();
  System::Service<System::Log::Logger>::release();
}

}  // namespace

int main(int argc, char** argv) {
  bench::useDataFolder("kv_lists_bench");
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
  Platform::QtApplication::ensureWidgets();
  Effect::EffectCatalogue::install();
  auto loop = std::make_unique<Platform::QtMessageLoop>();
  System::Service<Setting::SettingService>::acquire();
  System::Service<Media::Direct2DService>::acquire();
  System::Service<Media::Direct3DService>::acquire();
  System::Service<Resource::ResourceService>::acquire();
  System::Service<Event::EventService>::acquire();
  System::Service<Window::WindowMouseService>::acquire();
  System::Service<Window::WindowService>::acquire();
  explorer(std::filesystem::temp_directory_path() / "kv_lists_bench_folder", files);
  log(4, 100000);
  System::Service<Window::WindowService>::release();
  System::Service<Window::WindowMouseService>::release();
  System::Service<Event::EventService>::release();
  System::Service<Resource::ResourceService>::release();
  System::Service<Media::Direct3DService>::release();
  System::Service<Media::Direct2DService>::release();
  System::Service<Setting::SettingService>::release();
  loop.reset();
  return 0;
}
