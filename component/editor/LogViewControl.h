#pragma once

#include <string>
#include <vector>

#include "media/resource/FontResource.h"
#include "platform/qt/DrawBrush.h"
#include "system/Color.h"
#include "system/Log.h"
#include "system/Logger.h"
#include "system/Service.h"
#include "system/SyncTimer.h"
#include "window/WindowControlRenderTarget.h"

namespace Component {

class LogComponent;

// The text area of the log window: the part of the log service's view lines that fits, each in its level's
// colour, the newest on the bottom edge. Logging threads never touch it: while it is shown it polls the log
// service's line counter every 200 ms on the user-interface thread and then jumps to the newest lines.
class LogViewControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
 public:
  struct Line {
    const System::Log::Type* type;
    std::string text;
  };
  static constexpr uint32_t kPollMs = 200;

  LogViewControl(Window::ControlArea& area, LogComponent& owner);
  ~LogViewControl() override;

  // Copies the lines that fit into `lines`, the newest shown first, under the log service's mutex.
  void collectLines();
  // Looks at the log service's line counter; on a change jumps to the newest lines and repaints.
  void tick();
  // The text drawn and copied for a log line: a lambda's generated name in a place reads "<lambda>".
  static std::wstring shortenLambdaName(const std::string& text);
  // The colour of a level record (0xRRGGBB), opaque.
  static System::ColorRGBA levelColor(uint32_t rgb);

  void procMove() override;
  void procPaint() override;

  System::ServiceRef<System::Log::Logger> logger;
  LogComponent& owner;
  int topLine = 0;
  int visibleLines = 0;
  int totalLines = 0;
  int lineHeight = 1;
  int32_t lastCount = 0;
  bool shown = false;
  std::vector<Line> lines;
  Sync::Timer timer;

 private:
  Platform::SolidColorBrush levelBrush_{System::ColorRGBA{}};
};

}  // namespace Component
