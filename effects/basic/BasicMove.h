#pragma once

#include "effect/EffectItemNumber.h"
#include "effects/anchor/MoveXYZAnchorEffect.h"

namespace Effect {

// "座標": moves the object by "X", "Y" and "Z" and publishes a three-dimensional position anchor relative to the
// position before its own offset.
class BasicMove : public MoveXYZAnchorEffect {
 public:
  static constexpr const wchar_t* kName = L"座標";
  BasicMove();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  void makeAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t width,
                  int32_t height) override;
  void setCurrentAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t pointIndex,
                        uint32_t flags) override;
  void setSectionAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t pointIndex,
                        uint32_t flags) override;
  System::Vector4 getAnchorPosition(Render::VideoRenderContext& context, double frame) override;

  EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
  EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
  EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.01};

 private:
  std::unique_ptr<LinkedItems> link_ = makeLinkedItems({&x, &y, &z});
};

}  // namespace Effect
