/*
 * Keeps each thread's chain of running script instances and its text-drawing state, and moves
 * values between the render context and the script's obj table. enterCurrent puts an instance in
 * front of the thread's current one and leaveCurrent takes it out, so a nested run hands control
 * back to its caller. The accessors return the effect, video context, movement, item and section
 * the creator set, and throw when the run is of the other kind. setFrameVariables writes timing,
 * sizes and, for video effects, the placement through setFieldNumber; setObjectVariables reads the
 * placement back into the video transform, inverting zoom and aspect.
 */
#include "plugin/script/ScriptPluginInstance.h"

#include <algorithm>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectItemNumber.h"
#include "effect/script/ScriptEffect.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Plugin {
namespace {

// Per thread: two languages run on two threads at once, each with its own chain of nested instances.
thread_local ScriptPluginInstance* currentInstance = nullptr;
// One per thread, returned by reference from fontState(), so runs on the same thread see each
// other's changes.
thread_local ScriptPluginInstance::FontState currentFont;

// The base versions of the virtual operations call this; each passes its qualified name as the
// place of the exception.
[[noreturn]] void notImplemented(const char* place) {
  throw System::Exception::fromMessage(place, "not implement.");
}

// The aspect value of a scale: 0 when both are not positive, else how far the narrower side is squeezed.
double aspectOf(double sx, double sy) {
  // Example: sx 0.5, sy 1 gives 1 - 0.5 = 0.5; sx 1, sy 0.5 gives 0.5 - 1 = -0.5; equal scales
  // give 0. Positive means x is the narrower side, negative means y is; setObjectVariables inverts
  // this.
  if (sx <= 0.0 && sy <= 0.0) return 0.0;
  if (sx < sy) return 1.0 - sx / sy;
  return sy / sx - 1.0;
}

}  // namespace

ScriptPluginInstance::ScriptPluginInstance() = default;

ScriptPluginInstance::~ScriptPluginInstance() = default;

ScriptPluginInstance* ScriptPluginInstance::current() { return currentInstance; }

ScriptPluginInstance::FontState& ScriptPluginInstance::fontState() { return currentFont; }

void ScriptPluginInstance::enterCurrent() {
  // Each instance keeps its own predecessor, so instances nest like a stack: A enters, B enters, B
  // leaves and A is current again.
  previous_ = currentInstance;
  currentInstance = this;
}

void ScriptPluginInstance::leaveCurrent() {
  // Only the current instance restores its predecessor; leaving while another instance is current
  // changes nothing.
  if (currentInstance == this) currentInstance = previous_;
}

void ScriptPluginInstance::executeEffect(const std::string&) {
  notImplemented("Plugin::ScriptPluginInstance::executeEffect");
}

double ScriptPluginInstance::executeMovement(const std::string&) {
  notImplemented("Plugin::ScriptPluginInstance::executeMovement");
}

void ScriptPluginInstance::setScriptVariables() { notImplemented("Plugin::ScriptPluginInstance::setScriptVariables"); }

double ScriptPluginInstance::getFieldNumber(const char*) {
  notImplemented("Plugin::ScriptPluginInstance::getFieldNumber");
}

void ScriptPluginInstance::setFieldNumber(const char*, double) {
  notImplemented("Plugin::ScriptPluginInstance::setFieldNumber");
}

void ScriptPluginInstance::setFieldBoolean(const char*, bool) {
  notImplemented("Plugin::ScriptPluginInstance::setFieldBoolean");
}

void ScriptPluginInstance::setObjectImage(ImageHolder image) { objectImage = std::move(image); }

// The holder is moved out, leaving objectImage null until setObjectImage is called again.
ScriptPluginInstance::ImageHolder ScriptPluginInstance::takeObjectImage() { return std::move(objectImage); }

Effect::ScriptEffect& ScriptPluginInstance::getEffect() const {
  // The pointer is null for a run without an effect, such as a movement run; each accessor below
  // guards its own pointer the same way.
  if (effect == nullptr) {
    throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getEffect", "not effect script.");
  }
  return *effect;
}

Render::VideoRenderContext& ScriptPluginInstance::getRenderVideoTarget() const {
  if (videoContext == nullptr) {
    throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getRenderVideoTarget", "not effect script.");
  }
  return *videoContext;
}

const Effect::ScriptMovement& ScriptPluginInstance::getMovement() const {
  if (movement == nullptr) {
    throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getMovement", "not movement script.");
  }
  return *movement;
}

const Effect::EffectItemNumber& ScriptPluginInstance::getEffectItem() const {
  if (item == nullptr) {
    throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getEffectItem", "not movement script.");
  }
  return *item;
}

const Render::FramePosition& ScriptPluginInstance::getTargetSection() const {
  if (targetSection == nullptr) {
    throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getTargetSection", "not movement script.");
  }
  return *targetSection;
}

Effect::EffectItemNumber* ScriptPluginInstance::findTrackItem(const std::string& name) const {
  const Effect::ScriptEffect& running = getEffect();
  // Example: "0" looks up "track0" and "speed" looks up "@local speed"; an empty name takes the
  // local prefix alone. A missing item and an item of another kind both yield null.
  const bool digit = !name.empty() && name[0] >= '0' && name[0] <= '9';
  Effect::EffectItem* found = running.findVariable(digit ? "track" + name : "@local " + name);
  if (found == nullptr || found->kind != Effect::EffectItem::kNumber) return nullptr;
  return &found->to<Effect::EffectItemNumber>();
}

void ScriptPluginInstance::setFrameVariables() {
  Render::VideoRenderContext& video = getRenderVideoTarget();
  // context must be set, because it is dereferenced without a check.
  const Render::RenderContext& frame = *context;
  // Everything is worked out first, then written: writing can run script code (a metatable on obj).
  const double start = frame.objectFrames.start;
  const double end = frame.objectFrames.end;
  const double rate = frame.rate;
  const double scale = frame.scale;
  // Without an object image w and h are 0; without a scene the screen sizes are 0.
  const double width = objectImage ? objectImage->width : 0;
  const double height = objectImage ? objectImage->height : 0;
  const double screenWidth = frame.scene ? frame.scene->videoWidth : 0;
  const double screenHeight = frame.scene ? frame.scene->videoHeight : 0;
  // The script counts layers from 1: layer 0 of the object, or of the context when there is no
  // object, is reported as 1.
  const double layer = (frame.object ? frame.object->layer : frame.layer) + 1;
  setFieldNumber("w", width);
  setFieldNumber("h", height);
  setFieldNumber("index", video.objectIndex);
  setFieldNumber("num", video.objectCount);
  // Example: start 10, end 59, frame 20, rate 30, scale 1 give frame 10, time 10/30, totalframe
  // 50, totaltime 50/30 and framerate 30. A zero rate or scale yields 0 instead of a division.
  setFieldNumber("frame", frame.frame - start);
  setFieldNumber("time", rate != 0 ? (frame.frameD - start) * scale / rate : 0.0);
  setFieldNumber("totalframe", end - start + 1);
  setFieldNumber("totaltime", rate != 0 ? scale * (end - start + 1) / rate : 0.0);
  setFieldNumber("framerate", scale != 0 ? rate / scale : 0.0);
  setFieldNumber("screen_w", screenWidth);
  setFieldNumber("screen_h", screenHeight);
  setFieldNumber("layer", layer);
  // Audio effects stop here; the placement below is written only for video media.
  if (getEffect().media != Effect::EffectBase::kVideo) return;
  struct Placement {
    double x, y, z, ox, oy, oz, rx, ry, rz, cx, cy, cz, zoom, aspect, alpha;
  } p{};
  {
    // x, y, z get the output view's position less the object transform's own offset, and ox, oy,
    // oz carry that offset; zoom is the largest of the three scales.
    const Render::OutputView view = video.getOutputView();
    const Render::ObjectTransform& t = video.transform;
    p = {view.transform.x - t.x, view.transform.y - t.y, view.transform.z - t.z,
         t.x, t.y, t.z, t.rx, t.ry, t.rz, t.cx, t.cy, t.cz,
         std::max({t.sx, t.sy, t.sz}), aspectOf(t.sx, t.sy), t.alpha};
  }
  setFieldNumber("x", p.x);
  setFieldNumber("y", p.y);
  setFieldNumber("z", p.z);
  setFieldNumber("ox", p.ox);
  setFieldNumber("oy", p.oy);
  setFieldNumber("oz", p.oz);
  setFieldNumber("rx", p.rx);
  setFieldNumber("ry", p.ry);
  setFieldNumber("rz", p.rz);
  setFieldNumber("cx", p.cx);
  setFieldNumber("cy", p.cy);
  setFieldNumber("cz", p.cz);
  setFieldNumber("zoom", p.zoom);
  setFieldNumber("aspect", p.aspect);
  setFieldNumber("alpha", p.alpha);
}

void ScriptPluginInstance::setObjectVariables() {
  // Only video effects read the placement back. The transform's position comes from ox, oy, oz, so
  // values written to x, y, z are not carried back.
  if (getEffect().media != Effect::EffectBase::kVideo) return;
  Render::ObjectTransform& t = getRenderVideoTarget().transform;
  t.x = static_cast<float>(getFieldNumber("ox"));
  t.y = static_cast<float>(getFieldNumber("oy"));
  t.z = static_cast<float>(getFieldNumber("oz"));
  t.rx = static_cast<float>(getFieldNumber("rx"));
  t.ry = static_cast<float>(getFieldNumber("ry"));
  t.rz = static_cast<float>(getFieldNumber("rz"));
  t.cx = static_cast<float>(getFieldNumber("cx"));
  t.cy = static_cast<float>(getFieldNumber("cy"));
  t.cz = static_cast<float>(getFieldNumber("cz"));
  const float zoom = static_cast<float>(getFieldNumber("zoom"));
  // Zoom rescales all three axes so that the largest equals it: sx 2, sy 1, sz 1 with zoom 4 give
  // factor 2 and scales 4, 2, 2. With no positive scale, sx and sy take the zoom and sz is left as
  // it was.
  const float largest = std::max({t.sx, t.sy, t.sz});
  if (largest <= 0.0f) {
    t.sx = zoom;
    t.sy = zoom;
  } else {
    const float factor = zoom / largest;
    t.sx *= factor;
    t.sy *= factor;
    t.sz *= factor;
  }
  const float aspect = static_cast<float>(getFieldNumber("aspect"));
  // Aspect then reshapes x and y around the larger of the two, undoing aspectOf: scales 4, 2 with
  // aspect 0.5 give side 4, so sx is 2 and sy is 4, while aspect -0.5 gives sx 4 and sy 2. sz
  // keeps its zoomed value.
  const float side = t.sx < t.sy ? t.sy : t.sx;
  if (aspect < 0.0f) {
    t.sx = side;
    t.sy = side * (1.0f + aspect);
  } else {
    t.sx = side * (1.0f - aspect);
    t.sy = side;
  }
  t.alpha = static_cast<float>(getFieldNumber("alpha"));
}

}  // namespace Plugin
