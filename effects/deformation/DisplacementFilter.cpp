/*
 * Moves, scales or turns the image's pixels by a map picture placed over it. MaskImage supplies
 * the map, which is optionally blurred and then drawn with one of two shaders using a 48-byte
 * block of placement and method strength. The prototype creates the shaders and buffer, and
 * instances share them. Changing the method fires itemEvent, which asks the edit section to
 * rebuild, while updateItemVisible shows only that method's items. preInputVideo preloads the map
 * before filterVideo asks for it.
 */
#include "effects/deformation/DisplacementFilter.h"

#include <algorithm>
#include <cmath>

#include "edit/UpdateSection.h"
#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "effects/OptionList.h"
#include "effects/SharedBlurStage.h"
#include "effects/clip/MaskImage.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "render/VideoRenderContext.h"
#include "system/Matrix4.h"

namespace Effect {

namespace {

// Matches the shaders' 48-byte block checked by the static_assert; the unused floats only pad it
// out.
struct Constants {
  float offset[2];
  float len[2];
  float inverseMaskSize[2];
  float angleS;
  float angleC;
  int32_t type;
  float unused[3];
};
static_assert(sizeof(Constants) == 48);

constexpr double kPi = 3.14159265358979323846;

// The strength of a scaling by s: 2 / (s + 1) - 2 for a growth, -2s for a shrink.
float scaleLength(double s) { return static_cast<float>(s > 0 ? 2.0 / (s + 1.0) - 2.0 : -2.0 * s); }

}  // namespace

DisplacementFilter::DisplacementFilter()
    : MoveXYAnchorEffect(kName, kFilter, kVideo, kVideo, L"変形"),
      method(items, L"変形方法", kMove, &OptionList::displacementMethod) {
  // The anchor's position items are the linked x and y pair.
  positionItems = link_.get();
  // The method select reports edits so that itemEvent can request a rebuild.
  method.notifyOnChange = true;
}

std::shared_ptr<EffectBase> DisplacementFilter::createInstance() { return std::make_shared<DisplacementFilter>(); }

void DisplacementFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->move.loadFromMemory(Shaders::DisplacementMove_ps.data(), Shaders::DisplacementMove_ps.size());
  common->rotate.loadFromMemory(Shaders::DisplacementRotate_ps.data(), Shaders::DisplacementRotate_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(Constants));
  common_ = std::move(common);
}

void DisplacementFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<DisplacementFilter&>(*prototype).common_;
}

void DisplacementFilter::preInputVideo(Render::VideoRenderContext& context) { MaskImage::preload(map, context); }

bool DisplacementFilter::itemEvent(const EffectEvent& event) {
  // Only item edits are handled; every other event returns false.
  if (event.code != EffectEvent::kItemEdited) return false;
  // Another method shows other items: the setting window builds the block again.
  if (event.section != nullptr) event.section->setRebuildFlags();
  return true;
}

void DisplacementFilter::updateItemVisible() {
  moveX.hasControl = moveY.hasControl = method.value == kMove;
  scale.hasControl = scaleAspect.hasControl = method.value == kScale;
  turn.hasControl = method.value == kRotate;
}

EffectBase::ImageHolder& DisplacementFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                         ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  const float angle = System::toRadians(static_cast<float>(rotation.getValue(context)));
  const int32_t side = static_cast<int32_t>(std::lround(size.getValue(context)));
  const double ratio = aspect.getValue(context) * 0.01;
  // A size that rounds to 0, or an aspect of plus or minus 100% without fitImage, returns the
  // image unchanged; the aspect case would shrink one map side to zero below.
  if (side <= 0 || (!fitImage.value && (ratio <= -1.0 || ratio >= 1.0))) return result;
  std::unique_ptr<Media::ResourceBuffer> picture =
      MaskImage::create(map, context, static_cast<uint32_t>(side), static_cast<uint32_t>(side));
  if (!picture) return result;
  // The scale makes the picture's longer side equal to side, measured before the blur grows the
  // picture.
  const double mapScale = static_cast<double>(side) / std::max(picture->width, picture->height);
  const int32_t blurRange = static_cast<int32_t>(std::lround(blur.getValue(context)));
  // The blur enlarges the picture, and the size below is taken from the enlarged picture times
  // mapScale.
  if (blurRange > 0) picture = SharedBlurStage::get()->blur(std::move(picture), blurRange, 0.0f, SharedBlurStage::kGrow);
  if (!picture) return result;

  double mw, mh;
  if (fitImage.value) {
    mw = result->width;
    mh = result->height;
  } else {
    mw = picture->width * mapScale;
    mh = picture->height * mapScale;
    // A positive aspect narrows the map and a negative one shortens it: 0.25 keeps 75% of the
    // width.
    if (ratio > 0) {
      mw *= 1.0 - ratio;
    } else if (ratio < 0) {
      mh *= 1.0 + ratio;
    }
  }
  // Out-of-range select values are clamped, so they run as move or rotate.
  const int32_t type = std::clamp(method.value, static_cast<int32_t>(kMove), static_cast<int32_t>(kRotate));
  Constants block{};
  block.type = type;
  // The offset puts the map's centre at the image centre plus (x, y); a 1920-wide image with x 0
  // gives -960.
  block.offset[0] = static_cast<float>(-static_cast<double>(result->width) / 2.0 - x.getValue(context));
  block.offset[1] = static_cast<float>(-static_cast<double>(result->height) / 2.0 - y.getValue(context));
  block.inverseMaskSize[0] = static_cast<float>(1.0 / mw);
  block.inverseMaskSize[1] = static_cast<float>(1.0 / mh);
  block.angleS = std::sin(angle);
  block.angleC = std::cos(angle);
  switch (type) {
    case kMove:
      block.len[0] = static_cast<float>(moveX.getValue(context) * 2.0);
      block.len[1] = static_cast<float>(moveY.getValue(context) * 2.0);
      break;
    case kScale: {
      // A positive scale aspect lowers the horizontal scale, and a negative one the vertical. With
      // s 0.5 and v 0, both lengths are 2/1.5 - 2, about -0.667; with s -0.5 they are 1.0.
      const double s = scale.getValue(context) * 0.01, v = scaleAspect.getValue(context) * 0.01;
      block.len[0] = scaleLength(v > 0 ? s * (1.0 - v) : s);
      block.len[1] = scaleLength(v < 0 ? s * (1.0 + v) : s);
      break;
    }
    default:
      // Only the first length is used for turning: 100 gives -4 pi.
      block.len[0] = static_cast<float>(turn.getValue(context) * 0.01 * -4.0 * kPi);
      break;
  }

  auto next = std::make_unique<Media::ResourceBuffer>(result->width, result->height);
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  Media::ConstantBufferCommon::update(common_->constants, &block);
  // The draw below gets the map picture where the other draws take a constant buffer, so the block
  // is bound to pixel slot 0 here.
  direct3D.context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &common_->constants);
  direct3D.bindPixelSampler0(samplerStateList->get(BuiltInShader::kSamplerLinearBorder));
  (type == kRotate ? common_->rotate : common_->move).draw(*next, *result, *picture, nullptr);
  // The result keeps the input's size.
  result = std::move(next);
  return result;
}

}  // namespace Effect
