/*
 * Implements the "obj" Lua functions that make, draw and set up the current object's image. load
 * picks a source handler and stores the image it makes on the LuaInstance as objectImage, which
 * draw and drawpoly later send through an output stage, either onto the frame through a copy of
 * the render context or into the draw target that setoption's drawtarget takes from the resource
 * cache. setfont, setoption and getoption read and change the shared font state, blend, sampler,
 * camera and draw-target settings. Each entry point stores its name in a thread-local so argument
 * errors can name it, then reads its arguments from the Lua stack through small checking helpers.
 */
#include "plugin/script/ScriptDrawFunctions.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/MovementBase.h"
#include "effect/NoMove.h"
#include "effect/script/ScriptEffect.h"
#include "effects/output/BasicOutput.h"
#include "effects/output/OutputShaderEffect.h"
#include "media/decode/MediaSourceReader.h"
#include "media/draw/FontManager.h"
#include "media/draw/SvgDocument.h"
#include "media/draw/TextDraw.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/VertexListQuadPosColor.h"
#include "media/gpu/VertexListQuadPosColorNorm.h"
#include "media/gpu/VertexListQuadPosUv.h"
#include "media/gpu/VertexListQuadPosUvNorm.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "plugin/script/LuaInstance.h"
#include "plugin/script/ScriptApi.h"
#include "plugin/script/ScriptBufferFunctions.h"
#include "render/RenderVideoWorker.h"
#include "render/ResourceCache.h"
#include "render/VideoRenderContext.h"
#include "system/File.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/Service.h"
#include "system/Text.h"

namespace Plugin {
namespace {

using Effect::EffectBase;
using Platform::LuaLibrary;
using Platform::LuaState;
using ImageHolder = std::unique_ptr<Media::ResourceBuffer>;

// The script function being run, for the argument error texts.
thread_local const char* functionName = "?";

// The name used to tag log lines from this script; it is empty when the instance has no script
// file.
std::wstring scriptNameOf(const LuaInstance& instance) {
  return instance.scriptFile ? instance.scriptFile->name : std::wstring();
}

// An argument counts as given only when it lies within the stack top and is not nil, so an
// explicit nil takes the same fallback as a missing argument.
bool given(const LuaInstance& instance, LuaState* state, int index) {
  return index <= instance.api().getTop(state) && instance.api().type(state, index) != LuaLibrary::kTypeNil;
}

// Forwards to ScriptApi with the thread-local function name, so a type error names the obj
// function that is running.
double checkNumber(LuaInstance& instance, LuaState* state, int index) {
  return ScriptApi::checkNumber(instance, state, index, functionName);
}

Platform::LuaInteger checkInteger(LuaInstance& instance, LuaState* state, int index) {
  return ScriptApi::checkInteger(instance, state, index, functionName);
}

// A missing or nil argument yields the fallback; a given value of the wrong type still raises
// through the check.
double optNumber(LuaInstance& instance, LuaState* state, int index, double fallback) {
  return given(instance, state, index) ? checkNumber(instance, state, index) : fallback;
}

Platform::LuaInteger optInteger(LuaInstance& instance, LuaState* state, int index, Platform::LuaInteger fallback) {
  return given(instance, state, index) ? checkInteger(instance, state, index) : fallback;
}

std::string checkText(LuaInstance& instance, LuaState* state, int index) {
  return ScriptApi::checkText(instance, state, index, functionName);
}

// Splits a 0xRRGGBB integer into channels on a 0..1 scale, masking away any bits above 24.
// Example: 0xff8000 gives r 1.0, g 128/255 ≈ 0.502 and b 0.
System::ColorRGBA colorOf(Platform::LuaInteger value, float alpha) {
  return {static_cast<float>((value >> 16) & 255) / 255.0f, static_cast<float>((value >> 8) & 255) / 255.0f,
          static_cast<float>(value & 255) / 255.0f, alpha};
}

// The object's time in seconds at the context's frame.
double objectTime(const Render::RenderContext& context) {
  // Frames since the object's start, times scale, divided by rate. Example: frame 90, start 30,
  // scale 1 and rate 30 give 2 s. A zero rate gives 0 instead of a division.
  return context.rate != 0 ? (context.frameD - context.objectFrames.start) * context.scale / context.rate : 0.0;
}

// A buffer without a texture is left alone. The clear runs while the Direct3D service lock is
// held.
void clearImage(Media::ResourceBuffer& image, const float color[4]) {
  if (!image.texture) return;
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  auto lock = d3d.lock();
  d3d.context->clearRenderTargetView(image.createRenderTargetView(), color);
}

void setImage(LuaInstance& instance, ImageHolder image) { instance.setObjectImage(std::move(image)); }

// True only for a held image with nonzero width and height. draw and drawpoly return early without
// one.
bool hasPixels(const ImageHolder& image) { return image && image->width != 0 && image->height != 0; }

// A rectangle of integers clamped into width x height.
struct Range {
  uint32_t x = 0, y = 0, w = 0, h = 0;
};
// x and y are clamped into 0..size first, and w and h are then clamped into the room left from
// them, so the rectangle never reaches past the edge. Example: width 100 and r = {90, 0, 50, 10}
// give x 90 and w 10.
Range clampRange(const Platform::LuaInteger r[4], uint32_t width, uint32_t height) {
  Range out;
  out.x = static_cast<uint32_t>(std::clamp<Platform::LuaInteger>(r[0], 0, width));
  out.y = static_cast<uint32_t>(std::clamp<Platform::LuaInteger>(r[1], 0, height));
  out.w = static_cast<uint32_t>(std::clamp<Platform::LuaInteger>(r[2], 0, width - out.x));
  out.h = static_cast<uint32_t>(std::clamp<Platform::LuaInteger>(r[3], 0, height - out.y));
  return out;
}

// File types as the input service would tell them while it is not installed.
bool hasExtension(const std::wstring& path, std::initializer_list<const wchar_t*> extensions) {
  // The dot must come after the last slash, so a dot in a directory name does not count as an
  // extension when the file name has none.
  const size_t dot = path.find_last_of(L'.');
  const size_t slash = path.find_last_of(L"/\\");
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return false;
  std::wstring extension = path.substr(dot + 1);
  // The extension is lowercased so that "PNG" matches the lowercase candidates.
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  for (const wchar_t* candidate : extensions) {
    if (extension == candidate) return true;
  }
  return false;
}
bool isImageFile(const std::wstring& path) {
  // An installed hook decides on its own; the extension list is used only when no hook is set.
  if (const auto& hook = ScriptApi::hooks().isImageFile) return hook(path);
  return hasExtension(path, {L"png", L"jpg", L"jpeg", L"jpe", L"bmp", L"gif", L"tif", L"tiff", L"webp", L"dds"});
}
bool isVideoFile(const std::wstring& path) {
  if (const auto& hook = ScriptApi::hooks().isVideoFile) return hook(path);
  return hasExtension(path, {L"mp4", L"m4v", L"mov", L"avi", L"mkv", L"webm", L"wmv", L"mpg", L"mpeg", L"ts",
                             L"m2ts", L"flv"});
}

// Returns the index of the first figure whose name matches exactly in the resource service's list,
// or -1.
int figureIndexOf(const std::wstring& name) {
  System::ServiceRef<Resource::ResourceService> resources;
  const auto& figures = resources->figures.figures;
  for (size_t i = 0; i < figures.size(); ++i) {
    if (figures[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The frame of a movie at a time and the movie's length in seconds.
struct MovieFrame {
  std::shared_ptr<Media::ImageBuffer> image;
  double length = 0.0;
};
MovieFrame readMovieFrame(const std::wstring& path, double seconds) {
  const ScriptApi::Hooks& hooks = ScriptApi::hooks();
  MovieFrame result;
  // The hooks are used only when both are installed; with just one of them the built-in media
  // reader is used.
  if (hooks.loadMovieFrame && hooks.movieLength) {
    result.image = hooks.loadMovieFrame(path, seconds);
    result.length = hooks.movieLength(path);
    return result;
  }
  Media::MediaSourceReader reader;
  // If the file will not open, has no video stream, or has a zero rate or scale, the result has no
  // image and a length of 0.
  if (!reader.open(path) || !reader.selectVideoStream() || reader.video.rate == 0 || reader.video.scale == 0) {
    return result;
  }
  // The frame rate is rate/scale frames per second; for example 30000/1001 ≈ 29.97. The length in
  // frames divided by this rate gives the length in seconds.
  const double rate = static_cast<double>(reader.video.rate) / reader.video.scale;
  result.length = static_cast<double>(reader.length) / rate;
  // The time becomes a frame number held within 0..length-1, and the cast truncates it to the
  // frame at or before that time. Example: 10 s at 30 fps on a 120-frame movie reads frame 119.
  const double frame = std::clamp(seconds * rate, 0.0, static_cast<double>(std::max<int64_t>(reader.length - 1, 0)));
  result.image = reader.readVideo(static_cast<int32_t>(frame));
  return result;
}

// The output stage that draws into a draw target for the current object: the scene-change script's own stage
// when the object is a control, else the standard drawing output of the first listed object; null otherwise.
Effect::OutputShaderEffect* isSceneChangeScript(EffectBase& effect) {
  // Only a control effect that is also a script effect qualifies. The stage is that same object
  // seen as an output shader effect, or null when it is not one.
  if (effect.kind != EffectBase::kControl || dynamic_cast<Effect::ScriptEffect*>(&effect) == nullptr) return nullptr;
  return dynamic_cast<Effect::OutputShaderEffect*>(&effect);
}

// The output is taken to be the second effect in the chain, and is used only when its kind is
// output.
EffectBase* outputOf(const Edit::Object& object) {
  if (object.effects.size() < 2) return nullptr;
  EffectBase* output = object.effects[1].get();
  return output->kind == EffectBase::kOutput ? output : nullptr;
}

// Draws into the draw target instead of the frame. When a control effect comes first on the
// current object, the stage comes from it. Otherwise the first object of the object list, or the
// current object when the list is empty, must have a BasicOutput as its output. With no stage
// nothing is drawn. The transform supplies the matrix, alpha, blend and sampler.
void drawObjectToTarget(const Render::ObjectTransform& transform, Render::VideoRenderContext& video,
                        Media::ResourceBuffer& target, Media::ResourceBuffer& image,
                        const std::shared_ptr<Media::VertexList>& vertexList) {
  Effect::OutputShaderEffect* stage = nullptr;
  if (video.object && !video.object->effects.empty() && video.object->effects.front()->kind == EffectBase::kControl) {
    stage = isSceneChangeScript(*video.object->effects.front());
  } else {
    const std::shared_ptr<Edit::Object> head =
        video.objectList && !video.objectList->empty() ? video.objectList->front() : video.object;
    if (head) {
      if (EffectBase* output = outputOf(*head)) {
        if (auto* basic = dynamic_cast<Effect::BasicOutput*>(output)) stage = basic;
      }
    }
  }
  if (stage == nullptr) return;
  Effect::OutputShaderEffect::DrawState draw;
  draw.matrix = transform.getMatrix();
  draw.alpha = transform.alpha;
  draw.blend = transform.blendMode;
  draw.sampler = transform.sampler;
  stage->drawObjectToBuffer(draw, target, image, vertexList);
}

// Draws the image (or the vertex list over it) with the current object's output on a copy of the context.
void drawToFrame(LuaInstance& instance, Render::VideoRenderContext& copy, ImageHolder& image) {
  EffectBase* first = copy.object && !copy.object->effects.empty() ? copy.object->effects.front().get() : nullptr;
  // Here the stage is chosen only from the first effect. When there is none, the copy's own
  // outputVideo draws the image.
  Effect::OutputShaderEffect* stage = first != nullptr ? isSceneChangeScript(*first) : nullptr;
  if (stage != nullptr) {
    // This branch needs both a render buffer and an image. Without them it draws nothing, but the
    // instance is still marked as drawn below.
    if (copy.renderBuffer != nullptr && image) stage->drawObject(copy, *copy.renderBuffer, *image);
  } else {
    copy.outputVideo(image);
  }
  // The drawn flag is set on the copy, so it is merged back into the real render target; otherwise
  // it would be lost when the copy is discarded.
  instance.drawn = 1;
  instance.getRenderVideoTarget().drawn |= copy.drawn;
}

// Lua's numbers of a quad table, all of them, or none when a value is no number.
bool readQuad(const LuaInstance& instance, LuaState* state, int index, std::vector<float>& out) {
  // Tables with more than 64 entries are refused at once. Each value is popped after it is read. A
  // non-number is still appended before false is returned, so out's size shows how far reading
  // got.
  const auto& api = instance.api();
  out.clear();
  const size_t length = api.objLen(state, index);
  if (length > 64) return false;
  for (size_t i = 1; i <= length; ++i) {
    api.rawGetI(state, index, static_cast<int>(i));
    const bool number = api.type(state, -1) == LuaLibrary::kTypeNumber;
    out.push_back(static_cast<float>(api.toNumber(state, -1)));
    api.setTop(state, -2);
    if (!number) return false;
  }
  return true;
}

template <class List>
std::shared_ptr<Media::VertexList> buildList(const std::vector<std::vector<float>>& quads, float width, float height) {
  auto list = std::make_shared<List>();
  for (const std::vector<float>& q : quads) {
    for (int k = 0; k < 4; ++k) {
      typename decltype(list->vertices)::value_type v{};
      v.x = q[3 * k];
      v.y = q[3 * k + 1];
      v.z = q[3 * k + 2];
      if constexpr (requires { v.u; }) {
        v.u = width > 0 ? q[12 + 2 * k] / width : 0.0f;
        v.v = height > 0 ? q[12 + 2 * k + 1] / height : 0.0f;
        v.alpha = 1.0f;
        if constexpr (requires { v.nx; }) {
          v.nx = q[20 + 3 * k];
          v.ny = q[20 + 3 * k + 1];
          v.nz = q[20 + 3 * k + 2];
        }
      } else {
        v.r = q[12 + 4 * k];
        v.g = q[12 + 4 * k + 1];
        v.b = q[12 + 4 * k + 2];
        v.a = q[12 + 4 * k + 3];
        if constexpr (requires { v.nx; }) {
          v.nx = q[28 + 3 * k];
          v.ny = q[28 + 3 * k + 1];
          v.nz = q[28 + 3 * k + 2];
        }
      }
      list->vertices.push_back(v);
    }
  }
  return list;
}

// Load handlers: each reads its arguments from `base` on and makes the object image; only "movie" returns a
// value.
using Handler = std::optional<double> (*)(LuaInstance&, LuaState*, int);

// The arguments are the file and a time in seconds, which defaults to the object's current time.
// The returned movie length is what load pushes back to Lua.
std::optional<double> loadMovie(LuaInstance& instance, LuaState* state, int base) {
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  const std::string file = checkText(instance, state, base);
  const double time = optNumber(instance, state, base + 1, objectTime(video));
  optInteger(instance, state, base + 2, 0);
  const MovieFrame frame = readMovieFrame(instance.resolveScriptPath(file), time);
  setImage(instance, Media::ResourceBuffer::createFromImage(frame.image.get()));
  return frame.length;
}

std::optional<double> loadImage(LuaInstance& instance, LuaState* state, int base) {
  instance.getRenderVideoTarget();
  const std::string file = checkText(instance, state, base);
  const std::shared_ptr<Media::ImageBuffer> picture =
      ScriptBufferFunctions::loadImageFile(instance.resolveScriptPath(file));
  setImage(instance, Media::ResourceBuffer::createFromImage(picture.get()));
  return std::nullopt;
}

std::optional<double> loadText(LuaInstance& instance, LuaState* state, int base) {
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  const std::string text = checkText(instance, state, base);
  // The arguments are the text, a display speed (default 0) and a time (default the object's
  // time). The font comes from the state that setfont stores. An empty font name falls back to the
  // font manager's default family, and the decoration type is clamped into 0..6.
  const double speed = optNumber(instance, state, base + 1, 0.0);
  const double time = optNumber(instance, state, base + 2, objectTime(video));
  const ScriptPluginInstance::FontState& font = ScriptPluginInstance::fontState();
  const std::wstring wide = System::utf8ToWide(text);
  Media::TextDraw draw;
  draw.text = wide.c_str();
  draw.time = time;
  draw.defaultFont = font.name.empty() ? Media::FontManager::defaultFamily() : font.name;
  draw.defaultSize = font.size;
  draw.setDecoration(std::clamp(font.type, 0, 6));
  draw.defaultTextColor = {font.color1[0], font.color1[1], font.color1[2], font.color1[3]};
  draw.defaultEdgeColor = {font.color2[0], font.color2[1], font.color2[2], font.color2[3]};
  draw.displayRate = speed;
  draw.layout();
  const uint32_t width = draw.getWidth();
  const uint32_t height = draw.getHeight();
  // When the layout comes out empty, no image is set, so the previous object image stays in place.
  if (width == 0 || height == 0) return std::nullopt;
  auto image = std::make_unique<Media::ResourceBuffer>(width, height);
  const float transparent[4] = {0, 0, 0, 0};
  // The buffer is cleared to transparent before the text is drawn, so pixels the text does not
  // cover stay transparent.
  clearImage(*image, transparent);
  draw.draw(*image);
  setImage(instance, std::move(image));
  return std::nullopt;
}

std::optional<double> loadFigure(LuaInstance& instance, LuaState* state, int base) {
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  const std::string name = checkText(instance, state, base);
  // The arguments are the name, a colour (default white), a size in pixels (default 100), a line
  // width (default 4000) and a flag that is passed on to drawFigure.
  const Platform::LuaInteger color = optInteger(instance, state, base + 1, 0xffffff);
  const double size = optNumber(instance, state, base + 2, 100.0);
  const double lineWidth = optNumber(instance, state, base + 3, 4000.0);
  const bool flag = given(instance, state, base + 4) && instance.api().toBoolean(state, base + 4) != 0;
  // The negated test also catches NaN. Any size below 1 clears the object image.
  if (!(size >= 1.0)) {
    setImage(instance, nullptr);
    return std::nullopt;
  }
  // The square side is capped at the buffer maximum and truncated; for example 100.7 becomes 100.
  const auto side = static_cast<uint32_t>(std::min(size, static_cast<double>(Media::ResourceBuffer::kMaxSide)));
  const std::wstring wide = System::utf8ToWide(name);
  ImageHolder image;
  // A listed figure name wins over a file with the same name. A file must be an SVG the document
  // reader can load, and any other name raises an error.
  const int index = figureIndexOf(wide);
  if (index >= 0) {
    System::ServiceRef<Resource::ResourceService> resources;
    Resource::FigureList::SceneSize scene;
    // The scene's video size is passed only when a scene exists; otherwise a default-constructed
    // size is used.
    if (video.scene) scene = {static_cast<uint32_t>(video.scene->videoWidth), static_cast<uint32_t>(video.scene->videoHeight)};
    resources->figures.drawFigure(resources->figures.getFigure(index), image, side, side, colorOf(color, 1.0f),
                                  static_cast<float>(lineWidth), flag, 0, scene);
  } else if (System::File::exists(wide)) {
    if (!Media::SvgDocument::canLoad(wide)) throw LuaError("not supported figure file");
    Media::SvgDocument::setSize(image, wide, side, side, colorOf(color, 1.0f), 0);
  } else {
    throw LuaError("figure not exist");
  }
  setImage(instance, std::move(image));
  return std::nullopt;
}

std::optional<double> loadPlane(LuaInstance& instance, LuaState* state, int base) {
  instance.getRenderVideoTarget();
  const Platform::LuaInteger width = checkInteger(instance, state, base);
  const Platform::LuaInteger height = checkInteger(instance, state, base + 1);
  const bool hasColor = given(instance, state, base + 2);
  const Platform::LuaInteger color = hasColor ? checkInteger(instance, state, base + 2) : 0;
  // A width or height below 1 clears the object image. Each side is capped at the buffer maximum.
  if (width < 1 || height < 1) {
    setImage(instance, nullptr);
    return std::nullopt;
  }
  const auto side = [](Platform::LuaInteger v) {
    return static_cast<uint32_t>(std::min<Platform::LuaInteger>(v, Media::ResourceBuffer::kMaxSide));
  };
  auto image = std::make_unique<Media::ResourceBuffer>(side(width), side(height));
  const System::ColorRGBA c = colorOf(color, 1.0f);
  // A given colour fills the plane at full alpha, so an explicit 0 gives opaque black, while an
  // omitted colour gives transparent black.
  const float fill[4] = {hasColor ? c.r : 0, hasColor ? c.g : 0, hasColor ? c.b : 0, hasColor ? 1.0f : 0.0f};
  clearImage(*image, fill);
  setImage(instance, std::move(image));
  return std::nullopt;
}

std::optional<double> loadFramebuffer(LuaInstance& instance, LuaState* state, int base) {
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  const auto& api = instance.api();
  // count is the number of arguments from base onward. With three or more, the first four are read
  // as x, y, w, h.
  const int count = std::max(api.getTop(state) - base + 1, 0);
  Platform::LuaInteger r[4] = {0, 0, 0, 0};
  const bool ranged = count >= 3;
  if (ranged) {
    // A number left out reads as 0, which makes the range empty.
    for (int i = 0; i < 4; ++i) r[i] = optInteger(instance, state, base + i, 0);
  }
  // The exact flag is the last argument only when there is exactly one argument or five. Example:
  // load("framebuffer", true) has count 1, and load("framebuffer", 0, 0, 64, 64, true) has count
  // 5; with count 4 the last argument is the range height.
  const bool exact = (count == 1 || count == 5) && api.toBoolean(state, base + count - 1) != 0;
  // A missing frame raises a system exception rather than a Lua error.
  if (video.renderBuffer == nullptr || !video.renderBuffer->texture) {
    throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getRenderBuffer", "no render buffer.");
  }
  Media::RenderBuffer& frame = *video.renderBuffer;
  Range range{0, 0, frame.width, frame.height};
  if (ranged) range = clampRange(r, frame.width, frame.height);
  // An empty range is logged, not raised, and the object image is left unchanged.
  if (range.w == 0 || range.h == 0) {
    System::Log::script(scriptNameOf(instance), "invalid framebuffer range");
    return std::nullopt;
  }
  // The whole frame is copied first. A partial range then copies its rectangle into a new buffer
  // of the range size.
  ImageHolder copy = frame.createResourceBuffer(exact);
  if (range.x == 0 && range.y == 0 && range.w == frame.width && range.h == frame.height) {
    setImage(instance, std::move(copy));
    return std::nullopt;
  }
  auto part = std::make_unique<Media::ResourceBuffer>(range.w, range.h);
  part->copyRegion(*copy, range.x, range.y, range.w, range.h);
  setImage(instance, std::move(part));
  return std::nullopt;
}

std::optional<double> loadTempbuffer(LuaInstance& instance, LuaState* state, int base) {
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  const auto& api = instance.api();
  // Any argument from base onward switches to a range. Missing numbers read as 0, so giving only x
  // and y makes an empty range, which is logged below.
  const bool ranged = api.getTop(state) >= base;
  Platform::LuaInteger r[4] = {0, 0, 0, 0};
  if (ranged) {
    for (int i = 0; i < 4; ++i) r[i] = optInteger(instance, state, base + i, 0);
  }
  std::shared_ptr<Media::ResourceBuffer> temp =
      video.resourceCache != nullptr ? video.resourceCache->get("tempbuffer") : nullptr;
  // Raises unless the resource cache holds a tempbuffer with a texture.
  if (!temp || !temp->texture) throw LuaError("tempbuffer not exist");
  Range range{0, 0, temp->width, temp->height};
  if (ranged) range = clampRange(r, temp->width, temp->height);
  if (range.w == 0 || range.h == 0) {
    System::Log::script(scriptNameOf(instance), "invalid tempbuffer range");
    return std::nullopt;
  }
  // When there is no object image, the whole tempbuffer is cloned and the range is not applied.
  if (!instance.objectImage) {
    setImage(instance, temp->clone());
    return std::nullopt;
  }
  // An existing image is reused when it already has the range size and a texture. Otherwise it is
  // replaced with a new buffer of that size, and the rectangle is then copied in.
  if (instance.objectImage->width != range.w || instance.objectImage->height != range.h ||
      !instance.objectImage->texture) {
    setImage(instance, std::make_unique<Media::ResourceBuffer>(range.w, range.h));
  }
  instance.objectImage->copyRegion(*temp, range.x, range.y, range.w, range.h);
  return std::nullopt;
}

std::optional<double> loadLayer(LuaInstance& instance, LuaState* state, int base) {
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  // Layer numbers from Lua start at 1 and are made 0-based for the scene. The object image is
  // cleared when the number is out of range, when there is no scene, or when the layer's object at
  // this frame does not start with a source effect.
  const Platform::LuaInteger number = checkInteger(instance, state, base);
  const bool filters = given(instance, state, base + 1) && instance.api().toBoolean(state, base + 1) != 0;
  const std::shared_ptr<Edit::Scene> scene = video.scene;
  if (!scene || number < 1 || number > scene->getLayerCount()) {
    setImage(instance, nullptr);
    return std::nullopt;
  }
  std::shared_ptr<Edit::Object> other =
      scene->getLayerObject(static_cast<int32_t>(number - 1), video.frame, EffectBase::kVideo);
  if (!other || other->effects.empty() || other->effects.front()->kind != EffectBase::kSource) {
    setImage(instance, nullptr);
    return std::nullopt;
  }
  // The render context is copied and pointed at the other object, with a one-object list and no
  // anchor list, so the source renders that object without changing the running object's context.
  Render::VideoRenderContext copy = video;
  copy.anchorList = nullptr;
  copy.setObject(other);
  copy.objectList = std::make_shared<Render::RenderContext::ObjectList>(1, other);
  ImageHolder image;
  {
    ImageHolder result;
    // inputVideo returns a reference to the holder it filled, and that image is moved out before
    // the temporary holder goes out of scope.
    ImageHolder& input = other->effects.front()->inputVideo(result, copy);
    image = std::move(input);
  }
  // Filters run on the copy only when the flag is set and an image came back.
  if (filters && image) copy.filterVideo(image, nullptr);
  setImage(instance, std::move(image));
  return std::nullopt;
}

std::optional<double> loadBefore(LuaInstance& instance, LuaState*, int) {
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  ImageHolder kept;
  // With no worker the holder stays empty, so the object image is cleared.
  if (video.worker != nullptr) kept = video.worker->takeKeptImage();
  setImage(instance, std::move(kept));
  return std::nullopt;
}

struct LoadType {
  const char* name;
  Handler handler;
};
// The names accepted as load's first argument, matched exactly.
constexpr LoadType kLoadTypes[] = {
    {"movie", &loadMovie},       {"image", &loadImage},         {"text", &loadText},
    {"figure", &loadFigure},     {"plane", &loadPlane},         {"framebuffer", &loadFramebuffer},
    {"tempbuffer", &loadTempbuffer}, {"layer", &loadLayer},     {"before", &loadBefore},
};

Handler handlerOf(std::string_view name) {
  for (const LoadType& type : kLoadTypes) {
    if (name == type.name) return type.handler;
  }
  return nullptr;
}

struct BlendName {
  const char* name;
  int mode;
};
// Maps blend mode names to numbers; the numbers 13..19 have no name here.
constexpr BlendName kBlendNames[] = {
    {"none", 0},        {"add", 1},          {"sub", 2},          {"mul", 3},          {"screen", 4},
    {"overlay", 5},     {"light", 6},        {"dark", 7},         {"brightness", 8},   {"chroma", 9},
    {"shadow", 10},     {"light_dark", 11},  {"diff", 12},        {"alpha_add", 20},   {"alpha_add2", 21},
    {"alpha_max", 22},  {"alpha_sub", 23},
};

// The order matches cameraField. The entries from index 8 on (ux, uy, uz) are negated in both
// directions between Lua and the camera parameters.
const char* const kCameraFields[] = {"x", "y", "z", "d", "tx", "ty", "tz", "rz", "ux", "uy", "uz"};

// Index i selects the same field as kCameraFields[i]; callers pass 0..10.
double* cameraField(ScriptApi::CameraParam& p, int i) {
  double* fields[] = {&p.x, &p.y, &p.z, &p.d, &p.tx, &p.ty, &p.tz, &p.rz, &p.ux, &p.uy, &p.uz};
  return fields[i];
}

}  // namespace

// The match is exact and case-sensitive; an unknown name gives -1.
int ScriptDrawFunctions::blendModeOf(const char* name) {
  for (const BlendName& entry : kBlendNames) {
    if (std::strcmp(entry.name, name) == 0) return entry.mode;
  }
  return -1;
}

// The first argument is either a load type, or, when it names none, the source itself. In the
// second case the handler reads its arguments from 1 instead of 2.
int ScriptDrawFunctions::load(LuaInstance& instance, LuaState* state) {
  functionName = "load";
  const auto& api = instance.api();
  std::string first = checkText(instance, state, 1);
  Handler handler = handlerOf(first);
  int base = 2;
  if (handler == nullptr) {
    // The source itself: a picture, a movie, a figure (or an SVG file), else a text.
    const std::wstring wide = System::utf8ToWide(first);
    // The image and movie tests use the path resolved against the script, while the figure tests
    // use the name as given.
    const std::wstring path = instance.resolveScriptPath(first);
    if (isImageFile(path)) handler = &loadImage;
    else if (isVideoFile(path)) handler = &loadMovie;
    else if (Media::SvgDocument::isSvgFile(wide) || figureIndexOf(wide) >= 0) handler = &loadFigure;
    else handler = &loadText;
    base = 1;
  }
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  // Before each load the transform is reset to the origin with no rotation, unit scale and full
  // alpha.
  Render::ObjectTransform& t = video.transform;
  t.x = t.y = t.z = 0.0f;
  t.rx = t.ry = t.rz = 0.0f;
  t.sx = t.sy = t.sz = 1.0f;
  t.cx = t.cy = t.cz = 0.0f;
  t.alpha = 1.0f;
  const std::optional<double> result = handler(instance, state, base);
  // Once the image has changed, the frame variables are refreshed and the pixel snapshot is
  // dropped.
  instance.setFrameVariables();
  instance.pixelSnapshot.reset();
  // Only the movie handler returns a value, so only then is one result pushed.
  if (!result) return 0;
  api.pushNumber(state, *result);
  return 1;
}

int ScriptDrawFunctions::draw(LuaInstance& instance, LuaState* state) {
  functionName = "draw";
  double v[8];
  const double defaults[8] = {0, 0, 0, 1, 1, 0, 0, 0};
  bool has[8];
  // The arguments are x, y, z, scale, alpha, rx, ry, rz. Missing ones take 0, except scale and
  // alpha, which take 1.
  for (int i = 0; i < 8; ++i) {
    has[i] = given(instance, state, i + 1);
    v[i] = has[i] ? checkNumber(instance, state, i + 1) : defaults[i];
  }
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  if (!hasPixels(instance.objectImage)) return 0;
  // For a draw target the values are absolute: a fresh transform is built from them, and only the
  // blend and sampler are kept from setoption.
  if (instance.drawTarget) {
    Render::ObjectTransform t;
    t.x = static_cast<float>(v[0]);
    t.y = static_cast<float>(v[1]);
    t.z = static_cast<float>(v[2]);
    t.sx = t.sy = t.sz = static_cast<float>(v[3]);
    t.alpha = static_cast<float>(v[4]);
    t.rx = static_cast<float>(v[5]);
    t.ry = static_cast<float>(v[6]);
    t.rz = static_cast<float>(v[7]);
    t.blendMode = video.transform.blendMode;
    t.sampler = video.transform.sampler;
    drawObjectToTarget(t, video, *instance.drawTarget, *instance.objectImage, nullptr);
    return 0;
  }
  // On the frame the values are relative, and only given arguments change anything: offsets add to
  // the object's transform, while scale and alpha multiply it. Example: with object x 100,
  // draw(20) draws at x 120; with alpha 0.8, draw(0,0,0,1,0.5) draws at 0.4.
  instance.setObjectVariables();
  Render::VideoRenderContext copy = video;
  Render::ObjectTransform& t = copy.transform;
  if (has[0]) t.x += static_cast<float>(v[0]);
  if (has[1]) t.y += static_cast<float>(v[1]);
  if (has[2]) t.z += static_cast<float>(v[2]);
  if (has[3]) {
    t.sx *= static_cast<float>(v[3]);
    t.sy *= static_cast<float>(v[3]);
    t.sz *= static_cast<float>(v[3]);
  }
  if (has[4]) t.alpha *= static_cast<float>(v[4]);
  if (has[5]) t.rx += static_cast<float>(v[5]);
  if (has[6]) t.ry += static_cast<float>(v[6]);
  if (has[7]) t.rz += static_cast<float>(v[7]);
  drawToFrame(instance, copy, instance.objectImage);
  return 0;
}

// There are two forms: twelve corner coordinates, optionally followed by eight image pixel
// coordinates and an alpha; or a table of quad tables followed by an alpha.
int ScriptDrawFunctions::drawpoly(LuaInstance& instance, LuaState* state) {
  functionName = "drawpoly";
  const auto& api = instance.api();
  std::vector<std::vector<float>> quads;
  float alpha = 1.0f;
  int numbers = 20;
  if (api.type(state, 1) != LuaLibrary::kTypeTable) {
    double v[21];
    for (int i = 0; i < 12; ++i) v[i] = checkNumber(instance, state, i + 1);
    // Argument 13 decides whether the uv pairs are read; without it the whole image is mapped onto
    // the quad.
    const bool uv = given(instance, state, 13);
    for (int i = 12; i < 20; ++i) v[i] = uv ? checkNumber(instance, state, i + 1) : 0.0;
    alpha = static_cast<float>(optNumber(instance, state, 21, 1.0));
    Render::VideoRenderContext& video = instance.getRenderVideoTarget();
    if (!hasPixels(instance.objectImage)) return 0;
    const auto w = static_cast<float>(instance.objectImage->width);
    const auto h = static_cast<float>(instance.objectImage->height);
    std::vector<float> q(20);
    for (int i = 0; i < 12; ++i) q[i] = static_cast<float>(v[i]);
    const float corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int k = 0; k < 8; ++k) {
      // Given coordinates are pixels of the image, kept within it; the list divides by the size.
      const float side = k % 2 == 0 ? w : h;
      // Given uv pixels are clamped into the image. For example, with width 200, u 250 becomes
      // 200. Without uv, the corners go to 0,0, then w,0, then w,h, then 0,h in pixels.
      q[12 + k] = uv ? std::clamp(static_cast<float>(v[12 + k]) / side, 0.0f, 1.0f) * side : corners[k] * side;
    }
    quads.push_back(std::move(q));
    (void)video;
  } else {
    alpha = static_cast<float>(optNumber(instance, state, 2, 1.0));
    // At most 2^20 quads are read. The first quad fixes the float count: 20 (uv), 28 (colour), 32
    // (uv and normal) or 40 (colour and normal). Every later quad must have the same count and
    // hold only numbers.
    const size_t count = std::min<size_t>(api.objLen(state, 1), 1 << 20);
    std::vector<float> quad;
    for (size_t i = 1; i <= count; ++i) {
      api.rawGetI(state, 1, static_cast<int>(i));
      if (api.type(state, -1) != LuaLibrary::kTypeTable) {
        api.setTop(state, -2);
        // A non-table first entry is reported as a wrong argument; a non-table later entry is
        // reported as a wrong count.
        if (i == 1) throw LuaError("argument not table");
        throw LuaError("invalid number of argument");
      }
      const bool numeric = readQuad(instance, state, api.getTop(state), quad);
      api.setTop(state, -2);
      if (i == 1) {
        numbers = static_cast<int>(quad.size());
        if (numbers != 20 && numbers != 28 && numbers != 32 && numbers != 40) {
          throw LuaError("invalid number of argument");
        }
      }
      if (!numeric || static_cast<int>(quad.size()) != numbers) throw LuaError("invalid number of argument");
      quads.push_back(quad);
    }
    // An empty table draws nothing.
    if (quads.empty()) return 0;
  }
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  // Only textured lists need an object image; colour lists can be drawn without one.
  const bool textured = numbers == 20 || numbers == 32;
  if (textured && !hasPixels(instance.objectImage)) return 0;
  const float w = hasPixels(instance.objectImage) ? static_cast<float>(instance.objectImage->width) : 1.0f;
  const float h = hasPixels(instance.objectImage) ? static_cast<float>(instance.objectImage->height) : 1.0f;
  std::shared_ptr<Media::VertexList> list;
  // The default case covers 40-float quads, since the count was already checked to be one of the
  // four sizes.
  switch (numbers) {
    case 20: list = buildList<Media::VertexListQuadPosUv>(quads, w, h); break;
    case 28: list = buildList<Media::VertexListQuadPosColor>(quads, w, h); break;
    case 32: list = buildList<Media::VertexListQuadPosUvNorm>(quads, w, h); break;
    default: list = buildList<Media::VertexListQuadPosColorNorm>(quads, w, h); break;
  }
  // Coloured quads need no picture; the drawing still goes through an image, so a blank pixel carries them.
  ImageHolder carrier;
  ImageHolder& image = hasPixels(instance.objectImage) ? instance.objectImage : carrier;
  if (!image) {
    carrier = std::make_unique<Media::ResourceBuffer>(1, 1);
    const float transparent[4] = {0, 0, 0, 0};
    clearImage(*carrier, transparent);
  }
  instance.setObjectVariables();
  // For a draw target the quads get only the alpha argument plus the blend and sampler. On the
  // frame, the object's alpha is multiplied by the argument and the vertex list travels on the
  // context copy.
  if (instance.drawTarget) {
    Render::ObjectTransform t;
    t.alpha = alpha;
    t.blendMode = video.transform.blendMode;
    t.sampler = video.transform.sampler;
    drawObjectToTarget(t, video, *instance.drawTarget, *image, list);
    return 0;
  }
  Render::VideoRenderContext copy = video;
  copy.transform.alpha *= alpha;
  copy.vertexList = list;
  drawToFrame(instance, copy, image);
  return 0;
}

// Fills the shared font state that load's text handler reads: name, size, decoration type and two
// colours, each forced to full alpha. The defaults are type 0, a white first colour and a black
// second colour.
int ScriptDrawFunctions::setfont(LuaInstance& instance, LuaState* state) {
  functionName = "setfont";
  size_t nameLength = 0;
  const char* nameText = ScriptApi::checkString(instance, state, 1, &nameLength, functionName);
  const double size = checkNumber(instance, state, 2);
  const Platform::LuaInteger type = optInteger(instance, state, 3, 0);
  const bool hasFirst = given(instance, state, 4);
  const Platform::LuaInteger first = hasFirst ? checkInteger(instance, state, 4) : 0xffffff;
  const bool hasSecond = given(instance, state, 5);
  const Platform::LuaInteger second = hasSecond ? checkInteger(instance, state, 5) : 0;
  ScriptPluginInstance::FontState& font = ScriptPluginInstance::fontState();
  font.name = System::utf8ToWide(std::string(nameText, nameLength));
  font.size = static_cast<float>(size);
  // The type is clamped into the int32 range before it is narrowed.
  font.type = static_cast<int32_t>(std::clamp<Platform::LuaInteger>(type, INT32_MIN, INT32_MAX));
  const System::ColorRGBA a = colorOf(first, 1.0f);
  const System::ColorRGBA b = colorOf(second, 1.0f);
  font.color1 = {a.r, a.g, a.b, 1.0f};
  font.color2 = {b.r, b.g, b.b, 1.0f};
  return 0;
}

int ScriptDrawFunctions::setoption(LuaInstance& instance, LuaState* state) {
  functionName = "setoption";
  const auto& api = instance.api();
  const std::string name = checkText(instance, state, 1);
  if (name == "draw_state") {
    // Sets the instance's drawn flag directly from the boolean argument.
    instance.drawn = api.toBoolean(state, 2) != 0 ? 1 : 0;
  } else if (name == "antialias" || name == "shadow") {
  } else if (name == "focus_mode") {
    const std::string value = checkText(instance, state, 2);
    Render::VideoRenderContext& video = instance.getRenderVideoTarget();
    // Only the value fixed_size has an effect, marking the target as drawn; any other value is
    // accepted without effect.
    if (value == "fixed_size") video.drawn = 1;
  } else if (name == "drawtarget" || name == "dst") {
    const std::string value = checkText(instance, state, 2);
    // Giving a width means the height must also be given. Sizes are clamped into 0..max.
    const bool sized = given(instance, state, 3);
    const Platform::LuaInteger width = sized ? checkInteger(instance, state, 3) : 0;
    const Platform::LuaInteger height = sized ? checkInteger(instance, state, 4) : 0;
    Render::VideoRenderContext& video = instance.getRenderVideoTarget();
    if (value == "tempbuffer" || value == "tmp") {
      if (video.resourceCache == nullptr) {
        throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getResourceCache", "no resource cache.");
      }
      // A sized request gets or creates the cache's tempbuffer at that size and clears it to
      // transparent; an unsized request uses whatever tempbuffer already exists. Either way, a
      // buffer without a texture leaves no draw target.
      if (sized) {
        const auto side = [](Platform::LuaInteger v) {
          return static_cast<uint32_t>(std::clamp<Platform::LuaInteger>(v, 0, Media::ResourceBuffer::kMaxSide));
        };
        std::shared_ptr<Media::ResourceBuffer> target =
            video.resourceCache->getOrCreate("tempbuffer", side(width), side(height));
        const float transparent[4] = {0, 0, 0, 0};
        clearImage(*target, transparent);
        instance.drawTarget = target->texture ? target : nullptr;
      } else {
        std::shared_ptr<Media::ResourceBuffer> target = video.resourceCache->get("tempbuffer");
        instance.drawTarget = target && target->texture ? target : nullptr;
      }
    } else if (value == "framebuffer" || value == "frm") {
      // Drops the target, so draw and drawpoly go to the frame again.
      instance.drawTarget.reset();
    } else {
      throw LuaError("invalid drawtarget type=" + value);
    }
  } else if (name == "sampler") {
    const std::string value = checkText(instance, state, 2);
    Render::VideoRenderContext& video = instance.getRenderVideoTarget();
    int index = -1;
    if (value == "clip") index = Shader::SamplerStateList::kLinearBorder;
    else if (value == "clamp") index = Shader::SamplerStateList::kLinearClamp;
    else if (value == "loop") index = Shader::SamplerStateList::kLinearWrap;
    // Any other sampler name resets to the default sampler.
    if (index < 0) {
      video.transform.sampler.reset();
    } else {
      System::ServiceRef<Resource::ResourceService> resources;
      video.transform.sampler = resources->samplerStates.get(index);
    }
  } else if (name == "blend") {
    int mode;
    // A number is clamped into 0..23. A name goes through the blend table, and an unknown name
    // raises an error.
    if (api.type(state, 2) == LuaLibrary::kTypeNumber) {
      mode = static_cast<int>(std::clamp<Platform::LuaInteger>(checkInteger(instance, state, 2), 0, 23));
    } else {
      const std::string value = checkText(instance, state, 2);
      mode = blendModeOf(value.c_str());
      if (mode < 0) throw LuaError("invalid blend type=" + value);
    }
    instance.getRenderVideoTarget().transform.blendMode = mode;
  } else if (name == "culling") {
    const Platform::LuaInteger value = checkInteger(instance, state, 2);
    // Any nonzero value is stored as 1.
    instance.getRenderVideoTarget().transform.backFace = value != 0 ? 1 : 0;
  } else if (name == "billboard") {
    const Platform::LuaInteger value = checkInteger(instance, state, 2);
    instance.getRenderVideoTarget().transform.facing =
        static_cast<int32_t>(std::clamp<Platform::LuaInteger>(value, INT32_MIN, INT32_MAX));
  } else if (name == "camera_param") {
    if (api.type(state, 2) != LuaLibrary::kTypeTable) {
      throw LuaError(System::format("bad argument #2 to 'setoption' (table expected, got %s)",
                                    LuaLibrary::typeName(api.type(state, 2))));
    }
    ScriptApi::CameraParam param;
    // Each field's value goes through toNumber. ux, uy and uz are negated on the way in, and
    // getoption negates them again, so a round trip keeps the values.
    for (int i = 0; i < 11; ++i) {
      api.getField(state, 2, kCameraFields[i]);
      *cameraField(param, i) = api.toNumber(state, -1) * (i >= 8 ? -1.0 : 1.0);
      api.setTop(state, -2);
    }
    Render::VideoRenderContext& video = instance.getRenderVideoTarget();
    const auto& set = ScriptApi::hooks().setCameraParam;
    // Raises when there is no camera control, when no hook is installed, or when the hook refuses.
    if (!video.cameraControl || !set || !set(*video.cameraControl, param)) throw LuaError("no camera control");
  } else {
    System::Log::script(scriptNameOf(instance), "invalid set option name=%s", name.c_str());
  }
  return 0;
}

int ScriptDrawFunctions::getoption(LuaInstance& instance, LuaState* state) {
  functionName = "getoption";
  const auto& api = instance.api();
  const std::string name = checkText(instance, state, 1);
  if (name == "section_num") {
    const Render::RenderContext* context = instance.context;
    // section_num is the object's offset count plus one, or 1 when there is no context object.
    const int32_t sections = context && context->object ? context->object->getOffsetCount() : 0;
    api.pushInteger(state, sections + 1);
    return 1;
  }
  if (name == "track_mode") {
    const std::string track = checkText(instance, state, 2);
    // An unknown track raises an error. A track with no movement, or with a no-move movement,
    // reports 0; otherwise it reports the movement's name.
    const Effect::EffectItemNumber* item = instance.findTrackItem(track);
    if (item == nullptr) throw LuaError("invalid track name=" + track);
    if (item->movement == nullptr || dynamic_cast<const Effect::NoMove*>(item->movement) != nullptr) {
      api.pushInteger(state, 0);
    } else {
      ScriptApi::pushText(instance, state, System::wideToUtf8(item->movement->name ? item->movement->name : L""));
    }
    return 1;
  }
  if (name == "script_name") {
    // Walks offset steps from the running effect along the object's effect chain, backwards for a
    // negative offset; with skip set, disabled effects are passed over without counting. Only a
    // filter script effect with a resource yields its name, and every other case yields an empty
    // string. Example: offset 1, skip set and the next effect disabled land on the effect after
    // it.
    const Platform::LuaInteger offset = optInteger(instance, state, 2, 0);
    const bool skip = given(instance, state, 3) && api.toBoolean(state, 3) != 0;
    Render::VideoRenderContext& video = instance.getRenderVideoTarget();
    const Effect::ScriptEffect& running = instance.getEffect();
    std::string result;
    if (video.object) {
      const auto& chain = video.object->effects;
      int64_t at = -1;
      for (size_t i = 0; i < chain.size(); ++i) {
        // The whole chain is searched, and the last match wins if the effect appears more than
        // once.
        if (chain[i].get() == &running) at = static_cast<int64_t>(i);
      }
      if (at >= 0) {
        const int64_t step = offset < 0 ? -1 : 1;
        for (Platform::LuaInteger left = offset < 0 ? -offset : offset; left > 0;) {
          at += step;
          // Leaving the chain stops the walk, and the position check below then gives an empty
          // name.
          if (at < 0 || at >= static_cast<int64_t>(chain.size())) break;
          if (skip && chain[static_cast<size_t>(at)]->disable) continue;
          --left;
        }
        if (at >= 0 && at < static_cast<int64_t>(chain.size())) {
          auto* script = dynamic_cast<Effect::ScriptEffect*>(chain[static_cast<size_t>(at)].get());
          if (script != nullptr && script->kind == EffectBase::kFilter && script->getResource()) {
            result = System::wideToUtf8(script->getResource()->name);
          }
        }
      }
    }
    ScriptApi::pushText(instance, state, result);
    return 1;
  }
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  if (name == "multi_object") {
    // Reports true whenever the object count is not exactly 1.
    api.pushBoolean(state, video.objectCount != 1 ? 1 : 0);
  } else if (name == "camera_mode") {
    api.pushBoolean(state, video.cameraControl ? 1 : 0);
  } else if (name == "gui") {
    // Reports whether an anchor list is present.
    api.pushBoolean(state, video.anchorList != nullptr ? 1 : 0);
  } else if (name == "camera_param") {
    ScriptApi::CameraParam param;
    const auto& get = ScriptApi::hooks().getCameraParam;
    if (!video.cameraControl || !get || !get(*video.cameraControl, param)) throw LuaError("no camera control");
    // Builds a table with the same eleven fields that setoption reads, undoing the sign flip on
    // ux, uy and uz.
    api.createTable(state, 0, 11);
    for (int i = 0; i < 11; ++i) {
      api.pushNumber(state, *cameraField(param, i) * (i >= 8 ? -1.0 : 1.0));
      api.setField(state, -2, kCameraFields[i]);
    }
  } else {
    // Unlike setoption, which only logs an unknown name, getoption raises an error.
    throw LuaError("invalid get option name=" + name);
  }
  return 1;
}

}  // namespace Plugin
