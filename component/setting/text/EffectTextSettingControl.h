#pragma once

#include <array>
#include <string>

#include "component/setting/EffectItemTarget.h"
#include "edit/EditService.h"
#include "window/control/EditControl.h"

namespace Effect {
class EffectItemText;
}

namespace Component {

// The text window's edit box: the text item of a text object, written into the item at every change as its own
// undo step. Ctrl+Space offers the inline tags (or, with the caret inside a colour or font tag, the preset
// colours or the fonts for the part under the caret); the undo and redo keys step through this item's own text
// edits. Without a target it is empty and takes no mouse input.
class EffectTextSettingControl : public Control::EditControl, public Edit::EditInstance {
 public:
  using Target = EffectItemTarget<Effect::EffectItemText>;
  struct Tag {
    const wchar_t* label;
    const wchar_t* tag;
    const wchar_t* closing;
  };
  static const std::array<Tag, 7> kTags;

  // Layout x, 0, width, 0.
  EffectTextSettingControl(Window::ControlArea& area, int x, int width);

  // Takes the item's text; false when it is the target already.
  bool setTarget(const Target& next);
  // Empties the box; false when there was no target.
  bool clearTarget();
  // The end of an update section: the item's text again, or no target once its object left the scene or no
  // longer holds the effect.
  void refreshTarget();
  // Writes the box's text into the item: one undo step, the effect told of the edit.
  void applyText();
  // Puts the tag before the selection (the closing tag after it) or at the caret and selects the tag's
  // parameter text (or the inserted text for a tag without one); then applyText.
  void insertTag(const std::wstring& tag, const std::wstring& closing);
  // Ctrl+Space: the menu for the tag part under the caret when there is one, else the tag menu.
  void showMenu();
  void showTagMenu();
  // The preset colours or fonts for the part of a colour, font or size tag under the caret; false when none
  // applies there.
  bool showPartMenu();

  // A space typed with Ctrl held opened a menu: it is no text.
  bool procChar(char32_t character) override;

  Target target;

 private:
  bool handleKey(int key);
  // A new text from its start, taking mouse input while there is a target.
  void showText(const std::wstring& shown);
  // Selects [from, to) with the caret at from, then shows it: view, input method, repaint, pointer hidden.
  void select(int from, int to);
};

}  // namespace Component
