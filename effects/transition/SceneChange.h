#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/output/OutputShaderEffect.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/TransitionResource.h"
#include "render/ObjectTransform.h"

namespace Media {
class RenderBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Effect {

// "シーンチェンジ": changes the picture over the object's frames from what was shown just before it began (the
// before picture, rendered by a nested walk in the pre-input pass) to what the layers above show now (the after
// picture, in the frame when the control task runs), by one of thirteen built-in transitions or a wipe by a
// transition image.
class SceneChange : public EffectBase, public OutputShaderEffect, public Resource::TransitionResource {
 public:
  static constexpr const wchar_t* kName = L"シーンチェンジ";

  // The slice, offset and random-line shaders with one 16-byte block each.
  struct CommonResource {
    Media::PixelShader slice;      // [offsetX uint, offsetY uint, divide uint]
    Media::PixelShader offset;     // [offset int2]
    Media::PixelShader randomLine;  // [ratio float, divideX uint, divideY uint]; t1 the random texture
    std::shared_ptr<Gpu::Buffer> sliceBlock;
    std::shared_ptr<Gpu::Buffer> offsetBlock;
    std::shared_ptr<Gpu::Buffer> randomLineBlock;
  };

  // What one call of a transition gets.
  struct SceneChangeParams {
    SceneChange* effect = nullptr;
    CommonResource* shaders = nullptr;
    Media::ResourceBuffer* before = nullptr;  // a copy of the before picture, the call's own
    Media::RenderBuffer* target = nullptr;    // the frame, holding the after picture
    float progress = 0.0f;                    // 1 / length on the first frame, 1 on the last
    int32_t angle = 0;
    int32_t divisions = 0;
    int32_t blur = 0;
    uint8_t vertical = 0;
    uint8_t invert = 0;
    uint8_t keepAspect = 0;
    Render::VideoRenderContext* context = nullptr;  // the scene change's own, for filters the transitions run
  };

  // One built-in transition.
  struct SceneChangeDefine {
    const wchar_t* name;
    std::function<void(SceneChangeParams&, const SceneChangeDefine&)> function;
    uint32_t flags;
  };
  // The thirteen built-in transitions in "種類" order.
  static const std::vector<SceneChangeDefine>& defines();
  // "種類": the built-in transitions (0 to 12), then every entry of the shared transition list (13 + its
  // number). Built once, when the class is first constructed.
  static const std::shared_ptr<EffectItemSelect::SharedList>& sceneChangeList();

  SceneChange();
  std::shared_ptr<EffectBase> createInstance() override;
  void preInputVideo(Render::VideoRenderContext& context) override;
  void controlVideo(Render::VideoRenderContext& context) override;
  bool itemEvent(const EffectEvent& event) override;
  void updateItemVisible() override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  // Asks the walk's worker for the before picture: the layers above the object at the frame before it begins,
  // sources playing on by the frames since; stored in the context's pre-input buffer.
  static void requestBefore(Render::VideoRenderContext& context);
  // The before picture the pre-input pass left, or null after a warning under the place.
  static Media::RenderBuffer* beforePicture(Render::VideoRenderContext& context, const char* place);
  // p = clamp((frame - start + 1) / (end - start + 1), 0, 1) of the context's object.
  static float progressOf(const Render::VideoRenderContext& context);
  // Runs the chosen transition with a before picture into the frame.
  void transition(SceneChangeParams& params, int32_t kind);

  // Drawing steps of the transitions, on the frame the params name.
  // X over the target mixed by f: target = X (1 - f) + target f.
  void drawWithFactor(SceneChangeParams& params, Media::ResourceBuffer& image, float f);
  // The target's texture replaced by the image.
  void copyInto(SceneChangeParams& params, Media::ResourceBuffer& image);
  void clearTarget(SceneChangeParams& params, const float color[4]);
  // A shader of the set drawn from the image over the target; pixels it discards keep the target.
  void drawShader(SceneChangeParams& params, Media::PixelShader& shader, const std::shared_ptr<Gpu::Buffer>& block,
                  const void* constants, Media::ResourceBuffer& image, Media::ResourceBuffer* second = nullptr);
  // The image placed in 3-D by a transform (default screen projection), over the target.
  void drawPlaced(SceneChangeParams& params, Media::ResourceBuffer& image, const Render::ObjectTransform& transform);
  void wipe(SceneChangeParams& params, int32_t index);

  // The class's shader set, shared with the prototype.
  CommonResource* common() const { return common_.get(); }

  EffectItemSelect kindItem;
  EffectItemNumber angle{items, L"角度", 0, 0, 360, 1};
  EffectItemNumber divisions{items, L"分割数", 5, 2, 1000, 1};
  EffectItemNumber blur{items, L"ぼかし", 2, 0, 100, 1};
  EffectItemCheck vertical{items, L"縦方向"};
  EffectItemCheck invert{items, L"反転"};
  EffectItemCheck keepAspect{items, L"縦横比固定", true};

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
