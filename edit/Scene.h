#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "edit/FrameZoom.h"
#include "edit/LayerObjectManager.h"
#include "edit/SceneSelection.h"
#include "effect/CameraView.h"
#include "edit/UndoHistory.h"

namespace Edit {

// One scene of a project: its format, its layer rows with their objects, its undo history and the state the
// windows show (cursor, view, focus, selection).
class Scene : public LayerObjectManager {
 public:
  Scene(int32_t id, int32_t displayOrder);
  ~Scene() override;

  // "Root" for id 0, else "Scene<id>" (the word through the "Name" table while a language is active).
  static std::wstring makeDefaultName(int32_t id);

  // The object drawn (media 1) or heard (media 2) on a layer at a frame, or empty.
  std::shared_ptr<Object> getLayerObject(int32_t layer, int32_t frame, uint8_t media) const;
  // Asks the predicate about the selected objects, or about the focused object in the scene when nothing is
  // selected.
  bool anyOfSelectObject(const std::function<bool(const Object&)>& predicate) const;
  // The objects that commands act on: the selection, else the focused object when it lies in the scene.
  std::vector<std::shared_ptr<Object>> getTargetObjects() const;

  // The keys of a "scene.N" section (the caller writes the header), and their reader. Format numbers that
  // cannot be right (below 1) keep the scene's value and are logged.
  void saveIniFile(System::File& file, int32_t sceneId) const;
  void loadIniFile(const System::IniFile::SectionRef& section);
  // Name and format from the header section of a legacy exchange file: "width", "height", "rate" and "scale"
  // required, "audio_rate" 48000 when absent; a missing, malformed or non-positive number throws. An empty name
  // gives the default name.
  void loadStoHeader(const System::IniFile::SectionRef& section, const std::wstring& sceneName);
  // The scene summary: "name\nTotalTime: h:mm:ss\nVideo: w x h / fps\nAudio: khz\n".
  std::wstring getInfoText() const;

  Undo::UndoHistory undoHistory;
  std::wstring name;
  int32_t id;
  int32_t videoRate = 30;
  int32_t videoScale = 1;
  int32_t videoWidth = 1920;
  int32_t videoHeight = 1080;
  int32_t audioRate = 48000;
  int32_t cursorFrame = 0;
  uint8_t playing = 0;
  int32_t playerFrame = 0;
  std::shared_ptr<Object> focusObject;
  Effect::CameraView cameraView;
  int32_t displayFrame = 0;
  int32_t displayFrameCount = 0;
  int32_t displayLayer = 0;
  FrameZoom zoom;
  SceneSelection selection;
  int32_t displayOrder;
};

}  // namespace Edit
