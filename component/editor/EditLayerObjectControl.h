#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "component/editor/TimelineView.h"
#include "edit/EditService.h"
#include "edit/UndoService.h"
#include "media/draw/WindowTemporaryImage.h"
#include "media/resource/FontResource.h"
#include "media/resource/StrokeStyleResource.h"
#include "system/EventService.h"
#include "window/WindowControlRenderTarget.h"

namespace Edit {
class Object;
}

namespace Component {

class EditComponent;

// The layer object area of the timeline: the current scene's objects as bars, one layer per row. The pointer
// hovers, focuses and selects objects and drags them (move, edges, section boundaries with snapping), seeks,
// selects by rectangle and pans; the wheel zooms and scrolls. A drag is one undo step: the objects' states are
// recorded when it begins, each step changes the model in its own update section, and the end commits.
class EditLayerObjectControl : public Window::WindowControlRenderTarget,
                               public Edit::EditInstance,
                               public Undo::UndoInstance,
                               public Event::EventInstance,
                               public Resource::FontResource,
                               public Resource::StrokeStyleResource {
 public:
  enum class DragType : int32_t {
    None = 0,
    Move = 1,
    LeftEdge = 2,
    RightEdge = 3,
    Boundary = 4,
    Seek = 5,
    Rectangle = 6,
    Pan = 7,
  };
  // The object under the pointer and the part of it.
  struct HoverObject {
    std::shared_ptr<Edit::Object> object;
    PartHit hit;
  };
  // The rectangle selection in control pixels: the press point and the current corner.
  struct SelectRectangle {
    int x0 = 0, y0 = 0, width = 0, height = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool shown() const { return width != 0 && height != 0; }
  };

  EditLayerObjectControl(Window::WindowControl& parent, EditComponent& owner);
  ~EditLayerObjectControl() override;

  void procMouseMove(int x, int y) override;
  void procMouseDrag(int dx, int dy) override;
  void procCaptureCancel() override;
  bool procCaptureKey(int key) override;
  void procKeyRelease() override;
  void procLeftDown(int x, int y) override;
  void procRightDown(int x, int y) override;
  void procMouseLeave() override;
  void procCaptureRelease() override;
  void procWheel(int x, int y, int delta) override;
  void procMouseHover() override;
  // The object menu and the file drops (EditLayerObjectMenu).
  void procContextMenu(int x, int y) override;
  bool procDragOver(int x, int y, Window::DropData& drop) override;
  bool procDrop(int x, int y, Window::DropData& drop) override;
  void procDragLeave() override;
  void procPaint() override;

  // Drags.
  void beginDrag(DragType type, int x, int y);
  void beginEditDrag(DragType type, int x, int y);
  void endDrag(bool release);
  void finishDrag();
  void dragMove(int x, int y);
  // Moves the selection by up to dl layers and df frames; the reduced values are written back. False when
  // nothing moved.
  bool moveSelection(int32_t& dl, int64_t& df);
  void dragLeftEdge(int64_t& d);
  void dragRightEdge(int64_t& d);
  void dragSectionBoundary(int64_t& d);
  void snapFrame(int64_t& d);
  void selectInRectangle();
  void showTimeLabel(int mode);
  void clearHover();

  // Drawing.
  void drawLayerRow(int32_t layer);
  void drawPlayerCursor();
  void drawFrameMarker(int32_t frame);
  // Puts back the pixels under the playback cursor or the frame marker; false when none were saved.
  bool restoreSavedImage();

  EditComponent& owner;
  HoverObject hover;
  std::shared_ptr<Edit::Object> focusMirror;
  DragType dragType = DragType::None;
  SelectionRange selectionRange;
  int32_t dragTop = 0;
  int32_t dragLeft = 0;
  int32_t pressLayer = 0;
  int64_t pressFrame = 0;
  int32_t appliedLayer = 0;
  int64_t appliedFrame = 0;
  // The frames the dragged object had when the drag began (the edge notices name them).
  int32_t dragStart = 0;
  int32_t dragEnd = 0;
  SelectRectangle rectangle;
  int layerHeight = 32;
  int labelOffset = 6;

 private:
  // The view of the current scene and the selected objects.
  TimelineView view() const;
  const std::vector<std::shared_ptr<Edit::Object>>& selection() const;
  bool isEditDrag() const { return dragType >= DragType::Move && dragType <= DragType::Boundary; }
  // The only selected object of an edge or boundary drag, or null.
  Edit::Object* singleSelected() const;
  // Changes an object's frames in one update section that lays its row out again.
  void changeFrames(Edit::Object& object, const std::function<void()>& change);
  // Repaints one row (hover and focus changes).
  void repaintRow(int32_t layer);
  // Follows a focus change of the scene.
  void mirrorFocus(const std::shared_ptr<Edit::Object>& focused);
  // The bars and marks of one row, inside its draw scope.
  void paintRow(int32_t layer, int width);
  // The small triangle of a section boundary at the top of a bar.
  void drawSectionMark(int x, int left, int right, Platform::DrawBrush* brush);

  Media::WindowTemporaryImage savedImage_;
  Media::RenderTarget::Point savedOrigin_;
  bool savedImageHeld_ = false;
  std::shared_ptr<EditLayerObjectControl*> alive_;
};

}  // namespace Component
