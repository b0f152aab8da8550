/*
 * Exchanges two rows' order values, then has the owning list re-sort, re-stack, re-clamp its
 * scroll and repaint.
 */
#include "window/control/ListItemBase.h"

#include "window/control/ListItemControl.h"

namespace Control {

void ListItemBase::swapItems(ListItemBase& other) {
  if (!canMove() || !other.canMove()) return;
  const int mine = getOrder(), theirs = other.getOrder();
  setOrder(theirs);
  other.setOrder(mine);
  // The sort must come before the stacking, or the swapped orders would not show as new positions.
  list.sortItems();
  list.updateItemLayout();
  list.procMove();
  list.procPaint();
}

}  // namespace Control
