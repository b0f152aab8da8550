/*
 * Draws a scene change between the picture before the object and the picture it renders onto.
 * preInputVideo asks the render worker for a buffer of that before picture. controlVideo then
 * gathers the before picture, the current render buffer as the target (which holds the after
 * picture), the progress and the item values into SceneChangeParams. It dispatches by the "種類"
 * index: built-in indices call a function from the defines table, and later indices draw an image
 * wipe mask. The shaders and constant buffers come from createShareResource on the prototype and
 * are shared through shareResource. Every drawing helper writes into params.target.
 */
#include "effects/transition/SceneChange.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "edit/Object.h"
#include "edit/UpdateSection.h"
#include "effect/EffectService.h"
#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "effects/OptionList.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/BlurStage.h"
#include "media/resource/ResourceService.h"
#include "media/resource/TransitionList.h"
#include "platform/gpu/Context.h"
#include "render/RenderContext.h"
#include "render/RenderVideoWorker.h"
#include "render/VideoRenderContext.h"
#include "system/Log.h"

namespace Effect {

using Shader::BlendStateList;
using Params = SceneChange::SceneChangeParams;
using Define = SceneChange::SceneChangeDefine;

namespace {

// The shared blur stage's mode that keeps the size and clamps reads to the edge.
constexpr int kBlurClampKeepSize = 2;

// Rounds with the render context's nearest, then narrows to 32 bits; used for every pixel offset
// and item value passed to the shaders.
int32_t nearestInt(double v) { return static_cast<int32_t>(Render::RenderContext::nearest(v)); }

// The target's size in pixels as floats, for the offset and length arithmetic of the transitions.
float width(const Params& p) { return static_cast<float>(p.target->width); }
float height(const Params& p) { return static_cast<float>(p.target->height); }

// The after picture as an image of its own.
std::unique_ptr<Media::ResourceBuffer> copyTarget(const Params& p) { return p.target->createResourceBuffer(true); }

// The transform of the 3-D transitions: scale 1, alpha 1, shine 0.7, the rest as given.
Render::ObjectTransform placed() {
  Render::ObjectTransform t;
  t.shine = 0.7f;
  return t;
}

// The built-in transitions, in "種類" order.
namespace transitions {

// Draws the before picture over the target with the progress as the factor, through the cross-fade
// blend state.
void crossFade(Params& p, const Define&) { p.effect->drawWithFactor(p, *p.before, p.progress); }

void fadeThrough(Params& p, const float color[4]) {
  float x = 2.0f * p.progress;
  if (x < 1.0f) {
    p.effect->clearTarget(p, color);
    p.effect->drawWithFactor(p, *p.before, x);
  } else {
    // The device context is locked while clearing, as in clearTarget.
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    auto lock = d3d.lock();
    d3d.context->clearRenderTargetView(p.before->createRenderTargetView(), color);
    x -= 1.0f;
    p.effect->drawWithFactor(p, *p.before, x);
  }
}

void fadeToBlack(Params& p, const Define&) {
  const float black[4] = {0, 0, 0, 1};
  fadeThrough(p, black);
}

void fadeToWhite(Params& p, const Define&) {
  const float white[4] = {1, 1, 1, 1};
  fadeThrough(p, white);
}

// Not inverted: the before picture drawn by the shader over the after one. Inverted: the after picture drawn by
// the shader over the before one.
void drawMoving(Params& p, Media::PixelShader& shader, const std::shared_ptr<Gpu::Buffer>& block,
                const void* constants) {
  // In the plain case the shader reads the before picture and writes straight over the target.
  if (!p.invert) {
    p.effect->drawShader(p, shader, block, constants, *p.before);
    return;
  }
  // The after picture is copied first because copyInto replaces the target with the before
  // picture, which would otherwise lose it.
  std::unique_ptr<Media::ResourceBuffer> after = copyTarget(p);
  p.effect->copyInto(p, *p.before);
  p.effect->drawShader(p, shader, block, constants, *after);
}

// The cut advances d = width x t pixels, whichever the direction. For example, width 1920 and
// progress 0.25 give d = 480. The division count is held to 1 to height / 2, so 0 becomes 1 and
// 900 becomes 540 at height 1080.
void slice(Params& p, const Define&) {
  const float t = p.invert ? 1.0f - p.progress : p.progress;
  const auto d = static_cast<uint32_t>(std::max(0.0f, width(p) * t));
  const uint32_t half = p.target->height / 2;
  const uint32_t divide = std::min(half, static_cast<uint32_t>(std::max(p.divisions, 1)));
  const uint32_t block[4] = {p.vertical ? 0u : d, p.vertical ? d : 0u, divide, 0};
  drawMoving(p, p.shaders->slice, p.shaders->sliceBlock, block);
}

// Same division clamp as slice, but the count goes to the other axis slot. The line order comes
// from the shared permutation noise texture. Without it the function returns and the target keeps
// the after picture.
void randomLine(Params& p, const Define&) {
  const uint32_t half = p.target->height / 2;
  const uint32_t d = std::min(half, static_cast<uint32_t>(std::max(p.divisions, 1)));
  struct {
    float ratio;
    uint32_t divideX;
    uint32_t divideY;
    uint32_t unused;
  } block{p.progress, p.vertical ? d : 0u, p.vertical ? 0u : d, 0};
  System::ServiceRef<Resource::ResourceService> resources;
  std::shared_ptr<Media::ResourceBuffer> random = resources->permutationNoise.get();
  if (!random) return;
  p.effect->drawShader(p, p.shaders->randomLine, p.shaders->randomLineBlock, &block, *p.before, random.get());
}

// Converts degrees to radians and finds the offset that takes the picture just out of the frame
// along the angle. For example, angle 0 (c = 1, s = 0) fails the test, so dx = w and dy = 0. Angle
// 90 (c near 0, s = 1) passes it, so dx near 0 and dy = h. The offset grows with t.
void slide(Params& p, const Define&) {
  const float t = p.invert ? 1.0f - p.progress : p.progress;
  const float a = static_cast<float>(p.angle) * 0.017453292f;
  const float c = std::cos(a), s = std::sin(a);
  const float w = width(p), h = height(p);
  float dx, dy;
  // The shorter way out of the frame along the angle.
  if (std::fabs(h * c) <= std::fabs(w * s)) {
    dx = h * c / std::fabs(s);
    dy = s > 0 ? h : -h;
  } else {
    dx = c > 0 ? w : -w;
    dy = w * s / std::fabs(c);
  }
  const int32_t block[4] = {nearestInt(dx * t), nearestInt(dy * t), 0, 0};
  drawMoving(p, p.shaders->offset, p.shaders->offsetBlock, block);
}

// Horizontal pushes by the width, vertical by minus the height, and invert flips the sign. Before
// moves by progress x d and after by (progress - 1) x d, so the two stay edge to edge. For
// example, width 1920 and progress 0.25 give 480 and -1440.
void push(Params& p, const Define&) {
  float dx = p.vertical ? 0.0f : width(p), dy = p.vertical ? -height(p) : 0.0f;
  if (p.invert) {
    dx = -dx;
    dy = -dy;
  }
  std::unique_ptr<Media::ResourceBuffer> after = copyTarget(p);
  const float clear[4] = {0, 0, 0, 0};
  // Cleared to transparent so no stale pixels show where neither shifted picture covers.
  p.effect->clearTarget(p, clear);
  const int32_t first[4] = {nearestInt(dx * p.progress), nearestInt(dy * p.progress), 0, 0};
  p.effect->drawShader(p, p.shaders->offset, p.shaders->offsetBlock, first, *p.before);
  const int32_t second[4] = {nearestInt((p.progress - 1.0f) * dx), nearestInt((p.progress - 1.0f) * dy), 0, 0};
  p.effect->drawShader(p, p.shaders->offset, p.shaders->offsetBlock, second, *after);
}

// Turns half a circle over the progress: the sine sets the sideways swing (a third of the length)
// and the cosine the depth. At progress 0 the before picture is at z 0 and the after at 1024. At 1
// they are reversed, and at 0.5 both are at 512.
void swap(Params& p, const Define&) {
  const float a = p.progress * 180.0f * 0.017453292f;
  const float s = std::sin(a), c = std::cos(a);
  const float l = p.vertical ? height(p) : width(p);
  float sx = p.vertical ? 0.0f : -s, sy = p.vertical ? s : 0.0f;
  if (p.invert) {
    sx = -sx;
    sy = -sy;
  }
  std::unique_ptr<Media::ResourceBuffer> after = copyTarget(p);
  const float clear[4] = {0, 0, 0, 0};
  p.effect->clearTarget(p, clear);
  Render::ObjectTransform beforePlace = placed();
  beforePlace.x = sx * l * 0.33f;
  beforePlace.y = sy * l * 0.33f;
  beforePlace.z = (1.0f - c) * 1024.0f * 0.5f;
  Render::ObjectTransform afterPlace = placed();
  afterPlace.x = -sx * l * 0.33f;
  afterPlace.y = -sy * l * 0.33f;
  afterPlace.z = (1.0f + c) * 1024.0f * 0.5f;
  // The farther picture first.
  if (p.progress < 0.5f) {
    p.effect->drawPlaced(p, *after, afterPlace);
    p.effect->drawPlaced(p, *p.before, beforePlace);
  } else {
    p.effect->drawPlaced(p, *p.before, beforePlace);
    p.effect->drawPlaced(p, *after, afterPlace);
  }
}

// Depth t² x 8192, one full turn and alpha 1 - t², so the picture shrinks away and fades.
// Inverted, t runs backwards and the after picture comes in over a copy of the before picture.
void shrinkRotate(Params& p, const Define&) {
  const float t = p.invert ? 1.0f - p.progress : p.progress;
  Render::ObjectTransform place = placed();
  place.z = t * t * 1024.0f * 8.0f;
  place.rz = t * 360.0f;
  place.alpha = 1.0f - t * t;
  if (!p.invert) {
    p.effect->drawPlaced(p, *p.before, place);
    return;
  }
  std::unique_ptr<Media::ResourceBuffer> after = copyTarget(p);
  p.effect->copyInto(p, *p.before);
  p.effect->drawPlaced(p, *after, place);
}

// A card flip: the before picture turns 0 to 90 degrees in the first half. The after picture is
// shown turned r + 180 in the second half. For example, progress 0.75 gives r = 135 and a turn of
// 315, which reaches 360 at the end.
void rotate(Params& p, const Define&) {
  std::unique_ptr<Media::ResourceBuffer> after = copyTarget(p);
  const float clear[4] = {0, 0, 0, 0};
  p.effect->clearTarget(p, clear);
  float r = p.progress * 180.0f;
  if (p.invert) r = -r;
  Render::ObjectTransform place = placed();
  // A reference into the transform: vertical flips turn about x, horizontal about y.
  float& turn = p.vertical ? place.rx : place.ry;
  if (p.progress < 0.5f) {
    turn = r;
    p.effect->drawPlaced(p, *p.before, place);
  } else {
    turn = r + 180.0f;
    p.effect->drawPlaced(p, *after, place);
  }
}

// h is half the edge along the turn direction. Each face is pushed back by h and turned about a
// centre h deep. For example, progress 0.5 turns the before face by 45 and the after face by -45
// (signs flipped when inverted).
void cube(Params& p, const Define&) {
  std::unique_ptr<Media::ResourceBuffer> after = copyTarget(p);
  const float clear[4] = {0, 0, 0, 0};
  p.effect->clearTarget(p, clear);
  const float h = (p.vertical ? height(p) : width(p)) / 2.0f;
  const float a = p.invert ? -90.0f : 90.0f;
  // The faces of a cube whose axis lies h behind the picture.
  const auto face = [&](Media::ResourceBuffer& image, float turn) {
    Render::ObjectTransform place = placed();
    place.z = h;
    place.cz = h;
    (p.vertical ? place.rx : place.ry) = turn;
    p.effect->drawPlaced(p, image, place);
  };
  // From the middle on, the before face has turned further away, so it is drawn first and the
  // after face covers it; before the middle the order is reversed.
  if (p.progress >= 0.5f) {
    face(*p.before, p.progress * a);
    face(*after, (p.progress - 1.0f) * a);
  } else {
    face(*after, (p.progress - 1.0f) * a);
    face(*p.before, p.progress * a);
  }
}

// The stronger the nearer the middle; the before picture until the middle, the after picture from it.
std::unique_ptr<Media::ResourceBuffer> blurSource(Params& p) {
  return p.progress < 0.5f ? p.before->clone() : copyTarget(p);
}

// k rises from 0 to 1 at the middle and falls back. For example, progress 0.25 gives k = 0.5 and a
// range of 40. A new radial blur effect is made on each call, and its items are set by their
// labels. Items whose labels are not found keep their defaults.
void radialBlur(Params& p, const Define&) {
  const float k = 1.0f - std::fabs(2.0f * p.progress - 1.0f);
  EffectService* registry = EffectService::instance();
  std::shared_ptr<EffectBase> blurEffect = registry != nullptr ? registry->createEffect(L"放射ブラー") : nullptr;
  if (!blurEffect) {
    System::Log::warn("Effect::SceneChange::radialBlur", "default effect not found");
    return;
  }
  // The radial blur at the centre of the picture, keeping its size.
  for (EffectItem* item : blurEffect->items) {
    if (auto* number = dynamic_cast<EffectItemNumber*>(item)) {
      if (item->label == L"範囲") number->setValueAt(80.0 * k, 0);
      if (item->label == L"X" || item->label == L"Y") number->setValueAt(0.0, 0);
    } else if (auto* check = dynamic_cast<EffectItemCheck*>(item)) {
      if (item->label == L"サイズ固定") check->value = true;
    }
  }
  // Without a render context the blur is configured but nothing is drawn, so the target keeps the
  // after picture.
  if (p.context == nullptr) return;
  Render::VideoRenderContext copy = *p.context;
  // The copy's transform is reset so the object's own placement does not move the blur.
  copy.transform = Render::ObjectTransform{};
  EffectBase::ImageHolder result;
  EffectBase::ImageHolder& out = blurEffect->filterVideo(result, copy, blurSource(p));
  if (out) p.effect->copyInto(p, *out);
}

// Range 400 x k, so progress 0.5 gives 400 and both ends give 0. A throwing lookup of the default
// blur stage counts as a missing one.
void blur(Params& p, const Define&) {
  const float k = 1.0f - std::fabs(2.0f * p.progress - 1.0f);
  const int32_t range = nearestInt(400.0f * k);
  const EffectService* registry = EffectService::instance();
  Resource::BlurStage* stage = nullptr;
  if (registry != nullptr) {
    try {
      stage = registry->getDefaultEffect<Resource::BlurStage>(L"ぼかし").get();
    } catch (const std::exception&) {
      stage = nullptr;
    }
  }
  if (stage == nullptr) {
    System::Log::warn("Effect::SceneChange::blur", "default effect not found");
    return;
  }
  // An empty result leaves the target unchanged.
  std::unique_ptr<Media::ResourceBuffer> out = stage->blur(blurSource(p), range, 0.0f, kBlurClampKeepSize);
  if (out) p.effect->copyInto(p, *out);
}

}  // namespace transitions

}  // namespace

// Built once on the first call. Entry i pairs OptionList::transitions[i] with the i-th function of
// the list, so the two orders must match. Entries past the 13 functions get an empty function,
// which transition logs and skips.
const std::vector<SceneChange::SceneChangeDefine>& SceneChange::defines() {
  static const std::vector<SceneChangeDefine> table = [] {
    using Function = std::function<void(SceneChangeParams&, const SceneChangeDefine&)>;
    namespace t = transitions;
    const Function functions[] = {t::crossFade, t::fadeToBlack, t::fadeToWhite, t::slice, t::randomLine,
                                  t::slide,     t::push,        t::swap,        t::shrinkRotate, t::rotate,
                                  t::cube,      t::radialBlur,  t::blur};
    static_assert(std::size(functions) == 13);
    std::vector<SceneChangeDefine> defines;
    const auto& transitions = OptionList::transitions;
    for (size_t i = 0; i < transitions.size(); ++i) {
      defines.push_back({transitions[i].name, i < std::size(functions) ? functions[i] : Function{},
                         transitions[i].flags});
    }
    return defines;
  }();
  return table;
}

// Built once on the first call: the built-in names take indices 0 to n - 1 and each transition
// image j takes n + j. transition relies on this split.
const std::shared_ptr<EffectItemSelect::SharedList>& SceneChange::sceneChangeList() {
  static const std::shared_ptr<EffectItemSelect::SharedList> list = [] {
    std::shared_ptr<EffectItemSelect::SharedList> options = EffectItemSelect::SharedList::create();
    const auto& builtIn = defines();
    for (size_t i = 0; i < builtIn.size(); ++i) options->setItem(static_cast<int32_t>(i), builtIn[i].name);
    System::ServiceRef<Resource::ResourceService> resources;
    const auto& images = resources->transitions.transitions;
    for (size_t j = 0; j < images.size(); ++j) {
      options->addItem(static_cast<int32_t>(builtIn.size() + j), images[j].name);
    }
    return options;
  }();
  return list;
}

// notifyOnChange makes a change of kind produce item events. updateItemVisible sets the controls
// for the initial kind.
SceneChange::SceneChange()
    : EffectBase(kName, kControl, kVideo, kVideo, L"シーンチェンジ"),
      kindItem(items, L"種類", 0, sceneChangeList().get(), sceneChangeList()) {
  type = kSceneChange;
  kindItem.notifyOnChange = true;
  updateItemVisible();
}

std::shared_ptr<EffectBase> SceneChange::createInstance() { return std::make_shared<SceneChange>(); }

// Each constant buffer is 16 bytes, the size of every block the transitions pass (four 32-bit
// values).
void SceneChange::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->slice.loadFromMemory(Shaders::SceneSlice_ps.data(), Shaders::SceneSlice_ps.size());
  common->offset.loadFromMemory(Shaders::SceneOffset_ps.data(), Shaders::SceneOffset_ps.size());
  common->randomLine.loadFromMemory(Shaders::SceneRandomLine_ps.data(), Shaders::SceneRandomLine_ps.size());
  Media::ConstantBufferCommon::create(common->sliceBlock, nullptr, 16);
  Media::ConstantBufferCommon::create(common->offsetBlock, nullptr, 16);
  Media::ConstantBufferCommon::create(common->randomLineBlock, nullptr, 16);
  common_ = std::move(common);
}

// The reference dynamic_cast throws std::bad_cast when the prototype is not a SceneChange.
void SceneChange::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<SceneChange&>(*prototype).common_;
}

// Only item edits are handled; they mark the section for a rebuild so the new settings take
// effect.
bool SceneChange::itemEvent(const EffectEvent& event) {
  if (event.code != EffectEvent::kItemEdited) return false;
  if (event.section != nullptr) event.section->setRebuildFlags();
  return true;
}

// Each flag bit shows one control. A kind past the built-ins is an image wipe and uses the image
// transition flags.
void SceneChange::updateItemVisible() {
  const auto& builtIn = defines();
  const uint32_t flags = kindItem.value >= 0 && static_cast<size_t>(kindItem.value) < builtIn.size()
                             ? builtIn[static_cast<size_t>(kindItem.value)].flags
                             : OptionList::kTransitionImageFlags;
  invert.hasControl = (flags & 0x01) != 0;
  angle.hasControl = (flags & 0x02) != 0;
  divisions.hasControl = (flags & 0x04) != 0;
  blur.hasControl = (flags & 0x08) != 0;
  keepAspect.hasControl = (flags & 0x10) != 0;
  vertical.hasControl = (flags & 0x20) != 0;
}

// Counts frames from 1, so the first frame is already past 0. For example, start 100 and end 109
// give a length of 10. Frame 100 gives 0.1 and frame 109 gives 1.0. Without an object the progress
// is 1.
float SceneChange::progressOf(const Render::VideoRenderContext& context) {
  if (!context.object) return 1.0f;
  const double length = static_cast<double>(context.object->end) - context.object->start + 1;
  const double p = (static_cast<double>(context.frame) - context.object->start + 1) / length;
  return static_cast<float>(std::clamp(p, 0.0, 1.0));
}

// Needs an object, a scene and a worker. Without them no buffer is requested, and beforePicture
// later logs its absence.
void SceneChange::requestBefore(Render::VideoRenderContext& context) {
  if (!context.object || !context.scene || context.worker == nullptr) return;
  const Edit::Object& object = *context.object;
  context.preInputBuffer = context.worker->createPreInputBuffer(context.scene, object.start - 1,
                                                                context.frame - object.start + 1, object.layer - 1);
}

// place is only the log tag. A buffer that is missing, of another type or without a texture gives
// null.
Media::RenderBuffer* SceneChange::beforePicture(Render::VideoRenderContext& context, const char* place) {
  if (!context.preInputBuffer) {
    System::Log::warn(place, "no before frame buffer");
    return nullptr;
  }
  auto* rendering = dynamic_cast<Render::RenderVideoWorker::RenderingBuffer*>(context.preInputBuffer.get());
  if (rendering == nullptr || !rendering->renderBuffer || !rendering->renderBuffer->texture) {
    System::Log::warn(place, "invalid before frame buffer");
    return nullptr;
  }
  return rendering->renderBuffer.get();
}

void SceneChange::preInputVideo(Render::VideoRenderContext& context) { requestBefore(context); }

// Any missing piece (before picture, shared resources or target texture) returns with the target
// left as rendered.
void SceneChange::controlVideo(Render::VideoRenderContext& context) {
  Media::RenderBuffer* picture = beforePicture(context, "Effect::SceneChange::controlVideo");
  if (picture == nullptr) return;
  if (!common_ || context.renderBuffer == nullptr || !context.renderBuffer->texture) return;
  // The before picture stays as it is for this frame: read in place, not copied (a full frame per frame).
  std::unique_ptr<Media::ResourceBuffer> before = picture->shareResourceBuffer();
  SceneChangeParams params;
  params.effect = this;
  params.shaders = common_.get();
  params.before = before.get();
  params.target = context.renderBuffer;
  params.progress = progressOf(context);
  params.angle = nearestInt(angle.getValue(context));
  params.divisions = nearestInt(divisions.getValue(context));
  params.blur = nearestInt(blur.getValue(context));
  params.vertical = vertical.value ? 1 : 0;
  params.invert = invert.value ? 1 : 0;
  params.keepAspect = keepAspect.value ? 1 : 0;
  params.context = &context;
  transition(params, kindItem.value);
}

// For example, with 13 built-ins, kind 15 becomes image 2. A negative kind gives a negative index,
// which wipe treats as no mask.
void SceneChange::transition(SceneChangeParams& params, int32_t kind) {
  const auto& builtIn = defines();
  const auto count = static_cast<int32_t>(builtIn.size());
  if (kind >= 0 && kind < count) {
    const SceneChangeDefine& define = builtIn[static_cast<size_t>(kind)];
    if (!define.function) {
      System::Log::warn("Effect::SceneChange::controlVideo", "no scene change func");
      return;
    }
    define.function(params, define);
    return;
  }
  wipe(params, kind - count);
}

// The mask is made at the wipe's position t with the blur and aspect settings. The before picture
// is then mixed over the target through it, with the inverse dual-source mix when inverted.
void SceneChange::wipe(SceneChangeParams& params, int32_t index) {
  const float t = params.invert ? 1.0f - params.progress : params.progress;
  std::unique_ptr<Media::ResourceBuffer> mask;
  if (index >= 0 && static_cast<size_t>(index) < transitionList->transitions.size()) {
    try {
      mask = transitionList->createWipeMask(transitionList->transitions[static_cast<size_t>(index)],
                                            params.target->width, params.target->height, t, params.blur,
                                            params.keepAspect != 0);
    } catch (const std::exception& e) {
      // A wipe whose drawing effects are missing (the clipping and blur prototypes) has no mask.
      System::Log::warn("Effect::SceneChange::wipe", "%s", e.what());
    }
  }
  if (!mask) {
    System::Log::warn("Effect::SceneChange::wipe", "no scene change mask");
    return;
  }
  shaderList->pixelShader(BuiltInShader::kTwoTextureMask)
      .draw(*params.target, *params.before, *mask,
            blendStateList->get(params.invert ? BlendStateList::kDualSourceMixInverse : BlendStateList::kDualSourceMix));
}

// The single factor is repeated into all four channels for the copy shader.
void SceneChange::drawWithFactor(SceneChangeParams& params, Media::ResourceBuffer& image, float f) {
  const float factor[4] = {f, f, f, f};
  shaderList->pixelShader(BuiltInShader::kCopy)
      .draw(*params.target, image, factor, blendStateList->get(BlendStateList::kCrossFadeInverse));
}

void SceneChange::copyInto(SceneChangeParams& params, Media::ResourceBuffer& image) {
  shaderList->pixelShader(BuiltInShader::kCopy)
      .draw(*params.target, image, nullptr, blendStateList->get(BlendStateList::kReplace));
}

// Locks the device context, then fills the whole target with the colour.
void SceneChange::clearTarget(SceneChangeParams& params, const float color[4]) {
  auto lock = Direct3D.lock();
  Direct3D.context->clearRenderTargetView(params.target->createRenderTargetView(), color);
}

// The constants are written into the block and bound to pixel slot 0 before drawing. With a second
// texture the two-texture draw is used; otherwise the block is passed along with the image.
void SceneChange::drawShader(SceneChangeParams& params, Media::PixelShader& shader,
                             const std::shared_ptr<Gpu::Buffer>& block, const void* constants,
                             Media::ResourceBuffer& image, Media::ResourceBuffer* second) {
  auto lock = Direct3D.lock();
  Media::ConstantBufferCommon::update(block, constants);
  Direct3D.context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &block);
  // The shaders discard what they do not cover; what they write replaces the target.
  const std::shared_ptr<Gpu::BlendState>& replace = blendStateList->get(BlendStateList::kReplace);
  if (second != nullptr) {
    shader.draw(*params.target, image, *second, replace);
  } else {
    shader.draw(*params.target, image, block, replace);
  }
}

// Only the transform's matrix and alpha reach the drawing; the target is drawn into directly.
void SceneChange::drawPlaced(SceneChangeParams& params, Media::ResourceBuffer& image,
                             const Render::ObjectTransform& transform) {
  DrawState state;
  state.matrix = transform.getMatrix();
  state.alpha = transform.alpha;
  drawImageWithMatrix(state, *params.target, image, true);
}

}  // namespace Effect
