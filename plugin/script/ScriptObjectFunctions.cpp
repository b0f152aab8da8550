/*
 * Carries out the script functions that read from or act on the object being rendered: movement
 * point values, transform values of this or another layer's object at a chosen time, audio samples
 * or spectra, a registered filter run on the object image, and preview point handles with guide
 * lines. Each function reads its arguments from the Lua stack through the instance's api, works on
 * the render context or video target the instance holds, pushes its results and returns how many
 * it pushed. Bad input is thrown as LuaError, while lesser problems go to the script log and the
 * function returns no results. The helpers above the functions convert frames to seconds, find
 * source and output effects, and build Lua-style argument errors.
 */
#include "plugin/script/ScriptObjectFunctions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "effect/EffectService.h"
#include "effect/anchor/AnchorList.h"
#include "effect/script/ScriptEffect.h"
#include "media/audio/AudioBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/draw/StyleColor.h"
#include "plugin/script/LuaInstance.h"
#include "plugin/script/ScriptApi.h"
#include "render/RenderService.h"
#include "render/VideoRenderContext.h"
#include "system/Log.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace Plugin {
namespace {

using Effect::EffectBase;
using Platform::LuaLibrary;
using Platform::LuaState;

// Throws when the instance has no render context, so callers get an exception instead of a null
// dereference.
const Render::RenderContext& contextOf(const LuaInstance& instance) {
  if (instance.context == nullptr) {
    throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getContext", "no render context.");
  }
  return *instance.context;
}

// An empty name when no script file is set; it only labels log lines.
std::wstring scriptNameOf(const LuaInstance& instance) {
  return instance.scriptFile ? instance.scriptFile->name : std::wstring();
}

// Seconds from the object's first frame to a frame.
double secondsOf(const Render::RenderContext& context, double frame) {
  // Example: start 100, frame 160, scale 1, rate 30 gives (60 × 1) / 30 = 2 seconds. A zero rate
  // gives 0 instead of dividing by it.
  return context.rate != 0 ? (frame - context.objectFrames.start) * context.scale / context.rate : 0.0;
}

// An object with no effects is never a source object.
bool isSourceObject(const Edit::Object& object) {
  return !object.effects.empty() && object.effects.front()->kind == EffectBase::kSource;
}

// The first effect of output kind, or null when the object has none.
EffectBase* outputEffectOf(const Edit::Object& object) {
  for (const auto& effect : object.effects) {
    if (effect->kind == EffectBase::kOutput) return effect.get();
  }
  return nullptr;
}

double aspectOf(double sx, double sy) {
  // Worked examples: sx 0.5 and sy 1 give 1 − 0.5 = 0.5; sx 1 and sy 0.5 give 0.5 − 1 = −0.5;
  // equal scales give 0. Both scales non-positive give 0.
  if (sx <= 0.0 && sy <= 0.0) return 0.0;
  if (sx < sy) return 1.0 - sx / sy;
  return sy / sx - 1.0;
}

// Lua's own text for an argument of the wrong type.
[[noreturn]] void badArgument(const LuaInstance& instance, LuaState* state, int index, const char* function,
                              const char* expected) {
  // The type name comes from the actual argument, so the text reads like Lua's own check errors.
  throw LuaError(System::format("bad argument #%d to '%s' (%s expected, got %s)", index, function, expected,
                                LuaLibrary::typeName(instance.api().type(state, index))));
}

std::array<float, 4> styleColor(const char* key) {
  // Opaque white when the setting service is absent; otherwise the style colour stored under the
  // key.
  if (System::Service<Setting::SettingService>::get() == nullptr) return {1.0f, 1.0f, 1.0f, 1.0f};
  const System::ColorRGBA c = Resource::StyleColor::colorOf(Resource::StyleColor::value(key));
  return {c.r, c.g, c.b, c.a};
}

}  // namespace

// Movement points.

int ScriptObjectFunctions::getpoint(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  instance.getMovement();
  const Effect::EffectItemNumber& item = instance.getEffectItem();
  const Render::RenderContext& context = contextOf(instance);
  // The argument count picks the form: one number, number with link, or a string target with an
  // optional second argument.
  const int count = api.getTop(state);
  if (api.type(state, 1) == LuaLibrary::kTypeNumber) {
    const Platform::LuaInteger point = api.checkInteger(state, 1);
    // The 64-bit index is clamped into int32 range before it reaches valueAt.
    const auto k = static_cast<int32_t>(std::clamp<Platform::LuaInteger>(point, INT32_MIN, INT32_MAX));
    if (count < 2) {
      api.pushNumber(state, item.valueAt(k));
      return 1;
    }
    const Platform::LuaInteger link = api.checkInteger(state, 2);
    const Platform::LuaInteger wanted = count >= 3 ? api.checkInteger(state, 3) : 1;
    if (wanted < 1) return 0;
    // A request below 1 returns nothing; over 100000 values, or no room on the Lua stack, raises
    // "stack overflow".
    if (wanted > 100000 || api.checkStack(state, static_cast<int>(wanted)) == 0) throw LuaError("stack overflow");
    const Effect::LinkedItems* group = item.linkGroup;
    const int32_t own = item.linkIndex();
    for (Platform::LuaInteger i = 0; i < wanted; ++i) {
      const Effect::EffectItemNumber* member = &item;
      if (group != nullptr && !group->empty()) {
        // Unsigned addition keeps wraparound defined before the sum is read back as int32.
        // Example: group size 3, own index 1, link 1: i = 0 gives 2, i = 1 gives 3 % 3 = 0.
        const auto sum = static_cast<int32_t>(static_cast<uint32_t>(i) + static_cast<uint32_t>(own) +
                                              static_cast<uint32_t>(link));
        const uint64_t index = static_cast<uint64_t>(static_cast<int64_t>(sum)) % group->size();
        member = (*group)[index];
        // A linked member whose movement or flags differ from this item's is replaced by the item
        // itself.
        if (member->movement != item.movement || member->flags != item.flags) member = &item;
      }
      api.pushNumber(state, member->valueAt(k));
    }
    return static_cast<int>(wanted);
  }
  size_t length = 0;
  const char* raw = api.checkLString(state, 1, &length);
  const std::string_view target(raw, length);
  const double start = context.objectFrames.start;
  const double end = context.objectFrames.end;
  if (target == "index") {
    // The position within the sections at the current frame.
    api.pushNumber(state, item.getSectionPosition(context, context.frameD));
  } else if (target == "num") {
    api.pushInteger(state, static_cast<Platform::LuaInteger>(item.values.size()));
  } else if (target == "param") {
    const std::vector<double>& params = item.getMovementParams();
    // The "param" target needs at least one movement parameter; only the first is returned.
    if (params.empty()) throw LuaError("no set param");
    api.pushNumber(state, params.front());
  } else if (target == "accelerate") {
    api.pushBoolean(state, (item.flags & Effect::EffectItemNumber::kAccelerate) != 0);
  } else if (target == "decelerate") {
    api.pushBoolean(state, (item.flags & Effect::EffectItemNumber::kDecelerate) != 0);
  } else if (target == "time") {
    if (count < 2) {
      // Without a point index, the time of the current frame.
      api.pushNumber(state, secondsOf(context, context.frameD));
      return 1;
    }
    const Platform::LuaInteger k = api.checkInteger(state, 2);
    const auto& sections = context.objectFrames.sections;
    const auto values = static_cast<Platform::LuaInteger>(item.values.size());
    double frame;
    // Example with 4 values: k 2 gives start + sections[1]; k 3 (the last) gives end; k 0 gives
    // start. Indexes beyond the known sections give end + 1.
    if (k <= 0) {
      frame = start;
    } else if (k < values - 1) {
      frame = k - 1 < static_cast<Platform::LuaInteger>(sections.size()) ? start + sections[k - 1] : end + 1;
    } else {
      frame = end;
    }
    api.pushNumber(state, secondsOf(context, frame));
  } else if (target == "timecontrol") {
    size_t optionLength = 0;
    const char* optionText = api.checkLString(state, 2, &optionLength);
    const std::string_view option(optionText, optionLength);
    if (option != "index" && option != "time") {
      throw LuaError("invalid get point timecontrol option=" + std::string(option));
    }
    // The target section's progress is passed through the item's time curve. Example: start 0, end
    // 300, q 0.5, scale 1, rate 30: "time" gives 0.5 × 300 / 30 = 5 seconds; "index" uses frame
    // 150.
    const double q = item.applyTimeCurve(instance.getTargetSection().progress);
    if (option == "index") {
      api.pushNumber(state, item.getSectionPosition(context, start + (end - start) * q));
    } else {
      api.pushNumber(state, context.rate != 0 ? q * (end - start) * context.scale / context.rate : 0.0);
    }
  } else if (target == "framerate") {
    // Example: rate 30000 and scale 1001 give about 29.97.
    api.pushNumber(state, context.scale != 0 ? static_cast<double>(context.rate) / context.scale : 0.0);
  } else if (target == "link") {
    // Two results: the link index and the group size, or 0 and 1 when there is no group.
    api.pushInteger(state, item.linkGroup ? item.linkIndex() : 0);
    api.pushInteger(state, item.linkGroup ? static_cast<Platform::LuaInteger>(item.linkGroup->size()) : 1);
    return 2;
  } else {
    throw LuaError("invalid get point target=" + std::string(target));
  }
  return 1;
}

// Values of the object and of other objects.

int ScriptObjectFunctions::getvalue(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  const int count = api.getTop(state);
  // A numeric first argument names a track, found from its text.
  const bool numeric = api.isNumber(state, 1) != 0;
  size_t length = 0;
  const char* raw = numeric ? api.toLString(state, 1, &length) : api.checkLString(state, 1, &length);
  // A nil time or section counts as absent.
  const bool hasTime = count >= 2 && api.type(state, 2) != LuaLibrary::kTypeNil;
  const double time = hasTime ? api.checkNumber(state, 2) : 0.0;
  const bool hasSection = count >= 3 && api.type(state, 3) != LuaLibrary::kTypeNil;
  const Platform::LuaInteger section = hasSection ? api.checkInteger(state, 3) : 0;

  const std::string target(raw, length);
  if (target == "scenechange") {
    // "scenechange" ignores the time and section arguments.
    api.pushNumber(state, instance.sceneChangeProgress);
    return 1;
  }
  // Changing object and frame on a copy leaves the instance's own video target untouched.
  Render::VideoRenderContext copy = video;
  Effect::EffectItemNumber* track = nullptr;
  std::string name = target;
  if (numeric) {
    track = instance.findTrackItem(target);
  } else if (target.rfind("layer", 0) == 0) {
    size_t i = 5;
    std::string number;
    while (i < target.size() && target[i] != '.' && static_cast<unsigned char>(target[i]) >= 0x20) {
      if (target[i] != ' ' && target[i] != '\t') number.push_back(target[i]);
      ++i;
    }
    if (i < target.size() && target[i] == '.') ++i;
    name = target.substr(i);
    int layer = 0;
    if (!System::parseInt(number, layer)) {
      // A bad layer number is only logged; the value is then read from the current object.
      System::Log::script(scriptNameOf(instance), "invalid layer parameter");
    } else if (copy.scene && layer >= 1 && layer <= copy.scene->getLayerCount()) {
      std::shared_ptr<Edit::Object> other = copy.scene->getLayerObject(layer - 1, copy.frame, EffectBase::kVideo);
      if (other && isSourceObject(*other) && other != copy.object) copy.setObject(other);
    }
  }
  // A current object that is not a source object gives way to the first object in the object list.
  if (copy.object && !isSourceObject(*copy.object) && copy.objectList && !copy.objectList->empty()) {
    copy.setObject(copy.objectList->front());
  }
  if (hasTime) {
    const Render::ObjectFrames& frames = copy.objectFrames;
    // Example: time 2, rate 30, scale 1, start 100 gives frame 160. Section −1 adds the full
    // length; section k adds the start offset of section k, or the full length when k is past the
    // known sections.
    double frame = copy.scale != 0 ? time * copy.rate / copy.scale + frames.start : frames.start;
    if (section < 0) {
      frame += frames.end - frames.start;
    } else if (section > 0) {
      frame += section - 1 < static_cast<Platform::LuaInteger>(frames.sections.size()) ? frames.sections[section - 1]
                                                                                     : frames.end - frames.start;
    }
    if (!std::isfinite(frame)) throw LuaError("invalid get value time");
    // Clamped to int32 range before the cast; the fractional frame is kept alongside.
    frame = std::clamp(frame, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
    copy.setFrame(static_cast<int32_t>(frame), frame);
  }
  if (track != nullptr) {
    // The track value is rounded to float precision before it is pushed.
    api.pushNumber(state, static_cast<float>(track->getValue(copy)));
    return 1;
  }
  if (name == "time") {
    api.pushNumber(state, secondsOf(copy, copy.frameD));
    return 1;
  }
  // The view stays default (its default transform) when the object is not a source object or has
  // no output effect.
  Render::OutputView view;
  if (copy.object && isSourceObject(*copy.object)) {
    if (EffectBase* output = outputEffectOf(*copy.object)) output->getOutputView(view, copy);
  }
  const Render::ObjectTransform& t = view.transform;
  double value;
  if (name == "x") value = t.x;
  else if (name == "y") value = t.y;
  else if (name == "z") value = t.z;
  else if (name == "rx") value = t.rx;
  else if (name == "ry") value = t.ry;
  else if (name == "rz") value = t.rz;
  else if (name == "zoom") value = 100.0 * std::max({t.sx, t.sy, t.sz});
  else if (name == "alpha") value = t.alpha;
  else if (name == "aspect") value = aspectOf(t.sx, t.sy);
  else throw LuaError("invalid get value target=" + target);
  api.pushNumber(state, value);
  return 1;
}

// Sound.

int ScriptObjectFunctions::getaudio(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  // The first argument is either nil or a table to fill in place.
  const int bufferType = api.type(state, 1);
  size_t sourceLength = 0;
  const char* sourceText = api.checkLString(state, 2, &sourceLength);
  size_t typeLength = 0;
  const char* typeText = api.checkLString(state, 3, &typeLength);
  // The sample count defaults to 65536; below 1 nothing is returned, before the first argument's
  // type is checked.
  const Platform::LuaInteger size = api.getTop(state) >= 4 ? api.checkInteger(state, 4) : 65536;
  if (size < 1) return 0;
  if (bufferType != LuaLibrary::kTypeNil && bufferType != LuaLibrary::kTypeTable) {
    badArgument(instance, state, 1, "getaudio", "table");
  }
  const std::string_view source(sourceText, sourceLength);
  const std::string_view type(typeText, typeLength);

  std::vector<float> values;
  bool read = false;
  // Besides "spectrum" and "fourier", any type returns raw samples: left plus right scaled by
  // 32768, so 0.25 and 0.25 give 16384. A single channel is read as both sides.
  const auto collect = [&](const Media::AudioBuffer& block) {
    read = true;
    if (type == "spectrum") {
      values = block.getSpectrum(static_cast<int32_t>(std::min<Platform::LuaInteger>(size, INT32_MAX)));
    } else if (type == "fourier") {
      values = block.getFourier();
    } else {
      const float* left = block.getChannelData(0);
      const float* right = block.channels >= 2 ? block.getChannelData(1) : left;
      const auto n = static_cast<size_t>(std::min<Platform::LuaInteger>(block.samples, size));
      values.resize(n);
      for (size_t i = 0; i < n; ++i) values[i] = (left[i] + right[i]) * 32768.0f;
    }
  };
  if (source == "audiobuffer") {
    // "audiobuffer" reads the scene's audio at the current frame and blocks until that buffer is
    // ready.
    Render::RenderService* render = Render::RenderService::instance();
    if (render == nullptr || !video.scene) return 0;
    std::shared_ptr<Render::RenderAudioWorker::RenderingBuffer> buffer =
        render->audioWorker.createPreInputBuffer(video.scene, video.frame);
    buffer->wait();
    if (buffer->audioBuffer) collect(*buffer->audioBuffer);
  } else {
    // Any other source is a file path resolved for the script and read through the hook over the
    // video's sample range; without a hook nothing is read.
    const auto& reader = ScriptApi::hooks().readAudio;
    if (reader) {
      const Render::AudioSampleRange range = video.getAudioSampleRange();
      std::shared_ptr<Media::AudioBuffer> block =
          reader(instance.resolveScriptPath(std::string(source)), range.offset, range.count, range.rate);
      if (block) collect(*block);
    }
  }
  // Nothing read (no render service, scene, hook or block) returns no results.
  if (!read) return 0;
  const double rate = video.scene ? video.scene->audioRate : 0;
  const int n = static_cast<int>(values.size());
  // With a table: entries 1..n are overwritten, entries past n stay, and the results are n and the
  // scene's audio rate.
  if (bufferType == LuaLibrary::kTypeTable) {
    for (int i = 0; i < n; ++i) {
      api.pushNumber(state, values[i]);
      api.rawSetI(state, 1, i + 1);
    }
    api.pushInteger(state, n);
    api.pushNumber(state, rate);
    return 2;
  }
  api.pushInteger(state, n);
  api.pushNumber(state, rate);
  // Without a table: n, the rate, and a new table of the values.
  api.createTable(state, n, 0);
  for (int i = 0; i < n; ++i) {
    api.pushNumber(state, values[i]);
    api.rawSetI(state, -2, i + 1);
  }
  return 3;
}

// Filters run on the object image.

int ScriptObjectFunctions::effect(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  Effect::ScriptEffect& running = instance.getEffect();
  const int count = api.getTop(state);
  // Every argument must be a string or number; this is checked before anything else.
  for (int i = 1; i <= count; ++i) {
    const int type = api.type(state, i);
    if (type != LuaLibrary::kTypeString && type != LuaLibrary::kTypeNumber) {
      badArgument(instance, state, i, "effect", "string");
    }
  }
  // A missing or zero-sized object image makes the call do nothing.
  if (!instance.objectImage || instance.objectImage->width == 0 || instance.objectImage->height == 0) return 0;
  if (count == 0) {
    // Object variables are set before the image is taken and frame variables after it is put back,
    // the same bracket as the named-filter path below.
    instance.setObjectVariables();
    ScriptPluginInstance::ImageHolder image = instance.takeObjectImage();
    video.filterVideoAfter(image, &running, nullptr);
    instance.setObjectImage(std::move(image));
    instance.setFrameVariables();
    return 0;
  }
  const auto textOf = [&api, state](int index) {
    size_t length = 0;
    const char* text = api.toLString(state, index, &length);
    // Numbers come back as their text form; a null text becomes empty.
    return std::string(text ? text : "", text ? length : 0);
  };
  const std::string name = textOf(1);
  Effect::EffectService* registry = Effect::EffectService::instance();
  std::shared_ptr<EffectBase> filter = registry ? registry->createEffect(System::utf8ToWide(name)) : nullptr;
  // The named effect must be a filter for video or video with audio; anything else is logged and
  // the call returns nothing.
  if (!filter || filter->kind != EffectBase::kFilter ||
      (filter->media != EffectBase::kVideo && filter->media != EffectBase::kVideoAudio)) {
    System::Log::script(scriptNameOf(instance), "invalid filter effect. effect=%s", name.c_str());
    return 0;
  }
  // Arguments after the name pair up as label and value; an unpaired last argument is ignored, as
  // in ("Blur", "range", 10, "x").
  for (int i = 2; i + 1 <= count; i += 2) {
    const std::string param = textOf(i);
    const bool number = api.type(state, i + 1) == LuaLibrary::kTypeNumber;
    const std::string value = textOf(i + 1);
    const std::wstring label = System::utf8ToWide(param);
    Effect::EffectItem* target = nullptr;
    // The label is matched first; then the effect's older script name is tried; then the parameter
    // is logged and skipped.
    for (Effect::EffectItem* candidate : filter->items) {
      if (candidate->label == label) {
        target = candidate;
        break;
      }
    }
    try {
      if (target != nullptr) {
        target->fromString(value);
      } else if (Effect::EffectItem* legacy = filter->findOldScriptItem(label)) {
        legacy->fromLegacyString(value, param, filter->name, number);
      } else {
        System::Log::script(scriptNameOf(instance), "invalid filter effect param. effect=%s param=%s", name.c_str(),
                            param.c_str());
      }
    } catch (const std::exception& e) {
      // Conversion failures reach the script as Lua errors.
      throw LuaError(e.what());
    }
  }
  instance.setObjectVariables();
  ScriptPluginInstance::ImageHolder image = instance.takeObjectImage();
  ScriptPluginInstance::ImageHolder result;
  // The filter's output image replaces the object image.
  filter->filterVideo(result, video, std::move(image));
  instance.setObjectImage(std::move(result));
  instance.setFrameVariables();
  return 0;
}

// Point handles for the preview.

int ScriptObjectFunctions::setanchor(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  Render::VideoRenderContext& video = instance.getRenderVideoTarget();
  Effect::ScriptEffect& running = instance.getEffect();
  const int count = api.getTop(state);
  const int firstType = api.type(state, 1);
  const bool isTable = firstType == LuaLibrary::kTypeTable;
  size_t nameLength = 0;
  // The first argument is a name, or a table holding the coordinates.
  const char* nameText = isTable ? nullptr : api.checkLString(state, 1, &nameLength);
  const Platform::LuaInteger num = api.checkInteger(state, 2);
  enum Style { kNone, kLine, kLoop, kStar, kArm };
  bool xyz = false;
  bool inout = false;
  bool hasColor = false;
  uint32_t color = 0xffffff;
  Style style = kNone;
  // Options start at argument 3. "color" takes the next argument, or is ignored when last; the
  // last style named wins.
  for (int i = 3; i <= count; ++i) {
    size_t optionLength = 0;
    const char* optionText = api.checkLString(state, i, &optionLength);
    const std::string_view option(optionText, optionLength);
    if (option == "xyz") {
      xyz = true;
    } else if (option == "inout") {
      inout = true;
    } else if (option == "color") {
      if (i + 1 <= count) {
        color = static_cast<uint32_t>(api.checkInteger(state, ++i));
        hasColor = true;
      }
    } else if (option == "line") {
      style = kLine;
    } else if (option == "loop") {
      style = kLoop;
    } else if (option == "star") {
      style = kStar;
    } else if (option == "arm") {
      style = kArm;
    }
  }
  (void)hasColor;

  // 1. The running effect must belong to the object being rendered.
  std::shared_ptr<EffectBase> self;
  // The shared pointer to the running effect is looked up among the object's effects; if absent,
  // nothing is returned.
  if (video.object) {
    for (const auto& effect : video.object->effects) {
      if (effect.get() == &running) self = effect;
    }
  }
  if (!self) return 0;
  const std::string name = isTable ? std::string() : std::string(nameText, nameLength);
  const int dims = xyz ? 3 : 2;
  // 3. The number of points.
  int64_t points = num;
  // For "track" the count is the most values among the first two or three track items, and num is
  // ignored.
  if (!isTable && name == "track") {
    points = 0;
    for (int i = 0; i < dims; ++i) {
      if (const Effect::EffectItemNumber* track = running.getTrackItem(i)) {
        points = std::max<int64_t>(points, static_cast<int64_t>(track->values.size()));
      }
    }
  }
  // The point count is kept within 0..100000.
  points = std::clamp<int64_t>(points, 0, 100000);
  // 4. Only the focused object of the interactive preview publishes.
  const bool layerLocked = video.scene && video.scene->getSceneLayer(video.object->layer).layer->lock != 0;
  // Only when there is an anchor list, the effect and its layer are unlocked, and the object is
  // the scene's focused object; otherwise only the count is returned.
  const bool publish = video.anchorList != nullptr && !running.lock && !layerLocked && video.scene &&
                       video.scene->focusObject == video.object;
  if (!publish) {
    api.pushInteger(state, points);
    return 1;
  }
  // 5. The coordinates.
  std::vector<float> values;
  if (isTable) {
    // At most 300000 table entries are read, stopping at the first non-number.
    const auto length = static_cast<int>(std::min<size_t>(api.objLen(state, 1), 300000));
    for (int i = 1; i <= length; ++i) {
      api.rawGetI(state, 1, i);
      const bool isNumber = api.type(state, -1) == LuaLibrary::kTypeNumber;
      if (isNumber) values.push_back(static_cast<float>(api.toNumber(state, -1)));
      api.setTop(state, -2);
      if (!isNumber) break;
    }
  } else if (name == "track") {
    values = running.getTrackPointValues(video, dims, static_cast<int32_t>(points));
  } else {
    values = running.getItemValueList(name);
  }
  // Example: 4 points in 2D need 8 floats.
  const size_t needed = static_cast<size_t>(dims * points);
  // Short lists are padded with zeros; for a name, a global table of that name, if present, gets
  // the padded values written back. The pushed field is popped either way.
  if (values.size() < needed) {
    values.resize(needed, 0.0f);
    if (!isTable) {
      api.getField(state, LuaLibrary::kGlobalsIndex, name.c_str());
      if (api.type(state, -1) == LuaLibrary::kTypeTable) {
        for (size_t i = 0; i < values.size(); ++i) {
          api.pushNumber(state, values[i]);
          api.rawSetI(state, -2, static_cast<int>(i + 1));
        }
      }
      api.setTop(state, -2);
    }
  }
  // 6. Object space to the screen.
  const Render::OutputView view = video.getOutputView();
  // Points go from object space through the view matrix to the screen.
  const System::Matrix4 matrix = view.getObjectMatrix() * view.getViewMatrix();
  const auto pointAt = [&](int64_t k) {
    return System::Vector4{values[dims * k], values[dims * k + 1], xyz ? values[3 * k + 2] : 0.0f, 1.0f};
  };
  Anchor::AnchorList& anchors = *video.anchorList;
  // 7. Point handles.
  if (!isTable) {
    const uint32_t kind = xyz ? Anchor::AnchorItem::kScript3D : Anchor::AnchorItem::kScript2D;
    // The drag reads the handle's point from its first reference, what it applied so far from the second, and
    // the variable (by the effect's number for it) and value count from the third.
    const auto variable = static_cast<float>(running.registerAnchorVariable(name, static_cast<int32_t>(needed)));
    for (int64_t k = 0; k < points; ++k) {
      // In and out split: with 5 points, k 0–1 are group 1 and k 2–4 group 2.
      const uint32_t group = inout ? (k < points / 2 ? 1u : 2u) : 0u;
      const System::Vector4 point = pointAt(k);
      Anchor::AnchorItem& handle =
          anchors.addFilterPoint(video.object, self, static_cast<int32_t>(k), point, matrix, kind | group);
      // A handle not added comes back as the shared empty item and is skipped.
      if (&handle == &Anchor::AnchorItem::empty()) continue;
      handle.name = name;
      handle.valueCount = static_cast<int32_t>(needed);
      handle.reference[0] = point;
      handle.reference[1] = point;
      handle.reference[2] = {variable, static_cast<float>(needed), 0.0f, 0.0f};
    }
  }
  // 8. Guide lines.
  if (style != kNone) {
    const int groups = inout ? 2 : 1;
    // In and out halves hold points / 2 each; with 5 points the last point is left out of the
    // lines.
    const int64_t size = inout ? points / 2 : points;
    const System::Vector4 origin = matrix.transformPoint(0.0f, 0.0f, 0.0f);
    // Example: 0xff8000 gives red 1, green 128/255, blue 0, alpha 1.
    const std::array<float, 4> plain{((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f,
                                     (color & 255) / 255.0f, 1.0f};
    for (int g = 0; g < groups; ++g) {
      // The in and out halves use the AnchorIn and AnchorOut style colours instead of the given
      // colour.
      const Anchor::AnchorList::Color lineColor = inout ? styleColor(g == 0 ? "AnchorIn" : "AnchorOut") : plain;
      const int64_t first = g * size;
      const auto projected = [&](int64_t k) { return matrix.transform(pointAt(first + k)); };
      const auto segment = [&](const System::Vector4& a, const System::Vector4& b) {
        const System::Vector4 pair[2] = {a, b};
        anchors.addPath(&running, pair, 2, lineColor);
      };
      // "star" joins the projected origin to each point; other styles join neighbours, "loop"
      // closes back to the first, "arm" ends at the origin.
      if (style == kStar) {
        for (int64_t k = 0; k < size; ++k) segment(origin, projected(k));
        continue;
      }
      for (int64_t k = 0; k + 1 < size; ++k) segment(projected(k), projected(k + 1));
      if (size > 0 && style == kLoop) segment(projected(size - 1), projected(0));
      if (size > 0 && style == kArm) segment(projected(size - 1), origin);
    }
  }
  // The point count is returned whether or not handles were published.
  api.pushInteger(state, points);
  return 1;
}

}  // namespace Plugin
