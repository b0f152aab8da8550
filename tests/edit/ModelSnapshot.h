#pragma once

#include <string>
#include <unordered_map>

#include "edit/Group.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "system/Format.h"
#include "system/Text.h"

namespace kvtest {

// Everything of a scene that an edit can change, as text: rows with their layer settings and objects (by
// identity), frames, offsets, flags, groups (numbered by first appearance), effects (by identity) with their
// flags and item texts. Two equal snapshots mean an equal model. Without identities, objects, layers and
// effects that are equal but not the same compare equal.
inline std::string snapshot(const Edit::Scene& scene, bool identities = true) {
  const auto id = [identities](const void* pointer) { return identities ? pointer : nullptr; };
  std::string out;
  std::unordered_map<const Edit::Group*, int> groups;
  // Rows past the last one with objects or settings are empty space, however many exist.
  int32_t rows = 0;
  for (int32_t r = 0; r < scene.getLayerCount(); ++r) {
    if (!scene.layers[r]->objects.empty() || scene.layers[r]->layer->hasSetting()) rows = r + 1;
  }
  for (int32_t r = 0; r < rows; ++r) {
    const Edit::SceneLayer& row = *scene.layers[r];
    const Edit::Layer& layer = *row.layer;
    out += System::format("row %d: layer %p index=%d hide=%d lock=%d name=%s\n", r, id(&layer), layer.index,
                          layer.hide, layer.lock, System::wideToUtf8(layer.name).c_str());
    for (const auto& object : row.objects) {
      out += System::format("  object %p layer=%d %d..%d clip=%d camera=%d control=%d offsets=", id(object.get()),
                            object->layer, object->start, object->end, object->clipping, object->camera,
                            object->controlObject);
      for (int32_t offset : object->sectionOffsets) out += std::to_string(offset) + ",";
      if (object->group) {
        auto [entry, added] = groups.emplace(object->group.get(), static_cast<int>(groups.size()) + 1);
        out += " group=" + std::to_string(entry->second) +
               " members=" + std::to_string(object->group->members.size());
      }
      out += "\n";
      for (const auto& effect : object->effects) {
        out += System::format("    effect %p %s disable=%d lock=%d", id(effect.get()),
                              System::wideToUtf8(effect->name).c_str(), effect->disable, effect->lock);
        for (const Effect::EffectItem* item : effect->items) out += " " + item->toString();
        out += "\n";
      }
    }
  }
  return out;
}

}  // namespace kvtest
