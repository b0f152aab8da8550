/*
 * Builds the preview window from a picture area over a player bar, and turns each change of
 * cursor, object, scene, focus or setting section into a render request for the scene's cursor
 * frame. Each request carries a callback that holds only the shared FrameRoad: on the worker's
 * side receiveFrame fills road->image and, under the anchors' mutex, road->anchors, then posts a
 * render-frame event. The showFrame listener then hands both to the PreviewControl. A failed
 * render comes back through the message loop as footer text, which the next good frame removes.
 * The rest serves the context menu, the wheel, zoom and file drops, and installs the effect hooks
 * that the destructor clears.
 */
#include "component/editor/PreviewEditComponent.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "component/editor/FrameClipboard.h"
#include "component/editor/PlayerNavigateControl.h"
#include "component/editor/PreviewAnchorLayout.h"
#include "component/editor/PreviewVideoControl.h"
#include "component/editor/PreviewView.h"
#include "component/editor/StatusComponent.h"
#include "edit/EditCommand.h"
#include "edit/EditHooks.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effect/anchor/AnchorList.h"
#include "effects/anchor/AnchorEffectBase.h"
#include "effects/camera/CameraControl.h"
#include "media/gpu/RenderBuffer.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/VirtualKey.h"
#include "system/Clipboard.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/MessageLoop.h"
#include "system/SettingService.h"
#include "system/Text.h"
#include "system/TranslateService.h"
#include "window/FooterBar.h"
#include "window/MessageBoxes.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/dialog/DialogItemNumber.h"
#include "window/dialog/GridCameraDialog.h"
#include "window/menu/BaseMenu.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

// The default placement handed to the window base, docked in the top area.
const Window::WindowClientLayout kLayout{0.2f, 0.0f, 0.8f, 0.7f, static_cast<int32_t>(Window::DockArea::Top), true};

// Read once, in the constructor; the same value splits the area between the preview and the player
// bar.
int playerControlHeight() {
  return System::Service<Setting::SettingService>::get()->layout().getValue("PlayerControlHeight").toInt();
}

// The first line of an error's text (the whole text is in the log).
std::wstring reasonOf(const std::exception_ptr& error) {
  // Rethrowing is the only way to reach the stored exception. Only std::exception carries text;
  // anything else gets a fixed message. find returns npos when there is no newline, and substr(0,
  // npos) keeps the whole text: "a\nb" gives "a", "abc" gives "abc".
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    const std::string text = e.what();
    return System::utf8ToWide(text.substr(0, text.find('\n')));
  } catch (...) {
    return L"unknown exception.";
  }
}

}  // namespace

PreviewEditComponent::PreviewEditComponent()
    : ComponentWindow(L"プレビュー編集", "Window.preview", kLayout),
      playerHeight(playerControlHeight()),
      road(std::make_shared<FrameRoad>()) {
  // Loaded before the preview is built, so the PreviewControl is given a displayZoom that already
  // holds the stored "DisplayZoom".
  config.load();
  contextMenuEnabled = true;
  wheelEnabled = true;
  dropEnabled = true;
  preview = std::make_unique<PreviewControl>(controlArea, &displayZoom, 0, 0, 0, -playerHeight);
  // Both rectangles are written with playerHeight: the preview takes -playerHeight as its height,
  // the player takes it as its y. The player also keeps a reference to the preview, so the preview
  // must outlive it.
  player = std::make_unique<PlayerNavigateControl>(controlArea, 0, -playerHeight, 0, playerHeight, *preview);

  Event::EventService& events = eventService();
  // Every listener is wrapped by guard_.bind before it is stored. The frame listener asks for the
  // frame it is given, and the other changes ask for the current scene's cursor frame.
  events.currentFrameListeners.push_back(guard_.bind([this](int frame) { requestFrame(frame); }));
  events.objectUpdateListeners.push_back(guard_.bind([this](std::shared_ptr<Edit::Object>&) { requestCursorFrame(); }));
  events.currentSceneListeners.push_back(guard_.bind([this](int) { requestCursorFrame(); }));
  events.focusObjectListeners.push_back(guard_.bind([this](std::shared_ptr<Edit::Object>&) { requestCursorFrame(); }));
  events.settingSectionListeners.push_back(guard_.bind([this](int) { requestCursorFrame(); }));
  // Selection changes only how anchors are drawn (painting reads each object's selected flag), so
  // this listener repaints without a render.
  events.selectObjectListeners.push_back(guard_.bind([this] {
    if (!isHidden()) preview->procPaint();
  }));
  // Called for both preview and playback frames; showFrame tells the two apart.
  events.renderFrameListeners.push_back(
      guard_.bind([this](Render::RenderTaskType type, int frame) { showFrame(type, frame); }));
  installAnchorHooks();
  updatePosition(true);
}

// The hooks are emptied first: showNoEditCursor holds a reference to this window's mouse service,
// and the effects call these hooks while frames render.
PreviewEditComponent::~PreviewEditComponent() {
  Effect::AnchorEffectBase::hooks().clippingIcon = nullptr;
  Effect::CameraControl::Hooks& camera = Effect::CameraControl::hooks();
  camera.buttonIcon = nullptr;
  camera.showNoEditCursor = nullptr;
  camera.isKeyDown = nullptr;
  // The player goes first because it was built with a reference to *preview.
  player.reset();
  preview.reset();
}

void PreviewEditComponent::installAnchorHooks() {
  // Made here, on this thread: the hooks are called while frames render, and only hand the pictures out.
  using Icons = Window::IconBitmapSet;
  Icons& icons = windowService.icons;
  // icons.get is called, and its result dropped, before icons[index].resource is read. Each hook
  // captures the resources by value and only chooses among them.
  const auto icon = [&icons](Icons::Index index) {
    icons.get(index);
    return icons[index].resource;
  };
  Effect::AnchorEffectBase::hooks().clippingIcon = [shown = icon(Icons::ScissorsFramed),
                                                    hidden = icon(Icons::ScissorsGrey)](bool visible) {
    return visible ? shown : hidden;
  };
  Effect::CameraControl::Hooks& camera = Effect::CameraControl::hooks();
  // 0: the free view is on (grey), 1: the camera's values cannot be edited here (white), 2: the camera's view.
  camera.buttonIcon = [grey = icon(Icons::CameraGrey), white = icon(Icons::CameraWhite),
                       green = icon(Icons::CameraGreen)](int which) {
    // Any value other than 0 or 1 gives the green icon.
    return which == 0 ? grey : which == 1 ? white : green;
  };
  // Holds mouseService by reference, which is why the destructor clears this hook.
  camera.showNoEditCursor = [&mouse = mouseService] {
    mouse.setCursor(Window::WindowMouseService::Cursor::No);
    mouse.updateWindowCursor();
  };
  camera.isKeyDown = [](int key) { return Platform::VirtualKey::isDown(key); };
}

void PreviewEditComponent::requestCursorFrame() { requestFrame(editService().getCurrentScene()->cursorFrame); }

void PreviewEditComponent::requestFrame(int32_t frame) {
  // Skipped while the window is hidden or the scene plays; during playback showFrame takes the
  // player's presented frames instead.
  if (isHidden() || editService().getCurrentScene()->playing) return;
  // The callback copies the shared_ptr rather than capturing this, so the road it writes into
  // stays alive for as long as any request still holds it.
  std::shared_ptr<FrameRoad> target = road;
  renderService.videoWorker.requestRenderingFrame(
      Render::RenderTaskType::Preview, frame,
      [target](int32_t rendered, Media::RenderBuffer& buffer, Anchor::AnchorList& anchors) {
        receiveFrame(*target, rendered, buffer, anchors);
      },
      [show = guard_.bind([this](int32_t failedFrame, const std::wstring& reason) {
         showFrameError(failedFrame, reason);
       })](int32_t failedFrame, const std::exception_ptr& error) {
        System::MessageLoop::postCall([show, failedFrame, reason = reasonOf(error)]() mutable { show(failedFrame, reason); });
      });
}

void PreviewEditComponent::receiveFrame(FrameRoad& road, int32_t frame, Media::RenderBuffer& buffer,
                                        Anchor::AnchorList& anchors) {
  // Only the anchor hand-over is locked. Swapping the item containers moves the worker's anchors
  // in without copying them, and the worker's list gets back the road's cleared items. updated is
  // set inside the lock, together with the list.
  road.image.setRenderBuffer(buffer);
  {
    std::lock_guard<std::mutex> lock(road.anchors.mutex);
    road.anchors.list.clear();
    std::swap(road.anchors.list.items, anchors.items);
    road.anchors.updated = true;
  }
  // Posted rather than called, so the frame reaches the preview through the renderFrame listener
  // registered in the constructor.
  Event::EventService::postRenderFrame(Render::RenderTaskType::Preview, frame);
}

void PreviewEditComponent::showFrame(Render::RenderTaskType type, int32_t) {
  if (isHidden()) return;
  if (type == Render::RenderTaskType::Preview) {
    // A good preview frame first takes back any error text that a failed frame left in the footer.
    clearFrameError();
    preview->takeFrame(road->image, road->anchors);
  } else if (type == Render::RenderTaskType::Playback) {
    // A playback frame that arrives after the scene stopped is dropped; the player service and its
    // presented frame may both be absent.
    if (!editService().getCurrentScene()->playing) return;
    Render::PlayerService* player = Render::PlayerService::instance();
    Media::FrameImage* presented = player ? player->presentedFrame() : nullptr;
    if (presented) preview->showPresentedFrame(*presented);
  }
}

void PreviewEditComponent::showFrameError(int32_t frame, const std::wstring& reason) {
  shownError = System::format(L"フレームの描画に失敗しました [%d] %s", frame, reason.c_str());
  // Without a footer the text is still kept in shownError, so clearFrameError has it to compare
  // against.
  if (Window::FooterBar* footer = windowService.footer()) footer->setText(shownError.c_str(), nullptr);
}

// Restores the footer only while it still shows this window's error text; if something else has
// written there since, that text is left alone. shownError is cleared in either case, so later
// good frames return at the first check. With a StatusComponent the footer goes back to the status
// text; otherwise it is emptied.
void PreviewEditComponent::clearFrameError() {
  if (shownError.empty()) return;
  Window::FooterBar* footer = windowService.footer();
  const bool stillShown = footer && footer->leftText() == shownError;
  shownError.clear();
  if (!stillShown) return;
  if (StatusComponent* status = System::Service<StatusComponent>::get()) {
    status->updateFooterText();
  } else {
    footer->setText(L"", nullptr);
  }
}

void PreviewEditComponent::setDisplayZoom(int32_t zoom) { preview->setZoom(zoom); }

void PreviewEditComponent::stepDisplayZoom(int direction) {
  const int32_t shown = preview->shownPercent();
  if (const std::optional<int32_t> next = PreviewView::stepZoom(PreviewControl::zoomList(), shown, direction)) {
    setDisplayZoom(*next);
  }
}

void PreviewEditComponent::insertZoomMenu(Window::BaseMenu& menu) { preview->insertZoomMenu(menu); }

// Does nothing while no EditService exists; the frame is the current scene's cursor frame.
void PreviewEditComponent::copyImageToClipboard(uint32_t format) {
  // The same road as the Edit menu's copy: nothing waits across threads.
  if (const Edit::EditService* edit = System::Service<Edit::EditService>::get())
    copyFrameToClipboard(edit->getCurrentScene()->cursorFrame, static_cast<int>(format));
}

// Starts at displayLayer (clamped to 0) and moves down while the layer is busy at frame.
// findObjectByEndFrame returns size() when it finds nothing, and a found object that starts after
// frame also leaves the frame free. Example: displayLayer 2, where layer 2's found object starts
// at 0 and layer 3 has nothing for frame 50: the result is 3. If every layer up to lastLayer is
// busy, the result is lastLayer + 1.
int32_t PreviewEditComponent::findDropLayer(const Edit::Scene& scene, int32_t frame) {
  int32_t layer = std::max(scene.displayLayer, 0);
  // Every layer after the last one that holds objects is free.
  for (; layer <= scene.lastLayer; ++layer) {
    const Edit::SceneLayer& row = scene.getSceneLayer(layer);
    const size_t found = row.findObjectByEndFrame(frame);
    if (found == row.objects.size() || row.objects[found]->start > frame) break;
  }
  return layer;
}

void PreviewEditComponent::showCameraGridDialog() {
  Render::RenderVideoWorker& video = renderService.videoWorker;
  Dialog::GridCameraDialog dialog(L"グリッド(カメラ制御)の設定");
  Dialog::DialogItemNumber* step = dialog.addItemNumber(L"表示間隔", video.cameraGridStep, 1.0, 10000.0);
  Dialog::DialogItemNumber* range = dialog.addItemNumber(L"表示範囲", video.cameraGridRange, 10.0, 100000.0);
  // The worker's grid values change only when the dialog returns true; the number items keep step
  // within 1..10000 and range within 10..100000.
  if (!dialog.create(0)) return;
  video.cameraGridStep = static_cast<float>(step->value);
  video.cameraGridRange = static_cast<float>(range->value);
  editService().clampCurrentFrame();
}

void PreviewEditComponent::procWheel(int, int, int delta) {
  const Edit::Scene& scene = *editService().getCurrentScene();
  // wheelFrame picks the new frame from the cursor, the wheel delta and the scene length.
  editService().setCurrentFrame(PreviewView::wheelFrame(scene.cursorFrame, delta, scene.length));
}

void PreviewEditComponent::procContextMenu(int x, int y) {
  Edit::EditService& edit = editService();
  PreviewVideoControl& pane = *preview->pane;
  const bool ctrl = Platform::VirtualKey::isDown(Platform::VirtualKey::Control);
  // An anchor under the pointer may first select its object (menuObject decides, and Ctrl changes
  // the choice), so the items below already see the new selection.
  if (const std::shared_ptr<Edit::Object> object =
          PreviewAnchorLayout::menuObject(pane.hitList, pane.hitTestAnchor(x, y), ctrl)) {
    edit.clickSelectObject(&pane, object, edit.clickAnchorObjectSelectGroup != 0);
  }
  const Edit::Scene& scene = *edit.getCurrentScene();
  const int32_t cursor = scene.cursorFrame;
  Window::PopupMenu popup;
  if (scene.selection.empty()) {
    // At the cursor, on the copied objects' own layers.
    popup.enableItem(popup.insertItem(L"貼り付け",
                                      [&edit, cursor] {
                                        // calcRange sets smallestLayer from the copied objects;
                                        // the paste goes to the cursor as it was when the menu
                                        // opened.
                                        edit.clipboard.calcRange(edit.clipboard.objects);
                                        Edit::EditCommand::pasteObject(edit.clipboard.smallestLayer, cursor);
                                      }),
                     !edit.clipboard.objects.empty());
    popup.insertSeparator();
  } else {
    edit.addEditMenuItem(menuInserter(popup));
    popup.insertSeparator();
    const auto& selected = scene.selection.objects;
    // Add and delete are each enabled if at least one selected object allows the action at the
    // cursor.
    const bool canAdd = std::any_of(selected.begin(), selected.end(),
                                    [cursor](const auto& object) { return object->canCreateSection(cursor); });
    const bool canDelete = std::any_of(selected.begin(), selected.end(), [cursor](const auto& object) {
      return Edit::EditCommand::canDeleteSection(*object, cursor);
    });
    popup.enableItem(popup.insertItem(L"中間点を追加", [cursor] { Edit::EditCommand::createSection(cursor); }), canAdd);
    popup.enableItem(popup.insertItem(L"中間点を削除", [cursor] { Edit::EditCommand::deleteSection(cursor); }), canDelete);
    popup.insertSeparator();
    edit.addGroupMenuItem(menuInserter(popup));
    popup.insertSeparator();
  }
  const Render::RenderVideoWorker& video = renderService.videoWorker;
  // The view toggles capture their state when the menu opens, and each item sets the opposite.
  const bool grid = video.cameraGrid != 0, freeView = video.cameraFreeView != 0;
  const bool clipping = video.visibleClippingObject != 0;
  popup.checkItem(popup.insertItem(L"グリッド(カメラ制御)の表示", [grid] { Edit::EditCommand::setCameraGrid(!grid); }), grid);
  popup.checkItem(popup.insertItem(L"編集視点(カメラ制御)表示", [freeView] { Edit::EditCommand::setCameraFreeView(!freeView); }),
                  freeView);
  popup.checkItem(popup.insertItem(L"クリッピングオブジェクトの視覚化",
                                   [clipping] { Edit::EditCommand::setVisibleClippingObjectView(!clipping); }),
                  clipping);
  popup.insertSeparator();
  popup.insertItem(L"クリップボードにイメージをコピー", [] { copyImageToClipboard(88); });
  popup.insertItem(L"クリップボードにイメージをコピー(背景透過)", [] { copyImageToClipboard(System::Clipboard::kFormatBgra); });
  popup.insertSeparator();
  {
    // Each submenu lives in its own block, so it is destroyed before the popup goes on.
    Window::BaseMenu zoomMenu(popup, L"拡大表示");
    preview->insertZoomMenu(zoomMenu);
  }
  popup.insertSeparator();
  {
    Window::BaseMenu options(popup, L"オプション");
    options.insertItem(L"グリッド(カメラ制御)の設定", [this] { showCameraGridDialog(); });
    options.insertSeparator();
    // Each entry names, by pointer to member, the EditService int it flips. render marks the
    // options that change what the frame draws; flipping one of those asks for a new cursor frame.
    const struct {
      const wchar_t* text;
      int Edit::EditService::*option;
      bool render;
    } toggles[] = {
        {L"シングルクリックでオブジェクトをフォーカス(プレビュー)", &Edit::EditService::singleClickFocusAnchorObject, false},
        {L"クリック時にオブジェクトのグループを選択(プレビュー)", &Edit::EditService::clickAnchorObjectSelectGroup, false},
        {L"オブジェクトのスナップ(プレビュー)", &Edit::EditService::anchorObjectMoveSnap, false},
        {L"マウスホバー時に対象以外のアンカーを非表示", &Edit::EditService::mouseHoverHideOtherAnchor, false},
        {L"オブジェクトの移動軌跡に点を表示", &Edit::EditService::displayObjectMovePoint, true},
        {L"区間のアンカー表示をオブジェクトの中心位置にする", &Edit::EditService::displayObjectCenterAnchor, true},
    };
    for (const auto& toggle : toggles) {
      int& value = edit.*toggle.option;
      options.checkItem(options.insertItem(toggle.text,
                                           [this, &value, render = toggle.render] {
                                             // Any nonzero value counts as on and becomes 0; 0
                                             // becomes 1.
                                             value = value != 0 ? 0 : 1;
                                             if (render) requestCursorFrame();
                                           }),
                        value != 0);
    }
  }
  appendWindowMenu(popup);
  popup.show();
}

// Only the extension decides. Language files and projects are handled by the window itself; object
// files, and any file the effect service accepts, go to a layer. Null refuses the drag.
const wchar_t* PreviewEditComponent::dropText(const std::wstring& path) {
  const std::wstring extension = System::FileName::getExtension(path);
  if (extension == L"kvl2") return L"言語ファイルを設定";
  if (extension == L"kvp2") return L"プロジェクトを開く";
  if (extension == L"object") return L"レイヤーに追加";
  const Effect::EffectService* effects = Effect::EffectService::instance();
  if (effects && effects->isDroppableFile(path)) return L"レイヤーに追加";
  return nullptr;
}

bool PreviewEditComponent::procDragOver(int, int, Window::DropData& drop) {
  if (drop.files.empty()) return false;
  // Only the first file decides what the tooltip says and whether the drag is taken.
  const wchar_t* text = dropText(drop.files.front());
  if (!text) return false;
  // Shown one cursor height below the drop point, so the cursor does not cover it.
  Window::ToolTips::show(drop.x, drop.y + Platform::NativeWindow::cursorHeight(), text, 0);
  return true;
}

bool PreviewEditComponent::procDrop(int, int, Window::DropData& drop) {
  if (drop.files.empty()) return false;
  return dropFiles(drop.files);
}

// The first file's extension decides for all the files. A language file counts as taken even
// without a TranslateService, and a project returns loadProject's result. Other files become
// objects at the cursor on findDropLayer's layer. Success requires one object per file: three
// files that make two objects return false.
bool PreviewEditComponent::dropFiles(const std::vector<std::wstring>& files) {
  const std::wstring extension = System::FileName::getExtension(files.front());
  if (extension == L"kvl2") {
    if (Translate::TranslateService* translate = System::Service<Translate::TranslateService>::get()) {
      translate->registerLanguageFile(files.front());
    }
    return true;
  }
  if (extension == L"kvp2") return editService().loadProject(files.front(), true, true);
  const Edit::Scene& scene = *editService().getCurrentScene();
  const int32_t made =
      Edit::EditCommand::createObjectsFromFiles(files, findDropLayer(scene, scene.cursorFrame), scene.cursorFrame);
  return made == static_cast<int32_t>(files.size());
}

}  // namespace Component
