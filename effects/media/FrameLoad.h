#pragma once

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"

namespace Effect {

// "フレームバッファ": a copy of the frame as composed so far (the lower layers), optionally clearing the frame.
class FrameLoad : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"フレームバッファ";
  FrameLoad();
  std::shared_ptr<EffectBase> createInstance() override;

  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override;

  // On: the copy keeps the frame's alpha bit for bit; off: it is drawn through the copy shader.
  EffectItemCheck keepAlpha{items, L"アルファチャンネルを維持", true};
  EffectItemCheck clearFrame{items, L"フレームバッファをクリア", false};
};

}  // namespace Effect
