/*
 * Holds clones of objects, sums them up as one frame span per layer, and pastes them as new scene
 * objects. pasteAt shifts the copies right until no span overlaps an object on its target row.
 * pasteObjects checks every copy's bounds, then creates all of them in one update section and undo
 * record.
 */
#include "edit/ObjectClipboard.h"

#include <algorithm>

#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/GroupIndexMap.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "system/Exception.h"

namespace Edit {

std::shared_ptr<Object> ObjectClipboard::clone(const Object& source) {
  auto copy = std::make_shared<Object>(source.start, source.end, source.layer);
  copy->clipping = source.clipping;
  copy->camera = source.camera;
  copy->sectionOffsets = source.sectionOffsets;
  EffectManager::copyEffects(source, *copy);
  // A reference only: the clone is no member of the group.
  copy->group = source.group;
  return copy;
}

// Clones go into a local vector first, so a throwing copy leaves the held objects as they were.
void ObjectClipboard::setObjects(const std::vector<std::shared_ptr<Object>>& source) {
  std::vector<std::shared_ptr<Object>> clones;
  clones.reserve(source.size());
  for (const std::shared_ptr<Object>& object : source) clones.push_back(clone(*object));
  objects = std::move(clones);
}

// Example: objects on layer 2 at 10..20 and 30..40 and on layer 5 at 0..5 give spans {2: 10..40,
// 5: 0..5}, layers 2..5 and frames 0..40.
void ObjectClipboard::calcRange(const std::vector<std::shared_ptr<Object>>& source) {
  layerSpans.clear();
  smallestLayer = largestLayer = firstFrame = lastFrame = 0;
  if (source.empty()) return;
  smallestLayer = largestLayer = source.front()->layer;
  firstFrame = source.front()->start;
  lastFrame = source.front()->end;
  for (const std::shared_ptr<Object>& object : source) {
    auto [span, added] = layerSpans.emplace(object->layer, std::make_pair(object->start, object->end));
    if (!added) {
      span->second.first = std::min(span->second.first, object->start);
      span->second.second = std::max(span->second.second, object->end);
    } else {
      smallestLayer = std::min(smallestLayer, object->layer);
      largestLayer = std::max(largestLayer, object->layer);
    }
    firstFrame = std::min(firstFrame, object->start);
    lastFrame = std::max(lastFrame, object->end);
  }
}

// Only the object just before the position findObjectByStartFrame gives for the span's end is
// looked at, which relies on laid-out rows; on overlap the layer offset goes up by one.
bool ObjectClipboard::canPasteAt(int32_t frameOffset, int32_t& layerOffset) const {
  const Scene& scene = *service_.currentScene;
  for (const auto& [layer, span] : layerSpans) {
    const int64_t from = static_cast<int64_t>(frameOffset) + span.first;
    const int64_t to = static_cast<int64_t>(frameOffset) + span.second;
    const SceneLayer& row = scene.getSceneLayer(layer + layerOffset);
    for (size_t i = row.findObjectByStartFrame(static_cast<int32_t>(std::min<int64_t>(to, INT32_MAX))); i > 0; --i) {
      if (row.objects[i - 1]->end < from) break;
      ++layerOffset;
      return false;
    }
  }
  return true;
}

void ObjectClipboard::pasteAt(int32_t layer, int32_t frame) {
  calcRange(objects);
  // The smallest layer lands on `layer` and the first frame on `frame`; the 64-bit frame offset
  // cannot overflow while pushed right.
  const int32_t layerOffset = layer - smallestLayer;
  int64_t frameOffset = static_cast<int64_t>(frame) - firstFrame;
  const Scene& scene = *service_.currentScene;
  // Example: span 10..40 pasted at 100 gives offset 90 and frames 100..130; an object at 95..110
  // moves the offset to 110 - 10 + 1 = 101, frames 111..141, and every span is checked again.
  for (bool moved = true; moved;) {
    moved = false;
    for (const auto& [spanLayer, span] : layerSpans) {
      const int64_t from = frameOffset + span.first;
      const int64_t to = frameOffset + span.second;
      const SceneLayer& row = scene.getSceneLayer(spanLayer + layerOffset);
      for (size_t i = row.findObjectByStartFrame(static_cast<int32_t>(std::min<int64_t>(to, INT32_MAX))); i > 0;
           --i) {
        const Object& object = *row.objects[i - 1];
        if (object.end < from) break;
        // The span starts right after this object; the check begins again with the first span.
        frameOffset = static_cast<int64_t>(object.end) - span.first + 1;
        moved = true;
        break;
      }
      if (moved) break;
    }
  }
  // An offset past the frame range is refused here; pasteObjects then checks each copy's ends.
  if (frameOffset > INT32_MAX) {
    throw System::Exception::fromMessage("Edit::ObjectClipboard::pasteAt", "invalid frame number list.");
  }
  pasteObjects(layerOffset, static_cast<int32_t>(frameOffset));
}

void ObjectClipboard::pasteObjects(int32_t layerOffset, int32_t frameOffset) {
  // Every copy must fit the rows and frames before anything is made, so a paste is whole or nothing.
  for (const std::shared_ptr<Object>& copy : objects) {
    const int64_t layer = static_cast<int64_t>(copy->layer) + layerOffset;
    if (layer < 0 || layer >= LayerObjectManager::kMaxLayerCount) {
      throw System::Exception::fromFormat("Edit::ObjectClipboard::pasteObjects", "invalid layer number.", L"%lld",
                                          static_cast<long long>(layer));
    }
    if (static_cast<int64_t>(copy->start) + frameOffset < 0 || static_cast<int64_t>(copy->end) + frameOffset > INT32_MAX) {
      throw System::Exception::fromMessage("Edit::ObjectClipboard::pasteObjects", "invalid frame number list.");
    }
  }
  // All copies are made inside one update section and one undo record.
  UpdateSection section = service_.beginUpdateSection();
  section.relayout = true;
  section.notifyObject = true;
  Undo::UndoService& undo = service_.getUndoService();
  undo.beginRecord(section);
  GroupIndexMap numbering;
  GroupIndexMap newGroups;
  Scene& scene = *section.scene;
  for (const std::shared_ptr<Object>& copy : objects) {
    std::shared_ptr<Object> object =
        scene.createObject(copy->layer + layerOffset, copy->start + frameOffset, copy->end + frameOffset);
    object->clipping = copy->clipping;
    object->camera = copy->camera;
    object->sectionOffsets = copy->sectionOffsets;
    try {
      EffectManager::copyEffects(*copy, *object);
    } catch (...) {
      scene.removeObject(object);
      throw;
    }
    undo.pushObjectUndoCreate(object);
    // numbering numbers source groups in order of first sight and newGroups gives one new group
    // per number, so copies of one source group share a new group; the group undo is pushed before
    // the join.
    if (copy->group) {
      const int32_t number = numbering.getIndex(copy->group);
      undo.pushObjectUndoGroup(object);
      object->joinGroup(newGroups.getGroup(number));
    }
  }
  // No spans remain after a paste until calcRange runs again.
  layerSpans.clear();
}

}  // namespace Edit
