#pragma once

#include <memory>

namespace Edit {
class UpdateSection;
}  // namespace Edit

namespace Undo {

// One undo record: the state of one target before an edit and after it.
class UndoItem {
 public:
  virtual ~UndoItem() = default;
  // Captures the after state; true when the target changed.
  virtual bool commit() = 0;
  virtual void captureBefore() = 0;
  virtual void captureAfter() = 0;
  // Restore the before or the after state, setting the section's refresh flags.
  virtual void undo(Edit::UpdateSection& section) = 0;
  virtual void redo(Edit::UpdateSection& section) = 0;
};

// The one record class: a target held by shared pointer and two values of a state class, which provides
//   void capture(const Target&);
//   void restore(Edit::UpdateSection&, const std::shared_ptr<Target>&) const;
//   static bool commit(State& before, State& after);   // the change test; may drop unchanged parts
template <class Target, class State>
class UndoItemTemplate final : public UndoItem {
 public:
  explicit UndoItemTemplate(std::shared_ptr<Target> target) : target(std::move(target)) {}

  bool commit() override {
    captureAfter();
    return State::commit(before, after);
  }
  void captureBefore() override { before.capture(*target); }
  void captureAfter() override { after.capture(*target); }
  void undo(Edit::UpdateSection& section) override { before.restore(section, target); }
  void redo(Edit::UpdateSection& section) override { after.restore(section, target); }

  std::shared_ptr<Target> target;
  State before;
  State after;
};

}  // namespace Undo
