#include <gtest/gtest.h>

#include "effect/script/ScriptLoader.h"
#include "effects/output/VideoOutput.h"
#include "effects/script/ScriptEdit.h"
#include "effects/script/ScriptFilter.h"
#include "effects/script/ScriptInput.h"
#include "plugin/ScriptTestSupport.h"
#include "plugin/input/InputService.h"
#include "plugin/script/ScriptApi.h"
#include "render/RenderTestSupport.h"
#include "render/ResourceCache.h"
#include "render/cache/CacheService.h"
#include "support/MediaTool.h"

namespace {

namespace render = kvtest::render;
using kvtest::Rgba;

// The test sources and filters, the real drawing output and script classes, then the scripts of %Script%.
void registerEffects(Effect::EffectService& registry) {
  registry.registerEffect<render::ColorSource>();
  registry.registerEffect<render::MultiplyFilter>();
  registry.registerEffect<Effect::VideoOutput>();
  registry.registerEffect<Effect::ScriptEdit>();
  Effect::ScriptLoader::loadScripts(registry);
}

const Rgba kClear{0, 0, 0, 0};
const Rgba kRed{1, 0, 0, 1};
const Rgba kGreen{0, 1, 0, 1};
const Rgba kBlue{0, 0, 1, 1};

// Scripts run by the real script classes, on contexts with a frame buffer and a resource cache, or on frames
// rendered through the walk.
class ScriptDraw : public render::RenderFixture {
 protected:
  ScriptDraw() : RenderFixture(&registerEffects) {
    using L = Effect::ScriptLoader;
    L::setClasses({L::classOf<Effect::ScriptInput>(), L::classOf<Effect::ScriptFilter>(), {}, {}});
  }
  ~ScriptDraw() override { Plugin::ScriptApi::hooks() = {}; }

  void SetUp() override {
    RenderFixture::SetUp();
    frame_.createTexture2D(64, 36);
    const float transparent[4] = {0, 0, 0, 0};
    direct3D_->context->clearRenderTargetView(frame_.createRenderTargetView(), transparent);
  }

  static void write(const std::string& name, const std::string& text) { kvtest::script::writeScript(name, text); }
  // The registry is rebuilt so that it finds the scripts written so far.
  void reload() {
    System::Service<Effect::EffectService>::release();
    System::Service<Effect::EffectService>::acquire();
  }

  Render::VideoRenderContext contextOf(const std::shared_ptr<Edit::Object>& o, int32_t frame = 0) {
    Render::VideoRenderContext context;
    context.setSceneFrame(edit_->currentScene, frame);
    context.setObject(o);
    context.objectList = std::make_shared<Render::RenderContext::ObjectList>(1, o);
    context.renderBuffer = &frame_;
    context.resourceCache = &cache_;
    return context;
  }

  // Runs a custom object's script (on a new object, or on the given context's); returns what it said with mes (through `said`) and the image it left.
  Effect::EffectBase::ImageHolder runInput(const wchar_t* name, std::string* said = nullptr,
                                           Render::VideoRenderContext* given = nullptr) {
    Render::VideoRenderContext own;
    if (!given) own = contextOf(add(name, 0, 0, 100).first);
    Render::VideoRenderContext& context = given ? *given : own;
    const std::shared_ptr<Edit::Object> o = context.object;
    auto& script = dynamic_cast<Effect::ScriptEffect&>(*o->effects.front());
    auto instance = script.getResource()->plugin->createEffectInstance(script, &context);
    try {
      instance->executeEffect(script.getResource()->script);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    if (said) *said = System::wideToUtf8(instance->message);
    return instance->takeObjectImage();
  }

  kvtest::script::ScriptServiceHolder scripts;
  Media::RenderBuffer frame_;
  Render::ResourceCache cache_{int64_t{1} << 24};
};

// Pixels of the object image, the temporary buffer and the frame: copies, clears and reads in each pixel type,
// with coordinates clamped into the image.
TEST_F(ScriptDraw, BuffersCopyClearAndReadPixels) {
  write("Buffers.obj2",
        "obj.load('plane', 8, 4, 0xff0000)\n"
        "local copied = tostring(obj.copybuffer('tmp', 'obj'))\n"
        "obj.clearbuffer('obj', 0x0000ff)\n"
        "local c, a = obj.getpixel(3, 2)\n"
        "obj.copybuffer('obj', 'tmp')\n"
        "local r, g, b, al = obj.getpixel(-5, 10000, 'rgb')\n"
        "local w, h = obj.getpixel()\n"
        "obj.load('plane', 2, 2, 0xffffff)\n"
        "local y, cb, cr, ya = obj.getpixel(1, 1, 'yc')\n"
        "obj.load('plane', 2, 2, 0xff0000)\n"
        "obj.pixeloption('type', 'yc')\n"
        "local ry = obj.getpixel(0)\n"
        "local missing = tostring(obj.copybuffer('obj', 'cache:none'))\n"
        "obj.copybuffer('frm', 'obj')\n"
        "obj.pixeloption('get', 'frm')\n"
        "obj.pixeloption('type', 'rgb')\n"
        "local fr = obj.getpixel(0, 0)\n"
        "obj.clearbuffer('obj')\n"
        "mes(table.concat({copied, c, a, r, g, b, al, w, h, y, cb, cr, ya, ry, missing, fr}, ','))\n");
  reload();
  std::string said;
  frame_.createTexture2D(2, 2);
  auto image = runInput(L"Buffers", &said);
  EXPECT_EQ(said, "true,255,1,255,0,0,255,8,4,4096,0,0,4096,1225,false,255");
  ASSERT_TRUE(image);
  EXPECT_TRUE(kvtest::near(kvtest::readPixels(*image).at(1, 1), kClear));
  EXPECT_TRUE(kvtest::near(kvtest::readPixels(frame_).at(1, 0), kRed));
}

// The errors of the buffer, shader, drawing and option functions, each caught by the script; names a list
// cannot resolve, unknown options and empty ranges are only logged.
TEST_F(ScriptDraw, BadArgumentsAreScriptErrors) {
  write("Errors.obj2",
        "--[[pixelshader@tint:\n"
        "float4 tint(float4 pos : SV_Position) : SV_Target { return 1; }\n"
        "]]\n"
        "--[[computeshader@fill:\n"
        "RWTexture2D<float4> o : register(u0);\n"
        "[numthreads(1, 1, 1)] void fill(uint3 id : SV_DispatchThreadID) { o[id.xy] = 1; }\n"
        "]]\n"
        "local out = {}\n"
        "local function try(f, ...)\n"
        "  local ok, m = pcall(f, ...)\n"
        "  out[#out + 1] = ok and 'ok' or (m:gsub('^.-:%d+: ', ''))\n"
        "end\n"
        "try(obj.load, 'tempbuffer')\n"
        "obj.load('plane', 8, 4, 0xff0000)\n"
        "obj.copybuffer('cache:small', 'obj')\n"
        "try(obj.copybuffer, 'frm', 'cache:small')\n"
        "try(obj.copybuffer, 'obj', 'obj')\n"
        "try(obj.clearbuffer, 'nowhere')\n"
        "try(obj.pixeloption, 'size', 'big')\n"
        "try(obj.pixelshader, 'nope', 'obj')\n"
        "try(obj.pixelshader, 'tint', {'obj', 'tmp', 'frm'})\n"
        "try(obj.pixelshader, 'tint', 'obj', nil, nil, 'weird')\n"
        "try(obj.computeshader, 'fill', {})\n"
        "try(obj.computeshader, 'fill', {'cache:absent'})\n"
        "try(obj.drawpoly, {{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24}})\n"
        "try(obj.drawpoly, {1})\n"
        "try(obj.drawpoly, {{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20}, {1}})\n"
        "try(obj.setoption, 'blend', 'nope')\n"
        "try(obj.setoption, 'dst', 'nowhere')\n"
        "try(obj.getoption, 'nope')\n"
        "try(obj.load, 'figure', 'no such figure.svg')\n"
        "try(obj.getoption, 'camera_param')\n"
        "try(obj.setoption, 'unknown', 1)\n"
        "try(obj.load, 'framebuffer', 10, 10, 0, 5)\n"
        "try(obj.setoption, 'blend', 40)\n"
        "mes(table.concat(out, '|') .. '|' .. obj.w)\n");
  reload();
  std::string said;
  auto o = add(L"Errors", 0, 0, 100).first;
  Render::VideoRenderContext context = contextOf(o);
  runInput(L"Errors", &said, &context);
  const char* expected[] = {
      "tempbuffer not exist",
      "different buffer size. src=cache:small dst=framebuffer",
      "invalid buffer type. src=object dst=object",
      "invalid buffer type. target=nowhere",
      "unsupported",
      "invalid shader name. name=nope",
      "invalid shader output parameter",
      "invalid shader blend mode. mode=weird",
      "invalid shader output parameter",
      "invalid shader output parameter",
      "invalid number of argument",
      "argument not table",
      "invalid number of argument",
      "invalid blend type=nope",
      "invalid drawtarget type=nowhere",
      "invalid get option name=nope",
      "figure not exist",
      "no camera control",
      "ok",
      "ok",
      "ok",
  };
  std::string joined;
  for (const char* e : expected) joined += std::string(e) + "|";
  EXPECT_EQ(said, joined + "8");
  EXPECT_EQ(context.transform.blendMode, 23);
  EXPECT_TRUE(log.contains("SCRIPT", "Errors", "invalid buffer type. name=cache:absent"));
  EXPECT_TRUE(log.contains("SCRIPT", "Errors", "invalid set option name=unknown"));
  EXPECT_TRUE(log.contains("SCRIPT", "Errors", "invalid framebuffer range"));
}

// A framebuffer or tempbuffer range with numbers left out reads them as 0: the range is empty, which is logged,
// and the object image stays as it was; the script goes on.
TEST_F(ScriptDraw, RangesWithNumbersLeftOutAreEmpty) {
  write("Short.obj2",
        "obj.setoption('drawtarget', 'tempbuffer', 6, 6)\n"
        "obj.setoption('drawtarget', 'framebuffer')\n"
        "obj.load('plane', 8, 4, 0xff0000)\n"
        "local out = {}\n"
        "for _, args in ipairs({{'framebuffer', 1, 1, 4}, {'tempbuffer', 2}, {'tempbuffer', 0, 0, 3}}) do\n"
        "  local ok, m = pcall(obj.load, unpack(args))\n"
        "  out[#out + 1] = (ok and 'ok' or m) .. ' ' .. obj.w .. 'x' .. obj.h\n"
        "end\n"
        "mes(table.concat(out, '|'))\n");
  reload();
  std::string said;
  auto o = add(L"Short", 0, 0, 100).first;
  Render::VideoRenderContext context = contextOf(o);
  runInput(L"Short", &said, &context);
  EXPECT_EQ(said, "ok 8x4|ok 8x4|ok 8x4");
  EXPECT_TRUE(log.contains("SCRIPT", "Short", "invalid framebuffer range"));
  EXPECT_TRUE(log.contains("SCRIPT", "Short", "invalid tempbuffer range"));
}

// A pixel shader reads a snapshot of the object image while it draws into it; a compute shader writes the
// temporary buffer, its group count bounded by the buffer; a block that does not compile is a script error
// with the compiler's message.
TEST_F(ScriptDraw, ScriptShadersDrawIntoBuffers) {
  write("Tint.obj2",
        "--[[pixelshader@tint:\n"
        "Texture2D source : register(t0);\n"
        "cbuffer constants : register(b0) { float4 factor; };\n"
        "float4 tint(float4 pos : SV_Position) : SV_Target { return source.Load(int3(pos.xy, 0)) * factor; }\n"
        "]]\n"
        "obj.load('plane', 8, 4, 0xffffff)\n"
        "obj.pixelshader('tint', 'object', 'object', {0.5, 1, 0, 1})\n");
  write("Fill.obj2",
        "--[[computeshader@fill:\n"
        "RWTexture2D<float4> target : register(u0);\n"
        "cbuffer constants : register(b0) { float4 color; };\n"
        "[numthreads(1, 1, 1)]\n"
        "void fill(uint3 id : SV_DispatchThreadID) { target[id.xy] = id.x < 4 ? color : float4(0, 0, 0, 0); }\n"
        "]]\n"
        "obj.setoption('drawtarget', 'tempbuffer', 8, 8)\n"
        "obj.computeshader('fill', 'tmp', nil, {0, 1, 0, 1}, 100000, 8)\n"
        "obj.copybuffer('obj', 'tmp')\n");
  write("Broken.anm2",
        "--[[pixelshader@broken:\n"
        "this is not a shader\n"
        "]]\n"
        "obj.pixelshader('broken', 'object')\n");
  reload();
  auto tinted = runInput(L"Tint");
  ASSERT_TRUE(tinted);
  EXPECT_TRUE(kvtest::near(kvtest::readPixels(*tinted).at(5, 2), Rgba{0.5f, 1, 0, 1}));

  auto filled = runInput(L"Fill");
  ASSERT_TRUE(filled);
  const kvtest::Pixels pixels = kvtest::readPixels(*filled);
  EXPECT_TRUE(kvtest::near(pixels.at(3, 7), kGreen));
  EXPECT_TRUE(kvtest::near(pixels.at(4, 0), kClear));

  auto o = add(render::names::kColor, 1, 0, 100).first;
  auto& filter = render::RenderFixture::addFilter<Effect::ScriptFilter>(o, L"Broken");
  Render::VideoRenderContext context = contextOf(o);
  Effect::EffectBase::ImageHolder result;
  filter.filterVideo(result, context, kvtest::gpuImage(4, 4, kRed));
  EXPECT_FALSE(result);
  bool reported = false;
  for (const auto& r : log.records()) {
    reported |= r.level == "WARN" && r.place == "Effect::ScriptFilter::filterVideo" &&
                r.text.find("script exception:") == 0 && r.text.find("script shader load failed. name=broken") !=
                                                             std::string::npos;
  }
  EXPECT_TRUE(reported);
}

// obj.load of every source kind: a plane (sides bounded), a figure, an image file (named or guessed by its
// extension), a text, and a movie frame (named or guessed) whose length comes back.
TEST_F(ScriptDraw, LoadMakesTheObjectImage) {
  const std::wstring folder = System::FileName::getExpandedPath(L"%Script%");
  System::File::createDirectory(folder);
  const std::string dir = System::wideToUtf8(folder);
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=blue:s=6x4", "-frames:v", "1", dir + "/pic.png"}));
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=0x00ff00:s=16x8:r=10:d=2", "-c:v", "mjpeg", "-q:v",
                              "2", dir + "/clip.avi"}));
  write("Load.obj2",
        "local out = {}\n"
        "local function size() out[#out + 1] = obj.w .. 'x' .. obj.h end\n"
        "obj.load('plane', 20000, 10) size()\n"
        "obj.load('plane', 0, 100) size()\n"
        "obj.load('figure', '四角形', 0xff0000, 40) size()\n"
        "local c = obj.getpixel(20, 20) out[#out + 1] = string.format('%06x', c)\n"
        "obj.load('image', 'pic.png') size()\n"
        "obj.load('pic.png') size()\n"
        "local blue = obj.getpixel(1, 1) out[#out + 1] = tostring(blue > 0xf0 and blue <= 0xff)\n"
        "obj.setfont('DejaVu Sans Mono', 20)\n"
        "obj.load('hello') out[#out + 1] = tostring(obj.w > 20 and obj.h > 10)\n"
        "out[#out + 1] = obj.getoption('script_name') == '' and 'noname' or 'named'\n"
        "out[#out + 1] = obj.load('movie', 'clip.avi', 0.5)\n"
        "obj.load('clip.avi') size()\n"
        "mes(table.concat(out, ','))\n");
  reload();
  std::string said;
  auto image = runInput(L"Load", &said);
  EXPECT_EQ(said, "16384x10,0x0,40x40,ff0000,6x4,6x4,true,true,noname,2,16x8");
  ASSERT_TRUE(image);
  const Rgba pixel = kvtest::readPixels(*image).at(8, 4);
  EXPECT_NEAR(pixel[1], 1.0f, 0.05f);
  EXPECT_NEAR(pixel[0], 0.0f, 0.05f);
}

// With the input service and the caches running, pictures and movie frames come through the image cache (a file
// changed on disk after its first load still gives the cached pixels), a movie's length comes from the input
// service, and the service's extension lists decide what a bare name is (a movie gives its length; "xyz" is served
// by no reader, so that name is drawn as a text and gives no length).
TEST_F(ScriptDraw, LoadReadsFilesThroughTheInputServiceAndImageCache) {
  System::Service<Plugin::InputService>::acquire();
  System::Service<Cache::CacheService>::acquire();
  const std::wstring folder = System::FileName::getExpandedPath(L"%Script%");
  System::File::createDirectory(folder);
  const std::string dir = System::wideToUtf8(folder);
  auto picture = [&](const char* color, const std::string& name) {
    return kvtest::ffmpeg({"-y", "-f", "lavfi", "-i", std::string("color=c=") + color + ":s=6x4", "-frames:v", "1",
                           dir + "/" + name});
  };
  auto movie = [&](const char* color, const std::string& name) {
    return kvtest::ffmpeg({"-y", "-f", "lavfi", "-i", std::string("color=c=") + color + ":s=16x8:r=10:d=2", "-c:v",
                           "mjpeg", "-q:v", "2", dir + "/" + name});
  };
  ASSERT_TRUE(picture("blue", "cached.png"));
  ASSERT_TRUE(movie("0x00ff00", "cached.avi"));
  ASSERT_TRUE(movie("0x00ff00", "clip.mkv"));
  write("clip.xyz", "no reader serves this");
  write("Cached.obj2",
        "local function near(c, want)\n"
        "  for s = 0, 16, 8 do\n"
        "    if math.abs(math.floor(c / 2 ^ s) % 256 - math.floor(want / 2 ^ s) % 256) > 24 then return false end\n"
        "  end\n"
        "  return true\n"
        "end\n"
        "local out = {}\n"
        "obj.load('image', 'cached.png')\n"
        "out[#out + 1] = tostring(near(obj.getpixel(1, 1), 0x0000ff))\n"
        "out[#out + 1] = tostring(obj.load('movie', 'cached.avi', 0.5))\n"
        "out[#out + 1] = tostring(near(obj.getpixel(8, 4), 0x00ff00))\n"
        "out[#out + 1] = select('#', obj.load('clip.mkv'))\n"
        "out[#out + 1] = select('#', obj.load('clip.xyz'))\n"
        "mes(table.concat(out, ','))\n");
  reload();
  auto run = [&] {
    std::string said;
    runInput(L"Cached", &said);
    return said;
  };
  EXPECT_EQ(run(), "true,2,true,1,0");
  ASSERT_TRUE(picture("red", "cached.png"));
  ASSERT_TRUE(movie("red", "cached.avi"));
  EXPECT_EQ(run(), "true,2,true,1,0");
  System::Service<Cache::CacheService>::release();
  System::Service<Plugin::InputService>::release();
}

// obj.draw puts the image into the frame once per call and the run hands none back; with a draw target the
// drawing uses only its own arguments; drawpoly draws quads of each vertex format.
TEST_F(ScriptDraw, DrawAndDrawpolyPlaceTheImage) {
  write("Twice.obj2",
        "obj.load('plane', 4, 4, 0xff0000)\n"
        "obj.draw(-10)\n"
        "obj.draw(10)\n"
        "obj.drawpoly(-2, 8, 0, 2, 8, 0, 2, 12, 0, -2, 12, 0)\n");
  write("Target.obj2",
        "obj.setoption('drawtarget', 'tempbuffer', 16, 16)\n"
        "obj.load('plane', 4, 4, 0x00ff00)\n"
        "obj.zoom = 3\n"
        "obj.draw(2, 0)\n"
        "obj.zoom = 1\n"
        "obj.setoption('drawtarget', 'framebuffer')\n"
        "obj.load('tempbuffer')\n");
  write("Poly.obj2",
        "obj.load('plane', 4, 4, 0xff0000)\n"
        "obj.setoption('dst', 'tmp', 32, 8)\n"
        "obj.drawpoly({{-16,-4,0, -8,-4,0, -8,4,0, -16,4,0, 0,0, 4,0, 4,4, 0,4}})\n"
        "obj.drawpoly({{-8,-4,0, 0,-4,0, 0,4,0, -8,4,0, 0,1,0,1, 0,1,0,1, 0,1,0,1, 0,1,0,1}})\n"
        "obj.drawpoly({{0,-4,0, 8,-4,0, 8,4,0, 0,4,0, 0,0, 4,0, 4,4, 0,4, 0,0,-1, 0,0,-1, 0,0,-1, 0,0,-1}})\n"
        "obj.drawpoly({{8,-4,0, 16,-4,0, 16,4,0, 8,4,0, 0,0,1,1, 0,0,1,1, 0,0,1,1, 0,0,1,1,"
        " 0,0,-1, 0,0,-1, 0,0,-1, 0,0,-1}})\n"
        "obj.setoption('dst', 'frm')\n"
        "obj.load('tempbuffer')\n");
  reload();
  add(L"Twice", 0, 0, 10);
  const kvtest::Pixels frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(21, 17), kRed));
  EXPECT_TRUE(kvtest::near(frame.at(41, 17), kRed));
  EXPECT_TRUE(kvtest::near(frame.at(32, 28), kRed));
  EXPECT_TRUE(kvtest::near(frame.at(32, 17), kClear));

  auto target = runInput(L"Target");
  ASSERT_TRUE(target);
  ASSERT_EQ(target->width, 16u);
  const kvtest::Pixels t = kvtest::readPixels(*target);
  EXPECT_TRUE(kvtest::near(t.at(9, 7), kGreen));
  EXPECT_TRUE(kvtest::near(t.at(6, 7), kClear));
  EXPECT_TRUE(kvtest::near(t.at(13, 7), kClear));

  auto poly = runInput(L"Poly");
  ASSERT_TRUE(poly);
  const kvtest::Pixels p = kvtest::readPixels(*poly);
  EXPECT_TRUE(kvtest::near(p.at(4, 4), kRed));
  EXPECT_TRUE(kvtest::near(p.at(12, 4), kGreen));
  EXPECT_TRUE(kvtest::near(p.at(20, 4), kRed));
  EXPECT_TRUE(kvtest::near(p.at(28, 4), kBlue));
}

// Options of the context and facts about the object; camera values go through the camera control's hook, the
// up vector with its sign turned.
TEST_F(ScriptDraw, SetAndGetOptions) {
  write("Options.anm2",
        "--track0:Amount,0,100,0\n"
        "obj.setoption('blend', 'screen')\n"
        "obj.setoption('culling', 1)\n"
        "obj.setoption('camera_param', {x = 5, ux = 2})\n"
        "local p = obj.getoption('camera_param')\n"
        "mes(table.concat({obj.getoption('section_num'), tostring(obj.getoption('multi_object')),\n"
        "  tostring(obj.getoption('camera_mode')), tostring(obj.getoption('gui')), obj.getoption('script_name'),\n"
        "  obj.getoption('script_name', -1), obj.getoption('track_mode', 0), p.x, p.uy, p.ux}, ','))\n");
  reload();
  Plugin::ScriptApi::CameraParam stored;
  Plugin::ScriptApi::hooks().setCameraParam = [&](Edit::Object&, const Plugin::ScriptApi::CameraParam& p) {
    stored = p;
    return true;
  };
  Plugin::ScriptApi::hooks().getCameraParam = [&](Edit::Object&, Plugin::ScriptApi::CameraParam& p) {
    p = stored;
    return true;
  };
  auto o = add(render::names::kColor, 0, 0, 100).first;
  auto& filter = render::RenderFixture::addFilter<Effect::ScriptFilter>(o, L"Options");
  Render::VideoRenderContext context = contextOf(o);
  context.cameraControl = add(render::names::kColor, 5, 0, 100).first;
  auto instance = filter.getResource()->plugin->createEffectInstance(filter, &context);
  instance->setObjectImage(kvtest::gpuImage(4, 4, kRed));
  instance->executeEffect(filter.getResource()->script);
  EXPECT_EQ(System::wideToUtf8(instance->message), "1,false,true,false,Options,,0,5,0,2");
  EXPECT_EQ(stored.x, 5);
  EXPECT_EQ(stored.ux, -2);
  EXPECT_EQ(stored.d, 0);
  EXPECT_EQ(context.transform.blendMode, 4);
  EXPECT_EQ(context.transform.backFace, 1);
}

// The script-backed classes in a rendered frame: a custom object makes its picture, an animation effect
// replaces the image, the script control passes it on when its text is empty and makes the object vanish for
// the frame when its script fails.
TEST_F(ScriptDraw, ScriptClassesRenderTheirPictures) {
  write("Square.obj2", "obj.load('plane', 4, 4, 0x00ff00)\n");
  write("Blue.anm2", "obj.load('plane', obj.w, obj.h, 0x0000ff)\n");
  reload();
  auto custom = add(L"Square", 0, 0, 10).first;
  kvtest::Pixels frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(33, 19), kGreen));
  EXPECT_TRUE(kvtest::near(frame.at(36, 19), kClear));
  scene().removeObject(custom);

  auto colored = add(render::names::kColor, 0, 0, 10).first;
  colored->addEffect(L"Blue", nullptr);
  frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(26, 15), kBlue));
  scene().removeObject(colored);

  auto controlled = add(render::names::kColor, 0, 0, 10).first;
  auto& control = render::RenderFixture::addFilter<Effect::ScriptEdit>(controlled, Effect::ScriptEdit::kName);
  frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(26, 15), kRed));
  control.script.text = L"error('boom')";
  frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(26, 15), kClear));
  int reports = 0;
  for (const auto& r : log.records()) {
    reports += r.level == "WARN" && r.place == "Effect::ScriptEdit::filterVideo" &&
               r.text.find("script exception:") == 0 && r.text.find("boom") != std::string::npos;
  }
  EXPECT_EQ(reports, 1);
  control.script.text = L"obj.effect('テスト乗算')";
  frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(26, 15), Rgba{0.5f, 0, 0, 0.5f}));
}

}  // namespace
