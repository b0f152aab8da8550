/*
 * Builds a directional light from latitude, longitude and tilt, and appends its 32-byte record to
 * the frame's light list in preInputVideo, before the camera's objects are input. The direction is
 * (0, 0, -1) turned by the three rotations and normalised. The colour is scaled by brightness as a
 * percentage.
 */
#include "effects/camera/CameraLight.h"

#include <algorithm>
#include <cmath>

#include "media/gpu/RenderBuffer.h"
#include "render/VideoRenderContext.h"
#include "system/Matrix4.h"

namespace Effect {

using System::Matrix4;

namespace {

constexpr const wchar_t* kCategory = L"カメラ制御";

void appendLight(Render::VideoRenderContext& context, const LightSource& light) {
  // Without a render buffer the light is dropped.
  if (context.renderBuffer != nullptr) context.renderBuffer->lights.push_back(light.toRecord());
}

}  // namespace

CameraLight::CameraLight() : EffectBase(kName, kFilter, kCamera, kCameraControl, kCategory) {
  color.setColor(0xff, 0xff, 0xff);
}

std::shared_ptr<EffectBase> CameraLight::createInstance() { return std::make_shared<CameraLight>(); }

LightSource CameraLight::makeLight(const Render::RenderContext& context) const {
  const float a = System::toRadians(-static_cast<float>(latitude.getValue(context)));
  const float b = System::toRadians(-static_cast<float>(longitude.getValue(context)));
  const float t = System::toRadians(static_cast<float>(tilt.getValue(context)));
  // With all three angles 0, m is the identity and the light points along (0, 0, -1).
  const Matrix4 m = Matrix4::rotationX(a) * Matrix4::rotationY(b) * Matrix4::rotationZ(t);
  const System::Vector4 p = m.transform({0, 0, -1, 1});
  const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  LightSource light;
  light.type = LightSource::kDirectional;
  // A zero-length result leaves pos at its zero default.
  if (length > 0.0f) {
    light.pos[0] = p.x / length;
    light.pos[1] = p.y / length;
    light.pos[2] = p.z / length;
  }
  // Brightness is a percentage: 50 gives k = 0.5.
  const float k = static_cast<float>(brightness.getValue(context)) * 0.01f;
  light.col[0] = color.red / 255.0f * k;
  light.col[1] = color.green / 255.0f * k;
  light.col[2] = color.blue / 255.0f * k;
  // Brightness 50 leaves 0.5 of the unlit share; 100 or more leaves none.
  light.col[3] = std::max(1.0f - k, 0.0f);
  return light;
}

void CameraLight::preInputVideo(Render::VideoRenderContext& context) { appendLight(context, makeLight(context)); }

}  // namespace Effect
