/*
 * Records the row index a layer stands on (-1 when none), and on restore either takes the layer
 * off its row or puts it back at the recorded row.
 */
#include "edit/LayerUndoCreateDelete.h"

#include "edit/Layer.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"

namespace Edit {

void LayerUndoCreateDelete::capture(const Layer& layer) { index = layer.index; }

void LayerUndoCreateDelete::restore(UpdateSection& section, const std::shared_ptr<Layer>& layer) const {
  section.relayout = true;
  section.notifyObject = true;
  section.notifyLayer = true;
  Scene& scene = *section.scene;
  if (index == -1) {
    if (layer->index != -1) scene.deleteLayer(layer->index);
    return;
  }
  layer->index = index;
  scene.insertLayer(index, layer);
}

}  // namespace Edit
