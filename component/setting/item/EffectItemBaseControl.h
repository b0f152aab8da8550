#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "system/EventService.h"
#include "window/ControlArea.h"
#include "window/WindowControlRenderTarget.h"
#include "window/control/EditFocusGroup.h"
#include "window/control/LayoutControl.h"

namespace Edit {
class Object;
class UpdateSection;
}  // namespace Edit

namespace Control {
class SliderInputControl;
}  // namespace Control

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Undo {
class UndoService;
}  // namespace Undo

namespace Component {

class SettingComponent;

// The base of every control that edits one item of one effect of the object setting window's target object
// (the typed form is EffectItemControl<Item>). A control spans the full width of its block's item area (narrowed
// to the item's part of the row by the span fractions); its visible parts are children of `layoutControl`, which
// sits one margin inside the row. The commit helpers below run the edit path every control shares: an update
// section naming the target object, the undo step, and the same item of the other selected objects.
class EffectItemBaseControl : public Window::WindowControlRenderTarget,
                              public Edit::EditInstance,
                              public Event::EventInstance {
 public:
  // The effect is the block's; rowHeight is "SettingItemHeight" + 2 (or a multiple of it).
  EffectItemBaseControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect, int32_t rowHeight);
  ~EffectItemBaseControl() override;

  // Row behaviour: a set onClick makes the whole row clickable (on the press) and hover-coloured.
  void procLeftDown(int x, int y) override;
  void procMouseEnter() override;
  void procMouseLeave() override;
  void procMouseHover() override;
  void procPaint() override;
  void procMove() override;
  // The computed rectangle narrowed to [spanStart, spanEnd] of its width.
  void updateRect() override;

  // The item this control edits (none in the base).
  virtual Effect::EffectItem* getItem() const { return nullptr; }
  // A file chosen or dropped for the item; controls without a file throw "not implement.".
  virtual void updateFile(const std::wstring& path);
  // The setting window's shown point changed.
  virtual void changePoint() {}
  // Shows the item's value again (after edits made elsewhere, undo, redo).
  virtual void updateValue() {}

  // The effects of the other selected objects that hold, at this control's effect's chain position, an effect
  // of the same registered definition (the target object itself is skipped).
  std::vector<std::shared_ptr<Effect::EffectBase>> getSameEffects() const;
  // Whether the current scene's selection holds two objects or more (edits then reach the other objects too).
  bool isMultipleSelection() const;

  // The row's immediate repaint (hover on and off).
  void paintRow();
  // Narrows the control to a part of the row (fractions of its width). A part that starts at the row's left edge
  // keeps the left margin, one that starts further right begins exactly there; every part keeps a right margin.
  void setSpan(float start, float end);

  // The Tab group of the block being built: empty except while a block creates its controls; text inputs take
  // it (making it on first use) so one block's inputs form one Tab cycle.
  static std::shared_ptr<Control::EditFocusGroup::List> takeFocusGroup();
  static void clearFocusGroup();

  std::shared_ptr<Effect::EffectBase> effect;
  SettingComponent& settingWindow;
  int32_t headerWidth;
  int32_t marginWidth;
  Window::ControlArea innerArea;
  std::unique_ptr<Control::LayoutControl> layoutControl;
  float spanStart = 0.0f;
  float spanEnd = 1.0f;
  std::function<void()> onClick;
  std::function<void()> onHover;

 protected:
  using EditWrite = std::function<void(Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>& object)>;

  // The window's target object (empty: none).
  const std::shared_ptr<Edit::Object>& targetObject() const;
  Undo::UndoService& undo() const;
  // One edit of the target object: an update section naming it (object-changed notification), an undo step of
  // its own when recordUndo, then write. Nothing without a target. The section ends (and commits) on return, also
  // when write throws.
  void runEdit(bool recordUndo, const EditWrite& write);
  // A continuous edit (a slider interaction): begin starts one undo step outside any section and records the
  // undo state; the changes run through runEdit(false, ...); end commits the step. An edit that is still open
  // when the control goes is committed then, so no undo step is ever left open.
  void beginContinuousEdit(const std::function<void(Undo::UndoService& undo)>& record);
  void endContinuousEdit();
  bool isContinuousEditOpen() const { return continuousEdit_; }
  // A slider of the row: the window's slider options (pointer held while sliding, step buttons hidden; the value
  // mark when `marker` and the window shows it), its edit box in the block's Tab group.
  void configureSlider(Control::SliderInputControl& slider, bool marker) const;
  // The item's label as shown (through the "Effect" table while a language is active).
  static std::wstring itemLabel(const Effect::EffectItem& item);

 private:
  bool continuousEdit_ = false;
};

}  // namespace Component
