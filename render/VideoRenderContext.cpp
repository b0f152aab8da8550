/*
 * Runs one object's video chain over the effects of the context's object list. renderObject takes
 * the picture from the first effect's inputVideo, passes it through the enabled video filters of
 * the list, draws it through the first listed object's output effect, then collects anchors. Each
 * pass makes each listed object current in turn through setObject and then restores the original,
 * so every effect runs with its own object current. addGroupControls extends the list with the
 * group controls in force, and getOutputView reports the view that drawing would use.
 */
#include "render/VideoRenderContext.h"

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/GroupControlState.h"
#include "render/PlaneDrawingOutput.h"
#include "render/RenderVideoWorker.h"

namespace Render {

using Effect::EffectBase;

namespace {

bool isVideoFilter(const EffectBase& effect) {
  return !effect.disable && effect.kind == EffectBase::kFilter &&
         (effect.media == EffectBase::kVideo || effect.media == EffectBase::kVideoAudio);
}

// The object must have at least one effect. The result is null when the first effect is not a
// control, or is a control of another type.
GroupControlState* groupStateOf(const Edit::Object& object) {
  const EffectBase& first = *object.effects.front();
  if (first.kind != EffectBase::kControl) return nullptr;
  return dynamic_cast<GroupControlState*>(object.effects.front().get());
}

// Makes each listed object current in turn and gives it to visit, which answers whether to go on; the object
// that was current at the start is current again at the end.
template <class Visit>
void forEachListed(VideoRenderContext& context, Visit visit) {
  // The list is held by its own pointer, so it stays alive through the loop even if the context's
  // objectList is replaced.
  const std::shared_ptr<Edit::Object> original = context.object;
  const std::shared_ptr<RenderContext::ObjectList> list = context.objectList;
  if (list) {
    for (const std::shared_ptr<Edit::Object>& listed : *list) {
      context.setObject(listed);
      if (!visit(*listed)) break;
    }
  }
  // The original object is restored whether the loop ran to its end or visit stopped it.
  context.setObject(original);
}

// The output effect of an object's chain, or null when the chain has none.
EffectBase* outputOf(const Edit::Object& object) {
  if (object.effects.size() < 2) return nullptr;
  // Only the second effect of a chain can be the output.
  EffectBase* output = object.effects[1].get();
  return output->kind == EffectBase::kOutput ? output : nullptr;
}

}  // namespace

void VideoRenderContext::addGroupControls() {
  if (!groupControl || !objectList || !scene) return;
  // A control with nothing but its control effect adds nothing to filter, so it is not listed.
  if (groupControl->effects.size() >= 2) objectList->push_back(groupControl);
  const GroupControlState* state = groupStateOf(*groupControl);
  std::shared_ptr<Edit::Object> inner = groupControl;
  // Each enclosing control lies on a layer above the one it encloses, so the chain ends.
  while (state && state->enclosingLayer >= 0 && state->enclosingLayer < inner->layer) {
    std::shared_ptr<Edit::Object> outer = scene->getLayerObject(state->enclosingLayer, frame, EffectBase::kVideo);
    if (!outer) break;
    state = groupStateOf(*outer);
    if (!state) break;
    if (outer->effects.size() >= 2) objectList->push_back(outer);
    inner = std::move(outer);
  }
}

void VideoRenderContext::preInputVideo() {
  forEachListed(*this, [&](const Edit::Object& listed) {
    for (const auto& effect : listed.effects) {
      if (effect->disable) continue;
      // Both sources and filters get the pre-input call, whatever their media.
      if (effect->kind == EffectBase::kSource || effect->kind == EffectBase::kFilter) effect->preInputVideo(*this);
    }
    return true;
  });
}

VideoRenderContext::ImageHolder& VideoRenderContext::filterVideo(ImageHolder& image, const EffectBase* after) {
  // With after set, every effect up to and including after is skipped, across all listed objects.
  // If after is never found, no filter runs.
  bool skipping = after != nullptr;
  forEachListed(*this, [&](const Edit::Object& listed) {
    for (const auto& effect : listed.effects) {
      if (skipping) {
        skipping = effect.get() != after;
        continue;
      }
      if (!isVideoFilter(*effect)) continue;
      ImageHolder result;
      ImageHolder& output = effect->filterVideo(result, *this, std::move(image));
      // A filter may return the holder it was given or its own result; a different holder is moved
      // into image.
      if (&output != &image) image = std::move(output);
      // Returning false ends the whole pass, including the later listed objects.
      if (!image) return false;
    }
    return true;
  });
  return image;
}

VideoRenderContext::ImageHolder& VideoRenderContext::filterVideoAfter(ImageHolder& image, const EffectBase* after,
                                                                      VideoRenderContext* caller) {
  Anchor::AnchorList* const anchors = anchorList;
  // The anchor list is hidden for the nested pass and put back on both the normal and the throwing
  // path.
  anchorList = nullptr;
  try {
    filterVideo(image, after);
  } catch (...) {
    anchorList = anchors;
    throw;
  }
  anchorList = anchors;
  // A nested pass that drew marks the caller's context as drawn too.
  if (caller && drawn) caller->drawn = 1;
  return image;
}

void VideoRenderContext::collectFilterAnchors(int32_t width, int32_t height) {
  if (!anchorList) return;
  forEachListed(*this, [&](const Edit::Object& listed) {
    for (const auto& effect : listed.effects) {
      if (isVideoFilter(*effect)) effect->collectAnchor(*this, width, height);
    }
    return true;
  });
}

void VideoRenderContext::controlVideo() {
  forEachListed(*this, [&](const Edit::Object& listed) {
    for (const auto& effect : listed.effects) {
      if (!effect->disable && effect->kind == EffectBase::kFilter) effect->controlVideo(*this);
    }
    return true;
  });
}

void VideoRenderContext::outputVideo(ImageHolder& image) {
  if (!image || !renderBuffer) return;
  forEachListed(*this, [&](const Edit::Object& listed) {
    if (EffectBase* output = outputOf(listed)) output->outputVideo(*this, *renderBuffer, image);
    // Only the first listed object's output draws.
    return false;
  });
}

void VideoRenderContext::collectOutputAnchors(int32_t width, int32_t height) {
  if (!anchorList) return;
  forEachListed(*this, [&](const Edit::Object& listed) {
    if (EffectBase* output = outputOf(listed)) output->collectAnchor(*this, width, height);
    // As with outputVideo, only the first listed object is asked.
    return false;
  });
}

OutputView VideoRenderContext::getOutputView() {
  OutputView view;
  if (!object || object->effects.empty()) return view;
  EffectBase& first = *object->effects.front();
  if (first.kind == EffectBase::kControl) {
    // A control object's view comes from its control effect, with the object itself current.
    first.getOutputView(view, *this);
    return view;
  }
  const std::shared_ptr<Edit::Object> head = objectList && !objectList->empty() ? objectList->front() : object;
  // When the head is already current, no switch of the current object is needed.
  if (head == object) {
    if (EffectBase* output = outputOf(*object)) output->getOutputView(view, *this);
    return view;
  }
  const std::shared_ptr<Edit::Object> original = object;
  setObject(head);
  // The head is current only for this call and is restored even when the output throws.
  try {
    if (EffectBase* output = outputOf(*head)) output->getOutputView(view, *this);
  } catch (...) {
    setObject(original);
    throw;
  }
  setObject(original);
  return view;
}

bool VideoRenderContext::outputDrawsPlanes() {
  bool filtered = false;
  bool drawsPlanes = false;
  bool head = true;
  forEachListed(*this, [&](const Edit::Object& listed) {
    for (const auto& effect : listed.effects) filtered = filtered || isVideoFilter(*effect);
    // outputVideo draws through the first listed object's output.
    if (head) {
      auto* output = dynamic_cast<PlaneDrawingOutput*>(outputOf(listed));
      drawsPlanes = output && output->drawsPlanes(*this);
      head = false;
    }
    // The walk stops at the first object carrying an enabled video filter, since one filter rules
    // planes out.
    return !filtered;
  });
  return drawsPlanes && !filtered;
}

void VideoRenderContext::renderObject() {
  if (!object || object->effects.empty()) return;
  if (object->clipping) cameraControl.reset();  // clipping objects are never drawn through a camera
  ImageHolder image;
  {
    // Planes are offered only while the source produces its picture; filters and output see the
    // flag cleared.
    planesAccepted = outputDrawsPlanes() ? 1 : 0;
    ImageHolder result;
    ImageHolder& input = object->effects.front()->inputVideo(result, *this);
    // The source may return its result holder or another holder, so the picture is moved out of
    // whichever it returned.
    image = std::move(input);
    planesAccepted = 0;
  }
  // When there is no picture, the worker keeps the previous object's image.
  if (!image) return;
  // The previous kept image is dropped only once this object has a picture. It is replaced by this
  // object's final picture at the end, unless a filter leaves none.
  if (worker) worker->keptImage.reset();
  filterVideo(image, nullptr);
  if (!image) return;
  // The sizes are read before drawing, so both anchor passes use the filtered picture's size.
  const auto width = static_cast<int32_t>(image->width);
  const auto height = static_cast<int32_t>(image->height);
  outputVideo(image);
  collectFilterAnchors(width, height);
  collectOutputAnchors(width, height);
  if (worker) worker->keptImage = std::move(image);
}

}  // namespace Render
