/*
 * Puts NativeMenu on Qt widgets: each NativeMenu owns an Impl holding either a QMenuBar or a
 * QMenu, its sub-menus as owned children, and an open and a command handler. Items are QActions
 * whose data holds the command id; a sub-menu's item is the child QMenu's own menuAction. Lookups
 * by id walk the actions depth-first through the children, while lookups by position index only
 * this widget's action list. Choices from the bar's menus arrive through QMenuBar::triggered and
 * are posted to the command handler; a popup's choice is returned by exec. Open handlers run from
 * each QMenu's aboutToShow, walking up the parent pointers to the root.
 */
#include "platform/qt/NativeMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "platform/qt/DrawQt.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtMessageLoop.h"
#include "system/Log.h"

namespace Platform {

namespace {

// Runs a handler from a toolkit signal: nothing may be thrown through the toolkit.
void guarded(const std::function<void()>& call) {
  // Inside a QtMessageLoop the loop's guard runs the call; otherwise only std::exception is caught
  // and logged, and the call's effect up to the throw stays.
  if (auto* loop = dynamic_cast<QtMessageLoop*>(System::MessageLoop::current())) {
    loop->guard(call);
    return;
  }
  try {
    call();
  } catch (const std::exception& exception) {
    System::Log::error("Platform::NativeMenu", "%s", exception.what());
  }
}

// An unchecked item shows no mark at all, as an item that was never checked.
void checkAction(QAction* action, bool checked) {
  // Only a checked action is made checkable, so an unchecked plain item draws no empty box; an
  // action in a radio group stays checkable so it keeps its round mark.
  if (checked) {
    action->setCheckable(true);
    action->setChecked(true);
  } else {
    action->setChecked(false);
    if (!action->actionGroup()) action->setCheckable(false);
  }
}

void setRadioAction(QAction* action, bool radio) {
  // The group holds this one action only and allows none checked, so checking it never unchecks
  // another item. The group's parent is the action, so it goes with the action too.
  if (radio && !action->actionGroup()) {
    // A group of its own draws the round mark and leaves the checking to the caller.
    auto* group = new QActionGroup(action);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    action->setCheckable(true);
    group->addAction(action);
  } else if (!radio && action->actionGroup()) {
    QActionGroup* group = action->actionGroup();
    group->removeAction(action);
    delete group;
    // A checked item stays checkable, so turning radio off keeps its check mark as a plain check.
    if (!action->isChecked()) action->setCheckable(false);
  }
}

}  // namespace

// Per-menu state shared by the NativeMenu wrapper and the Qt signal lambdas, which capture the
// Impl pointer.
class NativeMenu::Impl {
 public:
  NativeMenu* self = nullptr;
  // Null for the bar and for a popup made by createPopup; set only for sub-menus, and walked by
  // opening.
  NativeMenu* parent = nullptr;
  std::unique_ptr<QMenuBar> bar;
  std::unique_ptr<QMenu> menu;
  std::vector<std::unique_ptr<NativeMenu>> children;
  std::function<void(NativeMenu&)> openHandler;
  std::function<void(int)> commandHandler;

  // Exactly one of bar and menu is set, so every method works on whichever widget this menu is.
  QWidget* widget() const { return bar ? static_cast<QWidget*>(bar.get()) : menu.get(); }
  QList<QAction*> actions() const { return widget()->actions(); }

  // The action that an insertion at a position goes before; null appends. False when the position is past the
  // end.
  bool before(int position, QAction*& out) const {
    // With 3 actions: -1 (or any negative) and 3 append, 0 to 2 insert before that action, 4
    // fails.
    const QList<QAction*> list = actions();
    if (position < 0 || position == list.size()) {
      out = nullptr;
      return true;
    }
    if (position > list.size()) return false;
    out = list[position];
    return true;
  }

  void insert(QAction* action, QAction* beforeAction) { widget()->insertAction(beforeAction, action); }

  // Matches by QMenu identity among this menu's own children only; a QMenu not made by
  // insertSubMenu yields null.
  NativeMenu* childOf(const QMenu* qmenu) const {
    for (const auto& child : children)
      if (child->impl_->menu.get() == qmenu) return child.get();
    return nullptr;
  }

  // The action with a command id in this menu or its sub-menus.
  QAction* find(int id) const {
    // Depth-first in display order, so the first match wins. A sub-menu's own action is never a
    // match because of the continue, and separators or actions without data are skipped.
    for (QAction* action : actions()) {
      if (action->menu()) {
        if (NativeMenu* child = childOf(action->menu()))
          if (QAction* found = child->impl_->find(id)) return found;
        continue;
      }
      if (!action->isSeparator() && action->data().isValid() && action->data().toInt() == id) return action;
    }
    return nullptr;
  }

  void opening(NativeMenu& menuOpening) {
    // The handlers from the opening menu up to its root.
    guarded([&] {
      // The opening menu's own handler runs first, then each ancestor's up to the root, all with
      // the menu that is opening.
      for (NativeMenu* m = self; m; m = m->impl_->parent)
        if (m->impl_->openHandler) m->impl_->openHandler(menuOpening);
    });
  }

  void makeMenu() {
    menu = std::make_unique<QMenu>();
    menu->setSeparatorsCollapsible(false);
    // The menu is the connection's context, so the lambda is dropped when the QMenu is destroyed
    // and never reaches a freed Impl.
    QObject::connect(menu.get(), &QMenu::aboutToShow, menu.get(), [this] { opening(*self); });
  }
};

NativeMenu::NativeMenu(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->self = this; }

// Each action is taken out of the widget before anything is deleted, so the widget never holds an
// action of a destroyed menu. Only actions parented to the widget or to nothing are deleted here;
// a sub-menu's menuAction belongs to its QMenu and goes when children is cleared afterwards.
NativeMenu::~NativeMenu() {
  // The items go before the sub-menus they show.
  if (QWidget* widget = impl_->widget()) {
    for (QAction* action : widget->actions()) {
      widget->removeAction(action);
      if (action->parent() == widget || action->parent() == nullptr) delete action;
    }
  }
  impl_->children.clear();
}

std::unique_ptr<NativeMenu> NativeMenu::createBar() {
  QtApplication::ensureWidgets();
  auto impl = std::make_unique<Impl>();
  impl->bar = std::make_unique<QMenuBar>();
  // Keeps the bar an ordinary widget that the window's layout places, rather than one handed to a
  // platform-wide menu bar.
  impl->bar->setNativeMenuBar(false);
  Impl* state = impl.get();
  // QMenuBar::triggered also fires for actions in the bar's menus and sub-menus; headings,
  // separators and actions without an id are ignored.
  QObject::connect(state->bar.get(), &QMenuBar::triggered, state->bar.get(), [state](QAction* action) {
    if (!action || action->isSeparator() || action->menu() || !action->data().isValid()) return;
    const int id = action->data().toInt();
    // Run once the menu has closed, as a posted command: the command may rebuild the very menu.
    QMetaObject::invokeMethod(
        state->bar.get(),
        [state, id] {
          // The bar is the context of the queued call, so a call still waiting when the bar is
          // destroyed is dropped.
          if (state->commandHandler) guarded([state, id] { state->commandHandler(id); });
        },
        Qt::QueuedConnection);
  });
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<NativeMenu>(new NativeMenu(std::move(impl)));
}

std::unique_ptr<NativeMenu> NativeMenu::createPopup() {
  QtApplication::ensureWidgets();
  auto impl = std::make_unique<Impl>();
  impl->makeMenu();
  return std::unique_ptr<NativeMenu>(new NativeMenu(std::move(impl)));
}

bool NativeMenu::isBar() const { return impl_->bar != nullptr; }

bool NativeMenu::insertItem(int position, int id, const std::wstring& text) {
  QAction* beforeAction = nullptr;
  if (!impl_->before(position, beforeAction)) return false;
  // Parented to the widget so the destructor's parent test deletes it; the data holds the id that
  // find, the bar's trigger and exec read.
  auto* action = new QAction(toQString(text), impl_->widget());
  action->setData(id);
  impl_->insert(action, beforeAction);
  return true;
}

bool NativeMenu::insertSeparator(int position) {
  QAction* beforeAction = nullptr;
  if (!impl_->before(position, beforeAction)) return false;
  // A separator carries no data, so find and item never treat it as a command.
  auto* action = new QAction(impl_->widget());
  action->setSeparator(true);
  impl_->insert(action, beforeAction);
  return true;
}

NativeMenu* NativeMenu::insertSubMenu(int position, const std::wstring& text) {
  QAction* beforeAction = nullptr;
  if (!impl_->before(position, beforeAction)) return nullptr;
  auto impl = std::make_unique<Impl>();
  // Set before the child exists as a NativeMenu so its open handlers chain up to this menu from
  // the first opening.
  impl->parent = this;
  impl->makeMenu();
  impl->menu->setTitle(toQString(text));
  std::unique_ptr<NativeMenu> child(new NativeMenu(std::move(impl)));
  QAction* action = child->impl_->menu->menuAction();
  // The child's menuAction, whose text is the title, is what this menu shows; the child itself is
  // kept alive in children, so the returned pointer is valid until its item is deleted or this
  // menu is destroyed.
  impl_->insert(action, beforeAction);
  NativeMenu* result = child.get();
  impl_->children.push_back(std::move(child));
  return result;
}

bool NativeMenu::deleteItem(int position) {
  const QList<QAction*> list = impl_->actions();
  if (position < 0 || position >= list.size()) return false;
  QAction* action = list[position];
  impl_->widget()->removeAction(action);
  // A sub-menu's action belongs to its QMenu, so erasing the child destroys both; a plain action
  // is deleted directly.
  if (QMenu* sub = action->menu()) {
    auto& children = impl_->children;
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [sub](const std::unique_ptr<NativeMenu>& c) { return c->impl_->menu.get() == sub; }),
                   children.end());
  } else {
    delete action;
  }
  return true;
}

int NativeMenu::itemCount() const { return static_cast<int>(impl_->actions().size()); }

bool NativeMenu::item(int position, Item& out) const {
  const QList<QAction*> list = impl_->actions();
  if (position < 0 || position >= list.size()) return false;
  const QAction* action = list[position];
  // Reset first so nothing from an earlier call survives; id stays 0 for separators, sub-menus and
  // items without data.
  out = Item{};
  out.separator = action->isSeparator();
  out.text = toWString(action->text());
  out.enabled = action->isEnabled();
  out.checked = action->isCheckable() && action->isChecked();
  out.radio = action->actionGroup() != nullptr;
  if (action->menu()) {
    out.subMenu = impl_->childOf(action->menu());
  } else if (!out.separator && action->data().isValid()) {
    out.id = action->data().toInt();
  }
  return true;
}

int NativeMenu::subMenuPosition(const NativeMenu* sub) const {
  // Only this menu's direct items are searched; null, or a bar passed as sub, gives -1.
  if (!sub || !sub->impl_->menu) return -1;
  const QList<QAction*> list = impl_->actions();
  for (int i = 0; i < list.size(); ++i)
    if (list[i]->menu() == sub->impl_->menu.get()) return i;
  return -1;
}

bool NativeMenu::setItemText(int id, const std::wstring& text) {
  // Searches this menu and all its sub-menus by id, as find does; false when no item carries the
  // id.
  QAction* action = impl_->find(id);
  if (!action) return false;
  action->setText(toQString(text));
  return true;
}

bool NativeMenu::itemText(int id, std::wstring& out) const {
  const QAction* action = impl_->find(id);
  if (!action) return false;
  out = toWString(action->text());
  return true;
}

bool NativeMenu::enableItem(int id, bool enabled) {
  QAction* action = impl_->find(id);
  if (!action) return false;
  action->setEnabled(enabled);
  return true;
}

bool NativeMenu::checkItem(int id, bool checked) {
  QAction* action = impl_->find(id);
  if (!action) return false;
  checkAction(action, checked);
  return true;
}

bool NativeMenu::setRadioItem(int id, bool radio) {
  QAction* action = impl_->find(id);
  if (!action) return false;
  setRadioAction(action, radio);
  return true;
}

bool NativeMenu::enableItemAt(int position, bool enabled) {
  // Works on this menu's own list only, so a sub-menu's heading can be reached here although find
  // never matches it.
  const QList<QAction*> list = impl_->actions();
  if (position < 0 || position >= list.size()) return false;
  list[position]->setEnabled(enabled);
  return true;
}

bool NativeMenu::setItemTextAt(int position, const std::wstring& text) {
  const QList<QAction*> list = impl_->actions();
  if (position < 0 || position >= list.size()) return false;
  list[position]->setText(toQString(text));
  return true;
}

bool NativeMenu::checkItemAt(int position, bool checked) {
  const QList<QAction*> list = impl_->actions();
  if (position < 0 || position >= list.size()) return false;
  checkAction(list[position], checked);
  return true;
}

bool NativeMenu::setRadioItemAt(int position, bool radio) {
  const QList<QAction*> list = impl_->actions();
  if (position < 0 || position >= list.size()) return false;
  setRadioAction(list[position], radio);
  return true;
}

void NativeMenu::setOpenHandler(std::function<void(NativeMenu&)> handler) { impl_->openHandler = std::move(handler); }

void NativeMenu::setCommandHandler(std::function<void(int id)> handler) { impl_->commandHandler = std::move(handler); }

int NativeMenu::exec(NativeWindow*, int x, int y) {
  QMenu* menu = impl_->menu.get();
  if (!menu) return 0;
  // The point is in device pixels and Qt wants logical ones: with a ratio of 2, (301, 151) becomes
  // (150, 75).
  const double ratio = menu->devicePixelRatioF();
  const QPoint point(static_cast<int>(std::floor(x / ratio)), static_cast<int>(std::floor(y / ratio)));
  // QPointer turns null if the chosen action is deleted while exec runs, for instance by an open
  // handler rebuilding the menu.
  QPointer<QAction> chosen = menu->exec(point);
  // Headings, separators and items without an id count as no choice.
  if (!chosen || chosen->isSeparator() || chosen->menu() || !chosen->data().isValid()) return 0;
  return chosen->data().toInt();
}

void NativeMenu::open(int x, int y) {
  QMenu* menu = impl_->menu.get();
  if (!menu) return;
  const double ratio = menu->devicePixelRatioF();
  // popup returns at once; the open handlers still run through aboutToShow as the menu shows.
  menu->popup(QPoint(static_cast<int>(std::floor(x / ratio)), static_cast<int>(std::floor(y / ratio))));
}

void NativeMenu::close() {
  // Only popups can be closed; for the bar this does nothing and isOpen is false.
  if (impl_->menu) impl_->menu->hide();
}

bool NativeMenu::isOpen() const { return impl_->menu && impl_->menu->isVisible(); }

// The QMenuBar for a bar, the QMenu otherwise.
void* NativeMenu::qtObject() const { return impl_->widget(); }

}  // namespace Platform
