/*
 * Runs the editing session: it owns the open project, the current scene, the edit lock and the
 * recent-file and backup histories, and ties them to the event loop and the effect registry. The
 * constructor loads settings and histories, installs effect hooks that look the service up anew at
 * each call, and joins start-up and shut-down to the loop through a weak pointer. Scene and
 * project changes run inside an update section, which stops playback first, and each switch of the
 * current scene points the undo service at that scene's own history. Loading sets the open project
 * aside and brings it back when reading fails, and resume and exception backups cover abnormal
 * ends.
 */
#include "edit/EditService.h"

#include <algorithm>
#include <cwctype>

#include "edit/EditCommand.h"
#include "edit/EditHooks.h"
#include "edit/Group.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/exchange/ProjectConvert.h"
#include "effect/EffectHooks.h"
#include "system/ErrorReport.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Text.h"
#include "system/TranslateService.h"

namespace Edit {
namespace {

// Looks the text up as a message in the translation service and hands back its result.
const wchar_t* message(const wchar_t* text) {
  return Translate::TranslateService::translate(Translate::TranslateService::Kind::Message, text);
}

void stopPlayback() {
  const EditHooks& hooks = EditHooks::get();
  if (hooks.stopPlayback) hooks.stopPlayback();
}

void setFooter(const std::wstring& text) {
  const EditHooks& hooks = EditHooks::get();
  if (hooks.setFooterMessage) hooks.setFooterMessage(text);
}

// True when the path names a file (something after its last separator).
bool hasFileName(const std::wstring& path) {
  // Examples: "a/b" gives true, "name" (no separator) gives true, "a/b/" gives false (slash at 3,
  // 3 + 1 is not below 4), and "" gives false.
  const size_t slash = path.rfind(L'/');
  return !path.empty() && (slash == std::wstring::npos || slash + 1 < path.size());
}

// Lengths are compared first, then each pair of characters after towlower, so "A.kvp2" equals
// "a.KVP2" but "a.kvp" does not.
bool equalsIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

}  // namespace

// The histories are created before they are loaded, the backup history keeps a reference to this
// service, and alive_ is the shared pointer whose weak copies let loop listeners tell whether the
// service still exists.
EditService::EditService()
    : projectHistory(std::make_unique<ProjectHistory>()),
      backupHistory(std::make_unique<BackupHistory>(*this)),
      alive_(std::make_shared<EditService*>(this)) {
  config.load();
  projectHistory->load();
  backupHistory->load();

  // The listeners hold only a weak pointer: once the destructor resets alive_, a loop event that
  // still fires calls neither startUp nor shutDown.
  std::weak_ptr<EditService*> alive = alive_;
  Event::EventService& events = getEventService();
  events.beforeLoopListeners.push_back([alive] {
    if (auto self = alive.lock()) (*self)->startUp();
  });
  events.afterLoopListeners.push_back([alive] {
    if (auto self = alive.lock()) (*self)->shutDown();
  });

  // The scene items of effects look scenes up in the open project.
  Effect::EffectHooks& hooks = Effect::EffectHooks::get();
  // These hooks do not capture this; each call asks System::Service for the service, so with no
  // service or no such scene the answer is nullopt.
  hooks.findSceneName = [](int32_t id) -> std::optional<std::wstring> {
    EditService* service = System::Service<EditService>::get();
    std::shared_ptr<Scene> scene = service ? service->project.findScene(id) : nullptr;
    if (!scene) return std::nullopt;
    return scene->name;
  };
  // Menu entries of the effect and alias registries run the edit commands.
  hooks.createObject = [](const std::wstring& name, int32_t layer, int32_t frame) {
    EditCommand::createObject(name, layer, frame);
  };
  hooks.loadObject = [](const std::wstring& path, int32_t layer, int32_t frame) {
    EditCommand::loadObject(path, layer, frame);
  };
  hooks.setEffect = [](const std::shared_ptr<Object>& object, const std::wstring& name,
                       const std::shared_ptr<Effect::EffectBase>& anchor, bool replace) {
    EditCommand::setEffect(object, name, anchor, replace);
  };
  hooks.loadEffect = [](const std::shared_ptr<Object>& object, const std::wstring& path,
                        const std::shared_ptr<Effect::EffectBase>& anchor, bool replace) {
    EditCommand::loadEffect(object, path, anchor, replace);
  };
  // Legacy exchange values of numeric items, and changes of registry data that the windows show.
  hooks.convertTrackValue = [](const std::string& text) { return ProjectConvert::convertTrackValue(text); };
  // With no service the change runs bare. Otherwise it runs inside a section flagged to refresh
  // settings and colours, and the section ends when the lambda returns, after the change.
  hooks.runUpdateSection = [](const std::function<void()>& change) {
    EditService* service = System::Service<EditService>::get();
    if (service == nullptr) {
      change();
      return;
    }
    auto section = service->beginUpdateSection();
    section.refreshSetting = true;
    section.refreshColor = true;
    change();
  };
  // Scenes are searched in list order, so when two scenes share a name the first one's id is
  // returned.
  hooks.findSceneId = [](const std::wstring& name) -> std::optional<int32_t> {
    EditService* service = System::Service<EditService>::get();
    if (service == nullptr) return std::nullopt;
    for (const std::shared_ptr<Scene>& scene : service->project.getSceneList()) {
      if (scene->name == name) return scene->id;
    }
    return std::nullopt;
  };

  // The section spans the rest of the constructor, so scene 0 is current and the undo service has
  // a history before any loop event; its end refreshes and notifies.
  auto section = beginUpdateSection();
  setCurrentScene(0);
}

// alive_ is reset first so no listener reaches a half-destroyed service. A failed history save is
// swallowed. The undo service's history pointer is cleared before currentScene is released,
// because it points into that scene.
EditService::~EditService() {
  alive_.reset();
  try {
    backupHistory->clearTimer();
    projectHistory->save();
    backupHistory->save();
  } catch (const std::exception&) {
    // logged by the exception builder
  }
  getUndoService().history = nullptr;
  currentScene.reset();
}

// Playback is stopped before every update section; a read section leaves playback running.
UpdateSection EditService::beginUpdateSection() {
  stopPlayback();
  return UpdateSection(*this, &getEventService(), currentScene, editLock);
}

ReadSection EditService::beginReadSection() { return ReadSection(&getEventService(), currentScene, editLock); }

// A null argument keeps the history in place. A replacement is loaded at once, and the old backup
// history's timer is cleared before it is dropped.
void EditService::setHistories(std::unique_ptr<FileHistory> recent, std::unique_ptr<FileHistory> backups) {
  if (recent) {
    projectHistory = std::move(recent);
    projectHistory->load();
  }
  if (backups) {
    backupHistory->clearTimer();
    backupHistory = std::move(backups);
    backupHistory->load();
  }
}

std::wstring EditService::getResumePath() { return System::FileName::getExpandedPath(L"%AppData%/resume.kvp2"); }

void EditService::logCurrentScene(const char* place) const {
  System::Log::info(place, L"set current scnene [%s](%d)", currentScene->name.c_str(), currentScene->id);
}

// ---- life cycle

void EditService::startUp() { startUp(processCommandLine()); }

// A project named on the command line wins, and only it takes its path. Otherwise the resume file
// is loaded when editResume is set and the file exists. Otherwise only the display scene is
// announced. The history limits are applied last in every case.
void EditService::startUp(const std::wstring& commandLineProject) {
  if (!commandLineProject.empty()) {
    loadProject(commandLineProject, false, true);
  } else if (editResume) {
    const std::wstring resume = getResumePath();
    if (System::File::exists(resume)) loadProject(resume, false, false);
  } else {
    const int32_t id = project.displayScene;
    Event::EventService::fire(getEventService().currentSceneListeners, id);
  }
  applyHistorySettings();
}

void EditService::applyHistorySettings() {
  // A negative maximum becomes 0 and any value above FileHistory::kDefaultMaximum is capped there.
  // Each history is trimmed to its new maximum, and then the backup timer starts.
  projectHistory->maximum = std::clamp(historyFileMax, 0, FileHistory::kDefaultMaximum);
  projectHistory->trim();
  backupHistory->maximum = std::clamp(autoBackupFileMax, 0, FileHistory::kDefaultMaximum);
  backupHistory->trim();
  backupHistory->startTimer();
}

// After an application exception no resume file is written, because applicationException has
// already saved an exception backup.
void EditService::shutDown() {
  backupHistory->clearTimer();
  if (editResume && !exceptionState) saveProject(getResumePath(), false);
}

// /proc/self/cmdline holds the arguments separated by NUL bytes. For "app\0a.kvp2\0" the loop
// yields "app" (0 to 3) and "a.kvp2" (4 to 10), then stops at begin 11, so the final NUL adds no
// empty argument.
std::wstring EditService::processCommandLine() const {
  std::string bytes;
  try {
    System::File file(L"/proc/self/cmdline", System::File::kRead);
    bytes = file.readToEnd();
  } catch (const std::exception&) {
    throw System::Exception::fromLastError("CommandLineToArgvW", "Edit::EditService::processCommandLine");
  }
  std::vector<std::wstring> arguments;
  for (size_t begin = 0; begin < bytes.size();) {
    size_t end = bytes.find('\0', begin);
    if (end == std::string::npos) end = bytes.size();
    arguments.push_back(System::utf8ToWide(bytes.substr(begin, end - begin)));
    begin = end + 1;
  }
  return processCommandLine(arguments);
}

// Argument 0 is skipped and the last matching argument wins. For ["app", "-x", "a.kvp2", "b.kvp2"]
// the result is "b.kvp2". The extension is taken after the path is expanded and compared exactly
// with "kvp2".
std::wstring EditService::processCommandLine(const std::vector<std::wstring>& arguments) {
  std::wstring found;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    // Switches start with '-'; a leading '/' is an absolute path here, not a switch.
    if (!argument.empty() && argument[0] == L'-') continue;
    if (System::FileName::getExtension(System::FileName::getExpandedPath(argument)) == L"kvp2") found = argument;
  }
  return found;
}

// exceptionState is set first so a later shutDown skips the resume save. The backup timer is
// cleared so no timed backup runs meanwhile. The message is logged and shown, then the exception
// backup is written.
void EditService::applicationException(const std::exception& exception) {
  exceptionState = true;
  backupHistory->clearTimer();
  const std::wstring text =
      System::utf8ToWide(std::string(exception.what())) + L"\n\nプロジェクトをバックアップしてアプリケーションを終了します";
  System::Log::error("Dialog::showException", L"show exception dialog.\n%s", text.c_str());
  stopPlayback();
  const EditHooks& hooks = EditHooks::get();
  if (hooks.showApplicationException) hooks.showApplicationException(text);
  saveExceptionBackup("Edit::EditService::applicationException");
}

// An unmodified project writes nothing and answers false; otherwise the answer is whether the
// backup was saved.
bool EditService::backupOnAbnormalEnd() {
  if (!getUndoService().modified) return false;
  return saveExceptionBackup("Edit::EditService::backupOnAbnormalEnd");
}

bool EditService::saveExceptionBackup(const char* place) {
  // The backup gets a timestamped name under %Backup%. It is saved quietly, so no footer and no
  // history entry, and the resume file is removed only after the save succeeded.
  const std::wstring name = System::FileName::makeTimeStampName(L"%Backup%/", L"ExceptionBackup", L"kvp2");
  System::Log::info(place, L"exception backup : %s", name.c_str());
  if (!saveProject(name, true)) {
    // Without a backup the resume file is the newest copy of the work that is left: it stays.
    System::Log::warn(place, L"exception backup failed; resume file kept : %s", getResumePath().c_str());
    return false;
  }
  System::File::removeFile(getResumePath());
  return true;
}

// ---- project flows

bool EditService::confirmDiscard() {
  // An unmodified project is given up without a question; a missing askOkCancel hook counts as
  // Cancel.
  if (!getUndoService().modified) return true;
  stopPlayback();
  const EditHooks& hooks = EditHooks::get();
  return hooks.askOkCancel && hooks.askOkCancel(message(L"現在の編集データは破棄されますがよろしいですか？"));
}

bool EditService::createProject() {
  if (!confirmDiscard()) return false;
  SceneSettings values;
  values.audioRate = 44100;
  const EditHooks& hooks = EditHooks::get();
  // The dialog runs before clearProject, so cancelling leaves the open project untouched.
  if (!hooks.showSceneDialog || !hooks.showSceneDialog(L"プロジェクトを作成", values, false)) return false;
  clearProject();
  System::Log::info("Edit::EditService::createProject", "create project file");
  // This section opens after clearProject's own section has ended. The dialog's format values go
  // into scene 0 inside it, and its end refreshes the windows with them.
  auto section = beginUpdateSection();
  section.setScene(0);
  setCurrentScene(0);
  logCurrentScene("Edit::EditService::updateScene");
  Scene& scene = *currentScene;
  scene.videoWidth = values.width;
  scene.videoHeight = values.height;
  scene.videoRate = values.rate;
  scene.videoScale = values.scale;
  scene.audioRate = values.audioRate;
  backupHistory->startTimer();
  return true;
}

bool EditService::loadProject(const std::wstring& path, bool ask, bool takePath) {
  // A missing file is reported before the discard question, so the user is not asked for nothing.
  if (!System::File::exists(path)) {
    System::ErrorReport::showError(message(L"指定のファイルが存在しません"));
    return false;
  }
  if (ask && !confirmDiscard()) return false;
  // The open project steps aside while the file is read (the effects resolve scene names against the project
  // being read): a file that cannot be read brings it back as it was, with its undo steps, modified state and the
  // object clipboard.
  Project previous;
  // After the swap, project is empty and previous holds the open project.
  previous.swap(project);
  const bool previousModified = getUndoService().modified;
  // The clipboard is copied because clearProject empties it.
  const std::vector<std::shared_ptr<Object>> previousClipboard = clipboard.objects;
  clearProject();
  System::Log::info("Edit::EditService::loadProject", L"load project file : %s", path.c_str());
  setFooter(L"Loading...");
  bool loaded = true;
  // One section covers the read and the scene switch below, on success and on failure alike.
  auto section = beginUpdateSection();
  try {
    project.load(path);
  } catch (const std::exception&) {
    // The partly read project is cleared, then swapped with previous, which brings the old project
    // back.
    project.clear();
    project.swap(previous);
    getUndoService().modified = previousModified;
    clipboard.objects = previousClipboard;
    Event::EventService::postError(message(L"プロジェクトの読み込みに失敗しました"));
    loaded = false;
  }
  // After a success, previous holds the old project. After a failure, it holds the cleared partial
  // one left by the swap.
  previous.clear();
  // Only a project that was read takes the path, so that no later save writes over a file that could not be read.
  if (takePath && loaded) {
    const std::wstring expanded = System::FileName::getExpandedPath(path);
    // If the file records a path of its own that differs, ignoring case, from where it was opened,
    // effect items' file paths are updated with the opening path. A stored "/a/p.kvp2" opened as
    // "/b/p.kvp2" is updated, while "/a/P.KVP2" opened as "/a/p.kvp2" is not.
    if (hasFileName(project.path) && !equalsIgnoringCase(project.path, expanded)) {
      project.updateEffectItemFilePath(path);
    }
    project.path = expanded;
  }
  // This also runs after a failure, so the restored project's display scene becomes current again.
  section.setScene(project.displayScene);
  setCurrentScene(project.displayScene);
  logCurrentScene("Edit::EditService::updateScene");
  setFooter(std::wstring());
  if (loaded) projectHistory->addFile(project.path);
  return loaded;
}

// modified is cleared only when the save succeeds. Unless quiet, the footer shows progress and
// project.path, not the path written, is added to the recent history.
bool EditService::saveProject(const std::wstring& path, bool quiet) {
  System::Log::info("Edit::EditService::saveProject", L"save project file : %s", path.c_str());
  if (!quiet) setFooter(L"Saving...");
  bool saved = true;
  try {
    project.save(path);
    getUndoService().modified = false;
  } catch (const std::exception&) {
    Event::EventService::postError(message(L"プロジェクトの保存に失敗しました"));
    saved = false;
  }
  if (!quiet) {
    setFooter(std::wstring());
    projectHistory->addFile(project.path);
  }
  return saved;
}

bool EditService::saveProjectAs() {
  // The dialog starts at the current path. When the user keeps it, a plain save follows. Otherwise
  // the path is changed inside a section so the windows show it, and the save runs after that
  // section closed.
  std::wstring chosen = project.path;
  const EditHooks& hooks = EditHooks::get();
  if (!hooks.showProjectSaveDialog || !hooks.showProjectSaveDialog(chosen)) return false;
  if (chosen == project.path) return saveProject(chosen, false);
  {
    auto section = beginUpdateSection();
    section.setScene(currentScene->id);
    project.path = System::FileName::getExpandedPath(chosen);
  }
  return saveProject(chosen, false);
}

bool EditService::saveProjectOverwrite() {
  // A project without a file name is saved through the dialog.
  if (hasFileName(project.path)) return saveProject(project.path, false);
  return saveProjectAs();
}

void EditService::clearProject() {
  // The section ends after scene 0 of the emptied project is current, so listeners see the cleared
  // state.
  auto section = beginUpdateSection();
  getUndoService().modified = false;
  clipboard.objects.clear();
  project.clear();
  section.setScene(0);
  setCurrentScene(0);
  logCurrentScene("Edit::EditService::updateScene");
}

// ---- current scene, frame, focus and selection

void EditService::setCurrentScene(int32_t id) {
  // The undo service is pointed at the new scene's own history, so undo steps stay per scene.
  // importStoScene and createScene rely on getScene giving a scene for a free id.
  project.displayScene = id;
  currentScene = project.getScene(id);
  getUndoService().history = &currentScene->undoHistory;
}

void EditService::setCurrentFrame(int32_t frame) {
  // The frame is clamped to 0..length, with a negative length taken as 0. With length 300, a frame
  // of 350 becomes 300 and -5 becomes 0. Listeners get the clamped frame.
  currentScene->cursorFrame = std::clamp(frame, 0, std::max(currentScene->length, 0));
  const int cursor = currentScene->cursorFrame;
  Event::EventService::fire(getEventService().currentFrameListeners, cursor);
}

// Re-applies the clamp to the current frame, for use after the scene length changed.
void EditService::clampCurrentFrame() { setCurrentFrame(currentScene->cursorFrame); }

void EditService::setFocusObject(const std::shared_ptr<Object>& object) {
  // No scene, or the same object again, fires no event.
  if (!currentScene || currentScene->focusObject == object) return;
  currentScene->focusObject = object;
  Event::EventService::fire(getEventService().focusObjectListeners, currentScene->focusObject);
}

bool EditService::addSelectObject(const std::shared_ptr<Object>& object, bool notify) {
  // Only an object already selected answers false. An object on a locked layer is not added, yet
  // the call answers true and listeners are still notified.
  if (object->selected) return false;
  Scene& scene = *currentScene;
  if (!scene.getSceneLayer(object->layer).layer->lock) scene.selection.addObject(object, scene);
  if (notify) Event::EventService::fire(getEventService().selectObjectListeners);
  return true;
}

void EditService::clearSelectObject(bool notify) {
  SceneSelection& selection = currentScene->selection;
  if (selection.empty()) return;
  selection.clear();
  if (notify) Event::EventService::fire(getEventService().selectObjectListeners);
}

// When nothing was added, no release receiver is set. After a successful add, the control waits
// for Ctrl to be released, but only if no receiver is waiting already.
void EditService::clickSelectObject(Window::WindowMouse* control, const std::shared_ptr<Object>& object,
                                    bool wholeGroup) {
  if (wholeGroup) {
    if (!currentScene->selection.addObjectOrGroup(object, *currentScene)) return;
    Event::EventService::fire(getEventService().selectObjectListeners);
  } else if (!addSelectObject(object, true)) {
    return;
  }
  const EditHooks& hooks = EditHooks::get();
  const uint32_t waiting = hooks.getReleaseReceiverCode ? hooks.getReleaseReceiverCode() : 0;
  if (waiting == 0 && hooks.setReleaseReceiver) hooks.setReleaseReceiver(control, kReleaseCtrl);
}

void EditService::clickClearSelectObject(Window::WindowMouse* control) {
  if (currentScene->selection.empty()) return;
  const EditHooks& hooks = EditHooks::get();
  const uint32_t waiting = hooks.getReleaseReceiverCode ? hooks.getReleaseReceiverCode() : 0;
  // With no receiver waiting, the control is registered for the code and the selection is kept.
  // When one waits, the selection is kept only if it waits for that same code. For example, Ctrl
  // held while a capture release is pending falls through to the capture test.
  const auto keepUntil = [&](uint32_t code) {
    if (waiting == 0) {
      if (hooks.setReleaseReceiver) hooks.setReleaseReceiver(control, code);
      return true;
    }
    return waiting == code;
  };
  if (hooks.isCtrlDown && hooks.isCtrlDown() && keepUntil(kReleaseCtrl)) return;
  if (hooks.hasMouseCapture && hooks.hasMouseCapture() && keepUntil(kReleaseCapture)) return;
  clearSelectObject(true);
}

// ---- scenes

bool EditService::createScene(SceneSettings values) {
  const EditHooks& hooks = EditHooks::get();
  stopPlayback();
  if (!hooks.showSceneDialog || !hooks.showSceneDialog(L"シーンを作成", values, true)) return false;
  const int32_t id = project.getFreeSceneId();
  auto section = beginUpdateSection();
  section.setScene(id);
  setCurrentScene(id);
  System::Log::info("Edit::EditService::createScene", L"set current scnene (create) [%s](%d)",
                    currentScene->name.c_str(), id);
  applySceneSettings(*currentScene, values);
  getUndoService().modified = true;
  return true;
}

bool EditService::createSceneLikeCurrent() {
  SceneSettings values;
  // The dialog starts with the current scene's format and a default name made from the next free
  // id.
  values.name = Scene::makeDefaultName(project.getFreeSceneId());
  values.width = currentScene->videoWidth;
  values.height = currentScene->videoHeight;
  values.rate = currentScene->videoRate;
  values.scale = currentScene->videoScale;
  values.audioRate = currentScene->audioRate;
  return createScene(values);
}

void EditService::updateScene(int32_t id) {
  auto section = beginUpdateSection();
  section.setScene(id);
  setCurrentScene(id);
  logCurrentScene("Edit::EditService::updateScene");
}

// An unknown id does nothing. The section is set to the display scene, so the view shown refreshes
// even when another scene is renamed.
void EditService::renameScene(int32_t id) {
  std::shared_ptr<Scene> scene = project.findScene(id);
  if (!scene) return;
  stopPlayback();
  std::wstring name = scene->name;
  const EditHooks& hooks = EditHooks::get();
  if (!hooks.showInputStringDialog || !hooks.showInputStringDialog(L"シーン名を変更", name)) return;
  auto section = beginUpdateSection();
  section.setScene(project.displayScene);
  scene->name = name;
  System::Log::info("Edit::EditService::renameScene", L"update scnene name [%s](%d)", scene->name.c_str(), id);
  getUndoService().modified = true;
}

void EditService::settingScene(int32_t id) {
  std::shared_ptr<Scene> scene = project.findScene(id);
  if (!scene) return;
  stopPlayback();
  SceneSettings values;
  values.name = scene->name;
  values.width = scene->videoWidth;
  values.height = scene->videoHeight;
  values.rate = scene->videoRate;
  values.scale = scene->videoScale;
  values.audioRate = scene->audioRate;
  const EditHooks& hooks = EditHooks::get();
  if (!hooks.showSceneDialog || !hooks.showSceneDialog(L"シーンの設定", values, true)) return;
  auto section = beginUpdateSection();
  section.setScene(project.displayScene);
  applySceneSettings(*scene, values);
  System::Log::info("Edit::EditService::settingScene", L"update scnene setting [%s](%d)", scene->name.c_str(), id);
  getUndoService().modified = true;
}

void EditService::deleteScene(int32_t id) {
  // Scene 0 is never deleted.
  if (id == 0) return;
  std::shared_ptr<Scene> scene = project.findScene(id);
  if (!scene) return;
  // Asked whenever the scene to delete holds objects, whichever scene is current.
  bool holdsObjects = false;
  for (int32_t r = 0; r < scene->getLayerCount() && !holdsObjects; ++r) {
    // An object counts only under the row its own layer names. The outer loop stops at the first
    // object found.
    for (const std::shared_ptr<Object>& object : scene->layers[r]->objects) holdsObjects |= object->layer == r;
  }
  if (holdsObjects) {
    stopPlayback();
    const EditHooks& hooks = EditHooks::get();
    const wchar_t* question =
        message(id == project.displayScene ? L"現在のシーンを削除しますか？" : L"シーンを削除しますか？");
    if (!hooks.askOkCancel || !hooks.askOkCancel(question)) return;
  }
  System::Log::info("Edit::EditService::deleteScene", "delete scnene (%d)", id);
  auto section = beginUpdateSection();
  // When the current scene is deleted, scene 0 becomes current first, so currentScene and the undo
  // history no longer point at the scene being removed.
  if (id == project.displayScene) {
    section.setScene(0);
    setCurrentScene(0);
    logCurrentScene("Edit::EditService::updateScene");
  } else {
    section.setScene(project.displayScene);
  }
  project.deleteScene(id);
  getUndoService().modified = true;
}

void EditService::addSceneMenuItem(const Scene& scene, const MenuInsert& insert) {
  const int32_t id = scene.id;
  // Each action looks the service up when it is clicked, so an entry run after the service is gone
  // does nothing. Deletion is disabled for scene 0, and the empty text with no action is the third
  // entry.
  insert(L"シーンを新規作成", [] {
    if (EditService* service = System::Service<EditService>::get()) service->createSceneLikeCurrent();
  }, true);
  insert(L"シーンを削除", [id] {
    if (EditService* service = System::Service<EditService>::get()) service->deleteScene(id);
  }, id != 0);
  insert(std::wstring(), nullptr, true);
  insert(L"シーン名を変更", [id] {
    if (EditService* service = System::Service<EditService>::get()) service->renameScene(id);
  }, true);
  insert(L"シーンの設定", [id] {
    if (EditService* service = System::Service<EditService>::get()) service->settingScene(id);
  }, true);
}

bool EditService::importStoScene(const std::wstring& path) {
  // The new scene is made at a free id inside the section. If reading fails it is deleted again
  // and the current scene stays as it was.
  auto section = beginUpdateSection();
  const int32_t id = project.getFreeSceneId();
  std::shared_ptr<Scene> scene = project.getScene(id);
  try {
    ProjectConvert::loadSceneFromSto(*scene, path);
  } catch (const std::exception&) {
    project.deleteScene(id);
    Event::EventService::postError(message(L"シーンの読み込みに失敗しました"));
    return false;
  }
  section.setScene(id);
  setCurrentScene(id);
  logCurrentScene("Edit::EditService::updateScene");
  getUndoService().modified = true;
  return true;
}

void EditService::applySceneSettings(Scene& scene, const SceneSettings& values) {
  scene.name = values.name;
  scene.videoWidth = values.width;
  scene.videoHeight = values.height;
  scene.videoRate = values.rate;
  scene.videoScale = values.scale;
  scene.audioRate = values.audioRate;
}

void EditService::addEditMenuItem(const MenuInsert& insert) {
  const bool targets = !currentScene->getTargetObjects().empty();
  // Cut runs copy and then delete as two commands. Cut, copy and delete are enabled by the target
  // objects, and paste by a non-empty object clipboard.
  insert(L"切り取り", [] {
    EditCommand::copyObject();
    EditCommand::deleteObject();
  }, targets);
  insert(L"コピー", [] { EditCommand::copyObject(); }, targets);
  insert(L"貼り付け", [] { EditCommand::pasteObject(); }, !clipboard.objects.empty());
  insert(L"削除", [] { EditCommand::deleteObject(); }, targets);
}

void EditService::addGroupMenuItem(const MenuInsert& insert) {
  const Scene& scene = *currentScene;
  // Grouping needs at least two selected objects. Ungrouping needs every selected object to be in
  // a group or, with no selection, a focused object with a layer other than -1 that is in a group.
  insert(L"グループ化", [] { EditCommand::setGroup(); }, scene.selection.objects.size() >= 2);
  bool grouped;
  if (!scene.selection.empty()) {
    grouped = std::all_of(scene.selection.objects.begin(), scene.selection.objects.end(),
                          [](const std::shared_ptr<Object>& object) { return object->group != nullptr; });
  } else {
    grouped = scene.focusObject && scene.focusObject->layer != -1 && scene.focusObject->group;
  }
  insert(L"グループ解除", [] { EditCommand::clearGroup(); }, grouped);
}

std::wstring EditService::getLayerName(int32_t index) const {
  // A named layer keeps its name. Otherwise, or with no current scene, the translated "Layer" is
  // joined with index + 1, so index 0 gives the word followed by 1.
  if (currentScene) {
    const std::wstring& name = currentScene->getSceneLayer(index).layer->name;
    if (!name.empty()) return name;
  }
  using Translate::TranslateService;
  return TranslateService::translate(TranslateService::Kind::Name, L"Layer") + std::to_wstring(index + 1);
}

}  // namespace Edit
