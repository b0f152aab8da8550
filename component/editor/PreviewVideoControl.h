#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "component/editor/PreviewView.h"
#include "edit/EditService.h"
#include "edit/UndoService.h"
#include "effect/anchor/AnchorControl.h"
#include "effect/anchor/AnchorEvent.h"
#include "effect/anchor/AnchorList.h"
#include "media/resource/StrokeStyleResource.h"
#include "system/EventService.h"
#include "window/WindowControlRenderTarget.h"

namespace Platform {
class DrawBitmap;
}  // namespace Platform

namespace Component {

class PreviewControl;

// The picture pane of the preview: it paints the frame and its anchors, tells what lies under the pointer, and
// turns presses, drags, double clicks and arrow keys on an anchor into anchor events that the anchor's effect
// applies to its items. A drag is one undo step: the records are taken at the press, each step changes the model
// in an update section of its own, and the step is committed when the drag ends, however it ends.
class PreviewVideoControl : public Anchor::AnchorControl,
                            public Window::WindowControlRenderTarget,
                            public Edit::EditInstance,
                            public Undo::UndoInstance,
                            public Resource::StrokeStyleResource,
                            public Event::EventInstance {
 public:
  enum DragMode : int32_t { kNoDrag = 0, kLeftDrag = 1, kRightDrag = 2 };
  enum Button : int32_t { kLeftButton = 1, kRightButton = 2 };
  using Item = Anchor::AnchorItem;

  PreviewVideoControl(Window::WindowControl& parent, PreviewControl& owner);
  ~PreviewVideoControl() override;

  // Places the anchors for the display rectangle, rebuilds the hit and snap lists and finds the hovered anchor
  // again in the new list.
  void updateAnchorLayout();
  const Item* hitTestAnchor(int x, int y) const;
  Item* findCameraAnchor() const;
  // Whether the hover changed.
  bool setHoverAnchor(Item* item);
  void clearHoverAnchor();
  void beginDrag(int x, int y, int button, Item* item);
  // Offsets from the press point.
  void dragTo(int32_t dx, int32_t dy);
  void endDrag();
  bool isSelectionAnchor(const Item& item) const;

  void procMouseMove(int x, int y) override;
  void procMouseDrag(int dx, int dy) override;
  void procCaptureCancel() override;
  bool procCaptureKey(int key) override;
  void procKeyRelease() override;
  void procLeftDown(int x, int y) override;
  void procRightDown(int x, int y) override;
  void procMouseLeave() override;
  void procCaptureRelease() override;
  void procMouseHover() override;
  void procPaint() override;

  PreviewControl& owner;
  DisplayRect displayRect;
  Anchor::AnchorList anchorList;
  std::vector<Item*> hitList;
  Item* hovered = nullptr;
  std::shared_ptr<Effect::EffectBase> hoveredEffect;
  int32_t hoveredPoint = 0;
  uint32_t hoveredFlags = 0;
  int32_t dragMode = kNoDrag;
  int32_t dragX = 0;
  int32_t dragY = 0;
  std::vector<Anchor::AnchorEvent> dragRecords;

 private:
  // A new event record of an item: the anchor as published, the view and what snapping reads.
  Anchor::AnchorEvent makeEvent(const Item& item, int32_t code) const;
  // Records an effect's values for the drag's undo step (once per effect).
  void recordEffect(const std::shared_ptr<Effect::EffectBase>& effect);
  // The empty-click rule of a press's end, then the hover at the pointer brought up to date.
  void finishPress();
  bool focusOnPress(bool doubleClick) const;
  // A reduced (or fitted) picture, smoothed, at whole pixels.
  void drawSmoothed(Platform::DrawBitmap& picture, const DisplayRect& rect);

  // The arrow keys' offset during a drag, added to the pointer's.
  int32_t keyX_ = 0;
  int32_t keyY_ = 0;
  // The effects whose values the drag's step records.
  std::vector<std::shared_ptr<Effect::EffectBase>> recorded_;
  // The smoothed picture and the bitmap generation it was made from.
  std::shared_ptr<Platform::DrawBitmap> smoothed_;
  uint64_t smoothedGeneration_ = 0;
};

}  // namespace Component
