#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Effect {
class EffectItemNumber;
}  // namespace Effect

namespace Window {
class WindowMouse;
}  // namespace Window

namespace Edit {

class Object;
class UpdateSection;

// The values of the scene dialog.
struct SceneSettings {
  std::wstring name;
  int32_t width = 1920;
  int32_t height = 1080;
  int32_t rate = 30;
  int32_t scale = 1;
  int32_t audioRate = 44100;
};

// Where the mouse last was over the timeline: the point, the layer area (left, top, width, height) and the
// height of one layer row, all in the timeline's pixels.
struct TimelinePointer {
  int32_t x = 0;
  int32_t y = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t layerHeight = 1;
};

// What a media file offers for a new scene.
struct MediaFormat {
  bool video = false;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rate = 0;
  int32_t scale = 1;
  bool audio = false;
  int32_t audioRate = 0;
};

// What the edit model asks of the layers built on it (player, windows, dialogs, media readers). Those layers
// install their parts at start-up; each comment says what happens while a part is missing. Nothing here
// pretends: a missing dialog is a dialog the user cancelled, a missing window has nothing to refresh.
struct EditHooks {
  // Stops preview playback; called before every update section and every question. Missing: nothing plays.
  std::function<void()> stopPlayback;
  // The setting windows' part of the end of an update section (the section's refresh flags), run after the
  // edit lock is released and before the listeners. Missing: there are no setting windows.
  std::function<void(UpdateSection& section)> refreshSettingWindows;
  // The footer's message (an empty text clears it). Missing: no footer.
  std::function<void(const std::wstring& message)> setFooterMessage;

  // A warning box with OK and Cancel, captioned "Korvane Laystra", owned by the main window: true for OK.
  // Missing: false, so nothing is discarded or deleted without an answer.
  std::function<bool(const std::wstring& text)> askOkCancel;
  // The box that tells of an exception that ended the message loop. Missing: the log line is all.
  std::function<void(const std::wstring& text)> showApplicationException;
  // The scene dialog with the title (the name field only with withName): true when confirmed, the values
  // updated. Missing: cancelled.
  std::function<bool(const std::wstring& title, SceneSettings& values, bool withName)> showSceneDialog;
  // The one-text dialog with the title, prefilled with text: true when confirmed, text set. Missing: cancelled.
  std::function<bool(const std::wstring& title, std::wstring& text)> showInputStringDialog;
  // The save-file dialog for projects, starting at path: true when confirmed, path set. Missing: cancelled.
  std::function<bool(std::wstring& path)> showProjectSaveDialog;
  // The frame-length dialog (seconds and frames, linked by the current scene's rate): true when confirmed,
  // frames set. Missing: cancelled.
  std::function<bool(const std::wstring& title, int32_t& frames)> showFrameLengthDialog;
  // The one-number dialog: true when confirmed, value set. Missing: cancelled.
  std::function<bool(const std::wstring& title, const std::wstring& label, int32_t& value, int32_t minimum,
                     int32_t maximum)>
      showNumberDialog;

  // Keyboard and mouse state of the window framework. Missing: Ctrl is up, no receiver, no capture.
  std::function<bool()> isCtrlDown;
  // The code the mouse service's release receiver waits for (0: none), and setting the receiver.
  std::function<uint32_t()> getReleaseReceiverCode;
  std::function<void(Window::WindowMouse* control, uint32_t code)> setReleaseReceiver;
  std::function<bool()> hasMouseCapture;
  // The timeline's last mouse position. Missing: none.
  std::function<std::optional<TimelinePointer>()> getTimelinePointer;

  // Points the time-control window at an item whose movement got a time-control curve (the window decides by
  // its own setting whether to follow). Missing: no such window.
  std::function<void(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item)> showTimeControlTarget;
  // Stores a preview view setting ("CameraGrid", "CameraFreeView", "VisibleClippingObject") of the video render
  // worker. Missing: there is no preview, nothing is stored.
  std::function<void(const char* key, int32_t value)> setRenderViewSetting;
  // The format of a media file. Missing: no file opens.
  std::function<std::optional<MediaFormat>(const std::wstring& path)> openMediaFormat;

  static EditHooks& get();
};

}  // namespace Edit
