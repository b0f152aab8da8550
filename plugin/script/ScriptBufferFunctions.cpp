/*
 * Script functions that read and draw the GPU images a script works with: the object image held by
 * the instance, the frame's render buffer, and resource cache entries named "tempbuffer" or
 * starting with "cache:". Names go through normalName, so "obj", "tmp" and "frm" work wherever a
 * buffer is named. getpixel reads through a CPU snapshot that pixelSnapshot builds lazily and
 * keeps on the instance; each call here that replaces or draws into the object image resets it.
 * pixelshader and computeshader resolve buffer lists, then under the Direct3D service's lock bind
 * constants, the default sampler and views, draw or dispatch, and unbind what they bound.
 */
#include "plugin/script/ScriptBufferFunctions.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "effect/script/ScriptEffect.h"
#include "media/decode/ImageService.h"
#include "media/gpu/ComputeShader.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ShaderBufferInstance.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/ShaderResourceView.h"
#include "plugin/script/LuaInstance.h"
#include "plugin/script/ScriptApi.h"
#include "render/ResourceCache.h"
#include "render/VideoRenderContext.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/Service.h"

namespace Plugin {
namespace {

using Platform::LuaLibrary;
using Platform::LuaState;

// The format passed when a snapshot is created or read back, matching the four bytes per pixel
// getpixel reads as B, G, R, A.
constexpr int kBgra = 87;  // 8-bit BGRA

std::wstring scriptNameOf(const LuaInstance& instance) {
  // Used only to name the script in log lines; empty without a script file.
  return instance.scriptFile ? instance.scriptFile->name : std::wstring();
}

std::string textAt(const LuaInstance& instance, LuaState* state, int index) {
  size_t length = 0;
  const char* text = instance.api().toLString(state, index, &length);
  // A value toLString cannot convert gives the empty string.
  return text ? std::string(text, length) : std::string();
}

// The short forms of the buffer names.
std::string normalName(std::string name) {
  if (name == "obj") return "object";
  if (name == "tmp") return "tempbuffer";
  if (name == "frm") return "framebuffer";
  return name;
}

// rfind from position 0 tests a prefix: "cache:a" is a cache name, "mycache:a" is not.
bool isCacheName(const std::string& name) { return name == "tempbuffer" || name.rfind("cache:", 0) == 0; }

Render::ResourceCache& cacheOf(Render::VideoRenderContext& video) {
  if (video.resourceCache == nullptr) {
    // A System::Exception rather than a LuaError, so through ScriptApi::function it ends the run
    // instead of raising a script error.
    throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getResourceCache", "no resource cache.");
  }
  return *video.resourceCache;
}

Media::RenderBuffer& frameOf(Render::VideoRenderContext& video) {
  if (video.renderBuffer == nullptr) {
    throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getRenderBuffer", "no render buffer.");
  }
  return *video.renderBuffer;
}

Resource::ShaderList& sharedShaders(System::ServiceRef<Resource::ResourceService>& resources) {
  return resources->shaders;
}

// The image drawn into another with the shared copy shader (replacing what was there).
void copyImage(Media::ResourceBuffer& target, Media::ResourceBuffer& source) {
  System::ServiceRef<Resource::ResourceService> resources;
  sharedShaders(resources).pixelShader(Resource::ShaderList::kCopy).draw(target, source, nullptr);
}
void copyImage(Media::ResourceBuffer& target, Media::RenderBuffer& source) {
  System::ServiceRef<Resource::ResourceService> resources;
  sharedShaders(resources).pixelShader(Resource::ShaderList::kCopy).draw(target, source);
}
void copyImage(Media::RenderBuffer& target, Media::ResourceBuffer& source) {
  System::ServiceRef<Resource::ResourceService> resources;
  sharedShaders(resources).pixelShader(Resource::ShaderList::kCopy).draw(target, source);
}

bool hasPixels(const std::unique_ptr<Media::ResourceBuffer>& image) {
  // An image counts only with a non-zero size and a texture.
  return image && image->width != 0 && image->height != 0 && image->texture;
}

// The object image replaced: the pixel snapshot no longer shows it.
void replaceObjectImage(LuaInstance& instance, std::unique_ptr<Media::ResourceBuffer> image) {
  // Any CPU copy of the old image would be stale, so the snapshot is dropped with it.
  instance.setObjectImage(std::move(image));
  instance.pixelSnapshot.reset();
}

// A buffer list argument: a name, a table of names, or nil. Names that resolve to nothing are logged and left
// out.
std::vector<std::unique_ptr<Media::ShaderBufferInstance>> resolveList(LuaInstance& instance,
                                                                      const std::vector<std::string>& names) {
  std::vector<std::unique_ptr<Media::ShaderBufferInstance>> list;
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  for (const std::string& given : names) {
    const std::string name = normalName(given);
    std::unique_ptr<Media::ShaderBufferInstance> bound;
    if (name == "object") {
      if (hasPixels(instance.objectImage)) {
        // The binding does not own the object image: it lives in the instance for the whole call.
        bound = std::make_unique<Media::ShaderResourceBuffer>(
            std::shared_ptr<Media::ResourceBuffer>(instance.objectImage.get(), [](Media::ResourceBuffer*) {}));
      }
    } else if (name == "framebuffer") {
      if (video.renderBuffer != nullptr && video.renderBuffer->texture) {
        bound = std::make_unique<Media::ShaderRenderBuffer>(*video.renderBuffer);
      }
    } else if (isCacheName(name) && video.resourceCache != nullptr) {
      // get rather than getOrCreate: a name with no cache entry is left out and logged instead of
      // making an empty image.
      if (std::shared_ptr<Media::ResourceBuffer> image = video.resourceCache->get(name)) {
        if (image->texture) bound = std::make_unique<Media::ShaderResourceBuffer>(std::move(image));
      }
    }
    if (bound) {
      list.push_back(std::move(bound));
    } else {
      // Logged, not raised; callers check how many buffers remain.
      System::Log::script(scriptNameOf(instance), "invalid buffer type. name=%s", given.c_str());
    }
  }
  return list;
}

// The names of a buffer list argument. Call only after checkListArgument.
std::vector<std::string> readNames(const LuaInstance& instance, LuaState* state, int index) {
  const auto& api = instance.api();
  std::vector<std::string> names;
  const int type = api.type(state, index);
  if (type == LuaLibrary::kTypeString || type == LuaLibrary::kTypeNumber) {
    // A number name is read as its text.
    names.push_back(textAt(instance, state, index));
  } else if (type == LuaLibrary::kTypeTable) {
    api.pushNil(state);
    while (api.next(state, index) != 0) {
      const int valueType = api.type(state, -1);
      if (valueType == LuaLibrary::kTypeString || valueType == LuaLibrary::kTypeNumber) {
        // A number value is read without converting it in place, which would confuse the traversal.
        api.pushValue(state, -1);
        names.push_back(textAt(instance, state, -1));
        api.setTop(state, -2);
      }
      // Pops the value and leaves the key for the next call to next.
      api.setTop(state, -2);
    }
  }
  return names;
}

// A buffer list is a name, a table or nil; anything else is the run time's argument error.
void checkListArgument(LuaInstance& instance, LuaState* state, int index, const char* function) {
  const int type = instance.api().type(state, index);
  if (type == LuaLibrary::kTypeTable || type == LuaLibrary::kTypeNil || type == LuaLibrary::kTypeNone) return;
  size_t length = 0;
  // checkString raises the argument error for anything other than a string or number.
  ScriptApi::checkString(instance, state, index, &length, function);
}

// The constant table as floats padded with zeros to a multiple of four, in a new constant buffer; null
// without a table.
std::shared_ptr<Gpu::Buffer> readConstants(const LuaInstance& instance, LuaState* state, int index) {
  const auto& api = instance.api();
  if (api.type(state, index) != LuaLibrary::kTypeTable) return nullptr;
  std::vector<float> values;
  // At most 16384 values, the floats 64 KiB holds; extra entries are ignored.
  const auto count = static_cast<int>(std::min<size_t>(api.objLen(state, index), 65536 / 4));
  for (int i = 1; i <= count; ++i) {
    api.rawGetI(state, index, i);
    values.push_back(static_cast<float>(api.toNumber(state, -1)));
    api.setTop(state, -2);
  }
  if (values.empty()) return nullptr;
  // Padded to whole groups of four floats: 5 values become 8, the last three 0.
  values.resize((values.size() + 3) / 4 * 4, 0.0f);
  std::shared_ptr<Gpu::Buffer> buffer;
  Media::ConstantBufferCommon::create(buffer, values.data(), static_cast<uint32_t>(values.size() * sizeof(float)));
  return buffer;
}

void checkTableOrNil(const LuaInstance& instance, LuaState* state, int index, const char* function) {
  const int type = instance.api().type(state, index);
  if (type == LuaLibrary::kTypeTable || type == LuaLibrary::kTypeNil || type == LuaLibrary::kTypeNone) return;
  throw LuaError(System::format("bad argument #%d to '%s' (table expected, got %s)", index, function,
                                LuaLibrary::typeName(type)));
}

// The pixel snapshot: the object image or the frame as 8-bit BGRA on the CPU; null when there is nothing to
// read.
std::shared_ptr<Media::ImageBuffer> pixelSnapshot(LuaInstance& instance) {
  // Source 1 is the frame, set by pixeloption "get".
  if (instance.pixelSource == 1) {
    Render::VideoRenderContext& video = instance.getRenderVideoTarget();
    Media::RenderBuffer* frame = video.renderBuffer;
    if (frame == nullptr || frame->width == 0 || frame->height == 0 || !frame->texture) return nullptr;
    // Built only when missing or a different size; otherwise the cached copy is reused until
    // something resets it.
    if (!instance.pixelSnapshot || instance.pixelSnapshot->width != frame->width ||
        static_cast<uint32_t>(instance.pixelSnapshot->height) != frame->height) {
      instance.pixelSnapshot = frame->createImageBuffer(kBgra, false);
    }
    return instance.pixelSnapshot;
  }
  if (!hasPixels(instance.objectImage)) return nullptr;
  Media::ResourceBuffer& image = *instance.objectImage;
  if (!instance.pixelSnapshot || instance.pixelSnapshot->width != image.width ||
      static_cast<uint32_t>(instance.pixelSnapshot->height) != image.height) {
    // The object image is drawn into a BGRA target first, then read back to the CPU.
    Media::RenderBuffer target(kBgra, Gpu::SampleDesc{1, 0});
    target.createTexture2D(image.width, image.height);
    copyImage(target, image);
    instance.pixelSnapshot = target.readImageBuffer();
  }
  return instance.pixelSnapshot;
}

int typeOf(std::string_view text) {
  // 0 is the default form (color and alpha), 1 "rgb", 2 "yc"; any other text gives 0.
  if (text == "rgb") return 1;
  if (text == "yc") return 2;
  return 0;
}

// round() of the C library: halves away from zero.
int nearest(double value) { return static_cast<int>(std::round(value)); }

// noreturn lets the branches that call it end without a return.
[[noreturn]] void invalidCopy(const std::string& source, const std::string& destination) {
  throw LuaError(System::format("invalid buffer type. src=%s dst=%s", source.c_str(), destination.c_str()));
}

[[noreturn]] void differentSize(const std::string& source, const std::string& destination) {
  throw LuaError(System::format("different buffer size. src=%s dst=%s", source.c_str(), destination.c_str()));
}

void clearTo(const std::shared_ptr<Gpu::RenderTargetView>& view, const float color[4]) {
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  // The service's lock is held for the clear, as for every use of the shared context here.
  auto lock = d3d.lock();
  d3d.context->clearRenderTargetView(view, color);
}

// The shared blend state a script names for its pixel shader.
std::shared_ptr<Gpu::BlendState> blendStateOf(const std::string& mode) {
  System::ServiceRef<Resource::ResourceService> resources;
  int index = -1;
  if (mode == "copy") index = Shader::BlendStateList::kReplace;
  else if (mode == "mask") index = Shader::BlendStateList::kTargetBySourceAlpha;
  else if (mode == "draw") index = Shader::BlendStateList::kPremultipliedOver;
  else if (mode == "add") index = Shader::BlendStateList::kAdd;
  // Any name other than copy, mask, draw and add is a script error.
  if (index < 0) throw LuaError("invalid shader blend mode. mode=" + mode);
  return resources->blendStates.get(index);
}

// Binds the sampler every script shader finds at s0 (the device's default: linear, clamped).
void bindDefaultSampler(Gpu::ShaderStage stage) {
  System::ServiceRef<Resource::ResourceService> resources;
  const std::shared_ptr<Gpu::SamplerState> sampler =
      resources->samplerStates.get(Shader::SamplerStateList::kLinearClamp);
  // Bound to slot 0 of the given stage on each draw or dispatch.
  Media::Direct3DService::Get().context->setSamplers(stage, 0, 1, &sampler);
}

}  // namespace

void ScriptBufferFunctions::toYCbCr(int r, int g, int b, int a, int out[4]) {
  // Each channel is scaled by k before the BT.601 weights; the Cb and Cr rows each sum to 0, so
  // white (255, 255, 255) gives Y = round(255 * k) and Cb = Cr = 0.
  constexpr float k = 16.062746f;
  const float rr = static_cast<float>(r) * k;
  const float gg = static_cast<float>(g) * k;
  const float bb = static_cast<float>(b) * k;
  out[0] = nearest(0.299f * rr + 0.587f * gg + 0.114f * bb);
  out[1] = nearest(-0.169f * rr - 0.331f * gg + 0.5f * bb);
  out[2] = nearest(0.5f * rr - 0.419f * gg - 0.081f * bb);
  out[3] = nearest(static_cast<float>(a) * k);
}

std::shared_ptr<Media::ImageBuffer> ScriptBufferFunctions::loadImageFile(const std::wstring& path) {
  // A loader hook, when set, takes precedence over the image service.
  const auto& loader = ScriptApi::hooks().loadImage;
  if (loader) return loader(path);
  try {
    System::ServiceRef<Media::ImageService> images;
    return images->loadFromFile(path);
  } catch (const std::exception&) {
    // Callers treat null as nothing to copy and return false.
    return nullptr;  // a file that cannot be read is no picture
  }
}

int ScriptBufferFunctions::pixeloption(LuaInstance& instance, LuaState* state) {
  size_t nameLength = 0;
  const char* nameText = ScriptApi::checkString(instance, state, 1, &nameLength, "pixeloption");
  size_t valueLength = 0;
  const char* valueText = ScriptApi::checkString(instance, state, 2, &valueLength, "pixeloption");
  const std::string_view name(nameText, nameLength);
  const std::string_view value(valueText, valueLength);
  if (name == "type") {
    instance.pixelType = typeOf(value);
  } else if (name == "get") {
    // Any value other than "framebuffer" or "frm" selects the object image; switching drops the
    // snapshot so the next read uses the new source.
    instance.pixelSource = value == "framebuffer" || value == "frm" ? 1 : 0;
    instance.pixelSnapshot.reset();
  } else {
    throw LuaError("unsupported");
  }
  return 0;
}

int ScriptBufferFunctions::getpixel(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  const int count = api.getTop(state);
  // With no arguments, the object image's size, or 0 and 0 without one.
  if (count == 0) {
    const bool has = instance.objectImage != nullptr;
    api.pushInteger(state, has ? instance.objectImage->width : 0);
    api.pushInteger(state, has ? instance.objectImage->height : 0);
    return 2;
  }
  const Platform::LuaInteger x = ScriptApi::checkInteger(instance, state, 1, "getpixel");
  const Platform::LuaInteger y = count >= 2 && api.type(state, 2) != LuaLibrary::kTypeNil ? ScriptApi::checkInteger(instance, state, 2, "getpixel") : 0;
  int type = instance.pixelType;
  if (count >= 3 && api.type(state, 3) != LuaLibrary::kTypeNil) {
    size_t length = 0;
    const char* text = ScriptApi::checkString(instance, state, 3, &length, "getpixel");
    type = typeOf(std::string_view(text, length));
  }
  const std::shared_ptr<Media::ImageBuffer> snapshot = pixelSnapshot(instance);
  // Nothing to read returns no values.
  if (!snapshot || snapshot->width == 0 || snapshot->height <= 0) return 0;
  // Coordinates are clamped, not rejected: x = -5 reads column 0, and an x past the width reads
  // the last column.
  const auto px = static_cast<uint32_t>(std::clamp<Platform::LuaInteger>(x, 0, snapshot->width - 1));
  const auto py = static_cast<uint32_t>(std::clamp<Platform::LuaInteger>(y, 0, snapshot->height - 1));
  const uint8_t* p = snapshot->row(py) + size_t(px) * 4;
  // Each pixel's bytes are stored B, G, R, A.
  const int b = p[0], g = p[1], r = p[2], a = p[3];
  if (type == 1) {
    api.pushInteger(state, r);
    api.pushInteger(state, g);
    api.pushInteger(state, b);
    api.pushInteger(state, a);
    return 4;
  }
  if (type == 2) {
    int ycc[4];
    toYCbCr(r, g, b, a, ycc);
    for (const int v : ycc) api.pushInteger(state, v);
    return 4;
  }
  // The default form packs the color as 0xRRGGBB with alpha from 0 to 1: r = 255, g = 128, b = 0,
  // a = 255 gives 16744448 and 1.0.
  api.pushInteger(state, (r << 16) | (g << 8) | b);
  api.pushNumber(state, a / 255.0);
  return 2;
}

// Copies from the source (argument 2) to the destination (argument 1). Returns false when the
// source holds nothing to copy and true once copied; a pair it does not handle, or a size mismatch
// with the frame, is a script error.
int ScriptBufferFunctions::copybuffer(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  size_t destinationLength = 0;
  const char* destinationText = ScriptApi::checkString(instance, state, 1, &destinationLength, "copybuffer");
  size_t sourceLength = 0;
  const char* sourceText = ScriptApi::checkString(instance, state, 2, &sourceLength, "copybuffer");
  const std::string destination = normalName(std::string(destinationText, destinationLength));
  const std::string source = normalName(std::string(sourceText, sourceLength));
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();

  // Draws a source image into a cache entry of its size.
  const auto intoCache = [&](const std::string& name, const auto& draw, uint32_t width, uint32_t height) {
    // The cache entry takes the source's size.
    std::shared_ptr<Media::ResourceBuffer> target = cacheOf(video).getOrCreate(name, width, height);
    draw(*target);
  };

  if (source == "framebuffer") {
    Media::RenderBuffer& frame = frameOf(video);
    if (destination == "object") {
      replaceObjectImage(instance, frame.createResourceBuffer(true));
    } else if (isCacheName(destination)) {
      intoCache(destination, [&frame](Media::ResourceBuffer& target) { copyImage(target, frame); }, frame.width,
                frame.height);
    } else {
      invalidCopy(source, destination);
    }
  } else if (source == "object") {
    // Pushes false and returns one value.
    if (!hasPixels(instance.objectImage)) return api.pushBoolean(state, 0), 1;
    Media::ResourceBuffer& image = *instance.objectImage;
    if (isCacheName(destination)) {
      intoCache(destination, [&image](Media::ResourceBuffer& target) { copyImage(target, image); }, image.width,
                image.height);
    } else if (destination == "framebuffer") {
      Media::RenderBuffer& frame = frameOf(video);
      if (frame.width != image.width || frame.height != image.height) differentSize(source, destination);
      copyImage(frame, image);
    } else {
      invalidCopy(source, destination);
    }
  } else if (isCacheName(source)) {
    std::shared_ptr<Media::ResourceBuffer> image = cacheOf(video).get(source);
    if (!image || !image->texture) return api.pushBoolean(state, 0), 1;
    if (destination == "object") {
      replaceObjectImage(instance, image->clone());
    } else if (isCacheName(destination)) {
      // A cache entry copied onto itself is left as it is, and the call still returns true.
      if (destination != source) {
        intoCache(destination, [&image](Media::ResourceBuffer& target) { copyImage(target, *image); }, image->width,
                  image->height);
      }
    } else if (destination == "framebuffer") {
      Media::RenderBuffer& frame = frameOf(video);
      if (frame.width != image->width || frame.height != image->height) differentSize(source, destination);
      copyImage(frame, *image);
    } else {
      invalidCopy(source, destination);
    }
  } else if (source.rfind("image:", 0) == 0) {
    // A file is copied only to the object image or a cache entry; the destination is checked
    // before the file is loaded.
    if (destination != "object" && !isCacheName(destination)) invalidCopy(source, destination);
    // The text after "image:", its six characters removed, is resolved as a path relative to the
    // script.
    const std::shared_ptr<Media::ImageBuffer> picture = loadImageFile(instance.resolveScriptPath(source.substr(6)));
    if (!picture || picture->width == 0 || picture->height <= 0) return api.pushBoolean(state, 0), 1;
    std::unique_ptr<Media::ResourceBuffer> uploaded = Media::ResourceBuffer::createFromImage(picture.get());
    if (destination == "object") {
      replaceObjectImage(instance, std::move(uploaded));
    } else {
      intoCache(destination, [&uploaded](Media::ResourceBuffer& target) { copyImage(target, *uploaded); },
                uploaded->width, uploaded->height);
    }
  } else {
    invalidCopy(source, destination);
  }
  // When a draw target is set, it is fetched again so it refers to the cache's current tempbuffer
  // entry.
  if (destination == "tempbuffer" && instance.drawTarget) instance.drawTarget = cacheOf(video).get("tempbuffer");
  api.pushBoolean(state, 1);
  return 1;
}

int ScriptBufferFunctions::clearbuffer(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  size_t targetLength = 0;
  const char* targetText = ScriptApi::checkString(instance, state, 1, &targetLength, "clearbuffer");
  const bool hasColor = api.getTop(state) >= 2 && api.type(state, 2) != LuaLibrary::kTypeNil;
  const Platform::LuaInteger color = hasColor ? ScriptApi::checkInteger(instance, state, 2, "clearbuffer") : 0;
  const std::string given(targetText, targetLength);
  const std::string target = normalName(given);
  float value[4] = {0, 0, 0, 0};
  if (hasColor) {
    // The color is packed 0xRRGGBB: 0xFF8000 clears to 1.0, about 0.502, 0 and alpha 1; without a
    // color, every channel including alpha is 0.
    value[0] = static_cast<float>((color >> 16) & 255) / 255.0f;
    value[1] = static_cast<float>((color >> 8) & 255) / 255.0f;
    value[2] = static_cast<float>(color & 255) / 255.0f;
    value[3] = 1.0f;
  }
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  if (target == "object") {
    // An object image without pixels, or a missing cache entry, is left alone without an error; a
    // missing frame buffer ends the run.
    if (hasPixels(instance.objectImage)) {
      clearTo(instance.objectImage->createRenderTargetView(), value);
      instance.pixelSnapshot.reset();
    }
  } else if (isCacheName(target)) {
    std::shared_ptr<Media::ResourceBuffer> image = video.resourceCache ? video.resourceCache->get(target) : nullptr;
    if (image && image->texture) clearTo(image->createRenderTargetView(), value);
  } else if (target == "framebuffer") {
    Media::RenderBuffer& frame = frameOf(video);
    clearTo(frame.createRenderTargetView(), value);
  } else {
    throw LuaError("invalid buffer type. target=" + given);
  }
  return 0;
}

int ScriptBufferFunctions::pixelshader(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  size_t nameLength = 0;
  const char* nameText = ScriptApi::checkString(instance, state, 1, &nameLength, "pixelshader");
  // Every argument is checked before the shader is looked up, so a bad argument fails before any
  // lookup or GPU work.
  checkListArgument(instance, state, 2, "pixelshader");
  checkListArgument(instance, state, 3, "pixelshader");
  const bool hasBlend = api.getTop(state) >= 5 && api.type(state, 5) != LuaLibrary::kTypeNil;
  size_t blendLength = 0;
  const char* blendText = hasBlend ? ScriptApi::checkString(instance, state, 5, &blendLength, "pixelshader") : nullptr;
  checkTableOrNil(instance, state, 4, "pixelshader");

  const std::string name(nameText, nameLength);
  Effect::ScriptEffect& effect = instance.getEffect();
  const std::shared_ptr<Media::PixelShader> shader = effect.getResource()->getPixelShader(name);
  if (!shader) {
    const std::string failure = effect.getResource()->getShaderError(name);
    // A shader that failed to build reports its build error; otherwise the name is unknown.
    if (!failure.empty()) throw LuaError(failure);
    throw LuaError("invalid shader name. name=" + name);
  }
  std::vector<std::unique_ptr<Media::ShaderBufferInstance>> targets =
      resolveList(instance, readNames(instance, state, 2));
  // After unresolved names are dropped, exactly one output must remain.
  if (targets.size() != 1) throw LuaError("invalid shader output parameter");
  std::vector<std::unique_ptr<Media::ShaderBufferInstance>> inputs =
      resolveList(instance, readNames(instance, state, 3));
  const std::shared_ptr<Gpu::Buffer> constants = readConstants(instance, state, 4);
  std::shared_ptr<Gpu::BlendState> blend;
  if (hasBlend) blend = blendStateOf(std::string(blendText, blendLength));

  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  auto lock = d3d.lock();
  Gpu::Context& context = *d3d.context;
  Media::ShaderBufferInstance& target = *targets.front();
  std::vector<std::shared_ptr<Gpu::ShaderResourceView>> views;
  for (const auto& input : inputs) {
    // An input that is also the target is read through its snapshot view rather than the live one,
    // since a texture cannot be bound as an input and a render target at the same time.
    views.push_back(input->buffer() == target.buffer() ? input->snapshotResourceView() : input->shaderResourceView());
  }
  if (constants) context.setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
  bindDefaultSampler(Gpu::ShaderStage::kPixel);
  target.bindRenderTarget();
  if (!views.empty()) {
    context.setShaderResources(Gpu::ShaderStage::kPixel, 0, static_cast<uint32_t>(views.size()), views.data());
  }
  shader->drawFunction(shader.get(), blend, nullptr);
  if (!views.empty()) {
    // Null views unbind the inputs so these buffers can be drawn into later.
    std::vector<std::shared_ptr<Gpu::ShaderResourceView>> none(views.size());
    context.setShaderResources(Gpu::ShaderStage::kPixel, 0, static_cast<uint32_t>(none.size()), none.data());
  }
  context.setRenderTargets(0, nullptr);
  // Drawing into the object image makes its snapshot stale.
  if (target.buffer() == instance.objectImage.get()) instance.pixelSnapshot.reset();
  return 0;
}

int ScriptBufferFunctions::computeshader(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  const int count = api.getTop(state);
  size_t nameLength = 0;
  const char* nameText = ScriptApi::checkString(instance, state, 1, &nameLength, "computeshader");
  checkListArgument(instance, state, 2, "computeshader");
  checkListArgument(instance, state, 3, "computeshader");
  // Arguments 5 to 7 give the group counts, each defaulting to 1.
  Platform::LuaInteger groups[3] = {1, 1, 1};
  for (int i = 0; i < 3; ++i) {
    if (count >= 5 + i && api.type(state, 5 + i) != LuaLibrary::kTypeNil) groups[i] = ScriptApi::checkInteger(instance, state, 5 + i, "computeshader");
  }
  checkTableOrNil(instance, state, 4, "computeshader");

  const std::string name(nameText, nameLength);
  Effect::ScriptEffect& effect = instance.getEffect();
  const std::shared_ptr<Media::ComputeShader> shader = effect.getResource()->getComputeShader(name);
  if (!shader) {
    const std::string failure = effect.getResource()->getShaderError(name);
    if (!failure.empty()) throw LuaError(failure);
    throw LuaError("invalid shader name. name=" + name);
  }
  std::vector<std::unique_ptr<Media::ShaderBufferInstance>> outputs =
      resolveList(instance, readNames(instance, state, 2));
  // At least one output must resolve.
  if (outputs.empty()) throw LuaError("invalid shader output parameter");
  std::vector<std::unique_ptr<Media::ShaderBufferInstance>> inputs =
      resolveList(instance, readNames(instance, state, 3));
  const std::shared_ptr<Gpu::Buffer> constants = readConstants(instance, state, 4);

  // A dispatch is bounded by the buffers it writes: no more groups across than the widest output has pixels,
  // none deeper than its height, and a few layers at most (the images are flat).
  uint32_t width = 0, height = 0;
  for (const auto& output : outputs) {
    width = std::max(width, output->width());
    height = std::max(height, output->height());
  }
  const auto bounded = [](Platform::LuaInteger value, uint32_t limit) {
    return static_cast<uint32_t>(std::clamp<Platform::LuaInteger>(value, 0, limit));
  };
  // Example: 5000 groups across with a widest output of 1920 pixels dispatches 1920; a negative
  // count dispatches 0; depth is at most 64.
  const uint32_t x = bounded(groups[0], width);
  const uint32_t y = bounded(groups[1], height);
  const uint32_t z = bounded(groups[2], 64);

  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  auto lock = d3d.lock();
  Gpu::Context& context = *d3d.context;
  std::vector<std::shared_ptr<Gpu::UnorderedAccessView>> storage;
  for (const auto& output : outputs) storage.push_back(output->unorderedAccessView());
  std::vector<std::shared_ptr<Gpu::ShaderResourceView>> views;
  for (const auto& input : inputs) {
    const bool written = std::any_of(outputs.begin(), outputs.end(),
                                     [&input](const auto& output) { return output->buffer() == input->buffer(); });
    // As in pixelshader, an input that is also one of the outputs is read through its snapshot
    // view.
    views.push_back(written ? input->snapshotResourceView() : input->shaderResourceView());
  }
  if (constants) context.setConstantBuffers(Gpu::ShaderStage::kCompute, 0, 1, &constants);
  bindDefaultSampler(Gpu::ShaderStage::kCompute);
  context.setComputeUnorderedAccessViews(0, static_cast<uint32_t>(storage.size()), storage.data());
  if (!views.empty()) {
    context.setShaderResources(Gpu::ShaderStage::kCompute, 0, static_cast<uint32_t>(views.size()), views.data());
  }
  shader->dispatch(x, y, z);
  if (!views.empty()) {
    std::vector<std::shared_ptr<Gpu::ShaderResourceView>> none(views.size());
    context.setShaderResources(Gpu::ShaderStage::kCompute, 0, static_cast<uint32_t>(none.size()), none.data());
  }
  std::vector<std::shared_ptr<Gpu::UnorderedAccessView>> noStorage(storage.size());
  // The outputs are unbound as well as the inputs, so they can be read or drawn into afterwards.
  context.setComputeUnorderedAccessViews(0, static_cast<uint32_t>(noStorage.size()), noStorage.data());
  for (const auto& output : outputs) {
    // A dispatch that wrote the object image makes its snapshot stale.
    if (output->buffer() == instance.objectImage.get()) instance.pixelSnapshot.reset();
  }
  return 0;
}

}  // namespace Plugin
