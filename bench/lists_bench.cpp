// The user interface while the media explorer opens a folder of 100000 files and while several threads log
// 100000 lines in about a second: how long opening takes to return, how long the listing takes to fill, and the
// longest pass of the user-interface loop meanwhile (what a person would feel as a stall).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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

// Runs loop passes until done() or the time is up; returns the longest pass in ms.
template <class Done>
double runLoop(Done done, double limitMs) {
  double longest = 0.0;
  const auto start = Clock::now();
  while (!done() && msSince(start) < limitMs) {
    const auto pass = Clock::now();
    Platform::WindowInput::processEvents();
    longest = std::max(longest, msSince(pass));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return longest;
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
  const double longest =
      runLoop([&] { return browser.listedNames().size() >= static_cast<size_t>(files); }, 120000.0);
  std::printf("explorer: %d files, navigate returned in %.1f ms, listed in %.1f ms (%zu rows), longest loop pass %.1f ms\n",
              files, returned, msSince(start), browser.listedNames().size(), longest);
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
  const double longest = runLoop([&] { return joined; }, 60000.0);
  joiner.join();
  const double logged = msSince(start);
  runLoop([&] { return window->view.lastCount == logger.getViewChangeCount(); }, 2000.0);
  std::printf("log: %d lines from %d threads in %.1f ms, longest loop pass %.1f ms, %d lines buffered\n", lines,
              threads, logged, longest, window->view.totalLines);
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
