#include "edit/Scene.h"

#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "system/TranslateService.h"

namespace Edit {

Scene::Scene(int32_t id, int32_t displayOrder) : name(makeDefaultName(id)), id(id), displayOrder(displayOrder) {}

Scene::~Scene() = default;

std::wstring Scene::makeDefaultName(int32_t id) {
  using Translate::TranslateService;
  if (id == 0) return TranslateService::translate(TranslateService::Kind::Name, L"Root");
  return TranslateService::translate(TranslateService::Kind::Name, L"Scene") + std::to_wstring(id);
}

std::shared_ptr<Object> Scene::getLayerObject(int32_t layer, int32_t frame, uint8_t media) const {
  const SceneLayer& row = getSceneLayer(layer);
  if (row.layer->hide) return {};
  const size_t index = row.findObjectByEndFrame(frame);
  if (index >= row.objects.size()) return {};
  const std::shared_ptr<Object>& object = row.objects[index];
  if (frame < object->start || object->effects.empty()) return {};
  const Effect::EffectBase& first = *object->effects.front();
  if (first.kind == Effect::EffectBase::kFilter) {
    bool enabled = false;
    for (const auto& effect : object->effects) enabled = enabled || !effect->disable;
    if (!enabled) return {};
  } else if (first.disable) {
    return {};
  }
  const uint8_t m = first.media;
  const uint8_t t = media;
  if (t == m || t == 0 || ((m == 1 || m == 2) && t == 3) || (m == 3 && t != 4)) return object;
  return {};
}

bool Scene::anyOfSelectObject(const std::function<bool(const Object&)>& predicate) const {
  if (selection.empty()) return focusObject && focusObject->layer != -1 && predicate(*focusObject);
  for (const std::shared_ptr<Object>& object : selection.objects) {
    if (predicate(*object)) return true;
  }
  return false;
}

std::vector<std::shared_ptr<Object>> Scene::getTargetObjects() const {
  if (!selection.empty()) return selection.objects;
  if (focusObject && focusObject->layer != -1) return {focusObject};
  return {};
}

}  // namespace Edit
