/*
 * Draws and handles the layer header column of the timeline, one cell per visible layer of the
 * owner's current scene. Pointer handlers keep hoveredLayer, and each hover change goes through
 * onHoverChanged so that the row is repainted in the object area as well as here. A left drag over
 * existing layers opens one undo record at its first step, and procCaptureRelease commits it. The
 * menu and click operations each run through changeLayers instead. A right press that started here
 * is handed to the object area, so panning from the header works as panning there does.
 */
#include "component/editor/EditLayerHeaderControl.h"

#include <algorithm>

#include "component/editor/EditComponent.h"
#include "component/editor/EditLayerObjectControl.h"
#include "edit/EditHooks.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "media/resource/ResourceService.h"
#include "platform/qt/VirtualKey.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/PaintScope.h"
#include "window/menu/PopupMenu.h"

namespace Component {

EditLayerHeaderControl::EditLayerHeaderControl(Window::WindowControl& parent, EditComponent& owner)
    : WindowControlRenderTarget(parent, 0, 0, owner.headerWidth, 0), owner(owner) {
  contextMenuEnabled = true;
  rightButtonEnabled = true;
  wheelEnabled = true;
  layerHeight = owner.layerHeight;
  const float lineHeight = textFormats[Resource::ResourceService::kLayerObject]->getHeight();
  // Centres the name vertically in the cell: with layerHeight 32 and a line height of 18 the text
  // starts 7 pixels down, with the fraction truncated.
  textOffset = static_cast<int>((static_cast<float>(layerHeight) - lineHeight) * 0.5f);
}

void EditLayerHeaderControl::setHovered(int32_t layer) {
  if (layer == hoveredLayer) return;
  // The old layer is set to -1 before its callback runs, so its row is repainted without the hover
  // brush; only then is the new layer set and repainted.
  if (hoveredLayer >= 0) {
    const int32_t old = hoveredLayer;
    hoveredLayer = -1;
    if (onHoverChanged) onHoverChanged(old);
  }
  hoveredLayer = layer;
  if (onHoverChanged) onHoverChanged(layer);
}

// The row under the pointer, counted from the top shown layer: y 70 with layerHeight 32 and
// displayLayer 5 gives layer 7. The result isn't checked against the layer count here.
void EditLayerHeaderControl::procMouseMove(int, int y) { setHovered(y / layerHeight + owner.scene().displayLayer); }

void EditLayerHeaderControl::procMouseLeave() {
  if (hoveredLayer < 0) return;
  const int32_t old = hoveredLayer;
  hoveredLayer = -1;
  if (onHoverChanged) onHoverChanged(old);
}

// Runs when the key this control was made key target for is released; selectLayerObjects makes it
// Control.
void EditLayerHeaderControl::procKeyRelease() { editService().clickClearSelectObject(this); }

void EditLayerHeaderControl::procLeftDown(int, int) {
  // A press outside any row does nothing; otherwise the capture begins a possible layer drag and
  // the row is repainted.
  if (hoveredLayer < 0) return;
  mouseService.startCapture(0, 0, Window::WindowMouseService::Cursor::SwapVertical);
  if (onHoverChanged) onHoverChanged(hoveredLayer);
}

void EditLayerHeaderControl::procLeftUp(int, int) {
  // A release that ended a drag was a layer move and is left to procCaptureRelease. A plain click
  // with Ctrl held selects the layer's objects; without Ctrl it toggles the layer's visibility.
  if (hoveredLayer < 0 || mouseService.dragStarted()) return;
  if (Platform::VirtualKey::isDown(Platform::VirtualKey::Control)) {
    selectLayerObjects(hoveredLayer);
  } else {
    toggleLayerHide(hoveredLayer);
  }
}

void EditLayerHeaderControl::procRightDown(int x, int y) {
  // Only a press that started here is forwarded. The press moves to the object area, and the point
  // is shifted by the difference of the two controls' origins: with the header at left 0 and the
  // area at left 64, an x of 10 becomes -54.
  if (mouseService.pressedElement() != this) return;
  EditLayerObjectControl& area = *owner.objectArea;
  mouseService.handPressTo(&area);
  area.procRightDown(x + fullRect.left - area.fullRect.left, y + fullRect.top - area.fullRect.top);
}

void EditLayerHeaderControl::procMouseDrag(int, int y) {
  const int32_t h = hoveredLayer;
  // Only an existing layer can be dragged. A pointer on the same layer, or on a layer outside the
  // valid range, moves nothing.
  if (h < 0 || h >= owner.scene().getLayerCount()) return;
  const int32_t c = y / layerHeight + owner.scene().displayLayer;
  if (c == h || !Edit::LayerObjectManager::isValidLayer(c)) return;
  // The first step of a drag opens the undo record and saves the dragged layer's place; later
  // steps reuse that record.
  beginLayerMove();
  {
    // The section closes at the end of this block, before the header repaints and the owner
    // refreshes every row.
    Edit::UpdateSection section = editService().beginUpdateSection();
    section.relayout = true;
    Edit::Scene& scene = owner.scene();
    // Both layers are made to exist first, so a drag below the last layer works. Hover follows the
    // layer only when the move succeeds, and later steps measure from its new row.
    scene.extendLayer(std::max(h, c));
    if (scene.moveLayer(h, c)) hoveredLayer = c;
  }
  owner.inDrawLevel([this] { procPaint(); });
  owner.refreshEdit(-1);
}

void EditLayerHeaderControl::procCaptureRelease() {
  // Only a drag that moved a layer commits its undo record and tells listeners that objects and
  // layers changed; an empty object pointer stands for no particular object.
  if (layerMoveBegun) {
    layerMoveBegun = false;
    undoService().commit();
    std::shared_ptr<Edit::Object> none;
    Event::EventService::fire(eventService().objectUpdateListeners, none);
    Event::EventService::fire(eventService().layerUpdateListeners);
  }
  // Repaints the hovered row once more now that the capture is over.
  if (hoveredLayer >= 0 && onHoverChanged) onHoverChanged(hoveredLayer);
}

void EditLayerHeaderControl::procWheel(int, int, int delta) {
  const Edit::Scene& scene = owner.scene();
  // A wheel delta of zero or below scrolls one layer down, above zero one layer up, kept within
  // the layer extent; the frame and the cursor stay where they are.
  const int32_t top = clampFirstShown(scene.displayLayer + (delta <= 0 ? 1 : -1), owner.layerExtent,
                                      owner.visibleLayerCount);
  owner.setView(top, scene.displayFrame, scene.cursorFrame);
}

void EditLayerHeaderControl::procContextMenu(int, int) {
  // The layer is copied into each lambda, so every item acts on the layer that was hovered when
  // the menu opened, even if the hover changes before an item is chosen.
  const int32_t layer = hoveredLayer;
  if (layer < 0) return;
  const Edit::Layer& settings = *owner.scene().getSceneLayer(layer).layer;
  Window::PopupMenu popup;
  // Lock is checked while its flag is set; display is checked while hide is zero.
  popup.checkItem(popup.insertItem(L"レイヤーをロック", [this, layer] { toggleLayerLock(layer); }), settings.lock != 0);
  popup.checkItem(popup.insertItem(L"レイヤーの表示", [this, layer] { toggleLayerHide(layer); }), settings.hide == 0);
  popup.insertItem(L"レイヤー名を変更", [this, layer] { renameLayer(layer); });
  popup.insertItem(L"他のレイヤーを表示/非表示", [this, layer] { toggleOtherLayers(layer); });
  popup.insertSeparator();
  popup.insertItem(L"レイヤーを挿入", [this, layer] { insertLayer(layer); });
  popup.insertItem(L"レイヤーを削除", [this, layer] { deleteLayer(layer); });
  popup.insertSeparator();
  owner.appendWindowMenu(popup);
  popup.show();
}

void EditLayerHeaderControl::procPaint() {
  owner.ensureLayerRows();
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  // Visible rows are drawn from the top layer down; drawLayerHeader skips any row that falls
  // outside the clip.
  const int32_t top = owner.scene().displayLayer;
  for (int32_t layer = top; layer < top + owner.visibleLayerCount; ++layer) drawLayerHeader(layer);
}

void EditLayerHeaderControl::drawLayerHeader(int32_t layer) {
  const int32_t top = owner.scene().displayLayer;
  // Rows outside the visible range draw nothing, and so does every row while the control is
  // hidden.
  if (layer < 0 || layer >= top + owner.visibleLayerCount || !visible) return;
  const int cellTop = fullRect.top + (layer - top) * layerHeight;
  const std::optional<Window::Rect> clip = rowClip(*this, cellTop, layerHeight);
  if (!clip) return;
  Media::RenderTarget::DrawScope scope(*this, clip->left, clip->top, clip->left + clip->width, clip->top + clip->height,
                                       true);
  // From here on, drawing coordinates are relative to the cell's top left corner.
  origin = {fullRect.left, cellTop};
  const Edit::Layer& settings = *owner.scene().getSceneLayer(layer).layer;
  const int w = fullRect.width, lh = layerHeight;
  const bool hidden = settings.hide != 0;
  // Hover takes precedence over hidden, and hidden over the plain header brush.
  fillRectangle(0, 0, w, lh,
                layer == hoveredLayer ? brushes.layerHover.get()
                : hidden              ? brushes.layerDisable.get()
                                      : brushes.layerHeader.get());
  const std::wstring name = editService().getLayerName(layer);
  drawText(name.c_str(), textFormats[Resource::ResourceService::kLayerObject]->get(),
           hidden ? brushes.textDisable.get() : brushes.text.get(), 4, textOffset, w - 4, lh - textOffset);
  if (settings.lock) {
    // The lock icon is a square half a row high, at the right edge and centred vertically: with w
    // 100 and lh 32 it covers x 83 to 99 and y 8 to 24.
    drawBitmap(owner.windowService.icons.get(Window::IconBitmapSet::LockClosed), w - lh / 2 - 1, lh / 2 - lh / 4, w - 1,
               lh / 2 + lh / 4, 1.0f);
  }
  drawRectangle(0, 0, w, lh + 1, brushes.border.get(), 2, nullptr);
}

void EditLayerHeaderControl::changeLayers(bool relayout, const std::function<void(Edit::UpdateSection&)>& change) {
  // The section stays open while change runs and closes when this function returns. The undo
  // record is begun on that section, with no object set and the layer notice on.
  Edit::UpdateSection section = editService().beginUpdateSection();
  section.relayout = relayout;
  section.setObject(nullptr);
  section.notifyLayer = true;
  undoService().beginRecord(section);
  change(section);
}

void EditLayerHeaderControl::toggleLayerLock(int32_t layer) { toggleLayerFlag(layer, &Edit::Layer::lock); }

void EditLayerHeaderControl::toggleLayerHide(int32_t layer) { toggleLayerFlag(layer, &Edit::Layer::hide); }

void EditLayerHeaderControl::toggleLayerFlag(int32_t layer, uint8_t Edit::Layer::*flag) {
  if (!Edit::LayerObjectManager::isValidLayer(layer)) return;
  // A pointer to the flag lets lock and hide share this path. The layer is created if needed, and
  // the undo entry is pushed before the flag flips between 0 and 1.
  changeLayers(false, [&](Edit::UpdateSection& section) {
    section.scene->extendLayer(layer);
    const std::shared_ptr<Edit::Layer>& settings = section.scene->getSceneLayer(layer).layer;
    undoService().pushLayerUndoUpdate(settings);
    (*settings).*flag = (*settings).*flag ? 0 : 1;
  });
}

void EditLayerHeaderControl::toggleOtherLayers(int32_t layer) {
  // With every layer shown, all layers but the given one are hidden; with any layer hidden, all
  // are shown. With layers 0 to 3 shown and layer 2 given, only layer 2 stays shown; a second call
  // shows all four again. Only existing layers are visited.
  changeLayers(false, [&](Edit::UpdateSection& section) {
    Edit::Scene& scene = *section.scene;
    bool allVisible = true;
    for (const auto& row : scene.layers) allVisible = allVisible && row->layer->hide == 0;
    for (int32_t j = 0; j < scene.getLayerCount(); ++j) {
      const std::shared_ptr<Edit::Layer>& settings = scene.layers[static_cast<size_t>(j)]->layer;
      undoService().pushLayerUndoUpdate(settings);
      settings->hide = allVisible && j != layer ? 1 : 0;
    }
  });
}

void EditLayerHeaderControl::renameLayer(int32_t layer) {
  if (!Edit::LayerObjectManager::isValidLayer(layer)) return;
  const Edit::EditHooks& hooks = Edit::EditHooks::get();
  // The current name is the dialog's starting text. With no dialog hook, or when the dialog
  // returns false, nothing changes.
  std::wstring name = owner.scene().getSceneLayer(layer).layer->name;
  if (!hooks.showInputStringDialog || !hooks.showInputStringDialog(L"レイヤー名を変更", name)) return;
  changeLayers(false, [&](Edit::UpdateSection& section) {
    section.scene->extendLayer(layer);
    const std::shared_ptr<Edit::Layer>& settings = section.scene->getSceneLayer(layer).layer;
    undoService().pushLayerUndoUpdate(settings);
    settings->name = name;
  });
}

void EditLayerHeaderControl::insertLayer(int32_t layer) {
  if (!Edit::LayerObjectManager::isValidLayer(layer)) return;
  changeLayers(true, [&](Edit::UpdateSection& section) {
    // Insert and delete are the only operations in this control that ask for a relayout. The undo
    // entry records the created layer.
    undoService().pushLayerUndoCreate(section.scene->insertLayer(layer, nullptr));
  });
}

void EditLayerHeaderControl::deleteLayer(int32_t layer) {
  // Only an existing layer can be deleted. The hover is cleared first, which repaints its row
  // while the layer is still there.
  if (!Edit::LayerObjectManager::isValidLayer(layer) || layer >= owner.scene().getLayerCount()) return;
  procMouseLeave();
  changeLayers(true, [&](Edit::UpdateSection& section) {
    Edit::Scene& scene = *section.scene;
    // Every object of the layer is pushed as deleted before the layer itself, and only then is the
    // layer removed.
    for (const auto& object : scene.getSceneLayer(layer).objects) undoService().pushObjectUndoDelete(object);
    undoService().pushLayerUndoDelete(scene.getSceneLayer(layer).layer);
    scene.deleteLayer(layer);
  });
}

void EditLayerHeaderControl::selectLayerObjects(int32_t layer) {
  Edit::EditService& edit = editService();
  bool added = false;
  // Only unselected objects are added, so a layer whose objects are all selected already fires
  // nothing.
  for (const auto& object : owner.scene().getSceneLayer(layer).objects) {
    if (object->selected) continue;
    edit.addSelectObject(object, false);
    added = true;
  }
  if (!added) return;
  // Makes this control the key target for Control when none is set, so releasing Ctrl reaches
  // procKeyRelease.
  if (mouseService.keyTargetKey() == 0) mouseService.setKeyTarget(this, Platform::VirtualKey::Control);
  Event::EventService::fire(eventService().selectObjectListeners);
}

void EditLayerHeaderControl::beginLayerMove() {
  // Called at every drag step; only the first call opens the record and saves the hovered layer
  // before it moves.
  if (layerMoveBegun) return;
  layerMoveBegun = true;
  undoService().beginRecord();
  undoService().pushLayerUndoMove(owner.scene().getSceneLayer(hoveredLayer).layer);
}

}  // namespace Component
