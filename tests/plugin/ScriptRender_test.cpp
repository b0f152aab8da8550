#include <gtest/gtest.h>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effect/anchor/AnchorEvent.h"
#include "effect/anchor/AnchorList.h"
#include "media/gpu/PixelShader.h"
#include "plugin/ScriptTestSupport.h"
#include "plugin/input/InputService.h"
#include "render/RenderTestSupport.h"
#include "render/cache/CacheService.h"
#include "support/MediaFixtures.h"

namespace {

namespace render = kvtest::render;
using kvtest::script::runScript;

inline constexpr wchar_t kTone[] = L"テスト定音";

// A sound of 0.25 on both channels.
class ToneSource : public render::TestEffect<kTone, 1, 2, 2> {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<ToneSource>(); }
  SampleHolder& inputAudio(SampleHolder& result, Render::AudioRenderContext& context) override {
    Media::RawAudioBlockBuffer raw;
    raw.format = Media::kWaveFormatIeeeFloat;
    raw.bits = 32;
    raw.channels = 2;
    raw.samples = context.sampleRange.count;
    raw.data.allocMemory(static_cast<uint32_t>(raw.samples) * 8);
    raw.data.size = static_cast<uint32_t>(raw.samples) * 8;
    for (int32_t i = 0; i < 2 * raw.samples; ++i) raw.data.as<float>()[i] = 0.25f;
    result = std::make_unique<Media::AudioBlockBuffer>(raw);
    return result;
  }
};

void registerEffectsAndScripts(Effect::EffectService& registry) {
  render::registerTestEffects(registry);
  registry.registerEffect<ToneSource>();
  Effect::ScriptLoader::loadScripts(registry);
}

// Scripts run on a scene rendered by the real workers: the frame's sound, filters run from a script, point
// handles in the preview, and shader blocks compiled for the GPU.
class ScriptRender : public render::RenderFixture {
 protected:
  ScriptRender() : RenderFixture(&registerEffectsAndScripts) {
    kvtest::script::installFontsAndFigures();
    kvtest::script::installScriptClasses();
    write("Audio.obj2",
          "local n, rate, t = obj.getaudio(nil, 'audiobuffer', 'pcm')\n"
          "local buffer = {}\n"
          "local m, r = obj.getaudio(buffer, 'audiobuffer', 'pcm', 100)\n"
          "local none = select('#', obj.getaudio(nil, 'audiobuffer', 'pcm', 0))\n"
          "local bands = obj.getaudio(nil, 'audiobuffer', 'spectrum', 16)\n"
          "local fourier = obj.getaudio(nil, 'audiobuffer', 'fourier')\n"
          "local file = select('#', obj.getaudio(nil, 'missing.wav', 'pcm'))\n"
          "mes(table.concat({n, rate, t[1], t[n], m, r, #buffer, buffer[100], none, bands, fourier, file}, ','))\n");
    write("FileAudio.obj2",
          "local n, rate, t = obj.getaudio(nil, 'tone.wav', 'pcm')\n"
          "mes(table.concat({n, rate, t[1], t[n]}, ','))\n");
    write("Fx.anm2",
          "obj.effect()\n"
          "obj.effect('テスト乗算')\n"
          "obj.effect('テスト乗算', 'strength', 2)\n"
          "obj.effect('存在しない効果')\n"
          "obj.effect('テスト色')\n"
          "mes(obj.w .. 'x' .. obj.h)\n");
    write("Points.anm2",
          "--dialog:Points,pos={0,0,10,0};\n"
          "mes(obj.setanchor('pos', 3, 'line') .. ',' .. #pos)\n");
    write("Track.anm2",
          "--track0:X,-100,100,0,1\n--track1:Y,-100,100,0,1\n--track2:Z,-100,100,0,1\n"
          "mes(obj.setanchor('track', 0, 'xyz'))\n");
    write("Shaders.anm2",
          "--[[pixelshader@blank:\n\r\n \t\n]]\n"
          "--[[pixelshader@good:\n"
          "float4 good(float4 pos : SV_Position) : SV_Target { return float4(1, 0, 0, 1); }\n"
          "]]\n"
          "--[[computeshader@bad:\n"
          "this is not HLSL\n"
          "]]\n"
          "--[[pixelshader@later:\n"
          "float4 later(float4 pos : SV_Position) : SV_Target { return 1; }\n"
          "]]\n");
  }
  static void write(const std::string& name, const std::string& text) {
    kvtest::script::writeScript(name, text);
  }

  // An object whose first effect is the named one, with the drawing output, then the named filters.
  std::shared_ptr<Edit::Object> object(const wchar_t* first, std::initializer_list<const wchar_t*> filters,
                                       int32_t layer = 0) {
    auto created = add(first, layer, 0, 100).first;
    for (const wchar_t* filter : filters) created->addEffect(filter, nullptr);
    return created;
  }
  static Effect::ScriptEffect& script(const std::shared_ptr<Edit::Object>& o) {
    for (const auto& effect : o->effects) {
      if (auto* found = dynamic_cast<Effect::ScriptEffect*>(effect.get())) return *found;
    }
    throw std::runtime_error("no script");
  }
  Render::VideoRenderContext contextOf(const std::shared_ptr<Edit::Object>& o, int32_t frame = 0) {
    Render::VideoRenderContext context;
    context.setSceneFrame(edit_->currentScene, frame);
    context.setObject(o);
    context.objectList = std::make_shared<Render::RenderContext::ObjectList>(1, o);
    return context;
  }

  kvtest::script::ScriptServiceHolder scripts;
};

// getaudio: the frame's mixed sound as samples, spectrum or transform, into a new table or the script's; a
// size of 0 gives nothing, and a file that cannot be read gives nothing.
TEST_F(ScriptRender, GetAudioReadsTheFramesSound) {
  object(kTone, {}, 0);
  auto reader = object(L"Audio", {}, 1);
  Render::VideoRenderContext context = contextOf(reader, 6);
  auto instance = runScript(script(reader), context);
  ASSERT_TRUE(instance);
  EXPECT_EQ(System::wideToUtf8(instance->message), "1600,48000,16384,16384,100,48000,100,16384,0,16,1024,0");
}

// getaudio on a file reads it through the input service and the audio cache, from the file's start at the
// object's start: the frame's samples exactly (a wrong offset of one sample shows at either end).
TEST_F(ScriptRender, GetAudioReadsAFileAtTheFramesOffset) {
  System::Service<Plugin::InputService>::acquire();
  System::Service<Cache::CacheService>::acquire();
  std::vector<float> samples(2 * 48000 * 2, 0.0f);
  for (size_t i = 2 * 9600; i < 2 * 11200; ++i) samples[i] = 0.125f;  // the samples of frame 6
  kvtest::writeFloatWav(System::wideToUtf8(System::FileName::getExpandedPath(L"%Script%/tone.wav")), 48000, 2,
                        samples);
  auto reader = object(L"FileAudio", {}, 0);
  std::vector<std::string> messages;
  for (int32_t frame : {5, 6, 7}) {
    Render::VideoRenderContext context = contextOf(reader, frame);
    auto instance = runScript(script(reader), context);
    messages.push_back(instance ? System::wideToUtf8(instance->message) : "no run");
  }
  EXPECT_EQ(messages, (std::vector<std::string>{"1600,48000,0,0", "1600,48000,8192,8192", "1600,48000,0,0"}));
  System::Service<Cache::CacheService>::release();
  System::Service<Plugin::InputService>::release();
}

// obj.effect: without a name the filters after the running one (the multiply by 0.5), with a name a fresh
// filter of that name; names that are no video filter and parameters it lacks are logged and skipped.
TEST_F(ScriptRender, ObjEffectRunsFiltersOnTheObjectImage) {
  auto o = object(render::names::kColor, {L"Fx", render::names::kMultiply});
  Render::VideoRenderContext context = contextOf(o);
  auto instance = runScript(script(o), context, kvtest::gpuImage(16, 8, kvtest::Rgba{1, 0, 0, 1}));
  ASSERT_TRUE(instance);
  EXPECT_EQ(System::wideToUtf8(instance->message), "16x8");
  Effect::EffectBase::ImageHolder image = instance->takeObjectImage();
  ASSERT_TRUE(image);
  const kvtest::Rgba pixel = kvtest::readPixels(*image).at(3, 3);
  EXPECT_NEAR(pixel[0], 0.125f, 1e-3);  // three multiplies by 0.5
  EXPECT_NEAR(pixel[3], 0.125f, 1e-3);
  EXPECT_TRUE(log.contains("SCRIPT", "Fx", "invalid filter effect param. effect=テスト乗算 param=strength"));
  EXPECT_TRUE(log.contains("SCRIPT", "Fx", "invalid filter effect. effect=存在しない効果"));
  EXPECT_TRUE(log.contains("SCRIPT", "Fx", "invalid filter effect. effect=テスト色"));
}

// setanchor publishes handles and guide lines only for the focused object of the interactive preview; a drag
// of a handle writes the moved point into the list it came from (padded to the handles' values).
TEST_F(ScriptRender, SetAnchorPublishesHandlesThatDragTheirValues) {
  auto o = object(render::names::kColor, {L"Points"});
  Media::RenderBuffer frame;
  frame.createTexture2D(64, 36);
  Anchor::AnchorList anchors;
  Render::VideoRenderContext context = contextOf(o);
  context.renderBuffer = &frame;
  context.anchorList = &anchors;
  auto run = [&] {
    auto instance = runScript(script(o), context);
    return instance ? System::wideToUtf8(instance->message) : std::string();
  };
  EXPECT_EQ(run(), "3,4");
  EXPECT_EQ(anchors.size(), 0u);

  scene().focusObject = o;
  EXPECT_EQ(run(), "3,6");
  int handles = 0, paths = 0;
  for (const auto& item : anchors.items) {
    if (item.kind == Anchor::AnchorItem::kFilterPoint) {
      ++handles;
      EXPECT_EQ(item.name, "pos");
      EXPECT_EQ(item.valueCount, 6);
      EXPECT_NE(item.flags & Anchor::AnchorItem::kScript2D, 0u);
    }
    paths += item.kind == Anchor::AnchorItem::kColorPath;
  }
  EXPECT_EQ(handles, 3);
  EXPECT_EQ(paths, 2);

  Anchor::AnchorEvent drag = Anchor::AnchorEvent::fromItem(anchors.items.at(1), Anchor::AnchorEvent::kDrag);
  drag.view = {0, 0, 64, 36};
  drag.dx = 3;
  EXPECT_TRUE(drag.effect->anchorEvent(drag));
  drag.dx = 5;  // the drag's total so far: two more
  drag.effect->anchorEvent(drag);
  EXPECT_EQ(script(o).findVariable("pos")->to<Effect::EffectItemString>().text, L"0.00,0.00,15.00,0.00,0.00,0.00");

  // The handle of the "track" points moves the track items.
  auto t = object(render::names::kColor, {L"Track"});
  scene().focusObject = t;
  anchors.clear();
  Render::VideoRenderContext trackContext = contextOf(t);
  trackContext.renderBuffer = &frame;
  trackContext.anchorList = &anchors;
  ASSERT_TRUE(runScript(script(t), trackContext));
  ASSERT_EQ(anchors.size(), 1u);
  EXPECT_NE(anchors.items[0].flags & Anchor::AnchorItem::kScript3D, 0u);
  Anchor::AnchorEvent trackDrag = Anchor::AnchorEvent::fromItem(anchors.items[0], Anchor::AnchorEvent::kDrag);
  trackDrag.view = {0, 0, 64, 36};
  trackDrag.dx = 4;
  trackDrag.dy = 2;
  trackDrag.effect->anchorEvent(trackDrag);
  EXPECT_EQ(script(t).getTrackItem(0)->valueAt(0), 4);
  EXPECT_EQ(script(t).getTrackItem(1)->valueAt(0), 2);
  EXPECT_EQ(script(t).getTrackItem(2)->valueAt(0), 0);
}

// Shader blocks compile on first use through the GPU layer's compiler; a block that fails is logged with the
// script's name and the compiler's message, and the blocks after it are not compiled. A block of nothing but
// white space and line breaks is empty: skipped, not compiled.
TEST_F(ScriptRender, ShaderBlocksCompileUntilOneFails) {
  auto o = object(render::names::kColor, {L"Shaders"});
  auto& resource = *script(o).getResource();
  EXPECT_FALSE(resource.getPixelShader("blank"));
  EXPECT_TRUE(resource.getPixelShader("good"));
  EXPECT_FALSE(resource.getComputeShader("good"));
  EXPECT_FALSE(resource.getComputeShader("bad"));
  EXPECT_FALSE(resource.getPixelShader("later"));
  bool reported = false;
  for (const auto& r : log.records()) {
    if (r.level == "WARN" && r.place == "Effect::ScriptEffect::CommonResource::createShaderList") {
      reported = r.text.find("script shader load faild [Shaders]") == 0 && r.text.find("D3DCompile") != std::string::npos;
    }
  }
  EXPECT_TRUE(reported);
  // A reload drops the compiled shaders; the next use compiles the new text.
  script(o).replaceScriptText("--[[pixelshader@later:\nfloat4 later(float4 p : SV_Position) : SV_Target { return 1; }\n]]\n");
  EXPECT_TRUE(resource.getPixelShader("later"));
  EXPECT_FALSE(resource.getPixelShader("good"));
}

}  // namespace
