/*
 * Runs one object of an audio frame through its effects and through the group controls around it.
 * addGroupControls appends the audio group control in force, and each enclosing control found by
 * following the recorded enclosing layers outward, to the object list that the passes visit. Each
 * pass uses forEachListed, which points the context's object at each listed object in turn and
 * restores the original afterwards. renderObject takes the source's block, filters it with
 * filterAudio and mixes it in with outputAudio.
 */
#include "render/AudioRenderContext.h"

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "media/audio/AudioBlockBuffer.h"
#include "render/AudioGroupControlState.h"

namespace Render {

using Effect::EffectBase;

namespace {

// The object must have at least one effect. A first effect that is a control but holds no audio
// group state also yields null.
AudioGroupControlState* audioGroupStateOf(const Edit::Object& object) {
  if (object.effects.front()->kind != EffectBase::kControl) return nullptr;
  return dynamic_cast<AudioGroupControlState*>(object.effects.front().get());
}

template <class Visit>
void forEachListed(AudioRenderContext& context, Visit visit) {
  const std::shared_ptr<Edit::Object> original = context.object;
  const std::shared_ptr<RenderContext::ObjectList> list = context.objectList;
  if (list) {
    for (const std::shared_ptr<Edit::Object>& listed : *list) {
      context.setObject(listed);
      // A visitor that returns false ends the walk early, and the original object is restored
      // either way.
      if (!visit(*listed)) break;
    }
  }
  context.setObject(original);
}

bool hasSamples(const AudioRenderContext::SampleHolder& block) { return block && block->samples > 0; }

}  // namespace

void AudioRenderContext::addGroupControls() {
  if (!groupControl || !objectList || !scene) return;
  // A control is listed only when it has a second effect, because outputAudio looks for the output
  // there.
  if (groupControl->effects.size() >= 2) objectList->push_back(groupControl);
  const AudioGroupControlState* state = audioGroupStateOf(*groupControl);
  std::shared_ptr<Edit::Object> inner = groupControl;
  // The enclosing layer must be below the inner control's layer, so each step moves to a smaller
  // layer and the walk ends. Example: a control on layer 5 that was enclosed at layer 2 fetches
  // layer 2's audio object at this frame.
  while (state && state->enclosingLayer >= 0 && state->enclosingLayer < inner->layer) {
    std::shared_ptr<Edit::Object> outer = scene->getLayerObject(state->enclosingLayer, frame, EffectBase::kAudio);
    if (!outer) break;
    state = audioGroupStateOf(*outer);
    if (!state) break;
    if (outer->effects.size() >= 2) objectList->push_back(outer);
    inner = std::move(outer);
  }
}

void AudioRenderContext::preInputAudio() {
  forEachListed(*this, [&](const Edit::Object& listed) {
    for (const auto& effect : listed.effects) {
      if (effect->disable) continue;
      if (effect->kind == EffectBase::kSource || effect->kind == EffectBase::kFilter) effect->preInputAudio(*this);
    }
    return true;
  });
}

AudioRenderContext::SampleHolder& AudioRenderContext::filterAudio(SampleHolder& block) {
  forEachListed(*this, [&](const Edit::Object& listed) {
    for (const auto& effect : listed.effects) {
      if (effect->disable || effect->kind != EffectBase::kFilter) continue;
      if (effect->media != EffectBase::kAudio && effect->media != EffectBase::kVideoAudio) continue;
      SampleHolder result;
      SampleHolder& output = effect->filterAudio(result, *this, std::move(block));
      // The effect may return the block itself or its own result holder, and only the result
      // holder is moved into block.
      if (&output != &block) block = std::move(output);
      if (!hasSamples(block)) return false;
    }
    return true;
  });
  return block;
}

void AudioRenderContext::outputAudio(SampleHolder& block) {
  if (!hasSamples(block) || !audioBuffer) return;
  forEachListed(*this, [&](const Edit::Object& listed) {
    if (listed.effects.size() >= 2 && listed.effects[1]->kind == EffectBase::kOutput) {
      listed.effects[1]->outputAudio(*this, *audioBuffer, block);
    }
    // Returning false stops after the first listed object, so only that object's output mixes the
    // block.
    return false;
  });
}

void AudioRenderContext::renderObject() {
  if (!object || object->effects.empty()) return;
  SampleHolder block;
  {
    SampleHolder result;
    SampleHolder& input = object->effects.front()->inputAudio(result, *this);
    // The result holder is destroyed at the closing brace, whichever holder the source returned.
    block = std::move(input);
  }
  if (!hasSamples(block)) return;
  filterAudio(block);
  outputAudio(block);
}

}  // namespace Render
