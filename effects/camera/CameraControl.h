#pragma once

#include <functional>
#include <memory>

#include "effect/EffectItemLayerRange.h"
#include "effect/EffectItemNumber.h"
#include "effects/anchor/MoveEffect.h"
#include "effects/camera/EffectItemLayerObject.h"
#include "effects/output/OutputShaderEffect.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/VertexShader.h"
#include "render/CameraControlState.h"

namespace Platform {
class DrawBitmap;
}  // namespace Platform

namespace Effect {

// "カメラ制御": turns the layers below the camera object into a perspective 3-D scene. The walk calls its
// controlVideo twice per frame: when it reaches the camera object (setup: the camera's matrix, the lights and
// camera scripts) and when the camera's range ends (flush: the lighting pass, the preview guides, the
// composition of the depth-sorted objects drawn in between, and the bloom). In the preview it publishes an
// orbit handle and answers drags by orbiting, dollying and panning.
class CameraControl : public MoveEffect, public OutputShaderEffect, public Render::CameraControlState {
 public:
  static constexpr const wchar_t* kName = L"カメラ制御";
  // The keys that change the camera drag: Ctrl dollies (or moves along the target offset), Shift pans.
  static constexpr int kKeyShift = 0x10;
  static constexpr int kKeyControl = 0x11;
  // The point index of the free-view button.
  static constexpr int32_t kFreeViewButton = 200000001;

  // A camera: where it stands, where it looks, its up, its roll in degrees and its focal length in pixels.
  struct View {
    System::Vector4 eye{0.0f, 0.0f, -1024.0f, 1.0f};
    System::Vector4 target{0.0f, 0.0f, 0.0f, 1.0f};
    System::Vector4 up{0.0f, 1.0f, 0.0f, 0.0f};
    float tilt = 0.0f;
    float focal = 1024.0f;
  };

  // The guide-line shaders and the 16-byte block of the line colour.
  struct CommonResource {
    Media::VertexShader guideVertex;
    Media::PixelShader guidePixel;
    std::shared_ptr<Gpu::Buffer> colorBlock;
  };

  // What the camera asks of the window layers; each missing part answers as its comment says.
  struct Hooks {
    // The free-view button's picture: 0 free view on, 1 both coordinate groups keyed at the frame, 2 otherwise.
    // Missing: no picture.
    std::function<std::shared_ptr<Platform::DrawBitmap>(int which)> buttonIcon;
    // Shows the no-edit cursor for a drag on values that may not be edited. Missing: nothing shown.
    std::function<void()> showNoEditCursor;
    // Whether a key (a virtual-key code) is held during a drag. Missing: no key is.
    std::function<bool(int key)> isKeyDown;
  };
  static Hooks& hooks();

  // The orbit handle's reference points: target offset; target position; (distance, polar angle, azimuth,
  // 1 for a relative target); the movement a relative-target drag applied so far.
  enum HandleData : int { kTargetOffset = 0, kTargetPosition = 1, kOrbit = 2, kApplied = 3 };

  CameraControl();
  std::shared_ptr<EffectBase> createInstance() override;
  void controlVideo(Render::VideoRenderContext& context) override;
  void collectAnchor(Render::VideoRenderContext& context, int32_t width, int32_t height) override;
  Render::OutputView& getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) override;
  EffectItemLayerRange& getLayerRange() override { return range; }
  bool anchorEvent(Anchor::AnchorEvent& event) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  // The point the camera looks at, at the context's frame: the eye plus the target offset when the target layer
  // is the camera's own (as a constant), else the followed object's position plus the offset.
  System::Vector4 targetPosition(Render::VideoRenderContext& context);
  // Whether the target layer names the camera's own layer as a constant.
  bool isRelativeTarget(const Edit::Object& object) const;
  // The focal length for a vertical field of view in degrees (0 or less: 1024) and a frame height.
  static float focalLength(float fieldOfView, float frameHeight);
  // V x R (the look-to view and the roll) of a camera, the target moved one unit along z when it is the eye.
  static System::Matrix4 viewTilt(const View& view);
  // The projection of a focal length onto a width x height frame.
  static System::Matrix4 projection(float focal, float width, float height);
  // Whether the values of both coordinate groups may be set at a point index.
  bool editableAt(int32_t pointIndex, const Edit::Object& object) const;

  // The camera in force for the frame (free view or own) and its own view, as the last setup left them.
  View ownView;
  View viewInForce;
  bool freeView = false;

  EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
  EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
  EffectItemNumber z{items, L"Z", -1024, -100000, 100000, 0.01};
  EffectItemNumber targetX{items, L"目標X", 0, -100000, 100000, 0.01};
  EffectItemNumber targetY{items, L"目標Y", 0, -100000, 100000, 0.01};
  EffectItemNumber targetZ{items, L"目標Z", 0, -100000, 100000, 0.01};
  EffectItemLayerObject targetLayer{items, L"目標レイヤー"};
  EffectItemNumber tilt{items, L"傾き", 0, -3600, 3600, 0.01};
  EffectItemNumber fieldOfView{items, L"視野角", 0, 0, 120, 0.01};
  EffectItemLayerRange range;

 private:
  void setup(Render::VideoRenderContext& context);
  void flush(Render::VideoRenderContext& context);
  void drawGuides(Render::VideoRenderContext& context);
  void drawTriangles(Media::RenderBuffer& frame, const System::Vector4 (*corners)[3], const float (*colors)[4],
                     int count);
  // The scene's free-view camera as a view (its up, roll and focal length are the defaults).
  static View sceneView(const Render::VideoRenderContext& context);
  void cameraDrag(Anchor::AnchorEvent& event);

  std::unique_ptr<LinkedItems> positionLink_;
  std::unique_ptr<LinkedItems> targetLink_;
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
