/*
 * Builds an ambient light whose colour is the item colour scaled by brightness as a percentage,
 * with no direction. preInputVideo appends its record to the frame's light list when a render
 * buffer exists.
 */
#include "effects/camera/CameraLightAmbient.h"

#include "media/gpu/RenderBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

CameraLightAmbient::CameraLightAmbient() : EffectBase(kName, kFilter, kCamera, kCameraControl, L"カメラ制御") {
  color.setColor(0xff, 0xff, 0xff);
}

std::shared_ptr<EffectBase> CameraLightAmbient::createInstance() { return std::make_shared<CameraLightAmbient>(); }

LightSource CameraLightAmbient::makeLight(const Render::RenderContext& context) const {
  // Brightness 200 gives k = 2, so white becomes (2, 2, 2).
  const float k = static_cast<float>(brightness.getValue(context)) * 0.01f;
  LightSource light;
  light.type = LightSource::kAmbient;
  light.col[0] = color.red / 255.0f * k;
  light.col[1] = color.green / 255.0f * k;
  light.col[2] = color.blue / 255.0f * k;
  // Unlike the directional light's 1 - k, the ambient light sets this share to 0.
  light.col[3] = 0.0f;
  return light;
}

void CameraLightAmbient::preInputVideo(Render::VideoRenderContext& context) {
  if (context.renderBuffer != nullptr) context.renderBuffer->lights.push_back(makeLight(context).toRecord());
}

}  // namespace Effect
