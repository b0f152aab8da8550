#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "system/Matrix4.h"

namespace Anchor {
class AnchorItem;
class AnchorList;
struct AnchorEvent;
}  // namespace Anchor

namespace Platform {
class DrawBitmap;
}  // namespace Platform

namespace Render {
class OutputView;
class VideoRenderContext;
}  // namespace Render

namespace Effect {

// The base of effects whose position items can be dragged in the preview: while a frame renders it publishes
// the anchors of its position items into the frame's anchor list (for the focused object, or for every drawn
// object when it is not a filter); a drag in the preview comes back as changes of those items.
class AnchorEffectBase : public EffectBase {
 public:
  // What the anchors ask of the layers above the effects (windows, preview, renderer settings). Each missing
  // part answers as its comment says.
  struct Hooks {
    // The clipping button's picture while clipping objects are shown or hidden. Missing: no picture.
    std::function<std::shared_ptr<Platform::DrawBitmap>(bool visible)> clippingIcon;
    // The stored point that the object setting window shows for the object. Missing: the point of the section
    // the rendered frame lies in.
    std::function<int32_t(const Edit::Object& object)> settingPoint;
    // Makes the object setting window show a frame of the object. Missing: nothing to show.
    std::function<void(const std::shared_ptr<Edit::Object>& object, int32_t frame)> showSettingFrame;
  };
  static Hooks& hooks();

  using EffectBase::EffectBase;
  using ObjectPtr = std::shared_ptr<Edit::Object>;
  using EffectPtr = std::shared_ptr<EffectBase>;

  void collectAnchor(Render::VideoRenderContext& context, int32_t width, int32_t height) override;
  bool anchorEvent(Anchor::AnchorEvent& event) override;

  // Publishes this effect's anchors; the context may be moved to other frames meanwhile (collectAnchor restores
  // it).
  virtual void makeAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t width,
                          int32_t height);
  // Applies a drag step to the position items.
  virtual void dragAnchor(Anchor::AnchorEvent& event);
  // A filter point (kind 6) for a filter, else an object point (kind 8).
  virtual Anchor::AnchorItem& addPointAnchor(Anchor::AnchorList& list, const ObjectPtr& object,
                                             const EffectPtr& effect, int32_t pointIndex,
                                             const System::Vector4& point, const System::Matrix4& matrix,
                                             uint32_t flags);
  // The anchor at the current position and the anchor of one stored point; the base throws "not implement.".
  virtual void setCurrentAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t pointIndex,
                                uint32_t flags);
  virtual void setSectionAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t pointIndex,
                                uint32_t flags);
  // The projected position of the effect's point at a frame (a double: samples of the movement path).
  virtual System::Vector4 getAnchorPosition(Render::VideoRenderContext& context, double frame);
  // A display-only marker: coloured "Anchor" for a filter, plain otherwise.
  virtual void addPositionMarker(Anchor::AnchorList& list, const EffectPtr& effect, const System::Vector4& point,
                                 const System::Matrix4& matrix);
  // The path of the position items' movement with the exact section starts, and a dot every fourth sample when
  // the edit setting "DisplayObjectMovePoint" is on.
  void addMovementPath(Render::VideoRenderContext& context, const EffectPtr& effect);

  const LinkedItems* positionItems = nullptr;

 protected:
  // Moves the context to a frame (the frame position recomputed, no frame extension).
  static void moveContextTo(Render::VideoRenderContext& context, int32_t frame, double frameD);
  // The frame of stored point i: the start for 0, the start plus section point i for 1 <= i <= n, the end beyond.
  static int32_t pointFrame(const Edit::Object& object, int32_t pointIndex);
  static bool isFocused(const Render::VideoRenderContext& context);
  // Whether the preview shows clipping objects ("VisibleClippingObject" of the video render worker).
  static bool isClippingVisible();
  // The object's placement at the context's frame: its output view, without its rotation-centre offset when asked.
  static Render::OutputView placementOf(Render::VideoRenderContext& context, bool clearCentre);

  // The value index of point i for each position item, or false when the point has no anchor: its index is
  // invalid for some item, the largest value count is 2 or more but not n + 2 for an inner point, or no item's
  // movement shows an anchor there.
  bool checkPoint(const Edit::Object& object, int32_t pointIndex, std::array<int32_t, 3>& indices) const;
  bool allPositionsSingle() const;
  bool anyPositionMultiple() const;
  // The position items' values at their value indices (a missing z is 0).
  System::Vector4 positionAt(const std::array<int32_t, 3>& indices) const;
  System::Vector4 positionAtFrame(const Render::VideoRenderContext& context) const;
};

}  // namespace Effect
