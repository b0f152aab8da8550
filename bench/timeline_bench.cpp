// The timeline's responsiveness: the repaint of the object area, one drag step (model change and repaint, no
// render) and the worst stall of the user-interface thread while the preview renders 1080p frames on the software
// GPU during a 5 s drag. 1000 objects lie on 100 layers; each is a full-frame 1080p picture, so a preview frame
// composes about 90 of them. Also the repaint of one layer holding 100000 objects.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "component/editor/EditComponent.h"
#include "component/editor/EditLayerObjectControl.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effects/EffectCatalogue.h"
#include "media/draw/Direct2DService.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/WindowInput.h"
#include "system/EventService.h"
#include "window/EditHookBinding.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kWidth = 1920;

using PictureSource = bench::CachedImageSource;

void registerEffects(Effect::EffectService& registry) {
  Effect::EffectCatalogue::registerFirstEffects(registry);
  registry.registerEffect<PictureSource>();
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The window services on top of the render services, the timeline filling the main window.
struct Editor {
  Editor() {
    loop = std::make_unique<Platform::QtMessageLoop>();
    System::Service<Media::Direct2DService>::acquire();
    System::Service<Event::EventService>::acquire();
    System::Service<Window::WindowMouseService>::acquire();
    windows = &System::Service<Window::WindowService>::acquire();
    windows->window()->setGeometry(0, 0, 1600, 900);
    windows->window()->activate();
    windows->window()->waitExposed(2000);
    for (int i = 0; i < 20; ++i) Platform::WindowInput::processEvents();
    Window::installEditHooks();
    timeline = &System::Service<Component::EditComponent>::acquire();
    timeline->left = timeline->top = 0.0f;
    timeline->right = timeline->bottom = 1.0f;
    timeline->area = static_cast<int32_t>(Window::DockArea::Centre);
    windows->relayout();
    input = std::make_unique<Platform::WindowInput>(*windows->window());
  }
  ~Editor() {
    input.reset();
    System::Service<Component::EditComponent>::release();
    Edit::EditHooks::get() = {};
    System::Service<Window::WindowService>::release();
    System::Service<Window::WindowMouseService>::release();
    System::Service<Event::EventService>::release();
    System::Service<Media::Direct2DService>::release();
    loop.reset();
  }
  Component::EditLayerObjectControl& area() { return *timeline->objectArea; }
  int xAt(int64_t frame) { return area().fullRect.left + static_cast<int>(timeline->view().xOf(frame)); }
  int yAt(int32_t layer) { return area().fullRect.top + (layer - timeline->scene().displayLayer) * timeline->layerHeight + 20; }
  // One repaint of the whole object area, presented.
  double repaint() {
    const auto start = Clock::now();
    timeline->inDrawLevel([&] { area().procPaint(); });
    return msSince(start);
  }

  std::unique_ptr<Platform::QtMessageLoop> loop;
  Window::WindowService* windows;
  Component::EditComponent* timeline;
  std::unique_ptr<Platform::WindowInput> input;
};

void fillScene(Edit::Scene& scene, Edit::EditService& edit) {
  auto section = edit.beginUpdateSection();
  section.relayout = true;
  section.setObject(nullptr);
  for (int32_t layer = 0; layer < 100; ++layer) {
    for (int32_t i = 0; i < 10; ++i) scene.createObjectByName(PictureSource::kName, layer, i * 100 + layer % 10, i * 100 + layer % 10 + 89);
  }
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

}  // namespace

int main() {
  bench::useDataFolder("kv_timeline_bench");
  Effect::EffectService::setCatalogue({&registerEffects, {}, {}});
  // The window needs a widget application, made before the drawing services would make a plain one.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Platform::QtApplication::ensureWidgets();
  bench::RenderServices services;
  Edit::Scene& scene = services.scene();
  fillScene(scene, *services.edit);
  Editor editor;
  std::printf("timeline %dx%d, object area %dx%d, 1000 objects on 100 layers\n", editor.timeline->pixelRect.width,
              editor.timeline->pixelRect.height, editor.area().fullRect.width, editor.area().fullRect.height);

  // Repaint of the object area.
  for (int i = 0; i < 5; ++i) editor.repaint();
  std::vector<double> repaints;
  for (int i = 0; i < 100; ++i) repaints.push_back(editor.repaint());
  std::printf("repaint of the object area: median %.2f ms, 95th %.2f ms\n", percentile(repaints, 0.5),
              percentile(repaints, 0.95));

  // Drag steps without rendering: the object on layer 0 at frames 0..89 moves back and forth.
  services.edit->layerObjectMoveSnap = 0;
  const int y = editor.yAt(0);
  const int x0 = editor.xAt(45);
  editor.input->move(x0, y);
  editor.input->press(x0, y);
  std::vector<double> steps;
  for (int i = 1; i <= 200; ++i) {
    const auto start = Clock::now();
    editor.input->move(x0 + (i % 2 ? 5 : 0), y);
    steps.push_back(msSince(start));
    // Each step moves the object: figures of steps that change nothing would mean nothing.
    if (scene.getSceneLayer(0).objects.front()->start != (i % 2 ? 5 : 0) && i > 1) {
      std::printf("drag step %d did not move the object\n", i);
      return 1;
    }
  }
  editor.input->release(x0, y);
  std::printf("drag step (model change and repaint): median %.2f ms, 95th %.2f ms, worst %.2f ms\n",
              percentile(steps, 0.5), percentile(steps, 0.95), percentile(steps, 1.0));

  // A 5 s drag while the preview follows: the newest frame is requested at most every 100 ms (a preview request
  // withdraws the older ones) and read back as the preview window would; the step's time is the stall. Requests
  // after every step would pile up GPU work of the walks they replace faster than the software GPU draws it.
  Render::RenderVideoWorker& worker = services.render->videoWorker;
  std::atomic<int> rendered{0};
  const auto request = [&] {
    worker.requestRenderingFrame(Render::RenderTaskType::Preview, scene.cursorFrame + 45,
                                 [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                   if (buffer.readImageBuffer()) ++rendered;
                                 });
  };
  bench::renderFrame(worker, 45, kWidth);  // pipelines warm
  editor.input->move(x0, y);
  editor.input->press(x0, y);
  std::vector<double> stalls, lockWaits;
  const double cpuStart = bench::cpuMilliseconds();
  const auto dragStart = Clock::now();
  auto lastRequest = dragStart - std::chrono::seconds(1);
  for (int i = 1; msSince(dragStart) < 5000.0; ++i) {
    const auto start = Clock::now();
    // What the step waits for the edit lock, taken apart from the rest of the step (the step does the same).
    worker.withdrawPreviews();
    services.edit->editLock.lockExclusive();
    services.edit->editLock.unlockExclusive();
    lockWaits.push_back(msSince(start));
    editor.input->move(x0 + (i % 20 < 10 ? i % 10 : 10 - i % 10) * 3, y);
    stalls.push_back(msSince(start));
    if (msSince(lastRequest) >= 100.0) {
      request();
      lastRequest = Clock::now();
    }
    const double spent = msSince(start);
    if (spent < 16.0) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>((16.0 - spent) * 1000)));
  }
  editor.input->release(x0, y);
  const auto flushStart = Clock::now();
  worker.flush();
  const double catchUp = msSince(flushStart);
  std::printf("5 s drag with the 1080p preview following: %zu steps, %d frames rendered, step median %.2f ms, "
              "95th %.2f ms, worst stall %.2f ms (of it waiting for the edit lock: 95th %.2f ms, worst %.2f ms), "
              "CPU %.0f ms, the renderer caught up %.0f ms after the drag\n",
              stalls.size(), rendered.load(), percentile(stalls, 0.5), percentile(stalls, 0.95),
              percentile(stalls, 1.0), percentile(lockWaits, 0.95), percentile(lockWaits, 1.0),
              bench::cpuMilliseconds() - cpuStart, catchUp);

  // 100000 objects on one layer: the repaint stays linear in what is visible (bars under one pixel collapse).
  {
    auto section = services.edit->beginUpdateSection();
    section.relayout = true;
    for (int32_t i = 0; i < 100000; ++i) scene.createObjectByName(PictureSource::kName, 200, 2000 + i * 2, 2000 + i * 2);
  }
  editor.timeline->setView(195, 0, 0);
  for (int32_t zoom : {10000, 20}) {
    Edit::FrameZoom record;
    record.set(zoom);
    editor.timeline->setFrameZoom(record);
    editor.timeline->setView(195, zoom == 20 ? 0 : 100000, 0);
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) times.push_back(editor.repaint());
    std::printf("repaint with 100000 objects on one layer at zoom %d: median %.2f ms\n", zoom, percentile(times, 0.5));
  }
  return 0;
}
