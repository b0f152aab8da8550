/*
 * Records a layer's row, and on restore moves the layer from its current row back there, asking
 * for relayout and layer notifications.
 */
#include "edit/LayerUndoMove.h"

#include "edit/Layer.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"

namespace Edit {

void LayerUndoMove::capture(const Layer& layer) { index = layer.index; }

void LayerUndoMove::restore(UpdateSection& section, const std::shared_ptr<Layer>& layer) const {
  section.relayout = true;
  section.notifyObject = true;
  section.notifyLayer = true;
  section.scene->moveLayer(layer->index, index);
}

}  // namespace Edit
