/*
 * Any change of current frame, scene or objects rebuilds the object list through updateObjectList,
 * while a change of selection or focus only repaints it. collectObjects picks at most one object
 * per layer under the cursor frame, and isShown filters it by the display options. Those options
 * are loaded from and saved to the window's config and toggled from the options submenu.
 */
#include "component/editor/ObjectListComponent.h"

#include "component/editor/ObjectButtonControl.h"
#include "edit/EditCommand.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "window/StyleMetrics.h"
#include "window/menu/BaseMenu.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

constexpr wchar_t kCaption[] = L"オブジェクトリスト";

}  // namespace

ObjectListComponent::ObjectListComponent()
    : ComponentWindow(kCaption, "Window.object.list", {0.8f, 0.0f, 1.0f, 0.3f, 1, true}),
      header(controlArea, kCaption),
      list(controlArea, Window::StyleMetrics::titleHeaderHeight + 2) {
  // Loads the saved options into `options` through the parameters bound to its fields, before any
  // listener is added.
  config_.load();
  contextMenuEnabled = true;
  Event::EventService& events = eventService();
  // Each listener is wrapped by guard_, so it does nothing once the window is gone.
  const auto update = [this](auto&&...) { updateObjectList(); };
  events.currentFrameListeners.push_back(guard_.bind(update));
  events.currentSceneListeners.push_back(guard_.bind(update));
  events.objectUpdateListeners.push_back(guard_.bind(update));
  const auto repaint = [this](auto&&...) { list.procPaint(); };
  events.selectObjectListeners.push_back(guard_.bind(repaint));
  events.focusObjectListeners.push_back(guard_.bind(repaint));
}

ObjectListComponent::~ObjectListComponent() = default;

// Kinds 1, 3 and 4 each need their own option, and any other kind is hidden. A medium of 1 or 3
// then needs the video option, any other the audio one: a kind-3 effect of medium 2 is hidden
// while audio is 0.
bool ObjectListComponent::isShown(const Effect::EffectBase& first, const DisplayOptions& options) {
  switch (first.kind) {
    case 1:
      if (!options.media) return false;
      break;
    case 3:
      if (!options.filter) return false;
      break;
    case 4:
      if (!options.control) return false;
      break;
    default: return false;
  }
  return first.media == 1 || first.media == 3 ? options.video != 0 : options.audio != 0;
}

std::vector<std::shared_ptr<Edit::Object>> ObjectListComponent::collectObjects(const Edit::Scene& scene,
                                                                              const DisplayOptions& options) {
  std::vector<std::shared_ptr<Edit::Object>> result;
  const int32_t frame = scene.cursorFrame;
  for (int32_t layer = 0; layer <= scene.lastLayer; ++layer) {
    const Edit::SceneLayer& row = scene.getSceneLayer(layer);
    // An index past the end means the layer has no object to look at; a found object is still
    // checked to cover the frame and to have an effect.
    const size_t index = row.findObjectByEndFrame(frame);
    if (index >= row.objects.size()) continue;
    const std::shared_ptr<Edit::Object>& object = row.objects[index];
    if (object->start > frame || object->end < frame || object->effects.empty()) continue;
    if (isShown(*object->effects.front(), options)) result.push_back(object);
  }
  return result;
}

void ObjectListComponent::collectObjects() {
  objects.clear();
  if (const auto& scene = editService().getCurrentScene()) objects = collectObjects(*scene, options);
}

void ObjectListComponent::updateObjectList() {
  collectObjects();
  // With the same number of rows, the existing rows are re-bound in order; otherwise all are made
  // anew. The cast holds since the rows made here are ObjectButtonControl.
  if (list.items.size() == objects.size()) {
    for (size_t i = 0; i < objects.size(); ++i) static_cast<ObjectButtonControl&>(*list.items[i]).setObject(objects[i]);
  } else {
    list.clearItems();
    for (const auto& object : objects) list.items.push_back(std::make_unique<ObjectButtonControl>(list, object));
  }
  list.sortItems();
  list.updateItemLayout();
  list.procMove();
  list.procPaint();
}

void ObjectListComponent::procContextMenu(int, int) {
  Window::PopupMenu menu;
  const auto& scene = editService().getCurrentScene();
  // With no scene or no selection, only Paste is offered, enabled when the edit clipboard holds
  // objects.
  if (!scene || scene->selection.empty()) {
    menu.enableItem(menu.insertItem(L"貼り付け", [] { Edit::EditCommand::pasteObject(); }),
                    !editService().clipboard.objects.empty());
  } else {
    editService().addEditMenuItem(menuInserter(menu));
    menu.insertSeparator();
    // Enabled only for more than one selected object with a control object among them.
    const bool ranged = scene->selection.objects.size() > 1 && scene->selection.hasControlObject;
    menu.enableItem(menu.insertItem(L"対象レイヤー範囲を調整", [] { Edit::EditCommand::setLayerRangeToSelection(); }),
                    ranged);
    menu.insertSeparator();
    editService().addGroupMenuItem(menuInserter(menu));
  }
  menu.insertSeparator();
  appendWindowMenu(menu);
  menu.show();
}

void ObjectListComponent::appendWindowMenu(Window::BaseMenu& menu) {
  Window::BaseMenu sub(menu, L"オプション");
  const auto option = [this, &sub](const wchar_t* text, int32_t& value) {
    sub.checkItem(sub.insertItem(text,
                                 [this, &value] {
                                   // Toggles the member itself between 0 and 1 and rebuilds the
                                   // list; the check shown is the value when the menu was built.
                                   value = value ? 0 : 1;
                                   updateObjectList();
                                 }),
                  value != 0);
  };
  option(L"メディアオブジェクトを表示する", options.media);
  option(L"フィルタオブジェクトを表示する", options.filter);
  option(L"制御オブジェクトを表示する", options.control);
  sub.insertSeparator();
  option(L"映像(画像)系のオブジェクトを表示する", options.video);
  option(L"音声系のオブジェクトを表示する", options.audio);
  ComponentWindow::appendWindowMenu(menu);
}

}  // namespace Component
