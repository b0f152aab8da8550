#pragma once

#include <memory>
#include <vector>

namespace Control {

// Links text inputs into a Tab order. Every member of one group shares the list; destroying any member empties
// it, so a group dies with its first member and owners build a fresh group for every set of boxes they create.
class EditFocusGroup {
 public:
  using List = std::vector<EditFocusGroup*>;

  EditFocusGroup() = default;
  virtual ~EditFocusGroup();
  EditFocusGroup(const EditFocusGroup&) = delete;
  EditFocusGroup& operator=(const EditFocusGroup&) = delete;

  // true takes the keyboard focus and repaints; false gives it up.
  virtual void setFocus(bool on) = 0;
  // Whether Tab may move the focus here: visible and enabled.
  virtual bool canFocus() = 0;

  // Joins the shared list (keeping a reference to it) and appends this member.
  void setGroup(std::shared_ptr<List> list);

  std::shared_ptr<List> members;
};

}  // namespace Control
