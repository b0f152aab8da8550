// The preview window on the software GPU, two measurements in one run:
//  1. The road of a 1920x1080 frame once it is rendered (the render itself excluded):
//     - the render worker's hand-over: the picture read back into the window's frame image, the anchors moved;
//     - from the frame's arrival on the user-interface thread to its pixels in the back buffer: the frame taken,
//       made a bitmap and the pane painted, fitted into the preview area (smoothed) and at 100 % (nearest).
//  2. Playback of a 1280x720, 30 fps scene of one movie with sound, one image and one text object through the
//     preview player for 10 s, the preview window showing every presented frame: frames shown, frames skipped and
//     the largest lateness of a shown frame.
// Run with no argument for both, "road" or "play" for one.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchMedia.h"
#include "bench/BenchSupport.h"
#include "component/editor/PreviewControl.h"
#include "component/editor/PreviewEditComponent.h"
#include "component/editor/PreviewVideoControl.h"
#include "edit/EditCommand.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/anchor/AnchorList.h"
#include "effects/EffectCatalogue.h"
#include "effects/figure/FigureLoad.h"
#include "effects/media/ImageLoad.h"
#include "effects/media/MovieLoad.h"
#include "effects/text/TextInput.h"
#include "media/audio/XAudio2Service.h"
#include "media/draw/Direct2DService.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/WindowInput.h"
#include "plugin/input/InputService.h"
#include "render/cache/CacheService.h"
#include "render/player/PlayerService.h"
#include "system/EventService.h"
#include "system/Text.h"
#include "window/EditHookBinding.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Summary {
  double median, mean, worst;
};

// Sorts its own copy of the timings and takes the upper middle as the median: with the 40
// hand-overs that is index 20, the 21st smallest. Every caller passes at least one timing, and
// playback checks that before calling.
Summary summarise(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  return {times[times.size() / 2], sum / static_cast<double>(times.size()), times.back()};
}

void print(const char* what, const Summary& s) {
  std::printf("  %-58s median %6.2f ms  mean %6.2f ms  worst %6.2f ms\n", what, s.median, s.mean, s.worst);
}

// The editor's services in the program's order with the preview window filling the main window.
struct Editor {
  // Each service is acquired after the ones it uses, and the message loop is made after the event
  // service and before the window services; the destructor undoes the same steps in reverse.
  Editor() {
    System::Service<Setting::SettingService>::acquire();
    System::Service<Media::Direct2DService>::acquire();
    System::Service<Media::Direct3DService>::acquire();
    System::Service<Media::XAudio2Service>::acquire();
    System::Service<Resource::ResourceService>::acquire();
    System::Service<Event::EventService>::acquire();
    loop = std::make_unique<Platform::QtMessageLoop>();
    System::Service<Window::WindowMouseService>::acquire();
    windows = &System::Service<Window::WindowService>::acquire();
    System::Service<Plugin::InputService>::acquire();
    System::Service<Cache::CacheService>::acquire();
    registry = &System::Service<Effect::EffectService>::acquire();
    System::Service<Undo::UndoService>::acquire();
    edit = &System::Service<Edit::EditService>::acquire();
    Window::installEditHooks();
    render = &System::Service<Render::RenderService>::acquire();
    player = &System::Service<Render::PlayerService>::acquire();
    preview = &System::Service<Component::PreviewEditComponent>::acquire();
    // The preview component's edges are fractions of the main window, so 0 to 1 on both axes in
    // the centre area makes it fill the window.
    preview->left = preview->top = 0.0f;
    preview->right = preview->bottom = 1.0f;
    preview->area = static_cast<int32_t>(Window::DockArea::Centre);
    // The fitted measurement and playback both run at this 1600x900 size, and frameRoad restores
    // it when it is done.
    resize(1600, 900);
  }
  ~Editor() {
    // Playback is stopped and the render worker drained before anything is released, so frames
    // still in flight finish while the services they reach still exist.
    player->stop();
    render->videoWorker.flush();
    settle();
    System::Service<Component::PreviewEditComponent>::release();
    System::Service<Render::PlayerService>::release();
    render->stop();
    System::Service<Render::RenderService>::release();
    Edit::EditHooks::get() = {};
    System::Service<Edit::EditService>::release();
    System::Service<Undo::UndoService>::release();
    System::Service<Effect::EffectService>::release();
    System::Service<Cache::CacheService>::release();
    System::Service<Plugin::InputService>::release();
    System::Service<Window::WindowService>::release();
    System::Service<Window::WindowMouseService>::release();
    loop.reset();
    System::Service<Event::EventService>::release();
    System::Service<Resource::ResourceService>::release();
    System::Service<Media::XAudio2Service>::release();
    System::Service<Media::Direct3DService>::release();
    System::Service<Media::Direct2DService>::release();
    System::Service<Setting::SettingService>::release();
  }

  // The window is placed, activated and waited on until shown, then ten event passes let the
  // resize reach every widget before the layout is worked out again.
  void resize(int width, int height) {
    windows->window()->setGeometry(0, 0, width, height);
    windows->window()->activate();
    windows->window()->waitExposed(2000);
    for (int i = 0; i < 10; ++i) Platform::WindowInput::processEvents();
    windows->relayout();
  }
  // A flush lets the render worker finish its queue, and the event pass delivers what it posted to
  // this thread; three rounds also let work requested by those deliveries finish.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      render->videoWorker.flush();
      Platform::WindowInput::processEvents();
    }
  }
  Edit::Scene& scene() { return *edit->currentScene; }

  std::unique_ptr<Platform::QtMessageLoop> loop;
  Window::WindowService* windows;
  Effect::EffectService* registry;
  Edit::EditService* edit;
  Render::RenderService* render;
  Render::PlayerService* player;
  Component::PreviewEditComponent* preview;
};

// One figure object at frame 0 of a cleared 1920x1080 scene, settled, so each later request
// renders the same frame.
void frameRoad(Editor& editor) {
  Edit::Scene& scene = editor.scene();
  scene.clear();
  scene.videoWidth = 1920;
  scene.videoHeight = 1080;
  const std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(Effect::FigureLoad::kName, 0, 0);
  editor.edit->setCurrentFrame(0);
  editor.settle();
  Component::PreviewEditComponent& preview = *editor.preview;
  std::printf("frame road: 1920x1080 frames, the focused figure's anchors included\n");

  // The render worker's part, on its thread, after each render.
  constexpr int kHandOvers = 40;
  std::vector<double> handOver;
  // Each hand-over is a one-off render of frame 0. Its callback runs on the render worker's thread
  // and times only receiveFrame, and the promise carries that time back. get() blocks this thread
  // until the callback has run, and settle then delivers what it posted before the next round
  // starts.
  for (int i = 0; i < kHandOvers; ++i) {
    std::promise<double> done;
    editor.render->videoWorker.requestRenderingFrame(
        Render::RenderTaskType::OneOff, 0, [&](int32_t frame, Media::RenderBuffer& buffer, Anchor::AnchorList& anchors) {
          const auto start = Clock::now();
          Component::PreviewEditComponent::receiveFrame(*preview.road, frame, buffer, anchors);
          done.set_value(msSince(start));
        });
    handOver.push_back(done.get_future().get());
    editor.settle();
  }
  print("render worker: read back into the frame image, post", summarise(handOver));

  // The user-interface thread's part, from the arrival of the frame-shown event to the painted pane.
  struct Size {
    const char* what;
    int width, height, zoom;
  } sizes[] = {{"arrival to back buffer, fitted into 1600x900 (smoothed)", 1600, 900, 0},
               {"arrival to back buffer, 100 % in 2100x1250 (nearest)", 2100, 1250, 100}};
  constexpr int kArrivals = 100;
  for (const Size& size : sizes) {
    editor.resize(size.width, size.height);
    preview.setDisplayZoom(size.zoom);
    std::vector<double> times;
    // Only showFrame is timed. The events it queues are processed after the timer stops, so they
    // do not count toward the next arrival.
    for (int i = 0; i < kArrivals; ++i) {
      const auto start = Clock::now();
      preview.showFrame(Render::RenderTaskType::Preview, 0);
      times.push_back(msSince(start));
      Platform::WindowInput::processEvents();
    }
    // The picture's drawn size comes from the pane's display rectangle, beside the full size of
    // the pane.
    const Component::DisplayRect& r = preview.preview->pane->displayRect;
    std::printf("    picture %.0fx%.0f in a %dx%d pane\n", r.right - r.left, r.bottom - r.top,
                preview.preview->pane->fullRect.width, preview.preview->pane->fullRect.height);
    print(size.what, summarise(times));
  }
  // Restores the first size and the fitted zoom, so that playback starts from the editor's usual
  // state.
  editor.resize(1600, 900);
  preview.setDisplayZoom(0);
}

// 300 frames at videoRate 30 over videoScale 1 is the 10 s of playback. The movie is on layer 0,
// the image on layer 2 and the text on layer 3, and all span the whole scene.
void playback(Editor& editor) {
  constexpr int kFrames = 300;
  const std::string movie = bench::clip(1280, 720);
  const std::string image = bench::picture(640, 360);
  Edit::Scene& scene = editor.scene();
  scene.clear();
  scene.videoWidth = 1280;
  scene.videoHeight = 720;
  scene.videoRate = 30;
  scene.videoScale = 1;
  scene.audioRate = 48000;
  // Creates an object on the given layer over frames 0 to kFrames - 1. It then appends the output
  // effect that the registry pairs with the source's effect, so the object is drawn.
  const auto place = [&](const wchar_t* source, int32_t layer) {
    std::shared_ptr<Edit::Object> object = scene.createObjectByName(source, layer, 0, kFrames - 1);
    object->effects.push_back(editor.registry->createEffect(
        editor.registry->getOutputEffect(editor.registry->findEffect(source)).getName()));
    return object;
  };
  auto movieObject = place(Effect::MovieLoad::kName, 0);
  // The source effect is the object's first effect, so it is cast to its own type to set the file
  // or text.
  dynamic_cast<Effect::MovieLoad&>(*movieObject->effects.front()).file.setFilePath(System::utf8ToWide(movie));
  auto imageObject = place(Effect::ImageLoad::kName, 2);
  dynamic_cast<Effect::ImageLoad&>(*imageObject->effects.front()).file.setFilePath(System::utf8ToWide(image));
  auto textObject = place(Effect::TextInput::kName, 3);
  dynamic_cast<Effect::TextInput&>(*textObject->effects.front()).text.text = L"プレビューの再生 1280x720";
  scene.relayout();
  // With no object in focus, the playback frames are shown with nothing focused.
  editor.edit->setFocusObject(nullptr);
  editor.edit->setCurrentFrame(0);
  editor.settle();

  Render::PlayerService& player = *editor.player;
  Event::EventService& events = *System::Service<Event::EventService>::get();
  // The preview's own listener runs between these two: its share of the user-interface thread per frame.
  Clock::time_point shownAt;
  std::vector<double> showing;
  // The stamp is inserted first and the measurement appended last, so the preview's listener,
  // already in the list, runs between the two.
  events.renderFrameListeners.insert(events.renderFrameListeners.begin(),
                                     [&](Render::RenderTaskType, int) { shownAt = Clock::now(); });
  events.renderFrameListeners.push_back([&](Render::RenderTaskType type, int) {
    // Only playback frames are counted. The one-off and preview renders that also reach these
    // listeners are left out.
    if (type == Render::RenderTaskType::Playback) showing.push_back(msSince(shownAt));
  });
  // The loop runs until the player reports that it stopped playing, which ends the 10 s
  // measurement.
  events.playStateListeners.push_back([&](bool playing) {
    if (!playing) editor.loop->quit(0);
  });
  const auto start = Clock::now();
  player.play();
  editor.loop->run();
  // Wall time is in seconds, taken from play() to the loop's return, so it includes the player's
  // buffering before the first frame.
  const double wall = msSince(start) / 1000.0;
  const Render::PlayerService::Statistics statistics = player.statistics();
  std::printf("playback: 1280x720 30 fps, movie with sound + image + text, %d frames (%.1f s), preview %dx%d, "
              "buffer %d ms\n",
              kFrames, kFrames / 30.0, editor.preview->preview->pane->fullRect.width,
              editor.preview->preview->pane->fullRect.height, player.bufferTime);
  std::printf("  wall %.2f s, frames shown %llu, skipped %llu, largest lateness %.1f ms\n", wall,
              static_cast<unsigned long long>(statistics.shown), static_cast<unsigned long long>(statistics.skipped),
              statistics.maxLateness * 1000.0);
  if (!showing.empty()) print("the preview's part of each presented frame (UI thread)", summarise(showing));
}

}  // namespace

int main(int argc, char** argv) {
  bench::useDataFolder("korvane2-preview-bench");
  // With the last argument 0, setenv leaves a value the caller already set in place. Otherwise Qt
  // draws offscreen and the audio goes to the dummy driver.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Platform::QtApplication::ensureWidgets();
  Effect::EffectCatalogue::install();
  // The load averages before and after show whether other work on the machine may have disturbed
  // the figures.
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("machine load before the run: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  Editor editor;
  // With no argument both measurements run, first the frame road and then playback; "road" or
  // "play" picks one.
  const std::string what = argc > 1 ? argv[1] : "all";
  if (what == "all" || what == "road") frameRoad(editor);
  if (what == "all" || what == "play") playback(editor);
  getloadavg(load, 3);
  std::printf("machine load after the run: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}
