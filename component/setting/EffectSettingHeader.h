#pragma once

#include <cstdint>
#include <memory>

#include "window/ControlArea.h"
#include "window/WindowControlRenderTarget.h"
#include "window/control/BitmapButtonControl.h"
#include "window/control/CheckBitmapButtonControl.h"
#include "window/control/CheckButtonControl.h"
#include "window/control/IconButtonControl.h"
#include "window/control/LayoutControl.h"
#include "window/control/TextControl.h"

namespace Component {

class EffectSetting;

// The header row of an effect block: the fold button, the effect's title and, from the right edge, the buttons
// that apply to the effect (enable, lock, switch, clipping, camera). A press outside the buttons is the block's:
// the header hands the press, the drag and the release on to it.
class EffectSettingHeader : public Window::WindowControlRenderTarget {
 public:
  EffectSettingHeader(Control::LayoutControl& row, EffectSetting& block);
  ~EffectSettingHeader() override;

  // Places the buttons that apply to the block's effect and wires them to their edit commands.
  void createHeaderButtons();
  // The fold glyph follows the effect's folded flag.
  void updateFoldButton();
  // The enable check and the lock button follow the effect's flags.
  void updateButtons();

  void procLeftDown(int x, int y) override;
  void procMouseDrag(int dx, int dy) override;
  void procCaptureRelease() override;
  void procCaptureCancel() override;
  void procMouseEnter() override { procPaint(); }
  void procMouseLeave() override { procPaint(); }
  void procPaint() override;
  void procMove() override;

  EffectSetting& block;
  int32_t itemHeight;
  int32_t buttonCount = 0;
  Window::ControlArea controlArea;
  std::unique_ptr<Control::LayoutControl> layout;
  std::unique_ptr<Control::IconButtonControl> foldButton;
  std::unique_ptr<Control::TextControl> title;
  std::unique_ptr<Control::LayoutControl> buttonRow;
  std::unique_ptr<Control::CheckBitmapButtonControl> lockButton;
  std::unique_ptr<Control::CheckButtonControl> enableCheck;
  std::unique_ptr<Control::CheckBitmapButtonControl> cameraButton;
  std::unique_ptr<Control::CheckBitmapButtonControl> clippingButton;
  std::unique_ptr<Control::BitmapButtonControl> switchButton;

 private:
  // Gives the next right-hand place to a button and shows it; the title gives way.
  void placeButton(Window::WindowControl& button);
  // The brush behind the buttons: as the header's own background.
  Platform::DrawBrush* buttonBackground() const;
};

}  // namespace Component
