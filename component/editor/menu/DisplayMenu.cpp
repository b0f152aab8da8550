/*
 * Builds the display menu from the window service's clients and the edit and render state.
 * Ordinary windows get toggle items directly in the menu, explorer windows go into their own
 * sub-menu, and both are made by one shared lambda. The preview zoom list and step commands come
 * next, then the timeline step commands, the grid and view toggles, and play or stop. Every action
 * and checker looks up its component instance or reads the video worker when it runs, and does
 * nothing when the instance is absent.
 */
#include "component/editor/menu/DisplayMenu.h"

#include <vector>

#include "component/editor/EditComponent.h"
#include "component/editor/ExplorerComponent.h"
#include "component/editor/PreviewControl.h"
#include "component/editor/PreviewEditComponent.h"
#include "edit/EditCommand.h"
#include "edit/Scene.h"
#include "render/player/PlayerService.h"
#include "system/Format.h"
#include "system/Service.h"
#include "window/WindowClient.h"
#include "window/WindowService.h"
#include "window/menu/WindowMenu.h"

namespace Menu {
namespace {

constexpr char kExplorerGroup[] = "Window.explorer";

// A prefix match over the constant's 15 characters (sizeof counts the terminator, hence the minus
// one), so "Window.explorer2" matches as well, while a shorter group name compares unequal.
bool isExplorerGroup(const std::string& group) { return group.compare(0, sizeof(kExplorerGroup) - 1, kExplorerGroup) == 0; }

}  // namespace

void DisplayMenu::initialize() {
  const std::vector<Window::WindowClient*> clients = Window::WindowService::require().clients();
  std::vector<Window::WindowClient*> explorers;
  // The client pointer is captured by value, and the caller's row passes through, so explorer
  // items can add their textProvider while keeping the same checker and action.
  const auto insertToggle = [this](Window::BaseMenu& parent, Window::WindowClient* client, Row row) {
    row.checker = [client] { return !client->isHidden(); };
    insertItem(parent, client->caption, [client] { client->toggleVisible(); }, std::move(row));
  };
  for (Window::WindowClient* client : clients) {
    // Explorer clients are set aside so that their toggles follow all other window toggles,
    // keeping the window service's client order within each group.
    if (isExplorerGroup(client->groupName())) {
      explorers.push_back(client);
    } else {
      insertToggle(menu, client, {});
    }
  }
  {
    Window::BaseMenu sub(menu, L"メディアエクスプローラー");
    for (Window::WindowClient* client : explorers) {
      // An explorer-group client that is not an ExplorerComponent gets no item at all.
      if (!dynamic_cast<Component::ExplorerComponent*>(client)) continue;
      insertToggle(sub, client, {.textProvider = [client] { return explorerItemText(*client); }});
    }
  }
  menu.insertSeparator();
  {
    Window::BaseMenu sub(menu, L"プレビュー編集の拡大表示");
    for (const int32_t zoom : Component::PreviewControl::zoomList()) {
      // Zoom 0 stands for the fitted size; any other value prints as a percentage, for example 150
      // gives "150%", since "%%" yields a literal percent sign.
      const std::wstring caption = zoom == 0 ? std::wstring(L"WindowSize") : System::format(L"%d%%", zoom);
      insertItem(sub, caption.c_str(), [zoom] {
        // The preview is looked up when the item is chosen, not when the menu is built, so a
        // missing preview makes the item do nothing.
        if (Component::PreviewEditComponent* preview = Component::PreviewEditComponent::instance())
          preview->setDisplayZoom(zoom);
      });
    }
    sub.insertSeparator();
    // Named apart from the timeline's pair, which keeps the names that stored keys already use.
    insertItem(sub, L"ズームイン", [] { stepPreviewZoom(1); },
               {.defaultCode = 0x6B, .commandName = L"プレビュー編集のズームイン"});
    insertItem(sub, L"ズームアウト", [] { stepPreviewZoom(-1); },
               {.defaultCode = 0x6D, .commandName = L"プレビュー編集のズームアウト"});
  }
  {
    Window::BaseMenu sub(menu, L"レイヤー編集の拡大表示");
    // Captures this because stepTimelineZoom is a member function that reaches the edit service
    // through the EditInstance base.
    insertItem(sub, L"ズームイン", [this] { stepTimelineZoom(1); }, {.defaultCode = 0xDE});
    insertItem(sub, L"ズームアウト", [this] { stepTimelineZoom(-1); }, {.defaultCode = 0xDC});
  }
  menu.insertSeparator();
  insertItem(
      menu, L"グリッド(BPM)の表示",
      [] {
        if (Component::EditComponent* timeline = Component::EditComponent::instance()) timeline->toggleTempoGrid();
      },
      {.checker = [] {
        const Component::EditComponent* timeline = Component::EditComponent::instance();
        return timeline && timeline->tempoGridShown != 0;
      }});
  // The items keep a reference to the video worker, so that worker must outlive the menu's items.
  // Each toggle sends the inverse of the current flag, so 0 sends true.
  Render::RenderVideoWorker& video = renderService.videoWorker;
  insertItem(menu, L"グリッド(カメラ制御)の表示", [&video] { Edit::EditCommand::setCameraGrid(video.cameraGrid == 0); },
             {.checker = [&video] { return video.cameraGrid != 0; }});
  insertItem(menu, L"編集視点(カメラ制御)表示",
             [&video] { Edit::EditCommand::setCameraFreeView(video.cameraFreeView == 0); },
             {.checker = [&video] { return video.cameraFreeView != 0; }});
  insertItem(menu, L"クリッピングオブジェクトの視覚化",
             [&video] { Edit::EditCommand::setVisibleClippingObjectView(video.visibleClippingObject == 0); },
             {.checker = [&video] { return video.visibleClippingObject != 0; }});
  menu.insertSeparator();
  insertItem(menu, L"プレビュー再生・停止", &togglePlayback, {.defaultCode = 0x20});
}

// Falls back to the translated window caption when the client is not an explorer, has no bookmark
// for its current folder, or has a bookmark with an empty name.
std::wstring DisplayMenu::explorerItemText(const Window::WindowClient& explorer) {
  if (const auto* window = dynamic_cast<const Component::ExplorerComponent*>(&explorer)) {
    const Component::ExplorerComponent::Bookmark* bookmark =
        Component::ExplorerComponent::findBookmarkByPath(window->folderView.currentPath);
    if (bookmark && !bookmark->name.empty()) return bookmark->name;
  }
  return Window::translateMenuCaption(explorer.caption);
}

void DisplayMenu::stepTimelineZoom(int steps) {
  Edit::Scene& scene = *editService().getCurrentScene();
  // The step is taken from the scene's current zoom value, and the result is computed before it is
  // decided who applies it.
  const Edit::FrameZoom zoom = scene.zoom.stepLevel(scene.zoom.value, steps);
  if (Component::EditComponent* timeline = Component::EditComponent::instance()) {
    // With the timeline window open, it applies the zoom around the cursor frame. Without it, only
    // the scene's stored zoom changes.
    timeline->zoomAround(zoom, scene.cursorFrame);
  } else {
    scene.zoom = zoom;
  }
}

void DisplayMenu::stepPreviewZoom(int direction) {
  if (Component::PreviewEditComponent* preview = Component::PreviewEditComponent::instance())
    preview->stepDisplayZoom(direction);
}

void DisplayMenu::togglePlayback() {
  Render::PlayerService* player = Render::PlayerService::instance();
  // With no player service, the command does nothing.
  if (!player) return;
  if (player->isPlaying()) {
    player->stop();
  } else {
    player->play();
  }
}

}  // namespace Menu
