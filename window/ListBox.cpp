/*
 * Keeps one popup list for the whole process in function-local state. A control fills it with
 * addString and opens it with show under its own rectangle; close empties it again. Row numbers
 * and their callbacks therefore last for one opening only. procedure handles the popup's own
 * input, and choose runs the selected row's callback.
 */
#include "window/ListBox.h"

#include <algorithm>
#include <memory>

#include "media/draw/GdiFontList.h"
#include "platform/qt/ControlFont.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/PopupList.h"
#include "platform/qt/VirtualKey.h"
#include "system/Service.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"

namespace Window {
namespace {

constexpr int kFrame = 4;
constexpr int kWheelRows = 2;

struct State {
  std::unique_ptr<Platform::PopupList> list;
  std::unique_ptr<Resource::GdiFontList> font;
  bool open = false;
  const void* owner = nullptr;
  int selected = -1;
  std::map<int, std::function<void()>> callbacks;
};

State& state() {
  static State value;
  return value;
}

// What the list's own input does before the list handles it; true eats it.
bool procedure(const Platform::PopupList::Event& event) {
  using Type = Platform::PopupList::Event::Type;
  Platform::PopupList& list = *state().list;
  switch (event.type) {
    case Type::KeyDown:
      if (event.key == Platform::VirtualKey::Escape) ListBox::close();
      return false;
    case Type::MouseMove: {
      const int row = list.itemFromPoint(event.x, event.y);
      if (row >= 0 && row != list.selection()) list.setSelection(row);
      return false;
    }
    // A click selects and runs the row; with Control held the list stays open for further choices.
    case Type::LeftPress: {
      const int row = list.itemFromPoint(event.x, event.y);
      if (row >= 0) list.setSelection(row);
      ListBox::choose();
      if (event.control) return false;
      ListBox::close();
      return true;
    }
    // A negative delta scrolls down two rows and a positive one scrolls up, never above row 0; the
    // wheel event is always eaten.
    case Type::Wheel:
      if (event.delta < 0) {
        list.setTopIndex(list.topIndex() + kWheelRows);
      } else {
        list.setTopIndex(std::max(list.topIndex() - kWheelRows, 0));
      }
      return true;
    case Type::Closed: ListBox::close(); return false;
  }
  return false;
}

}  // namespace

void ListBox::initialize() {
  State& s = state();
  if (!s.list) {
    s.list = std::make_unique<Platform::PopupList>();
    s.list->setHandler(&procedure);
    try {
      s.font = std::make_unique<Resource::GdiFontList>();
      s.list->setFont(*s.font->font);
    } catch (...) {
      // No style (no settings service): the toolkit's font; the builder logged why.
    }
  }
  // Closing first drops the rows and callbacks of an earlier opening; the selection is then reset
  // to none, after close has set it to 0.
  close();
  s.selected = -1;
}

int ListBox::addString(const std::wstring& text, std::function<void()> callback) {
  State& s = state();
  if (!s.list) initialize();
  const int index = s.list->addString(text);
  // The index the popup returns is the key that choose later looks up.
  s.callbacks[index] = std::move(callback);
  return index;
}

void ListBox::setSelectedIndex(int index) { state().selected = index; }

int ListBox::listHeight(int count, int itemHeight, int ownerOuterHeight) {
  // Capped at a quarter of the owner window's outer height but never below 256. Ten rows of 20 in
  // an 800-high window give 200 + 4 = 204; forty rows give 256 + 4 = 260.
  const int limit = std::max(ownerOuterHeight / 4, 256);
  return std::min(std::max(count, 0) * itemHeight, limit) + kFrame;
}

void ListBox::show(int x, int y, int width, int height, const void* owner) {
  State& s = state();
  if (s.open) return;
  if (!s.list) initialize();
  // A tooltip would stand over the rows.
  ToolTips::hide();
  WindowService* service = System::Service<WindowService>::get();
  Platform::NativeWindow* window = service ? service->window() : nullptr;
  s.open = true;
  s.owner = owner;
  int screenX = x, screenY = y;
  if (window) window->clientToScreen(screenX, screenY);
  const int listHeight_ = listHeight(s.list->count(), s.list->itemHeight(), window ? window->outerHeight() : 0);
  int left = 0, top = 0, right = 0, bottom = 0;
  Platform::NativeWindow::virtualScreen(left, top, right, bottom);
  // Below the control, or above it when it would pass the bottom of the screens.
  int listTop = screenY + height;
  // y was converted from the main window's client area to screen coordinates, so it is compared
  // with the bottom of the virtual screen.
  if (listTop + listHeight_ > bottom) listTop = screenY - listHeight_;
  s.list->setGeometry(screenX, listTop, width, listHeight_);
  s.list->setSelection(s.selected);
  if (s.selected >= 0) s.list->setTopIndex(s.selected);
  s.list->show();
}

void ListBox::close() {
  State& s = state();
  if (!s.open) return;
  s.open = false;
  if (s.list) {
    s.list->hide();
    s.list->clear();
  }
  s.callbacks.clear();
  // After a close the stored index is 0, not -1, until setSelectedIndex or initialize changes it.
  s.selected = 0;
}

void ListBox::release(const void* owner) {
  if (state().open && state().owner == owner) close();
}

void ListBox::choose() {
  State& s = state();
  if (!s.open || !s.list) return;
  const int row = s.list->selection();
  if (row < 0) return;
  auto found = s.callbacks.find(row);
  if (found == s.callbacks.end() || !found->second) return;
  // A copy: the callback may close the list, which drops the callbacks.
  const std::function<void()> callback = found->second;
  callback();
}

void ListBox::moveSelection(int delta) {
  State& s = state();
  if (!s.open || !s.list) return;
  const int last = s.list->count() - 1;
  if (last < 0) return;
  const int current = s.list->selection();
  // With no selection, any move selects row 0. Otherwise the step stops at the first or last row,
  // and choose then runs the new row's callback at once.
  const int next = current < 0 ? 0 : std::clamp(current + delta, 0, last);
  s.list->setSelection(next);
  choose();
}

bool ListBox::isOpen() { return state().open; }

const void* ListBox::owner() { return state().owner; }

int ListBox::selectedIndex() { return state().selected; }

Platform::PopupList* ListBox::list() { return state().list.get(); }

// Unlike close, this also drops the popup and its font, whether the list was open or not; a later
// addString or show builds them again.
void ListBox::destroy() {
  State& s = state();
  s.open = false;
  s.owner = nullptr;
  s.callbacks.clear();
  s.list.reset();
  s.font.reset();
  s.selected = -1;
}

}  // namespace Window
