#pragma once

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/anchor/MoveEffect.h"
#include "effects/output/OutputShaderEffect.h"
#include "system/Matrix4.h"

namespace Media {
class VertexList;
}  // namespace Media

namespace Effect {

// "パーティクル出力": draws copies of the object's image as particles emitted from its position at a rate, each
// flying, growing, fading and spinning for its lifetime. The particles alive at a frame are rebuilt from the time
// since the object's start with a fixed random sequence per particle, so any frame renders on its own; all of
// them go to the output stage as one vertex list.
class ParticleOutput : public MoveEffect, public OutputShaderEffect {
 public:
  static constexpr const wchar_t* kName = L"パーティクル出力";
  static constexpr int32_t kMaxParticles = 10000;

  ParticleOutput();
  std::shared_ptr<EffectBase> createInstance() override;
  Render::OutputView& getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) override;
  void outputVideo(Render::VideoRenderContext& context, Media::RenderBuffer& frame, ImageHolder& image) override;
  EffectDefine* getDefaultInputEffect() override;

  // One particle: its emission index, birth frame and age in seconds; false when it is not drawn. The
  // particle's transform and alpha on success.
  bool particle(Render::VideoRenderContext& context, int64_t index, double birth, double age,
                System::Matrix4& matrix, float& alpha) const;
  // The vertex list of the frame's particles, newest first (empty when the rate is 0 or less).
  std::shared_ptr<Media::VertexList> buildParticles(Render::VideoRenderContext& context,
                                                    const std::shared_ptr<Media::VertexList>& base) const;

  EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
  EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
  EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.01};
  EffectItemNumber rate{items, L"出力頻度", 20, 0, 500, 0.1};
  EffectItemNumber speed{items, L"出力速度", 400, 0, 20000, 0.1};
  EffectItemNumber acceleration{items, L"加速度", 0, -20000, 20000, 0.1};
  EffectItemNumber direction{items, L"出力方向", 0, -3600, 3600, 0.01};
  EffectItemNumber spread{items, L"拡散角度", 30, 0, 360, 0.01};
  EffectItemNumber transparency{items, L"透過率", 0, 0, 100, 0.01};
  EffectItemNumber transparencySpeed{items, L"透過速度", 0, -200, 200, 0.01};
  EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};
  EffectItemNumber zoomSpeed{items, L"拡大速度", 0, -1000, 1000, 0.001};
  EffectItemNumber angle{items, L"回転角", 0, -3600, 3600, 0.01};
  EffectItemNumber angleSpeed{items, L"回転速度", 0, -10, 10, 0.01};
  EffectItemNumber gravity{items, L"重力", 0, -2000, 2000, 0.01};
  EffectItemNumber lifetime{items, L"生存時間", 0, 0, 600, 0.1};
  EffectItemCheck randomEmission{items, L"移動範囲の座標からランダムに出力"};
  EffectItemCheck directionAlongMovement{items, L"出力方向の基準を移動方向にする"};
  EffectItemCheck angleAlongMovement{items, L"回転角の基準を移動方向にする"};
  EffectItemCheck randomRotation3D{items, L"3Dランダム回転"};
  EffectItemSelect blend;

 private:
  std::unique_ptr<LinkedItems> link_;
};

}  // namespace Effect
