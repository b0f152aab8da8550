#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"

namespace Effect {

// "クリッピング": crops the image by its four margins and, unless asked otherwise, moves the object's centre so
// the part that remains stays where it was drawn. It publishes one handle on each edge for the focused object.
class ClipFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"クリッピング";
  // The edge handles' flags: which margin a drag changes.
  enum EdgeFlag : uint32_t { kLeftEdge = 0x20, kRightEdge = 0x40, kTopEdge = 0x80, kBottomEdge = 0x100 };

  ClipFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void collectAnchor(Render::VideoRenderContext& context, int32_t width, int32_t height) override;
  bool anchorEvent(Anchor::AnchorEvent& event) override;

  EffectItemNumber top{items, L"上", 0, 0, 4000, 1};
  EffectItemNumber bottom{items, L"下", 0, 0, 4000, 1};
  EffectItemNumber left{items, L"左", 0, 0, 4000, 1};
  EffectItemNumber right{items, L"右", 0, 0, 4000, 1};
  EffectItemCheck keepCenter{items, L"中心の位置を変更"};
};

}  // namespace Effect
