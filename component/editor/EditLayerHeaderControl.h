#pragma once

#include <cstdint>
#include <functional>

#include "edit/EditService.h"
#include "edit/UndoService.h"
#include "media/resource/FontResource.h"
#include "system/EventService.h"
#include "window/WindowControlRenderTarget.h"

namespace Edit {
class Layer;
}

namespace Component {

class EditComponent;

// The layer header: one cell per visible layer with its name, hidden state and lock. A click toggles the
// layer's visibility, Ctrl+click selects its objects, a drag moves the layer (one undo step for the whole drag),
// and the context menu locks, shows or hides, renames, inserts and deletes layers, each one undo step.
class EditLayerHeaderControl : public Window::WindowControlRenderTarget,
                               public Edit::EditInstance,
                               public Event::EventInstance,
                               public Undo::UndoInstance,
                               public Resource::FontResource {
 public:
  EditLayerHeaderControl(Window::WindowControl& parent, EditComponent& owner);

  void procMouseMove(int x, int y) override;
  void procMouseDrag(int dx, int dy) override;
  void procKeyRelease() override;
  void procLeftDown(int x, int y) override;
  void procLeftUp(int x, int y) override;
  void procRightDown(int x, int y) override;
  void procMouseLeave() override;
  void procCaptureRelease() override;
  // A shortcut during a layer move ends it as the release does: the move so far is one undo step.
  void procCaptureCancel() override { procCaptureRelease(); }
  void procWheel(int x, int y, int delta) override;
  void procContextMenu(int x, int y) override;
  void procPaint() override;

  // Layer operations: each but selectLayerObjects is one undo step of its own.
  void toggleLayerLock(int32_t layer);
  void toggleLayerHide(int32_t layer);
  void toggleOtherLayers(int32_t layer);
  void renameLayer(int32_t layer);
  void insertLayer(int32_t layer);
  void deleteLayer(int32_t layer);
  void selectLayerObjects(int32_t layer);
  void beginLayerMove();

  void drawLayerHeader(int32_t layer);

  EditComponent& owner;
  int32_t hoveredLayer = -1;
  // Repaints a layer's row in the object area and its cell here.
  std::function<void(int32_t layer)> onHoverChanged;
  bool layerMoveBegun = false;
  int layerHeight = 32;
  int textOffset = 0;

 private:
  void setHovered(int32_t layer);
  void toggleLayerFlag(int32_t layer, uint8_t Edit::Layer::*flag);
  // Runs a change of layers in one update section that records one undo step and tells the windows.
  void changeLayers(bool relayout, const std::function<void(Edit::UpdateSection& section)>& change);
};

}  // namespace Component
