#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "component/editor/ComponentWindow.h"
#include "component/editor/ListenerGuard.h"
#include "component/editor/PreviewControl.h"
#include "edit/EditService.h"
#include "media/gpu/FrameImage.h"
#include "render/RenderInstance.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/Service.h"

namespace Anchor {
class AnchorList;
}  // namespace Anchor

namespace Edit {
class Scene;
}  // namespace Edit

namespace Media {
class RenderBuffer;
}  // namespace Media

namespace Component {

class PlayerNavigateControl;

// The preview window ("プレビュー編集"): the current scene's frame at the cursor with its anchors (the preview area)
// over the player bar. It asks the video render worker for a new frame whenever the cursor, an object, the
// scene, the focus or the shown section changes; the newest request wins, and the user-interface thread never
// waits for a render. While the scene plays it shows the frames the player presents. One process-wide instance
// (System::Service<PreviewEditComponent>), built after the object setting window.
class PreviewEditComponent : public ComponentWindow, public Event::EventInstance, public Render::RenderInstance {
 public:
  // What a render worker hands over with a frame. Shared with the requests in flight, so that a frame finished
  // after the window went still has somewhere to go.
  struct FrameRoad {
    Media::FrameImage image;
    PreviewControl::PendingAnchors anchors;
  };

  PreviewEditComponent();
  ~PreviewEditComponent() override;

  // The instance, or null while none exists.
  static PreviewEditComponent* instance() { return System::Service<PreviewEditComponent>::get(); }

  Edit::EditService& editService() const { return edit_.get(); }
  // Queues an interactive render of a frame, unless the scene plays or the window is hidden.
  void requestFrame(int32_t frame);
  // The render worker's part of a frame's road (on its thread): the picture and the anchors handed over, the
  // user-interface thread told.
  static void receiveFrame(FrameRoad& road, int32_t frame, Media::RenderBuffer& buffer, Anchor::AnchorList& anchors);
  // The frame-shown listener: an interactive frame with its anchors, or a frame the player presents.
  void showFrame(Render::RenderTaskType type, int32_t frame);
  // A frame that could not be rendered: the error in the footer; the last good picture stays.
  void showFrameError(int32_t frame, const std::wstring& reason);
  // Stores the zoom ("DisplayZoom") and repaints; nothing renders. 0 fits the picture to the area.
  void setDisplayZoom(int32_t zoom);
  // Zoom in (direction > 0) or out (< 0) to the next "PreviewZoom" entry from the zoom shown (fit counts as its
  // fitted zoom); nothing happens past the list's ends.
  void stepDisplayZoom(int direction);
  // Appends the "PreviewZoom" list as radio items that set the zoom, the current one checked.
  void insertZoomMenu(Window::BaseMenu& menu);
  // Copies the current scene's frame at the cursor to the clipboard through a one-off render: format 88 opaque,
  // 87 with its transparency.
  static void copyImageToClipboard(uint32_t format);
  // The layer a dropped file goes to: from the timeline's top layer down, the first with nothing at the frame.
  static int32_t findDropLayer(const Edit::Scene& scene, int32_t frame);
  // The camera grid's settings dialog.
  void showCameraGridDialog();

  void procWheel(int x, int y, int delta) override;
  void procContextMenu(int x, int y) override;
  bool procDragOver(int x, int y, Window::DropData& drop) override;
  bool procDrop(int x, int y, Window::DropData& drop) override;

  // The settings group "Window.preview" (the placement keys are the window base's).
  System::Config config{"Window.preview"};
  int displayZoom = 0;

 private:
  System::Config::Int displayZoomParameter_{config, "DisplayZoom", &displayZoom, 0};
  System::Config::AutoSave autoSave_{config};
  System::ServiceRef<Edit::EditService> edit_;

 public:
  int playerHeight;
  std::shared_ptr<FrameRoad> road;
  std::unique_ptr<PreviewControl> preview;
  std::unique_ptr<PlayerNavigateControl> player;
  // The footer text of the last failed frame, taken back by the next good one.
  std::wstring shownError;

 private:
  void requestCursorFrame();
  // The tooltip of a file dragged over the window, or null when the window does not take it.
  static const wchar_t* dropText(const std::wstring& path);
  bool dropFiles(const std::vector<std::wstring>& files);
  void clearFrameError();
  // The pictures and the input state that the anchors of the effects ask of the window layer.
  void installAnchorHooks();
  ListenerGuard guard_;
};

}  // namespace Component
