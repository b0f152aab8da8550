#pragma once

#include <memory>

#include "component/setting/SectionRefresh.h"
#include "edit/EditService.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "window/ControlArea.h"
#include "window/WindowClientRenderTarget.h"

namespace Control {
class EditScrollBarControl;
}

namespace Component {

class EffectTextSettingControl;
class SettingWindowHeader;

// The text setting window ("テキスト編集"): a large edit box for the text of the focused text object, each change
// written into its text item as an undo step of its own, with the tag menus and the item's own undo and redo.
// An option shows the window by itself when a text object gets the focus. One process-wide instance
// (System::Service).
class EffectTextSettingComponent : public Window::WindowClientRenderTarget,
                                   public Edit::EditInstance,
                                   public Event::EventInstance {
 public:
  EffectTextSettingComponent();
  ~EffectTextSettingComponent() override;

  // Aims the edit box at a text object's text while the window is shown; anything else empties it.
  void setTargetObject(const std::shared_ptr<Edit::Object>& object);
  // An object whose first effect is the registered text object effect.
  static bool isTextObject(const Edit::Object& object);

  // Shown: the focused object becomes the target; hidden: the target goes.
  void setVisible(bool visible) override;
  void appendWindowMenu(Window::BaseMenu& menu) override;
  void procPaint() override;
  void procMove() override;

  // Settings group "Window.setting.text".
  int showWindowFocusTextObject = 0;

  int itemHeight;  // "SettingItemHeight"
  Window::ControlArea headerArea;
  Window::Rect editBounds;
  Window::ControlArea editArea;
  std::unique_ptr<SettingWindowHeader> header;
  std::unique_ptr<EffectTextSettingControl> edit;
  std::unique_ptr<Control::EditScrollBarControl> scrollBar;

 private:
  // The focus or the scene changed: a shown window follows; a hidden one shows itself for a text object when the
  // option asks for it.
  void focusChanged(const std::shared_ptr<Edit::Object>& object);

  System::Config config_{"Window.setting.text"};
  System::Config::Int showParameter_{config_, "ShowWindowFocusTextObject", &showWindowFocusTextObject, 0};
  System::Config::AutoSave autoSave_{config_};
  std::shared_ptr<EffectTextSettingComponent*> alive_;
  SectionRefresh refresh_;
};

}  // namespace Component
