/*
 * Captures a layer's hide and lock flags and its name, and writes them back on restore; no
 * relayout is asked for, since no row changes.
 */
#include "edit/LayerUndoUpdate.h"

#include "edit/Layer.h"
#include "edit/UpdateSection.h"

namespace Edit {

void LayerUndoUpdate::capture(const Layer& layer) {
  hide = layer.hide != 0;
  lock = layer.lock != 0;
  name = layer.name;
}

void LayerUndoUpdate::restore(UpdateSection& section, const std::shared_ptr<Layer>& layer) const {
  section.notifyObject = true;
  section.notifyLayer = true;
  layer->hide = hide ? 1 : 0;
  layer->lock = lock ? 1 : 0;
  layer->name = name;
}

}  // namespace Edit
