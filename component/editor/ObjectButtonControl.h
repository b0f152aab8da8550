#pragma once

#include <memory>

#include "window/IconBitmapSet.h"
#include "window/control/ButtonControl.h"
#include "window/control/CheckBitmapButtonControl.h"
#include "window/control/CheckButtonControl.h"
#include "window/control/LayoutControl.h"
#include "window/control/ListItemBase.h"

namespace Edit {
class Object;
}

namespace Component {

// One row of the object list: the icon of the object's type, its first effect's display name, a lock button and
// an enable button. A click focuses and selects the object for the gesture; a right click selects it and opens
// the list's context menu. The selection and focus it shows are read from the scene at each paint.
class ObjectButtonControl : public Control::ButtonControl, public Control::ListItemBase {
 public:
  ObjectButtonControl(Control::ListItemControl& list, const std::shared_ptr<Edit::Object>& object);
  ~ObjectButtonControl() override;

  // Binds another object (choosing its icon) and copies the enable and lock states into the buttons.
  void setObject(const std::shared_ptr<Edit::Object>& object);
  Platform::DrawBrush* getBackgroundBrush();
  // The icon of an object by its first effect's kind, medium and name.
  static Window::IconBitmapSet::Index iconOf(const Edit::Object& object);
  // The widest the name may be in a row of that width: never below 0.
  static int nameWidth(int rowWidth, int itemHeight);

  void procKeyRelease() override;
  void procLeftDown(int x, int y) override;
  void procCaptureRelease() override;
  // A shortcut during the press keeps the selection it made, for the command to act on.
  void procCaptureCancel() override { procPaint(); }
  void procContextMenu(int x, int y) override;
  void procMouseHover() override;
  void procPaint() override;

  std::shared_ptr<Edit::Object> object;
  Window::IconBitmapSet::Index icon = Window::IconBitmapSet::Landscape;
  Control::LayoutControl buttonArea;
  Control::CheckBitmapButtonControl lockButton;
  Control::CheckButtonControl enableButton;
};

}  // namespace Component
