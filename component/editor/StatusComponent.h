#pragma once

#include <cstdint>
#include <string>

#include "component/editor/ListenerGuard.h"
#include "edit/EditService.h"
#include "system/EventService.h"
#include "system/Service.h"

namespace Window {
class WindowService;
}

namespace Component {

// The footer's two status texts and the main window's title. The footer texts are the style's templates
// "FooterLeft" and "FooterRight" (section "Format", read once), whose "{Name}" tags are replaced by facts about
// the project and the current scene; the title is the project file's name. Not a window: it follows the scene,
// the cursor frame and the edits through the event service. One process-wide instance (System::Service).
class StatusComponent : public Edit::EditInstance, public Event::EventInstance {
 public:
  StatusComponent();
  ~StatusComponent();
  StatusComponent(const StatusComponent&) = delete;
  StatusComponent& operator=(const StatusComponent&) = delete;

  void updateProjectInfo();
  void updateTimeInfo();
  // Expands both templates and hands them to the footer bar (which redraws only on a change).
  void updateFooterText();
  void updateWindowTitle();
  // The text of one variable; an unknown name is logged as a warning and gives the empty text.
  std::wstring expandStatusVariable(const std::wstring& name) const;
  // A template with every "{Name}" tag expanded.
  std::wstring expandTemplate(const std::wstring& text) const;

  // The file name of a path: the part after the last separator ('/' or '\').
  static std::wstring getFileName(const std::wstring& path);
  // The file name without the part from its last '.' on.
  static std::wstring getFileTitle(const std::wstring& path);

  std::wstring leftTemplate;
  std::wstring rightTemplate;
  std::wstring leftText;
  std::wstring rightText;
  int32_t cursorFrame = 0;
  int32_t lastFrame = 0;

  std::wstring projectName;
  std::wstring sceneName;
  std::wstring resolution;
  std::wstring frameRate;
  std::wstring samplingRate;
  std::wstring currentTime;
  std::wstring totalTime;
  std::wstring currentFrame;
  std::wstring totalFrame;

 private:
  // The frame listeners' and the object listeners' work: nothing unless the cursor or the length moved.
  void followFrame(int32_t frame);

  System::ServiceRef<Window::WindowService> windowService_;
  ListenerGuard guard_;
};

}  // namespace Component
