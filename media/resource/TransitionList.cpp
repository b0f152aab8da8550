/*
 * Builds the list of wipe entries and renders their masks into GPU buffers. The constructor lists
 * the built-in path shapes and clipping wipes, then adds one entry per picture file found.
 * createWipeMask picks a route per entry. Clock and straight wipes start from an opaque buffer
 * that a clipping effect's prototype cuts. Shapes fill a path over a transparent buffer, blurred
 * when soft. Pictures go to createImageMask, which runs a luminance shader over a picture held in
 * loadImage's cache. GPU work is done while holding the Direct3D service lock.
 */
#include "media/resource/TransitionList.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "effect/EffectService.h"
#include "media/decode/ImageService.h"
#include "media/draw/PathData.h"
#include "media/draw/RenderTargetDirect3D.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/AngleClipDrawer.h"
#include "media/resource/BlurStage.h"
#include "media/resource/LineClipDrawer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "platform/qt/DrawBrush.h"
#include "platform/qt/PathGeometry.h"
#include "system/Exception.h"
#include "system/FileName.h"

namespace Resource {
namespace {

// The registered prototype of a built-in effect that implements T, as the registry's getDefaultEffect finds it.
template <class T>
std::shared_ptr<T> prototypeOf(const wchar_t* name) {
  // With a registry present, its answer is returned as it is. The exception below is raised only
  // when no registry instance exists; it names T by its demangled type name, or by the mangled one
  // when demangling fails.
  if (Effect::EffectService* registry = Effect::EffectService::instance())
    return registry->getDefaultEffect<T>(name);
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
  const std::string type = status == 0 && demangled ? demangled : typeid(T).name();
  std::free(demangled);
  throw System::Exception::fromMessage("Effect::EffectService::getDefaultEffect", "default effect not found",
                                       type.c_str());
}

// Fills the whole buffer with one colour, holding the device lock because the shared context is
// used.
void clearImage(Media::ResourceBuffer& image, const float value[4]) {
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  direct3D.context->clearRenderTargetView(image.createRenderTargetView(), value);
}

}  // namespace

TransitionList::TransitionList(ResourceService& resources) : resources_(&resources) {
  // Scale is the shape's size at full progress relative to the mask: a circle whose diameter is
  // root 2 times the side reaches the corners of a square mask.
  const float root2 = std::sqrt(2.0f);
  const auto shape = [&](PathData::Shape s) { return resources.pathShapes[s].get(); };
  transitions = {
      {L"ワイプ(円)", shape(PathData::kCircle), root2, L"", kShape},
      {L"ワイプ(四角)", shape(PathData::kDiamond), 2.0f, L"", kShape},
      {L"ワイプ(時計)", shape(PathData::kSquare), 1.0f, L"", kClock},
      {L"ワイプ(横)", shape(PathData::kSquare), 1.0f, L"", kHorizontal},
      {L"ワイプ(縦)", shape(PathData::kSquare), 1.0f, L"", kVertical},
      {L"ワイプ(星型)", shape(PathData::kStar), 3.0f, L"", kShape},
      {L"ワイプ(ハート)", shape(PathData::kHeart), 2.2f, L"", kShape},
  };
  // Picture entries get a null shape, which is what sends createWipeMask to createImageMask. Each
  // is named after its file title and comes after the seven built-in entries, in sortFileList's
  // order.
  const std::vector<System::File::FileInfo> files = System::FileName::findFiles(L"%Transition%/*.png");
  for (const System::File::FileInfo* file : System::File::sortFileList(files))
    transitions.push_back({System::FileName::getTitle(file->path), nullptr, 1.0f, file->path, kShape});
  // The option list keeps pointers to the names: the vector is complete by now.
  for (size_t i = 0; i < transitions.size(); ++i)
    names.setItem(static_cast<int32_t>(i), transitions[i].name.c_str());
}

std::unique_ptr<Media::ResourceBuffer> TransitionList::createWipeMask(const Transition& transition, uint32_t width,
                                                                      uint32_t height, float progress, int softness,
                                                                      bool square) const {
  if (width == 0 || height == 0) return nullptr;
  if (!transition.shape) return createImageMask(transition, width, height, progress, softness, square);
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto image = std::make_unique<Media::ResourceBuffer>(width, height, direct3D.pixelFormat);
  image->createTexture2D();
  const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
  const float opaque[4] = {0, 0, 0, 1};
  // Clock and straight wipes start fully opaque and let the clipping effect cut the revealed part.
  // For horizontal, the offset runs from -w/2 at progress 0 to +w/2 at 1; for example, w 1920 at
  // progress 0.25 gives -480.
  switch (transition.mode) {
    case kClock:
      clearImage(*image, opaque);
      prototypeOf<AngleClipDrawer>(L"扇クリッピング")
          ->drawClip(*image, 90.0f, -360.0f * (1.0f - progress), 0.0f, 0.0f, softness, false);
      return image;
    case kHorizontal:
      clearImage(*image, opaque);
      prototypeOf<LineClipDrawer>(L"斜めクリッピング")
          ->drawClip(*image, -90.0f, 0, (progress - 0.5f) * w, 0.0f, softness);
      return image;
    case kVertical:
      clearImage(*image, opaque);
      prototypeOf<LineClipDrawer>(L"斜めクリッピング")
          ->drawClip(*image, 0.0f, 0, 0.0f, (progress - 0.5f) * h, softness);
      return image;
    default:
      break;
  }
  const float transparent[4] = {0, 0, 0, 0};
  clearImage(*image, transparent);
  float a, b;
  // With square set, both sides follow the longer mask side so a circle stays round. For example,
  // 1920x1080, circle, progress 0.5 gives a = b = 0.5 * 1920 * 1.414 ≈ 1358, drawn at (281, -139),
  // so it spills over the top and bottom.
  if (square) {
    a = b = progress * std::max(w, h) * transition.scale;
  } else {
    a = w * transition.scale * progress;
    b = h * transition.scale * progress;
  }
  // At progress 0, or with a zero scale, nothing is filled and the mask stays fully transparent.
  if (a > 0.0f && b > 0.0f) {
    Media::RenderTargetDirect3D target = image->getSurface();
    Media::RenderTargetDirect3D::DrawScope scope(target, Media::RenderTargetDirect3D::DrawScope::Mode::Over);
    Platform::SolidColorBrush white({1, 1, 1, 1});
    target.context()->fillGeometry(*transition.shape->createPathGeometry((w - a) / 2.0f, (h - b) / 2.0f, a, b),
                                   white);
  }
  // Softness is handed to the blur as its amount; the blur takes over the buffer and returns the
  // one handed back.
  if (softness > 0)
    return prototypeOf<BlurStage>(L"ぼかし")->blur(std::move(image), softness, 0.0f, BlurStage::kAlphaEdge);
  return image;
}

// The cache is checked under the mutex, but decoding happens outside it so that one slow file does
// not hold up other lookups; only successful loads are stored.
std::shared_ptr<Media::ImageBuffer> TransitionList::loadImage(const std::wstring& path) const {
  {
    std::lock_guard<std::mutex> lock(imageMutex_);
    auto found = images_.find(path);
    if (found != images_.end()) return found->second;
  }
  std::shared_ptr<Media::ImageBuffer> image;
  try {
    System::ServiceRef<Media::ImageService> images;
    image = images->loadFromFile(path);
  } catch (const std::exception&) {
    return nullptr;  // not a picture, or gone: no mask
  }
  if (!image) return nullptr;
  std::lock_guard<std::mutex> lock(imageMutex_);
  images_[path] = image;
  return image;
}

std::unique_ptr<Media::ResourceBuffer> TransitionList::createImageMask(const Transition& transition, uint32_t width,
                                                                       uint32_t height, float progress, int softness,
                                                                       bool square) const {
  std::shared_ptr<Media::ImageBuffer> picture = loadImage(transition.image);
  // A picture with no pixels, or one that cannot become a texture, gives no mask, just as an
  // unreadable file does.
  if (!picture || picture->width == 0 || picture->height <= 0) return nullptr;
  std::unique_ptr<Media::ResourceBuffer> source = Media::ResourceBuffer::createFromImage(picture.get());
  if (!source || !source->texture) return nullptr;
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto image = std::make_unique<Media::ResourceBuffer>(width, height, direct3D.pixelFormat);
  image->createTexture2D();
  // The window of darkness that is being revealed: above 1 at progress 0 (nothing shows), below 0 at 1
  // (everything shows); a larger softness widens it.
  const float f = (static_cast<float>(softness) + 16.0f) / 384.0f;
  struct {
    float limitMin, limitMax, scaleX, scaleY;
  } constants{};
  // Worked through: softness 0 gives f = 16/384 ≈ 0.042, so progress 0 gives a window from 1 to
  // 1.083 and progress 1 gives one from -0.083 to 0.
  constants.limitMin = 1.0f - (2.0f * f + 1.0f) * progress;
  constants.limitMax = constants.limitMin + 2.0f * f;
  constants.scaleX = constants.scaleY = 1.0f;
  if (square) {
    // The picture keeps its aspect and covers the mask.
    const float r = (static_cast<float>(image->height) * static_cast<float>(picture->width)) /
                    (static_cast<float>(image->width) * static_cast<float>(picture->height));
    // r compares the two aspect ratios. For example, a 1920x1080 mask over a 1000x1000 picture
    // gives r = 1080*1000/(1920*1000) = 0.5625, so scaleY becomes 0.5625 and scaleX stays 1.
    if (r >= 1.0f) constants.scaleX = 1.0f / r;
    else constants.scaleY = r;
  }
  ShaderList& shaders = resources_->shaders;
  // The constant buffer and sampler slot belong to the shared context, so updating, binding and
  // drawing all happen inside one hold of the lock.
  auto lock = direct3D.lock();
  Media::ConstantBufferCommon::update(shaders.constantBuffer, &constants);
  direct3D.bindPixelSampler0(resources_->samplerStates.get(Shader::SamplerStateList::kLinearClamp));
  shaders.pixelShader(ShaderList::kLuminanceMask).draw(*image, *source, shaders.constantBuffer, nullptr);
  return image;
}

}  // namespace Resource
