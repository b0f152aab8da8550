#pragma once

#include <string>

#include "component/editor/ComponentWindow.h"
#include "component/editor/LogViewControl.h"
#include "window/control/ScrollBarControl.h"
#include "window/control/TitleHeaderControl.h"

namespace Component {

// The log window: the log service's recent lines (at most "MaxViewLine"), following new lines, scrolled by its
// scroll bar, the wheel and a right-button drag; its menu copies the whole buffer and opens the log settings.
// One process-wide instance (System::Service), hidden by default.
class LogComponent : public ComponentWindow {
 public:
  LogComponent();
  ~LogComponent() override;

  // Keeps the last line at the bottom whenever there are more lines than fit, and puts the bar in step.
  void updateScroll();
  // The whole buffer, oldest line first, every line ended by CR LF.
  std::wstring getLogText();
  // Puts getLogText on the clipboard.
  void copyLog();

  void procMouseDrag(int dx, int dy) override;
  void procRightDown(int x, int y) override;
  void procWheel(int x, int y, int delta) override;
  void procContextMenu(int x, int y) override;
  void procMove() override;

  Control::TitleHeaderControl header;
  Control::ScrollBarControl scrollBar;
  LogViewControl view;
  int dragStartLine = 0;
};

}  // namespace Component
