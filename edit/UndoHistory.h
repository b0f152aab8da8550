#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "edit/UndoItem.h"

namespace Undo {

// The undo steps of one scene, newest first. The first undoneCount steps are undone (redo applies the last of
// them); the steps from undoneCount on are done (undo applies the first of them).
class UndoHistory {
 public:
  using Step = std::vector<std::unique_ptr<UndoItem>>;

  int32_t getStepCount() const { return static_cast<int32_t>(groups.size()); }
  bool canUndo() const { return undoneCount < getStepCount(); }
  bool canRedo() const { return undoneCount != 0; }

  std::deque<Step> groups;
  int32_t undoneCount = 0;
};

}  // namespace Undo
