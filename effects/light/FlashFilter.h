/*
 * Declares the flash effect's items (strength, burst point, composition mode, light colour and
 * fixed size) and the composition values that filterVideo compares with the selected mode.
 */
#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/OptionList.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Effect {

// "閃光": a radial burst of light from a point, the image in front of it, behind it, or left out.
class FlashFilter : public EffectBase, public Resource::ShaderResource, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"閃光";
  // Compared with composition.value, which defaults to 0, or kFront. filterVideo draws the image
  // in front of the light for kFront and behind it for kBehind. For kLightOnly it draws nothing,
  // so only the light remains.
  enum Composition : int32_t { kFront = 0, kBehind = 1, kLightOnly = 2 };

  FlashFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  EffectItemNumber strength{items, L"強さ", 100, 0, 100, 0.1};
  EffectItemNumber x{items, L"X", 0, -2000, 2000, 0.1};
  EffectItemNumber y{items, L"Y", 0, -2000, 2000, 0.1};
  EffectItemSelect composition{items, L"合成モード", 0, &OptionList::flashComposition};
  // The constructor sets noColor, so by default the light is not tinted.
  EffectItemColor color{items, L"光色", EffectItem::kColorOrNone};
  EffectItemCheck fixedSize{items, L"サイズ固定"};
};

}  // namespace Effect
