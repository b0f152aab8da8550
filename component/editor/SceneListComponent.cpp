/*
 * A window listing one row per scene of the project. All the rows are rebuilt whenever the current
 * scene changes. Its context menu adds a scene like the current one. A file dropped on it becomes
 * a new scene: an exchange file is imported, and another file is accepted only if the effect
 * service can take it.
 */
#include "component/editor/SceneListComponent.h"

#include "component/editor/SceneButtonControl.h"
#include "edit/EditCommand.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "platform/qt/NativeWindow.h"
#include "system/FileName.h"
#include "window/StyleMetrics.h"
#include "window/ToolTips.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

constexpr wchar_t kCaption[] = L"シーンリスト";

bool isExchangeFile(const std::wstring& path) { return System::FileName::getExtension(path) == L"sto"; }

}  // namespace

SceneListComponent::SceneListComponent()
    : ComponentWindow(kCaption, "Window.scene.list", {0.0f, 0.7f, 0.2f, 1.0f, 0, true}),
      header(controlArea, kCaption),
      list(controlArea, Window::StyleMetrics::titleHeaderHeight + 2) {
  contextMenuEnabled = true;
  dropEnabled = true;
  // Every current-scene change rebuilds the rows, destroying the old SceneButtonControl objects.
  eventService().currentSceneListeners.push_back(guard_.bind([this](int) { rebuild(); }));
}

SceneListComponent::~SceneListComponent() = default;

void SceneListComponent::rebuild() {
  list.clearItems();
  for (const auto& scene : editService().project.getSceneList()) addSceneButton(scene);
  // Rows are added in the project's list order and only then sorted.
  list.sortItems();
  list.updateItemLayout();
  list.procMove();
  list.procPaint();
}

void SceneListComponent::addSceneButton(const std::shared_ptr<Edit::Scene>& scene) {
  list.items.push_back(std::make_unique<SceneButtonControl>(list, scene));
}

void SceneListComponent::procContextMenu(int, int) {
  Window::PopupMenu menu;
  menu.insertItem(L"シーンを新規作成", [] {
    // The edit service is looked up when the item is chosen, and nothing happens if it is absent.
    if (auto* edit = System::Service<Edit::EditService>::get()) edit->createSceneLikeCurrent();
  });
  menu.insertSeparator();
  appendWindowMenu(menu);
  menu.show();
}

bool SceneListComponent::procDragOver(int, int, Window::DropData& drop) {
  // Only the first dropped file is considered.
  if (drop.files.empty()) return false;
  const std::wstring& file = drop.files.front();
  Effect::EffectService* effects = Effect::EffectService::instance();
  // With no effect service, only exchange files are accepted.
  if (!isExchangeFile(file) && !(effects && effects->isDroppableFile(file))) return false;
  Window::ToolTips::show(drop.x, drop.y + Platform::NativeWindow::cursorHeight(), L"シーンを作成", 0);
  return true;
}

bool SceneListComponent::procDrop(int, int, Window::DropData& drop) {
  if (drop.files.empty()) return false;
  const std::wstring& file = drop.files.front();
  return isExchangeFile(file) ? editService().importStoScene(file) : Edit::EditCommand::createSceneFromFile(file);
}

}  // namespace Component
