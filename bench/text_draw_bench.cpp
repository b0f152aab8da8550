// Time to draw a 1920x1080 frame of 200 characters of text with an outline and a drop shadow: the measuring pass,
// the image, the drawing pass (glyph outlines, strokes, the CPU copy of the image and its upload). Wall time, as
// the GPU work runs on the driver's threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "media/draw/Direct2DService.h"
#include "media/draw/TextDraw.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "system/Service.h"

namespace {

struct Services {
  Services()
      : direct2D(System::Service<Media::Direct2DService>::acquire()),
        direct3D(System::Service<Media::Direct3DService>::acquire()),
        resources(System::Service<Resource::ResourceService>::acquire()) {}
  ~Services() {
    System::Service<Resource::ResourceService>::release();
    System::Service<Media::Direct3DService>::release();
    System::Service<Media::Direct2DService>::release();
  }
  Media::Direct2DService& direct2D;
  Media::Direct3DService& direct3D;
  Resource::ResourceService& resources;
};

// Ten lines of twenty characters, Latin and Japanese, at a size that fills a 1080p frame.
std::wstring frameText() {
  const std::wstring latin = L"The quick brown fox.";
  const std::wstring japanese = L"吾輩は猫である。名前はまだ無い。どこで生";
  std::wstring text;
  for (int line = 0; line < 10; ++line) {
    if (line) text += L'\n';
    text += line % 2 ? japanese : latin;
  }
  return text;
}

void configure(Media::TextDraw& draw, const std::wstring& text, float edgeRatio, float shadow) {
  draw.text = text.c_str();
  draw.defaultFont = L"Noto Sans CJK JP";
  draw.defaultSize = 72.0f;
  draw.edgeRatio = edgeRatio;
  draw.shadowStrength = shadow;
  draw.roundJoins = true;
  draw.defaultTextColor = {1, 1, 1, 1};
  draw.defaultEdgeColor = {0, 0, 0, 1};
}

void TextFrameEdgeAndShadow(benchmark::State& state) {
  Services services;
  const std::wstring text = frameText();
  for (auto _ : state) {
    Media::TextDraw draw;
    configure(draw, text, 0.075f, 1.0f);
    draw.layout();
    Media::ResourceBuffer image(std::max(draw.getWidth(), 1920u), std::max(draw.getHeight(), 1080u));
    image.clear(0.0f);
    draw.draw(image);
    services.direct3D.context->finish();
    state.counters["width"] = draw.getWidth();
    state.counters["height"] = draw.getHeight();
  }
}
BENCHMARK(TextFrameEdgeAndShadow)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same frame's image without the text: made, cleared and finished, to tell the text's share.
void EmptyFrame(benchmark::State& state) {
  Services services;
  const std::wstring text = frameText();
  Media::TextDraw draw;
  configure(draw, text, 0.075f, 1.0f);
  draw.layout();
  for (auto _ : state) {
    Media::ResourceBuffer image(std::max(draw.getWidth(), 1920u), std::max(draw.getHeight(), 1080u));
    image.clear(0.0f);
    services.direct3D.context->finish();
  }
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void TextFrameLayoutOnly(benchmark::State& state) {
  Services services;
  const std::wstring text = frameText();
  for (auto _ : state) {
    Media::TextDraw draw;
    configure(draw, text, 0.075f, 1.0f);
    draw.layout();
    benchmark::DoNotOptimize(draw.getWidth());
  }
}
BENCHMARK(TextFrameLayoutOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Text is drawn with Qt's raster engine: headless unless a display is asked for.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
