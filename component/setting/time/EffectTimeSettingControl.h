#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "component/setting/EffectItemTarget.h"
#include "component/setting/time/TimeControlCurve.h"
#include "edit/EditService.h"
#include "edit/UndoService.h"
#include "media/resource/StrokeStyleResource.h"
#include "window/WindowControlRenderTarget.h"

namespace Effect {
class EffectItemNumber;
}  // namespace Effect

namespace Component {

class EffectTimeSettingComponent;

// The curve editor of the time-control window: the time-control curve of one numeric item in a unit square,
// with draggable anchors and handles, added and deleted anchors, copy and paste of the whole curve, the cursor
// frame and the object's section points as vertical lines. Every change goes straight into the item and every
// item linked with it, inside an update section; a whole drag is one undo step, every other change one of its
// own.
class EffectTimeSettingControl : public Window::WindowControlRenderTarget,
                                 public Edit::EditInstance,
                                 public Undo::UndoInstance,
                                 public Resource::StrokeStyleResource {
 public:
  using ControlAnchor = TimeControlCurve::ControlAnchor;

  EffectTimeSettingControl(Window::ControlArea& area, EffectTimeSettingComponent& window, int x, int y, int w,
                           int h);
  ~EffectTimeSettingControl() override;

  // Takes an item of an effect of an object and shows its curve; false when it is the one shown.
  bool setTarget(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                 Effect::EffectItemNumber* item);
  // Drops the target; false when there was none.
  bool clearTarget();
  void buildAnchors(const std::vector<double>& values);
  std::vector<double> makeValues() const;
  // Shows the values and writes them, unchanged, into the item(s) as one undo step (a preset, a paste).
  void applyValues(const std::vector<double>& values);
  // Adds an anchor at a curve point, or deletes an inner anchor, as one undo step.
  void addAnchor(double x, double y);
  void deleteAnchor(int32_t index);
  // The frame listener: the cursor line follows the current frame while it lies in the target object.
  void setCursorFrame(int32_t frame);
  // Moves the current frame to the object's frame under a point of the plot.
  void seekFrame(int32_t x);
  // The values become the time-control values of the item and of every item linked with it.
  void writeValues(const std::vector<double>& values);

  void procMouseMove(int x, int y) override;
  void procMouseDrag(int dx, int dy) override;
  void procKeyRelease() override;
  void procLeftDown(int x, int y) override;
  void procCaptureRelease() override;
  // A shortcut during a drag ends it as the release does: what the drag did so far is one undo step.
  void procCaptureCancel() override { endDrag(); }
  void procContextMenu(int x, int y) override;
  void procPaint() override;
  void procMove() override;

  EffectTimeSettingComponent& window;
  TimeControlCurve::Hover hover;
  EffectItemTarget<Effect::EffectItemNumber> itemTarget;
  TimeControlCurve curve;
  // The anchor or handle being dragged (kind 0: no drag) and its state when the drag began.
  TimeControlCurve::Hover drag;
  ControlAnchor savedAnchor;
  float cursorFraction = -1.0f;
  std::vector<double> copyBuffer;

 private:
  void hitTest(int x, int y);
  void dragAnchor(int a, int b);
  void endDrag();
  // One undo step around a change of the anchors, which are then written into the item(s).
  void editStep(const std::vector<double>* values);
  void paintCurve();
  void paintAnchor(const ControlAnchor& anchor, bool withNext, bool withPrevious, int32_t hoverKind);
};

}  // namespace Component
