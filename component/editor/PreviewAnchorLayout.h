#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "component/editor/PreviewView.h"
#include "effect/anchor/AnchorEvent.h"
#include "effect/anchor/AnchorList.h"

namespace Edit {
class Object;
}  // namespace Edit

namespace Component {

// The anchors of the frame on screen, as the preview pane places them and hits them: plain rules over an anchor
// list, without drawing or input. Normalised anchor coordinates run from -1 to 1 over the picture, y upwards.
class PreviewAnchorLayout {
 public:
  using Item = Anchor::AnchorItem;

  // Places every item for the picture's rectangle in a pane paneWidth pixels wide: items by the frame's
  // transform, screen-docked boxes (flag 0x20000, the size in their second point) stacked down from the top-right
  // corner of the visible picture. Fills the hit list (the items of an effect, in list order) and the snap list
  // (the edge points of the items with 0x4000000, then the frame's corners (1, 1) and (-1, -1)).
  static void layout(Anchor::AnchorList& list, const DisplayRect& rect, float paneWidth, std::vector<Item*>& hitList,
                     std::vector<Anchor::SnapPoint>& snapPoints);

  // The item of the hit list that is the same anchor as the one remembered (effect, point index and flags, as in
  // the next frame's list), or null.
  static Item* findSame(const std::vector<Item*>& hitList, const std::shared_ptr<Effect::EffectBase>& effect,
                        int32_t pointIndex, uint32_t flags);
  // The first camera anchor (kind 13) of the hit list, or null.
  static Item* findCamera(const std::vector<Item*>& hitList);
  // What a press with Ctrl acts on: an object's main anchor itself; for one of its point anchors the main anchor
  // of the same object and effect (null when the list has none); nothing for a special anchor.
  static Item* ctrlTarget(const std::vector<Item*>& hitList, Item* pressed);
  // The object the context menu selects for the anchor under the pointer: its main anchor's object (looked up
  // for a point anchor), none with Ctrl held, without an anchor or for a special anchor.
  static std::shared_ptr<Edit::Object> menuObject(const std::vector<Item*>& hitList, const Item* hit, bool ctrl);

  // The offset a drag step sends: with Shift only the larger axis moves (the horizontal one on a tie), except for
  // an anchor that takes absolute offsets (flag 0x40000000).
  static void constrain(int32_t& dx, int32_t& dy, bool shift, uint32_t flags);
  // Identifiers above this one are special anchors (toggles), not points of an object.
  static constexpr int32_t kLastPointIndex = Item::kAllPoints - 1;
};

}  // namespace Component
