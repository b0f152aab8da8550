#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"

namespace Effect {

// "エッジ抽出": the edges of the luma, the alpha or the colour, drawn in one colour. The two checks act as a pair
// of which at most one is on.
class EdgeFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"エッジ抽出";

  // Colour, luminance and alpha edges, and their 32-byte block: color float4, limit, ratio (float).
  struct CommonResource {
    Media::PixelShader colorEdge;
    Media::PixelShader luminanceEdge;
    Media::PixelShader alphaEdge;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  EdgeFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  // An edited check that leaves both on turns the other off (and asks the setting window to refresh).
  bool itemEvent(const EffectEvent& event) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber strength{items, L"強さ", 100, 0, 1000, 0.1};
  EffectItemNumber threshold{items, L"しきい値", 0, -100, 100, 0.01};
  EffectItemColor color{items, L"色"};
  EffectItemCheck luminance{items, L"輝度エッジを抽出", true};
  EffectItemCheck alpha{items, L"透明度エッジを抽出"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
