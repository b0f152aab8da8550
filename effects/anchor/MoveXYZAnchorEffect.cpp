/*
 * Turns a screen drag into matching changes of the first three position items, keeping the last
 * dragged point so that each event adds only its own step.
 */
#include "effects/anchor/MoveXYZAnchorEffect.h"

#include "edit/Object.h"
#include "effect/anchor/AnchorEvent.h"

namespace Effect {

void MoveXYZAnchorEffect::dragAnchor(Anchor::AnchorEvent& event) {
  // Needs at least three position items, taken as X, Y and Z in that order, and an object;
  // otherwise the drag is ignored.
  if (positionItems == nullptr || positionItems->size() < 3 || !event.object) return;
  const System::Vector4 q = Anchor::convertScreenDelta(event.view, event.reference[0], event.matrix,
                                                       static_cast<float>(event.dx), static_cast<float>(event.dy));
  const System::Vector4& r = event.reference[1];
  const Render::ObjectFrames frames = event.object->frames();
  (*positionItems)[0]->addValue(event.pointIndex, frames, q.x - r.x);
  (*positionItems)[1]->addValue(event.pointIndex, frames, q.y - r.y);
  (*positionItems)[2]->addValue(event.pointIndex, frames, q.z - r.z);
  // Storing q makes reference[1] the running point, so the next event adds only the distance moved
  // since this one.
  event.reference[1] = q;
}

}  // namespace Effect
