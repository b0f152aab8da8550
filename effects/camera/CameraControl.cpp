/*
 * Runs the camera effect and its preview handles. The render walk calls controlVideo twice per
 * scope: the first call (setup) reads the camera items, clears the frame's lights and work
 * buffers, runs the camera filter objects and stores the view in force and its matrix; the second
 * call (flush) lights the frame, draws the guides, resolves transparency and lets the walk
 * continue. ownView, viewInForce, viewMatrix and rememberedTarget carry state from setup to flush
 * and to collectAnchor in the same frame. collectAnchor publishes an orbit handle whose reference
 * points anchorEvent and cameraDrag read back, turning drags into item values or into the scene's
 * free-view camera.
 */
#include "effects/camera/CameraControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "edit/EditCommand.h"
#include "edit/EditService.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effect/anchor/AnchorEvent.h"
#include "effect/anchor/AnchorList.h"
#include "effects/EffectShaders.h"
#include "effects/camera/CameraGuide.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/VertexListQuadPosColor.h"
#include "platform/gpu/Context.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"
#include "render/VideoRenderContext.h"

namespace Effect {

using Anchor::AnchorItem;
using System::Matrix4;
using System::Vector4;

namespace {

constexpr float kPi = 3.14159265358979f;
// The drag keeps the polar angle just inside 0..pi, so the eye never sits straight above or below
// the target, where the look direction would be parallel to the default up (0, 1, 0).
constexpr float kPolarMin = 0.001f;
constexpr float kPolarMax = 3.1405928f;

// The "Render.video" settings of the worker that renders the frame (the render service's for the anchors).
const Render::RenderVideoWorker* videoWorker(const Render::VideoRenderContext& context) {
  // The context's own worker comes first; without one the render service's worker is used, and
  // null is returned when neither exists.
  if (context.worker != nullptr) return context.worker;
  const Render::RenderService* render = Render::RenderService::instance();
  return render != nullptr ? &render->videoWorker : nullptr;
}

bool freeViewSetting() {
  const Render::RenderService* render = Render::RenderService::instance();
  // False when there is no render service; setup also requires an anchor list before it uses free
  // view.
  return render != nullptr && render->videoWorker.cameraFreeView != 0;
}

Vector4 sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
float length3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// normalise(e - c); an all-zero difference stays zero, an infinite length gives NaN.
Vector4 cornerVector(const Vector4& e, const Vector4& c) {
  const Vector4 d = sub(e, c);
  const float l = length3(d);
  // Only an exact zero is caught; any other length, however small, divides.
  if (l == 0.0f) return {0, 0, 0, 0};
  return {d.x / l, d.y / l, d.z / l, 0};
}

// The four corners of a camera's picture at its focal distance, in world space: top left, top right, bottom
// right, bottom left.
void pictureCorners(const Matrix4& inverseViewTilt, float width, float height, float focal, Vector4 out[4]) {
  // Corners lie at plus or minus half the frame size in view space at depth focal, which the
  // projection maps onto the frame's edges.
  const float w = width * 0.5f, h = height * 0.5f;
  const float corners[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
  for (int i = 0; i < 4; ++i) out[i] = inverseViewTilt.transformPoint(corners[i][0], corners[i][1], focal);
}

// Drops work buffers of another size and clears the others, so that the scope starts with nothing drawn.
void resetWorkBuffers(Media::RenderBuffer& frame) {
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  // The device context stays locked for all five clears.
  auto lock = d3d.lock();
  const float far = 1e10f;
  const float none[4] = {0, 0, 0, -1};
  const float zero[4] = {0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    std::unique_ptr<Media::ResourceBuffer>& buffer = frame.workBuffers[i];
    if (!buffer) continue;
    // A buffer from another frame size is dropped and left null rather than cleared.
    if (buffer->width != frame.width || buffer->height != frame.height) {
      buffer.reset();
    } else if (i == 0 || i == 2) {
      buffer->clear(far);
    } else {
      // Buffer 1 is cleared to transparent zero and buffers 3 and 4 to (0, 0, 0, -1); buffers 0
      // and 2 take the far value through clear.
      d3d.context->clearRenderTargetView(buffer->createRenderTargetView(), i == 1 ? zero : none);
    }
  }
}

}  // namespace

CameraControl::Hooks& CameraControl::hooks() {
  // One Hooks object for the whole process, built on first use; its functions start empty, so each
  // answers by its missing rule until it is filled in.
  static Hooks value;
  return value;
}

CameraControl::CameraControl()
    : MoveEffect(kName, kControl, kVideo, kVideo, L"オブジェクト制御"),
      range(items, L"対象レイヤー数"),
      positionLink_(makeLinkedItems({&x, &y, &z})),
      targetLink_(makeLinkedItems({&targetX, &targetY, &targetZ})) {
  type = kCameraControl;
  fieldOfView.displayText = L"既定値";
  range.minimum = 0;
  range.maximum = 1000;
  // Only the raw pointer is stored in positionItems, so positionLink_ must live as long as this
  // object.
  positionItems = positionLink_.get();
}

std::shared_ptr<EffectBase> CameraControl::createInstance() { return std::make_shared<CameraControl>(); }

void CameraControl::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->guideVertex.loadFromMemory(Shaders::CameraGuide_vs.data(), Shaders::CameraGuide_vs.size());
  common->guidePixel.loadFromMemory(Shaders::CameraGuide_ps.data(), Shaders::CameraGuide_ps.size());
  Media::ConstantBufferCommon::create(common->colorBlock, nullptr, 16);
  // Other instances receive this same CommonResource through shareResource instead of loading
  // their own shaders.
  common_ = std::move(common);
}

void CameraControl::shareResource(EffectBase* prototype) {
  // A reference dynamic_cast throws std::bad_cast when the prototype is not a CameraControl.
  common_ = dynamic_cast<CameraControl&>(*prototype).common_;
}

Render::OutputView& CameraControl::getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) {
  // The result is the context's output view with the camera's own x, y and z at the frame added to
  // its transform.
  result = static_cast<const Render::OutputView&>(context);
  result.transform.x += static_cast<float>(x.getValue(context));
  result.transform.y += static_cast<float>(y.getValue(context));
  result.transform.z += static_cast<float>(z.getValue(context));
  return result;
}

float CameraControl::focalLength(float fov, float frameHeight) {
  // The negated test also sends NaN to the default.
  if (!(fov > 0.0f)) return 1024.0f;
  // Example: 60 degrees on a 1080-pixel frame gives 540 / tan(30°) ≈ 935.3 pixels.
  return frameHeight * 0.5f / std::tan(fov * 0.5f * 0.017453292f);
}

Matrix4 CameraControl::viewTilt(const View& view) {
  Vector4 target = view.target;
  // An eye equal to the target would give a zero look direction; moving the target one unit along
  // +z makes such a camera look down +z.
  if (target.x == view.eye.x && target.y == view.eye.y && target.z == view.eye.z) target.z += 1.0f;
  const Matrix4 v = Matrix4::lookTo(view.eye, sub(target, view.eye), view.up);
  // The roll is applied after the look-to view.
  return v * Matrix4::rotationZ(System::toRadians(view.tilt));
}

Matrix4 CameraControl::projection(float f, float width, float height) {
  // For a row vector (x, y, z, 1) this gives clip x = 2f·x/width over w = z, so x = width/2 at
  // depth f lands on 1; y is negated, so a negative view y lands at the top.
  return {{{2.0f * f / width, 0, 0, 0}, {0, -2.0f * f / height, 0, 0}, {0, 0, 0, 1}, {0, 0, f / 20.0f, 0}}};
}

CameraControl::View CameraControl::sceneView(const Render::VideoRenderContext& context) {
  View view;
  // Without a scene the defaults stand: eye at z = -1024 looking at the origin.
  if (!context.scene) return view;
  const CameraView& c = context.scene->cameraView;
  view.eye = {c.eyeX, c.eyeY, c.eyeZ, 1.0f};
  view.target = {c.targetX, c.targetY, c.targetZ, 1.0f};
  return view;
}

bool CameraControl::isRelativeTarget(const Edit::Object& object) const {
  const EffectService* registry = EffectService::instance();
  const MovementBase* noMove = registry != nullptr ? registry->getNoMoveMovement() : nullptr;
  // The layer item stores a 1-based layer: on the object at 0-based layer 2, a constant value of 3
  // makes the target relative.
  return targetLayer.movement == noMove && static_cast<int32_t>(targetLayer.valueAt(0)) - 1 == object.layer;
}

Vector4 CameraControl::targetPosition(Render::VideoRenderContext& context) {
  const auto value = [&](const EffectItemNumber& item) { return static_cast<float>(item.getValue(context)); };
  const Vector4 offset{value(targetX), value(targetY), value(targetZ), 1.0f};
  if (context.object && isRelativeTarget(*context.object)) {
    // A relative target follows the eye: eye plus offset.
    return {value(x) + offset.x, value(y) + offset.y, value(z) + offset.z, 1.0f};
  }
  // Every point of the layer item samples, at the current frame, the object on the layer it names.
  targetLayer.copyStructureToHidden();
  EffectItemNumber* hidden[3] = {&targetLayer.hiddenX, &targetLayer.hiddenY, &targetLayer.hiddenZ};
  for (size_t i = 0; i < targetLayer.values.size(); ++i) {
    // The item counts layers from 1 and the scene from 0.
    const int32_t layer = static_cast<int32_t>(targetLayer.valueAt(static_cast<int32_t>(i))) - 1;
    float position[3] = {0, 0, 0};
    // An invalid layer, an empty layer or an object that is not a source followed by an output
    // leaves the position at the origin, so the target is just the offset.
    if (context.scene && Edit::LayerObjectManager::isValidLayer(layer)) {
      std::shared_ptr<Edit::Object> followed = context.scene->getLayerObject(layer, context.frame, kVideo);
      if (followed && followed->effects.size() >= 2 && followed->effects.front()->kind == kSource &&
          followed->effects[1]->kind == kOutput) {
        Render::VideoRenderContext copy = context;
        copy.setObject(followed);
        // The copy sees the followed object as its only object, so its output view is computed
        // alone.
        copy.objectList = std::make_shared<Render::RenderContext::ObjectList>(1, followed);
        Render::OutputView view;
        followed->effects[1]->getOutputView(view, copy);
        position[0] = view.transform.x;
        position[1] = view.transform.y;
        position[2] = view.transform.z;
      }
    }
    for (int k = 0; k < 3; ++k) {
      // Each position is stored in the hidden item's integer units: position times scale, rounded
      // by nearest.
      hidden[k]->values[i] = static_cast<int32_t>(Render::RenderContext::nearest(position[k] * hidden[k]->scale));
    }
  }
  return {static_cast<float>(targetLayer.hiddenX.getValue(context)) + offset.x,
          static_cast<float>(targetLayer.hiddenY.getValue(context)) + offset.y,
          static_cast<float>(targetLayer.hiddenZ.getValue(context)) + offset.z, 1.0f};
}

void CameraControl::controlVideo(Render::VideoRenderContext& context) {
  // setup sets context.cameraControl, so the next call on the same context flushes.
  if (context.cameraControl) {
    flush(context);
  } else {
    setup(context);
  }
}

void CameraControl::setup(Render::VideoRenderContext& context) {
  // An enclosing group never transforms the camera.
  context.groupControl.reset();
  // This marks the scope as open for the second controlVideo call.
  context.cameraControl = context.object;
  // freeView must be read here, before the anchor list is cleared at the end of setup.
  freeView = freeViewSetting() && context.anchorList != nullptr;
  Media::RenderBuffer* frame = context.renderBuffer;
  const float width = frame != nullptr ? static_cast<float>(frame->width) : 0.0f;
  const float height = frame != nullptr ? static_cast<float>(frame->height) : 0.0f;

  ownView = View{};
  ownView.eye = {static_cast<float>(x.getValue(context)), static_cast<float>(y.getValue(context)),
                 static_cast<float>(z.getValue(context)), 1.0f};
  ownView.target = targetPosition(context);
  // The focal length depends on the frame height, which is 0 without a render buffer.
  ownView.focal = focalLength(static_cast<float>(fieldOfView.getValue(context)), height);
  ownView.tilt = static_cast<float>(tilt.getValue(context));

  // The scope starts with no lights and nothing drawn; lights and camera scripts run now.
  if (frame != nullptr) {
    frame->lights.clear();
    // Work buffers are reset only when the frame has a texture.
    if (frame->texture) resetWorkBuffers(*frame);
  }
  context.collectFilterObjects(kCamera);
  context.preInputVideo();

  // In free view the frame is seen through the scene camera, but ownView is still built for the
  // guides.
  viewInForce = freeView ? sceneView(context) : ownView;
  Vector4 target = viewInForce.target;
  // This uses the same nudge as viewTilt, so viewDirection agrees with viewMatrix.
  if (target.x == viewInForce.eye.x && target.y == viewInForce.eye.y && target.z == viewInForce.eye.z) target.z += 1;
  viewDirection = sub(target, viewInForce.eye);
  // View, then roll, then projection.
  viewMatrix = viewTilt(viewInForce) * projection(viewInForce.focal, width, height);
  // A w of 0 means no remembered target; drawGuides draws the target axes only when w is 1.
  rememberedTarget = {0, 0, 0, 0};
  // The setup publishes no handles; the flush does.
  context.anchorList = nullptr;
}

void CameraControl::flush(Render::VideoRenderContext& context) {
  // Without a render buffer and texture the flush does nothing, not even clearing the lights.
  if (context.renderBuffer == nullptr || !context.renderBuffer->texture) return;
  Media::RenderBuffer& frame = *context.renderBuffer;
  const float width = static_cast<float>(frame.width), height = static_cast<float>(frame.height);
  if (!frame.lights.empty()) {
    const Matrix4 inverse = viewTilt(viewInForce).inverse();
    // The inverse maps the view-space origin back to the eye in world space.
    const Vector4 eye = inverse.transformPoint(0, 0, 0);
    Vector4 corners[4];
    pictureCorners(inverse, width, height, viewInForce.focal, corners);
    // Each corner becomes normalise(eye − corner), the unit vector from that picture corner toward
    // the eye, as applyLights receives them.
    for (Vector4& corner : corners) corner = cornerVector(eye, corner);
    applyLights(frame, corners);
  }
  // Guides are drawn only while anchors are being collected.
  if (context.anchorList != nullptr) drawGuides(context);
  resolveTransparency(frame);
  context.collectFilterObjects(kCamera);
  context.controlVideo();
  // The lights are cleared so that they cannot reach the next scope.
  frame.lights.clear();
}

void CameraControl::drawGuides(Render::VideoRenderContext& context) {
  // Without the shared shaders nothing is drawn.
  if (!common_) return;
  Media::RenderBuffer& frame = *context.renderBuffer;
  const float width = static_cast<float>(frame.width), height = static_cast<float>(frame.height);
  CameraGuide guide(viewMatrix, width, height);
  const Render::RenderVideoWorker* worker = videoWorker(context);
  if (worker != nullptr && worker->cameraGrid != 0) {
    const float r = worker->cameraGridRange, s = worker->cameraGridStep;
    const CameraGuide::Color grey{0.4f, 0.4f, 0.4f, 0.8f};
    // A non-positive step would never end.
    if (s > 0.0f && r >= 0.0f) {
      // Lines lie in the y = 0 plane: range 100 with step 50 gives v = -100, -50, 0, 50, 100, so
      // ten lines.
      for (float v = -r; v <= r; v += s) {
        guide.addLine({v, 0, -r, 1}, {v, 0, r, 1}, grey, 1.0f);
        guide.addLine({-r, 0, v, 1}, {r, 0, v, 1}, grey, 1.0f);
      }
    }
  }
  // rememberedTarget is reset by every setup, so the axes appear only when the camera is focused
  // at the time of this flush.
  if (isFocused(context)) rememberedTarget = ownView.target;
  if (rememberedTarget.w == 1.0f) {
    const Vector4& t = rememberedTarget;
    constexpr float far = 1000000.0f;
    // These are axes through the target, each one million units long: red along x, blue along z,
    // green along y.
    guide.addLine({-far, t.y, t.z, 1}, {far, t.y, t.z, 1}, {0.4f, 0.15f, 0.15f, 0.4f}, 1.5f);
    guide.addLine({t.x, t.y, -far, 1}, {t.x, t.y, far, 1}, {0.15f, 0.15f, 0.4f, 0.4f}, 1.5f);
    guide.addLine({t.x, -far, t.z, 1}, {t.x, far, t.z, 1}, {0.1f, 0.2f, 0.1f, 0.4f}, 1.5f);
  }
  Vector4 corners[4];
  // The own camera's frustum is drawn only in free view, where the picture comes from the scene
  // camera.
  if (freeView) {
    const CameraGuide::Color white{1, 1, 1, 0.8f};
    const Vector4& eye = ownView.eye;
    guide.addLine(eye, ownView.target, white, 1.5f);
    pictureCorners(viewTilt(ownView).inverse(), width, height, ownView.focal, corners);
    // These are the picture's four edges, joining corner i to corner i + 1 and corner 3 back to
    // corner 0.
    for (int i = 0; i < 4; ++i) guide.addLine(corners[i], corners[(i + 1) % 4], white, 1.0f);
    for (const Vector4& corner : corners) guide.addLine(eye, corner, white, 1.5f);
  }
  guide.draw(frame, common_->guideVertex, common_->guidePixel, common_->colorBlock,
             blendStateList->get(Shader::BlendStateList::kPremultipliedOver),
             rasterizerStateList->get(Shader::RasterizerStateList::kSolid));
  // The faces are drawn after the lines, with the corners computed above.
  if (freeView) {
    const Vector4& e = ownView.eye;
    const Vector4 faces[4][3] = {{e, corners[0], corners[1]},
                                 {e, corners[1], corners[2]},
                                 {e, corners[3], corners[0]},
                                 {e, corners[2], corners[3]}};
    // The fourth face is the side through the bottom edge (corners 2 and 3); it is light, and the
    // other three are dark.
    const float colors[4][4] = {{0, 0, 0, 0.3f}, {0, 0, 0, 0.3f}, {0, 0, 0, 0.3f}, {1, 1, 1, 0.3f}};
    drawTriangles(frame, faces, colors, 4);
  }
}

void CameraControl::drawTriangles(Media::RenderBuffer& frame, const Vector4 (*corners)[3], const float (*colors)[4],
                                  int count) {
  auto list = std::make_shared<Media::VertexListQuadPosColor>();
  for (int i = 0; i < count; ++i) {
    // A triangle as a quad whose last corner repeats the third.
    for (int k = 0; k < 4; ++k) {
      // k = 0, 1, 2, 2: the quad's last corner repeats the third.
      const Vector4& p = corners[i][std::min(k, 2)];
      list->vertices.push_back({p.x, p.y, p.z, colors[i][0], colors[i][1], colors[i][2], colors[i][3]});
    }
  }
  ObjectConstants constants{};
  // viewMatrix goes in as the projection, so the vertices are given in world space.
  std::memcpy(constants.projection, viewMatrix.m, sizeof(viewMatrix.m));
  constants.alpha = 1.0f;
  auto lock = Direct3D.lock();
  updateObjectConstants(constants);
  setDrawStates(nullptr, false, true);
  bindCameraTargets(frame);
  list->bindDrawShaderDepth();
  list->draw();
  // The render targets are unbound after the draw.
  Direct3D.context->setRenderTargets(0, nullptr);
}

void CameraControl::collectAnchor(Render::VideoRenderContext& context, int32_t width, int32_t height) {
  if (context.anchorList == nullptr || lock || !context.object || !context.scene) return;
  const Edit::Object& object = *context.object;
  const Edit::SceneLayer& row = context.scene->getSceneLayer(object.layer);
  // A locked layer row gets no handles.
  if (row.layer && row.layer->lock != 0) return;
  EffectPtr self;
  for (const auto& effect : object.effects) {
    // Finds the shared pointer that owns this effect in the object's effect list; without one no
    // handle is published.
    if (effect.get() == this) self = effect;
  }
  if (!self) return;
  Anchor::AnchorList& list = *context.anchorList;

  const bool free = freeViewSetting();
  const auto value = [&](const EffectItemNumber& item) { return static_cast<float>(item.getValue(context)); };
  Vector4 eye, target;
  // In free view the orbit turns around the scene camera, not the items.
  if (free) {
    const View scene = sceneView(context);
    eye = scene.eye;
    target = scene.target;
  } else {
    eye = {value(x), value(y), value(z), 1.0f};
    target = targetPosition(context);
  }
  const bool focused = isFocused(context);
  // The marker is the target projected through the current view matrix.
  if (focused) list.addMarker(this, viewMatrix.transformPoint(target.x, target.y, target.z), std::nullopt);

  if (context.button != 0) {
    int which = 2;
    if (free) {
      which = 0;
    } else if (EffectItemNumber::isValuePointFrameAll({&x, &y, &z}, context) &&
               EffectItemNumber::isValuePointFrameAll({&targetX, &targetY, &targetZ}, context)) {
      // 1 is chosen only when all six coordinates are keyed at this frame; 0 means free view and 2
      // covers everything else.
      which = 1;
    }
    list.addRect(context.object, self, kFreeViewButton, hooks().buttonIcon ? hooks().buttonIcon(which) : nullptr);
  }

  // The orbit handle.
  int32_t pointIndex = AnchorItem::kAllPoints;
  // On the object's last frame the handle edits the point after the offsets, for example point 4
  // with 3 offsets; on a section start it edits that section's point, and anywhere else all
  // points.
  if (context.frame == object.end) {
    pointIndex = object.getOffsetCount() + 1;
  } else if (context.position.sectionOffset == 0.0) {
    pointIndex = context.position.sectionIndex;
  }
  const Vector4 d = sub(eye, target);
  AnchorItem orbit;
  orbit.kind = AnchorItem::kCamera;
  orbit.object = context.object;
  orbit.effect = self;
  orbit.owner = this;
  orbit.pointIndex = pointIndex;
  orbit.flags = AnchorItem::kCameraAnchor;
  orbit.matrix = viewMatrix;
  orbit.reference[kTargetOffset] = {value(targetX), value(targetY), value(targetZ), 1.0f};
  orbit.reference[kTargetPosition] = target;
  // d = (0, 0, -1024) gives distance 1024, polar atan2(1024, 0) = pi/2 and azimuth atan2(0, -1024)
  // = pi, the same angles cameraDrag turns back into this eye.
  orbit.reference[kOrbit] = {length3(d), std::atan2(std::sqrt(d.x * d.x + d.z * d.z), d.y), std::atan2(d.x, d.z),
                             isRelativeTarget(object) ? 1.0f : 0.0f};
  // Each new handle starts with nothing applied.
  orbit.reference[kApplied] = {0, 0, 0, 0};
  list.items.push_back(std::move(orbit));

  if (free && (kind != kFilter || focused)) {
    const double frameD = context.frameD;
    // makeAnchor moves the context's transform and frame, so both are put back afterwards.
    const float tx = context.transform.x, ty = context.transform.y, tz = context.transform.z;
    makeAnchor(context, self, width, height);
    context.transform.x = tx;
    context.transform.y = ty;
    context.transform.z = tz;
    moveContextTo(context, static_cast<int32_t>(frameD), frameD);
  }
}

bool CameraControl::editableAt(int32_t pointIndex, const Edit::Object& object) const {
  const EffectItemNumber* groups[6] = {&x, &y, &z, &targetX, &targetY, &targetZ};
  if (pointIndex == AnchorItem::kAllPoints) {
    // Editing all points at once is allowed only when every coordinate is a single value.
    return std::all_of(std::begin(groups), std::end(groups),
                       [](const EffectItemNumber* item) { return item->values.size() <= 1; });
  }
  const int32_t n = object.getOffsetCount();
  if (pointIndex >= 1 && pointIndex <= n) {
    return std::all_of(std::begin(groups), std::end(groups), [&](const EffectItemNumber* item) {
      // Each coordinate must be a single value or have one value per point, n + 2: four values for
      // two offsets.
      return item->values.size() <= 1 || item->values.size() == static_cast<size_t>(n + 2);
    });
  }
  return true;
}

bool CameraControl::anchorEvent(Anchor::AnchorEvent& event) {
  if (event.code == Anchor::AnchorEvent::kClick && event.pointIndex == kFreeViewButton) {
    // The click toggles the render service's free-view setting through an edit command.
    Edit::EditCommand::setCameraFreeView(!freeViewSetting());
    return true;
  }
  if (event.code == Anchor::AnchorEvent::kDragStart) {
    // Every drag start is handled here; other events go to MoveEffect.
    cameraDrag(event);
    return true;
  }
  return MoveEffect::anchorEvent(event);
}

void CameraControl::cameraDrag(Anchor::AnchorEvent& event) {
  if (!event.object) return;
  const Render::ObjectFrames frames = event.object->frames();
  const auto noEdit = [] {
    if (hooks().showNoEditCursor) hooks().showNoEditCursor();
  };
  const Vector4& offset = event.reference[kTargetOffset];
  const Vector4& target = event.reference[kTargetPosition];
  const Vector4& orbit = event.reference[kOrbit];
  // dx and dy measure the whole drag from its start, as the applied bookkeeping below needs.
  const float dx = static_cast<float>(event.dx), dy = static_cast<float>(event.dy);
  const bool ctrl = hooks().isKeyDown && hooks().isKeyDown(kKeyControl);
  const bool shift = hooks().isKeyDown && hooks().isKeyDown(kKeyShift);
  // The screen movement (-dx, -dy) as a world movement at the target's depth.
  const auto worldMove = [&] {
    const Vector4 moved = Anchor::convertScreenDelta(event.view, target, event.matrix, -dx, -dy);
    return sub(moved, target);
  };

  // With a relative target, moving the eye also moves the target, so only the eye items change.
  if (orbit.w == 1.0f) {
    if (!editableAt(event.pointIndex, *event.object)) {
      noEdit();
      return;
    }
    Vector4 move;
    if (ctrl) {
      Vector4 axis = offset;
      float l = length3(axis);
      if (l == 0.0f) {
        axis = {0, 0, 1, 0};
        l = 1.0f;
      }
      // The move is 8 units per pixel along the offset's direction: dy = -10 moves the eye 80
      // units along the offset.
      const float amount = -dy * 8.0f / l;
      move = {axis.x * amount, axis.y * amount, axis.z * amount, 0};
    } else {
      move = worldMove();
    }
    // The event covers the whole drag: only what was not applied yet is added.
    Vector4& applied = event.reference[kApplied];
    x.addValue(event.pointIndex, frames, move.x - applied.x);
    y.addValue(event.pointIndex, frames, move.y - applied.y);
    z.addValue(event.pointIndex, frames, move.z - applied.z);
    applied = move;
    return;
  }

  // The angles come from the handle at drag start, so each result is absolute, not incremental.
  float distance = orbit.x, polar = orbit.y, azimuth = orbit.z;
  Vector4 newTarget = target;
  Vector4 newOffset = offset;
  if (shift) {
    const Vector4 move = worldMove();
    newTarget = {target.x + move.x, target.y + move.y, target.z + move.z, 1.0f};
    newOffset = {offset.x + move.x, offset.y + move.y, offset.z + move.z, 1.0f};
  } else if (ctrl) {
    // Ctrl sets the distance to the start value plus 8 units per pixel of dy (dy = 10 adds 80),
    // never below 4.
    distance = std::max(4.0f, distance + dy * 8.0f);
  } else {
    // Each pixel turns 2·pi·0.0005 radians, so 1000 pixels turn half a circle.
    azimuth += dx * 2.0f * kPi * 0.0005f;
    polar = std::clamp(polar + dy * 2.0f * kPi * 0.0005f, kPolarMin, kPolarMax);
  }
  // Spherical coordinates around the target, the inverse of the angles computed in collectAnchor.
  const Vector4 eye{newTarget.x + distance * std::sin(polar) * std::sin(azimuth),
                    newTarget.y + distance * std::cos(polar),
                    newTarget.z + distance * std::sin(polar) * std::cos(azimuth), 1.0f};

  // In free view the drag moves the scene camera and leaves the items unchanged.
  if (freeViewSetting()) {
    Edit::EditService* edit = System::Service<Edit::EditService>::get();
    if (edit == nullptr || !edit->getCurrentScene()) return;
    Vector4 look = newTarget;
    if (look.x == eye.x && look.y == eye.y && look.z == eye.z) look.z += 1.0f;
    const Vector4 d = sub(look, eye);
    const float l = length3(d);
    // A look point closer than 256 units is pushed out to 256 along the same direction.
    if (l < 256.0f) look = {eye.x + d.x / l * 256.0f, eye.y + d.y / l * 256.0f, eye.z + d.z / l * 256.0f, 1.0f};
    CameraView& view = edit->getCurrentScene()->cameraView;
    view.eyeX = eye.x;
    view.eyeY = eye.y;
    view.eyeZ = eye.z;
    view.targetX = look.x;
    view.targetY = look.y;
    view.targetZ = look.z;
    return;
  }
  // The editability check applies only when writing items.
  if (!editableAt(event.pointIndex, *event.object)) {
    noEdit();
    return;
  }
  x.setValue(event.pointIndex, frames, eye.x);
  y.setValue(event.pointIndex, frames, eye.y);
  z.setValue(event.pointIndex, frames, eye.z);
  // Only a pan changes the target offset; orbit and dolly keep it, so the target stays where it
  // was.
  if (shift) {
    targetX.setValue(event.pointIndex, frames, newOffset.x);
    targetY.setValue(event.pointIndex, frames, newOffset.y);
    targetZ.setValue(event.pointIndex, frames, newOffset.z);
  }
}

}  // namespace Effect
