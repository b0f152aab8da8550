#pragma once

#include <memory>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFigureSelect.h"
#include "effect/EffectItemNumber.h"
#include "media/resource/FigureResource.h"

namespace Effect {

// "図形": the object source that draws a figure of the shared figure list, or any SVG file, at a size, aspect,
// line width and colour.
class FigureLoad : public EffectBase, public Resource::FigureResource {
 public:
  static constexpr const wchar_t* kName = L"図形";
  // The figure choice's value while a file is in force.
  static constexpr int32_t kFileChosen = -1;

  FigureLoad();
  ~FigureLoad() override;
  std::shared_ptr<EffectBase> createInstance() override;

  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override;
  std::wstring getDisplayName() override;
  bool itemEvent(const EffectEvent& event) override;
  bool isSupportedFile(EffectItem& fileItem, const std::wstring& path) override;

  // The picture's size for a size and aspect: a positive aspect narrows, a negative one flattens.
  static void getImageSize(float size, float aspect, float& width, float& height);

  EffectItemFigureSelect figure{items, L"図形の種類", nullptr};
  EffectItemNumber size{items, L"サイズ", 100, 0, 4000, 1};
  EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};
  EffectItemNumber lineWidth{items, L"ライン幅", 4000, 0, 4000, 1};
  EffectItemColor color{items, L"色"};
  EffectItemCheck roundCorners{items, L"角を丸くする"};
};

}  // namespace Effect
