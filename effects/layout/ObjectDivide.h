#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"

namespace Effect {

// "オブジェクト分割": cuts the image into a grid of pieces, each drawn as an object of its own through the rest of
// the chain, at the place it held in the image.
class ObjectDivide : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"オブジェクト分割";

  ObjectDivide();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  EffectItemNumber across{items, L"横分割数", 10, 1, 100, 1};
  EffectItemNumber down{items, L"縦分割数", 10, 1, 100, 1};
};

}  // namespace Effect
