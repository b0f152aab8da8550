/*
 * Declares the luminance key filter. Its only shared resource is the key shader, loaded once by
 * createShareResource and passed by shareResource to the instances made from the prototype.
 */
#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/OptionList.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"

namespace Effect {

// "ルミナンスキー": transparency by luminance.
class LuminanceKeyFilter : public EffectBase, public Resource::ShaderResource {
 public:
  static constexpr const wchar_t* kName = L"ルミナンスキー";

  // The shader; its constants (type int, offset and range float) go into the shared 16-byte buffer.
  struct CommonResource {
    Media::PixelShader key;
  };

  LuminanceKeyFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  // In 1/4096 steps of luminance. The reference can go from -1 to 2, past both ends of the 0 to 1
  // range.
  EffectItemNumber reference{items, L"基準輝度", 2048, -4096, 8192, 1};
  EffectItemNumber range{items, L"輝度範囲", 512, 0, 4096, 1};
  // An index into OptionList::luminanceKeyMode, passed to the shader as its type.
  EffectItemSelect mode{items, L"モード", 0, &OptionList::luminanceKeyMode};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
