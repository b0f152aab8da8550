/*
 * Draws the edges of an image in one colour with one of three shaders, picked by the luminance and
 * alpha checks. itemEvent keeps those two checks from both being on. The shaders and the 32-byte
 * constant buffer are made once in createShareResource and shared through shareResource.
 */
#include "effects/key/EdgeFilter.h"

#include "edit/UpdateSection.h"
#include "effects/EffectShaders.h"
#include "effects/FilterMath.h"
#include "effects/FilterPass.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {
namespace {

struct EdgeConstants {
  float color[4];
  float limit;
  float ratio;
  int32_t padding[2];
};
static_assert(sizeof(EdgeConstants) == 32);

}  // namespace

EdgeFilter::EdgeFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"抽出") {
  // The edge colour starts as white.
  color.setColor(255, 255, 255);
  // Asks for change notification on the two checks, which the pair rule in itemEvent depends on.
  luminance.notifyOnChange = true;
  alpha.notifyOnChange = true;
}

std::shared_ptr<EffectBase> EdgeFilter::createInstance() { return std::make_shared<EdgeFilter>(); }

void EdgeFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->colorEdge.loadFromMemory(Shaders::EdgeColor_ps.data(), Shaders::EdgeColor_ps.size());
  common->luminanceEdge.loadFromMemory(Shaders::EdgeLuminance_ps.data(), Shaders::EdgeLuminance_ps.size());
  common->alphaEdge.loadFromMemory(Shaders::EdgeAlpha_ps.data(), Shaders::EdgeAlpha_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(EdgeConstants));
  common_ = std::move(common);
}

void EdgeFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<EdgeFilter&>(*prototype).common_; }

bool EdgeFilter::itemEvent(const EffectEvent& event) {
  // Events other than item edits are left unhandled; every item edit is reported as handled.
  if (event.code != EffectEvent::kItemEdited) return false;
  const auto* edited = static_cast<const EffectItem*>(event.data);
  // Only an edit that leaves both checks on changes anything: turning luminance on while alpha is
  // on turns alpha off, and the reverse.
  if (luminance.value && alpha.value && (edited == &luminance || edited == &alpha)) {
    (edited == &luminance ? alpha : luminance).value = false;
    if (event.section != nullptr) event.section->refreshSetting = true;
  }
  return true;
}

EffectBase::ImageHolder& EdgeFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                 ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  Media::PixelShader& shader =
      luminance.value ? common_->luminanceEdge : (alpha.value ? common_->alphaEdge : common_->colorEdge);
  const FilterMath::Rgb c = FilterMath::toRgb(color);
  // Threshold (-100 to 100) becomes a limit of -1 to 1, and strength (0 to 1000) a ratio of 0 to
  // 10, so the default strength of 100 gives 1.0. The colour's alpha is always 1.
  const EdgeConstants block = {{c.r, c.g, c.b, 1},
                               static_cast<float>(threshold.getValue(context) * 0.01),
                               static_cast<float>(strength.getValue(context) * 0.01),
                               {0, 0}};
  result = FilterPass::into(result->width, result->height, shader, result.get(), nullptr, common_->constants, &block);
  return result;
}

}  // namespace Effect
