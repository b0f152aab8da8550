#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/EditHooks.h"
#include "edit/EditLock.h"
#include "edit/FileHistory.h"
#include "edit/history/BackupHistory.h"
#include "edit/history/ProjectHistory.h"
#include "edit/ObjectClipboard.h"
#include "edit/Project.h"
#include "edit/ReadSection.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/Service.h"

namespace Window {
class WindowMouse;
}  // namespace Window

namespace Edit {

class Object;
class Scene;

// The owner of the open project: the project, the current scene, the edit lock with the update and read
// sections, the object clipboard, the recent-project and backup lists and the settings group "Edit". It runs
// the project's life cycle (what opens before the message loop, what is saved after it, what an exception that
// ends it leaves behind) and the project flows of the File menu. One process-wide instance
// (System::Service<EditService>); components reach it through EditInstance.
class EditService {
 public:
  // The mouse service's release codes: the Ctrl key going up, the end of the mouse capture.
  static constexpr uint32_t kReleaseCtrl = 0x11;
  static constexpr uint32_t kReleaseCapture = 0x10000;

  EditService();
  ~EditService();
  EditService(const EditService&) = delete;
  EditService& operator=(const EditService&) = delete;

  // Sections. An update section stops playback and takes the edit lock exclusively (waiting for render passes
  // to end); a read section takes it shared.
  UpdateSection beginUpdateSection();
  ReadSection beginReadSection();

  // Life cycle. startUp runs before the message loop (the command line's project, else the resume file), the
  // shut-down step after it (the resume file), applicationException when an exception ended it. The second form
  // takes the project that the command line named (empty: none).
  void startUp();
  void startUp(const std::wstring& commandLineProject);
  void shutDown();
  // The last argument of the process whose extension is "kvp2", as written; switches ("-...") are skipped.
  std::wstring processCommandLine() const;
  static std::wstring processCommandLine(const std::vector<std::wstring>& arguments);
  void applicationException(const std::exception& exception);
  // The program ends without its shut-down (its display went away): a modified project is kept as an exception
  // backup, as after an exception that ended the loop, without the box. Answers whether a backup was written.
  bool backupOnAbnormalEnd();
  // "%AppData%/resume.kvp2", expanded.
  static std::wstring getResumePath();

  // Project flows. Each answers whether it did what was asked.
  bool confirmDiscard();
  bool createProject();
  bool loadProject(const std::wstring& path, bool ask, bool takePath);
  bool saveProject(const std::wstring& path, bool quiet);
  bool saveProjectAs();
  bool saveProjectOverwrite();
  void clearProject();

  // Makes the scene (created when absent) the current and the project's display scene, and points the undo
  // service at its history. Fires nothing: callers announce it through notifyScene.
  void setCurrentScene(int32_t id);
  // The cursor frame, clamped to 0..length; the frame listeners are told even when it did not change.
  void setCurrentFrame(int32_t frame);
  void clampCurrentFrame();
  // Focuses an object of the current scene (empty: none) and tells the focus listeners when it changed.
  void setFocusObject(const std::shared_ptr<Object>& object);
  // Selection of the current scene, with the selection listeners.
  bool addSelectObject(const std::shared_ptr<Object>& object, bool notify);
  void clearSelectObject(bool notify);
  void clickSelectObject(Window::WindowMouse* control, const std::shared_ptr<Object>& object, bool wholeGroup);
  void clickClearSelectObject(Window::WindowMouse* control);
  // The display name of a layer of the current scene.
  std::wstring getLayerName(int32_t index) const;

  // Applies "HistoryFileMax" and "AutoBackupFileMax" (clamped to 0..50) to the two lists, trims them, and
  // (re)starts the automatic-backup timer: at start-up and when the backup settings change.
  void applyHistorySettings();

  // Popup-menu builders: each item is handed to insert with its text, its command and whether it is enabled;
  // a separator is an empty text without a command.
  using MenuInsert = std::function<void(const std::wstring& text, std::function<void()> command, bool enabled)>;
  // "切り取り", "コピー", "貼り付け", "削除" for the object list and the preview.
  void addEditMenuItem(const MenuInsert& insert);
  // "グループ化", "グループ解除" for the timeline, the object list and the preview.
  void addGroupMenuItem(const MenuInsert& insert);

  // Scenes. Each operation runs in an update section that announces the scene the windows show afterwards.
  // None records an undo step; those that change the project (all but updateScene) mark it modified, so that
  // closing asks before the change is lost.
  // A new scene with the smallest free id, made current, once the scene dialog (titled "シーンを作成" and
  // prefilled with the values) is confirmed.
  bool createScene(SceneSettings values);
  // createScene with the default name of the next id and the current scene's format.
  bool createSceneLikeCurrent();
  // Makes the scene (created when absent) current.
  void updateScene(int32_t id);
  // The name dialog ("シーン名を変更"), then the new name; nothing for a missing scene or a cancelled dialog.
  void renameScene(int32_t id);
  // The scene dialog ("シーンの設定"), then the name and format; objects keep their frames.
  void settingScene(int32_t id);
  // Deletes a scene other than 0, after asking when it holds objects; deleting the current scene makes scene 0
  // current. Objects of other scenes that show it keep its id, which no new scene takes.
  void deleteScene(int32_t id);
  // "シーンを新規作成", "シーンを削除" (disabled for scene 0), a separator, "シーン名を変更", "シーンの設定".
  void addSceneMenuItem(const Scene& scene, const MenuInsert& insert);
  // A legacy exchange file as a new scene with the smallest free id, made current; on failure the scene is
  // removed again and "シーンの読み込みに失敗しました" is posted. Records no undo step.
  bool importStoScene(const std::wstring& path);

  // Replaces the lists of recent projects and backups (a test's own storage); each new list is loaded.
  void setHistories(std::unique_ptr<FileHistory> recent, std::unique_ptr<FileHistory> backups);

  const std::shared_ptr<Scene>& getCurrentScene() const { return currentScene; }
  Event::EventService& getEventService() const { return eventService.get(); }
  Undo::UndoService& getUndoService() const { return undoService.get(); }

  System::ServiceRef<Event::EventService> eventService;
  System::ServiceRef<Undo::UndoService> undoService;

  System::Config config{"Edit"};
  int editResume = 0;
  int autoBackup = 1;
  int autoBackupInterval = 5;
  int autoBackupFileMax = 10;
  int historyFileMax = 10;
  int layerObjectMoveSnap = 1;
  int anchorObjectMoveSnap = 1;
  int singleClickFocusLayerObject = 1;
  int singleClickFocusAnchorObject = 0;
  int clickLayerObjectSelectGroup = 1;
  int clickAnchorObjectSelectGroup = 1;
  int displayObjectMovePoint = 1;
  int displayObjectCenterAnchor = 0;
  int mouseHoverHideOtherAnchor = 0;
  int addSectionSplitByCursorFrame = 0;
  int fixedMovieTimeRange = 0;

 private:
  System::Config::Int parameters_[16] = {
      {config, "EditResume", &editResume, 0},
      {config, "AutoBackup", &autoBackup, 1},
      {config, "AutoBackupInterval", &autoBackupInterval, 5},
      {config, "AutoBackupFileMax", &autoBackupFileMax, 10},
      {config, "HistoryFileMax", &historyFileMax, 10},
      {config, "LayerObjectMoveSnap", &layerObjectMoveSnap, 1},
      {config, "AnchorObjectMoveSnap", &anchorObjectMoveSnap, 1},
      {config, "SingleClickFocusLayerObject", &singleClickFocusLayerObject, 1},
      {config, "SingleClickFocusAnchorObject", &singleClickFocusAnchorObject, 0},
      {config, "ClickLayerObjectSelectGroup", &clickLayerObjectSelectGroup, 1},
      {config, "ClickAnchorObjectSelectGroup", &clickAnchorObjectSelectGroup, 1},
      {config, "DisplayObjectMovePoint", &displayObjectMovePoint, 1},
      {config, "DisplayObjectCenterAnchor", &displayObjectCenterAnchor, 0},
      {config, "MouseHoverHideOtherAnchor", &mouseHoverHideOtherAnchor, 0},
      {config, "AddSectionSplitByCursorFrame", &addSectionSplitByCursorFrame, 0},
      {config, "FixedMovieTimeRange", &fixedMovieTimeRange, 0},
  };
  System::Config::AutoSave autoSave_{config};

 public:
  Project project;
  ObjectClipboard clipboard{*this};
  std::unique_ptr<FileHistory> projectHistory;
  std::unique_ptr<FileHistory> backupHistory;
  std::shared_ptr<Scene> currentScene;
  EditLock editLock;
  bool exceptionState = false;

 private:
  void logCurrentScene(const char* place) const;
  // Writes "%Backup%/ExceptionBackup_<time stamp>.kvp2"; once it is written the resume file goes, as it is no
  // longer the newest copy of the work.
  bool saveExceptionBackup(const char* place);
  static void applySceneSettings(Scene& scene, const SceneSettings& values);
  // Lets the event listeners that this service registered know whether it still exists.
  std::shared_ptr<EditService*> alive_;
};

// The mix-in through which components reach the service.
class EditInstance : public System::ServiceRef<EditService> {
 public:
  EditService& editService() const { return get(); }
};

}  // namespace Edit
